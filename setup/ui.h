// The setup program's text-mode toolkit: what every screen of ktbsetup is built from.
//
//   Ui            the screen, the colour scheme, the window stack, the shared table of
//                 enabled keys, key reading and the help line (this file)
//   ColorScheme   colour and monochrome through the Fore/Back/Bar tables (colors.h)
//   Window        framed windows with titles and shadows in a stack (window.h)
//   Menu          the scrolling list picker with its return codes, disabled items and
//                 hot keys (menu.h); MenuBar, a bar of titles with pull-downs (menu_bar.h)
//   EditField     the one-line field editor: text, integer and real fields (field_editor.h)
//   Form          several fields in one window, moved through with Enter, Tab, Up, Down
//                 (form.h)
//   dialogs       ShowAlert, AskYesNo and the standard prompts that validate what is
//                 typed: text, number, letter, letters, groups, yes/no, address, date,
//                 path (dialogs.h)
//
// Everything draws on the abstract Screen of platform/screen.h, so the whole toolkit runs
// on a MemoryScreen in tests, with the keys scripted. A screen that has no more keys
// (MemoryScreen with an empty queue, a terminal that hung up or a stop request) ends the
// dialog in progress with the InputEnded exception; the program catches it at the top,
// where the windows have closed themselves and the record files are complete.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/screen.h"
#include "setup/colors.h"
#include "setup/window.h"

namespace ktb {

// No key can come any more: the dialog in progress is abandoned.
class InputEnded : public std::exception {
 public:
  const char* what() const noexcept override { return "no more keys"; }
};

// Which of the keys that end a menu or a field editor are enabled. Menus read Tab, Esc,
// Ins and Del (and Left and Right, for the pull-downs of a menu bar); the field editor
// reads PgUp, PgDn, Tab, Up, Down and Esc. The setup program's menus and prompts share
// one table with only Esc enabled.
struct EnabledKeys {
  bool pgUp = false;
  bool pgDn = false;
  bool tab = false;
  bool up = false;
  bool down = false;
  bool esc = false;
  bool ins = false;
  bool del = false;
  bool left = false;
  bool right = false;

  static EnabledKeys EscOnly() {
    EnabledKeys k;
    k.esc = true;
    return k;
  }
};

// The help line: a window 76 x 1 without frame or shadow, white on red, at column 3 of
// row 24, open for the whole interactive run.
constexpr int kHelpLineColumn = 3;
constexpr int kHelpLineRow = 24;
constexpr int kHelpLineWidth = 76;
constexpr int kHelpTextWidth = 70;

class Ui {
 public:
  Ui(Screen& screen, ColorScheme colors);
  ~Ui();
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  Screen& screen() { return screen_; }
  const ColorScheme& colors() const { return colors_; }
  WindowStack& stack() { return stack_; }
  // The shared enabled-keys table.
  const EnabledKeys& keys() const { return keys_; }
  void SetKeys(const EnabledKeys& keys) { keys_ = keys; }

  // The next key, waiting for it. Throws InputEnded when none can come.
  int ReadKey();
  bool KeyWaiting() { return screen_.KeyWaiting(); }
  // Drops the keys typed ahead.
  void DiscardKeys();

  // Opens the help line (at its place; nothing when it is open already).
  void OpenHelpLine();
  // " : %-70s : " with the text, in the help line's colours; the text is padded or cut
  // to 70 characters.
  void ShowHelp(std::string_view text);
  Window& helpLine() { return *helpLine_; }

 private:
  Screen& screen_;
  ColorScheme colors_;
  WindowStack stack_;
  EnabledKeys keys_ = EnabledKeys::EscOnly();
  std::unique_ptr<Window> helpLine_;
};

// A text padded with blanks or cut to exactly `width` characters.
std::string PadTo(std::string_view text, int width);

}  // namespace ktb

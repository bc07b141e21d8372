// The one-line field editor. It edits a text in place at a position of a window and ends
// on Enter or on one of the enabled ending keys, handing back the edited text whatever
// the key (Esc does not undo), the cursor position and the insert mode.
//
// Keys: Home and End; Left and Right (never past the end of the text or the last
// column); Ins toggles insert and overwrite (block and underline cursor); Del and
// Backspace; characters 32 to 126 and 128 to 255 are text, other control characters are
// ignored. Typing into a full field does nothing in insert mode and replaces the last
// character in overwrite mode. Enter ends a text field at once; an integer or real field
// only when the whole text is a number, otherwise the cursor goes to the first character
// that is not part of it and editing goes on.
//
// A field may hold more characters than it shows (maxLength above width): the view then
// scrolls to keep the cursor in sight. With maxLength equal to the width (the default)
// the field behaves as a plain fixed field.
#pragma once

#include <string>
#include <string_view>

#include "setup/ui.h"
#include "setup/window.h"

namespace ktb {

enum class FieldType { kText = 0, kInteger = 1, kReal = 2 };

// Exit codes of EditField.
constexpr int kFieldPolled = 0;  // polling, and no key was waiting
constexpr int kFieldEnter = 1;
constexpr int kFieldUp = 2;
constexpr int kFieldDown = 3;
constexpr int kFieldTab = 4;
constexpr int kFieldEsc = 5;
constexpr int kFieldPgUp = 6;
constexpr int kFieldPgDn = 7;

struct FieldSpec {
  int x = 1;  // contents position of the field in its window
  int y = 1;
  int width = 1;      // columns shown
  int maxLength = 0;  // characters held; 0: the width
  uint8_t attr = MakeAttr(kWhite, kBlue);
  FieldType type = FieldType::kText;

  int capacity() const { return maxLength > 0 ? maxLength : width; }
};

// What lasts from one edit of a field to the next.
struct FieldState {
  int cursor = 0;  // index in the text
  bool insert = true;
};

// Draws the initial text padded to the field, edits it into `text` and returns the exit
// code. With polling set and no key waiting it returns kFieldPolled right after drawing.
int EditField(Ui& ui, Window& window, const FieldSpec& field, std::string_view initial,
              std::string& text, const EnabledKeys& keys, FieldState& state,
              bool polling = false);

// Where a decimal reading of the text stops: leading blanks, a sign and digits (with a
// fraction and an exponent for a real field). The text's length when all of it is a
// number; 0 when it holds none (an empty text is all number).
size_t NumberEnd(std::string_view text, FieldType type);

}  // namespace ktb

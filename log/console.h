// The console of a run: three framed windows (main, report, log) on the text screen,
// shown only while a normal or quiet run is in progress and only on a terminal.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace ktb {

constexpr int kConsoleMain = 0;
constexpr int kConsoleReport = 1;
constexpr int kConsoleLog = 2;
constexpr int kConsoleWindows = 3;

// The three windows on one screen. Open saves the screen, draws the frame and sets up
// the windows for a divider after row a and column b; Close puts the saved screen back.
class ConsoleWindows {
 public:
  explicit ConsoleWindows(Screen& screen) : screen_(screen) {}
  ConsoleWindows(const ConsoleWindows&) = delete;
  ConsoleWindows& operator=(const ConsoleWindows&) = delete;

  void Open(int dividerRow, int dividerCol);
  // animate: the closing frame that shrinks toward the centre (terminals only).
  void Close(bool animate);
  bool isOpen() const { return open_; }

  void SetTitle(int index, std::string_view text);
  // One line at the bottom of the window, cut to its width; older lines scroll up.
  void Line(int index, std::string_view text);
  // The unrecoverable-error box over the windows.
  void ShowFatal(std::string_view line, std::string_view text);

  Rect window(int index) const { return windows_[index]; }
  Screen& screen() { return screen_; }

 private:
  void DrawFrame(int dividerRow, int dividerCol);
  void ShowFreeMemory();

  Screen& screen_;
  bool open_ = false;
  Rect windows_[kConsoleWindows]{};
  std::vector<Cell> saved_;
  int savedCursorX_ = 1, savedCursorY_ = 1;
};

// The console needs a screen that shows all 80 columns and the 24 rows down to the log
// window's last line: on a smaller terminal whole windows, titles or the free-memory field
// would be cut off.
bool ConsoleFits(const Screen& screen);

// The console that ConsoleLine writes to. OpenConsole takes the screen, opens the
// windows and makes them the run's console (nothing when the screen is too small: the
// console stays closed); CloseConsole closes them (with the animation when asked) and
// releases the screen.
void OpenConsole(std::unique_ptr<Screen> screen, int dividerRow, int dividerCol);
void CloseConsole(bool animate);
bool ConsoleIsOpen();
ConsoleWindows* ActiveConsole();

// Lends the run's console screen to a child program for the lifetime of the object (the
// child's own output shows on the terminal), then draws the console again. Nothing when
// no console is open.
class ConsoleHandOver {
 public:
  ConsoleHandOver();
  ~ConsoleHandOver();
  ConsoleHandOver(const ConsoleHandOver&) = delete;
  ConsoleHandOver& operator=(const ConsoleHandOver&) = delete;

 private:
  Screen* screen_ = nullptr;
};

// The error box of FatalError; false when no console is open.
bool ShowFatalOnConsole(std::string_view line, std::string_view text);
// One beep on the console's terminal (nothing when none is open).
void ConsoleBeep();

}  // namespace ktb

// The console windows of a run and the console that ConsoleLine writes to.
#include "log/console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/system.h"
#include "log/log.h"

namespace ktb {
namespace {

constexpr uint8_t kFrameAttr = MakeAttr(kWhite, kBlue);
constexpr uint8_t kTextAttr = MakeAttr(kYellow, kBlue);
constexpr uint8_t kTitleAttr = MakeAttr(kLightGreen, kBlue);
constexpr uint8_t kFatalAttr = MakeAttr(kYellow, kMagenta);
constexpr Rect kFatalWindow{10, 10, 70, 20};
constexpr int kFreeMemoryColumn = 65;
constexpr int kCloseStepMs = 10;
constexpr int kBeepMs = 300;  // a 200 ms tone and 100 ms of silence on the PC
// Rows a terminal must show: down to the log window's last line (the 24-row terminal
// only loses the bottom frame line).
constexpr int kConsoleRows = kScreenRows - 1;

// The run's console: the screen it draws on and its windows.
struct ActiveConsoleState {
  std::unique_ptr<Screen> screen;
  std::unique_ptr<ConsoleWindows> windows;
};

ActiveConsoleState& Active() {
  static ActiveConsoleState state;
  return state;
}

}  // namespace

// Saves the cursor and the whole screen before drawing, so Close can put both back. The window
// rectangles lie inside the frame and the dividers: with a=12 and b=40, main is {2,2,39,11},
// report is {41,2,kScreenColumns-1,11}, and log runs from row 13 to kScreenRows-1 across the full
// width.
void ConsoleWindows::Open(int a, int b) {
  savedCursorX_ = screen_.cursorColumn();
  savedCursorY_ = screen_.cursorRow();
  saved_ = screen_.Save(kWholeScreen);
  screen_.SetCursorShape(CursorShape::kHidden);
  screen_.SetWindow(kWholeScreen);
  screen_.SetTextAttr(kFrameAttr);
  screen_.ClearWindow();
  DrawFrame(a, b);
  screen_.SetTextAttr(kTextAttr);
  windows_[kConsoleMain] = Rect{2, 2, b - 1, a - 1};
  windows_[kConsoleReport] = Rect{b + 1, 2, kScreenColumns - 1, a - 1};
  windows_[kConsoleLog] = Rect{2, a + 1, kScreenColumns - 1, kScreenRows - 1};
  open_ = true;
  screen_.Refresh();
}

// The vertical divider only runs between the top frame and row a. Tee cells mark where it meets
// the top edge and the horizontal divider, and where the horizontal divider meets both side edges.
void ConsoleWindows::DrawFrame(int a, int b) {
  Screen& s = screen_;
  DrawBox(s, kWholeScreen, kFrameAttr);
  s.Put(b, 1, Cell{cp437::kTeeDown, kFrameAttr});
  for (int row = 2; row < a; ++row) s.Put(b, row, Cell{cp437::kVertical, kFrameAttr});
  s.Put(1, a, Cell{cp437::kTeeRight, kFrameAttr});
  for (int col = 2; col < kScreenColumns; ++col) s.Put(col, a, Cell{cp437::kHorizontal, kFrameAttr});
  s.Put(kScreenColumns, a, Cell{cp437::kTeeLeft, kFrameAttr});
  s.Put(b, a, Cell{cp437::kTeeUp, kFrameAttr});
}

void ConsoleWindows::SetTitle(int index, std::string_view text) {
  if (!open_ || index < 0 || index >= kConsoleWindows) return;
  const Rect& w = windows_[index];
  // Stay on the frame line, never past the corner.
  const size_t room = static_cast<size_t>(std::max(0, kScreenColumns - w.left - 1));
  screen_.PutText(w.left + 1, w.top - 1, text.substr(0, room), kTitleAttr);
  screen_.Refresh();
}

void ConsoleWindows::ShowFreeMemory() {
  char field[40];
  std::snprintf(field, sizeof field, " %ldKb free ", AvailableMemoryKb());
  // Large memories give long numbers: move the field left rather than over the corner.
  const int length = static_cast<int>(std::strlen(field));
  // The field is moved left so that it ends inside the screen. A 15-character field gives min(65,
  // 80-15) = 65. A 20-character field starts at column 60. It never starts left of column 2.
  const int column = std::max(2, std::min(kFreeMemoryColumn, kScreenColumns - length));
  screen_.PutText(column, 1, std::string_view(field).substr(0, kScreenColumns - column), kTextAttr);
}

void ConsoleWindows::Line(int index, std::string_view text) {
  if (!open_ || index < 0 || index >= kConsoleWindows) return;
  // Every line written also redraws the free-memory figure on the top frame.
  ShowFreeMemory();
  const Rect& w = windows_[index];
  // Scrolling first frees the bottom row, which the new text then fills. Text wider than the
  // window is cut, not wrapped.
  screen_.ScrollUp(w, kTextAttr);
  screen_.PutText(w.left, w.bottom, text.substr(0, static_cast<size_t>(w.width())), kTextAttr);
  screen_.Refresh();
}

void ConsoleWindows::ShowFatal(std::string_view line, std::string_view text) {
  // This leaves the screen's window set to the error box. Close sets it back to the whole screen.
  screen_.SetWindow(kFatalWindow);
  screen_.SetTextAttr(kFatalAttr);
  screen_.ClearWindow();
  screen_.GotoXY(3, 5);
  screen_.WriteText(line);
  screen_.WriteText("\r\n");
  screen_.WriteText(text);
  screen_.WriteText("\r\n");
  screen_.Refresh();
}

void ConsoleWindows::Close(bool animate) {
  if (!open_) return;
  // The saved screen is only restored when Save returned a full screen of cells. Otherwise the
  // screen is cleared instead. In both cases the cursor is set back and shown again below.
  if (saved_.size() == static_cast<size_t>(kScreenColumns * kScreenRows)) {
    if (animate) UncoverScreen(screen_, saved_, MakeAttr(kWhite, kBlue), kCloseStepMs);
    screen_.Restore(kWholeScreen, saved_);
    screen_.SetCursor(savedCursorX_, savedCursorY_);
  } else {
    screen_.SetWindow(kWholeScreen);
    screen_.ClearWindow();
  }
  saved_.clear();
  screen_.SetWindow(kWholeScreen);
  screen_.SetCursorShape(CursorShape::kNormal);
  screen_.SetCursor(savedCursorX_, savedCursorY_);
  screen_.Refresh();
  open_ = false;
}

bool ConsoleFits(const Screen& screen) {
  return screen.visibleColumns() >= kScreenColumns && screen.visibleRows() >= kConsoleRows;
}

void OpenConsole(std::unique_ptr<Screen> screen, int dividerRow, int dividerCol) {
  ActiveConsoleState& a = Active();
  // A missing or too-small screen returns before anything is closed, so an earlier console stays
  // open.
  if (!screen || !ConsoleFits(*screen)) return;
  // Any previous console is closed before its screen is replaced.
  CloseConsole(false);
  a.screen = std::move(screen);
  a.windows = std::make_unique<ConsoleWindows>(*a.screen);
  a.windows->Open(dividerRow, dividerCol);
}

void CloseConsole(bool animate) {
  ActiveConsoleState& a = Active();
  if (a.windows) a.windows->Close(animate);
  // The windows are released before the screen because ConsoleWindows holds a reference to it.
  a.windows.reset();
  a.screen.reset();
}

// A console counts as open only if it exists and its windows are still open.
bool ConsoleIsOpen() { return Active().windows && Active().windows->isOpen(); }

ConsoleWindows* ActiveConsole() { return ConsoleIsOpen() ? Active().windows.get() : nullptr; }

// The screen is only suspended when a console is open, and the destructor resumes that same
// screen. The console must therefore stay open while this object lives, because CloseConsole
// releases the screen it points to.
ConsoleHandOver::ConsoleHandOver() {
  if (ConsoleWindows* c = ActiveConsole()) {
    screen_ = &c->screen();
    screen_->Suspend();
  }
}

ConsoleHandOver::~ConsoleHandOver() {
  if (screen_) screen_->Resume();
}

void ConsoleLine(int window, std::string_view text) {
  if (ConsoleWindows* c = ActiveConsole()) c->Line(window, text);
}

bool ShowFatalOnConsole(std::string_view line, std::string_view text) {
  ConsoleWindows* c = ActiveConsole();
  if (!c) return false;
  c->ShowFatal(line, text);
  return true;
}

void ConsoleBeep() {
  if (ConsoleWindows* c = ActiveConsole()) {
    c->screen().Beep();
    // The pause keeps repeated beeps apart, such as the three that FatalError sounds. Without a
    // console, a bell goes to stdout only when it is a terminal.
    c->screen().Pause(kBeepMs);
  } else if (StdoutIsTerminal()) {
    std::fputs("\a", stdout);
    std::fflush(stdout);
  }
}

}  // namespace ktb

// The text screen: 80 x 25 cells of a code page 437 character and an attribute, a cursor,
// a text window for plain writing, saved rectangles, and the keyboard.
//
// The cells live in memory; a device (ncurses on a terminal, or nothing at all for tests)
// shows them on Refresh. Everything that draws on the screen (the console of a run, the
// setup program's toolkit) goes through this interface, never through ncurses itself.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ktb {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

// Text-mode colours, in their usual order.
enum Color : uint8_t {
  kBlack, kBlue, kGreen, kCyan, kRed, kMagenta, kBrown, kLightGray,
  kDarkGray, kLightBlue, kLightGreen, kLightCyan, kLightRed, kLightMagenta, kYellow, kWhite,
};

// attribute = background * 16 + foreground.
constexpr uint8_t MakeAttr(int fore, int back) {
  return static_cast<uint8_t>(((back & 0x0F) << 4) | (fore & 0x0F));
}
constexpr int AttrFore(uint8_t attr) { return attr & 0x0F; }
constexpr int AttrBack(uint8_t attr) { return (attr >> 4) & 0x0F; }

// Code page 437 line characters.
namespace cp437 {
constexpr uint8_t kHorizontal = 196, kVertical = 179;
constexpr uint8_t kTopLeft = 218, kTopRight = 191, kBottomLeft = 192, kBottomRight = 217;
constexpr uint8_t kTeeDown = 194, kTeeUp = 193, kTeeRight = 195, kTeeLeft = 180, kCross = 197;
constexpr uint8_t kDoubleHorizontal = 205, kDoubleVertical = 186;
constexpr uint8_t kDoubleTopLeft = 201, kDoubleTopRight = 187;
constexpr uint8_t kDoubleBottomLeft = 200, kDoubleBottomRight = 188;
constexpr uint8_t kLightShade = 176, kMediumShade = 177, kDarkShade = 178, kFullBlock = 219;
}  // namespace cp437

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = MakeAttr(kLightGray, kBlack);
  bool operator==(const Cell&) const = default;
};

// Screen rectangle, 1-based columns and rows, both corners included.
struct Rect {
  int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
  bool operator==(const Rect&) const = default;
};
constexpr Rect kWholeScreen{1, 1, kScreenColumns, kScreenRows};

enum class CursorShape { kHidden, kNormal, kBlock };

// Keys: characters 1..255 as typed (Enter 13, Esc 27, Tab 9, Backspace 8); extended keys
// as 256 + the PC scan code.
constexpr int kKeyNone = 0;
constexpr int kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeyEsc = 27;
constexpr int kKeyExtended = 256;
constexpr int kKeyF1 = kKeyExtended + 59;  // F1..F10 are kKeyF1 + 0..9
constexpr int kKeyHome = kKeyExtended + 71, kKeyUp = kKeyExtended + 72;
constexpr int kKeyPgUp = kKeyExtended + 73, kKeyLeft = kKeyExtended + 75;
constexpr int kKeyRight = kKeyExtended + 77, kKeyEnd = kKeyExtended + 79;
constexpr int kKeyDown = kKeyExtended + 80, kKeyPgDn = kKeyExtended + 81;
constexpr int kKeyIns = kKeyExtended + 82, kKeyDel = kKeyExtended + 83;
constexpr int kKeyShiftTab = kKeyExtended + 15;

class Screen {
 public:
  Screen();
  virtual ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Cells. Positions outside the screen are ignored on writing and read as blanks.
  Cell At(int col, int row) const;
  void Put(int col, int row, Cell cell);
  // Text from (col, row) in one attribute, cut at the end of the row.
  void PutText(int col, int row, std::string_view text, uint8_t attr);
  void Fill(const Rect& r, Cell cell);
  // Cells of a rectangle row by row, and back (a shorter vector restores what it holds).
  std::vector<Cell> Save(const Rect& r) const;
  void Restore(const Rect& r, const std::vector<Cell>& cells);
  // Moves the rectangle's rows up by one; the bottom row becomes blanks in attr.
  void ScrollUp(const Rect& r, uint8_t attr);

  // Cursor in screen coordinates.
  void SetCursor(int col, int row);
  int cursorColumn() const { return cursorCol_; }
  int cursorRow() const { return cursorRow_; }
  void SetCursorShape(CursorShape shape) { cursorShape_ = shape; }
  CursorShape cursorShape() const { return cursorShape_; }

  // The text window: writing, clearing and window-relative cursor positions. A new
  // window puts the cursor at its top-left corner.
  void SetWindow(const Rect& r);
  const Rect& window() const { return window_; }
  void SetTextAttr(uint8_t attr) { textAttr_ = attr; }
  uint8_t textAttr() const { return textAttr_; }
  void GotoXY(int x, int y);  // ignored outside the window
  int WhereX() const { return cursorCol_ - window_.left + 1; }
  int WhereY() const { return cursorRow_ - window_.top + 1; }
  void ClearWindow();
  void SetAutoScroll(bool on) { autoScroll_ = on; }
  // Writes at the cursor in the text attribute: '\n' moves one row down, '\r' to the
  // window's first column, '\a' beeps; text wraps at the right edge; below the last row
  // the window scrolls up (or, with scrolling off, the cursor stays on the last row).
  void WriteText(std::string_view text);

  // The device.
  virtual void Refresh() = 0;        // show the cells and the cursor
  virtual bool KeyWaiting() = 0;
  // Waits for a key; kKeyNone when there can be none (input closed, or a stop request of
  // CatchStopSignals arrived).
  virtual int ReadKey() = 0;
  virtual void Beep() {}
  virtual void Pause(int milliseconds) { (void)milliseconds; }
  virtual bool monochrome() const { return false; }
  // How many of the columns and rows the device shows: a smaller terminal cuts off the
  // cells beyond them.
  virtual int visibleColumns() const { return kScreenColumns; }
  virtual int visibleRows() const { return kScreenRows; }
  // Lends the device to a child program that writes on it, and takes it back: Resume
  // draws every cell again, over whatever the child left.
  virtual void Suspend() {}
  virtual void Resume() { Refresh(); }

 private:
  bool Inside(int col, int row) const;
  void NewLine();

  std::vector<Cell> cells_;
  int cursorCol_ = 1, cursorRow_ = 1;
  CursorShape cursorShape_ = CursorShape::kNormal;
  Rect window_ = kWholeScreen;
  uint8_t textAttr_ = MakeAttr(kLightGray, kBlack);
  bool autoScroll_ = true;
};

// A screen that only lives in memory: tests read its cells and feed its keys.
class MemoryScreen : public Screen {
 public:
  void Refresh() override { ++refreshes_; }
  bool KeyWaiting() override { return !keys_.empty(); }
  int ReadKey() override;  // kKeyNone when no key is queued
  void Beep() override { ++beeps_; }
  bool monochrome() const override { return monochrome_; }
  int visibleColumns() const override { return visibleColumns_; }
  int visibleRows() const override { return visibleRows_; }
  void Suspend() override { suspended_ = true; }
  void Resume() override {
    suspended_ = false;
    Refresh();
  }

  void PushKey(int key) { keys_.push_back(key); }
  void PushText(std::string_view text);
  void SetMonochrome(bool on) { monochrome_ = on; }
  // A terminal of another size than 80 x 25.
  void SetVisibleSize(int columns, int rows) {
    visibleColumns_ = columns;
    visibleRows_ = rows;
  }
  // The characters of one row (1-based) as bytes.
  std::string RowText(int row) const;
  int refreshes() const { return refreshes_; }
  int beeps() const { return beeps_; }
  bool suspended() const { return suspended_; }

 private:
  std::deque<int> keys_;
  int refreshes_ = 0;
  int beeps_ = 0;
  bool suspended_ = false;
  bool monochrome_ = false;
  int visibleColumns_ = kScreenColumns;
  int visibleRows_ = kScreenRows;
};

// A single-line box along the edges of the rectangle.
void DrawBox(Screen& screen, const Rect& r, uint8_t attr);

// The closing animation of both programs: a box drawn along the screen border, then 40
// steps that each put the saved screen back under the last box and draw the next one a
// column further in on the left and right (at most 39) and a row further in at the top
// and bottom (at most 11), so that the saved screen is uncovered from the edges inwards.
// saved holds Save(kWholeScreen); the screen is shown after every step.
void UncoverScreen(Screen& screen, const std::vector<Cell>& saved, uint8_t boxAttr, int stepMs);

// How a terminal with 0 (monochrome), 8 or 16 colours shows a cell attribute: the colours
// in the text-mode order, and the bold and reverse video that stand in for the colours
// it lacks. With 8 colours a bright foreground is bold and a bright background (the
// monochrome highlight) is reverse video, so it still stands out; without colours a light
// background is reverse video.
struct TerminalStyle {
  int fore = kLightGray;
  int back = kBlack;
  bool bold = false;
  bool reverse = false;
  bool operator==(const TerminalStyle&) const = default;
};
TerminalStyle TerminalStyleOf(uint8_t attr, int colours);

// The terminal screen (ncurses) when standard output is a terminal that can show it;
// nullptr otherwise. Only one may exist at a time; the terminal is given back when it
// goes away.
std::unique_ptr<Screen> OpenTerminalScreen();

}  // namespace ktb

// Framed windows with titles and drop shadows, kept in a stack so that overlapping
// windows repaint correctly.
//
// A Window owns its contents (a CellBuffer) and its frame; it is created closed and shows
// on the screen while it is open. The WindowStack holds the open windows from the bottom
// to the top and the background: what was on the screen before the first window opened.
// Every change of an open window redraws the whole stack from the bottom up, so a window
// that lies under others never shows through them, and closing a window puts back the
// background under it and redraws the windows that remain.
//
//   Window w(ui.stack(), WindowLook{50, 5, attr, "Title", TitleAlign::kLeft});
//   w.Open(15, 10);               // screen column and row of the top-left corner
//   w.Write(2, 2, "text");        // contents position; keeps the cells' colours
//   w.Repaint();
//   ...                           // w.Close() or the end of w's life takes it away
//
// A window must not outlive its stack; it closes itself when it goes away.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "setup/cell_buffer.h"

namespace ktb {

class WindowStack;

enum class Border { kNone, kSingle, kDouble };

// Where the title sits in the top line of the frame.
enum class TitleAlign { kNone = 1, kCentre = 2, kLeft = 3, kRight = 4 };

// The attribute of shadow cells: dark grey on black (the cells keep their characters).
constexpr uint8_t kShadowAttr = 0x08;

// The border of a window of a given size: its six characters and the four prepared strips
// (top and bottom lines, left and right columns between them). The title is drawn into
// the top strip with one blank before and after it, cut to width - 6 characters.
class Frame {
 public:
  Frame(Border border, int width, int height, uint8_t attr, std::string_view title,
        TitleAlign align);

  const std::vector<Cell>& top() const { return top_; }
  const std::vector<Cell>& bottom() const { return bottom_; }
  // The left column between the two lines; the right one is the same.
  const std::vector<Cell>& side() const { return side_; }

  // The frame of a window whose top-left corner is at screen (x, y).
  void Draw(Screen& screen, int x, int y) const;

 private:
  std::vector<Cell> top_, bottom_, side_;
};

struct WindowLook {
  int width = 0;   // outer size, frame included
  int height = 0;
  uint8_t attr = MakeAttr(kWhite, kBlack);  // frame and contents
  std::string title;
  TitleAlign align = TitleAlign::kLeft;
  Border border = Border::kSingle;  // kNone: the contents fill the whole size
  bool shadow = true;

  // A window with a single-line frame and a shadow, titled on the left when a title is
  // given.
  static WindowLook Framed(int width, int height, uint8_t attr, std::string_view title = {}) {
    WindowLook look;
    look.width = width;
    look.height = height;
    look.attr = attr;
    look.title = std::string(title);
    look.align = title.empty() ? TitleAlign::kNone : TitleAlign::kLeft;
    return look;
  }
};

class Window {
 public:
  Window(WindowStack& stack, const WindowLook& look);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Puts the window on top of the stack at screen (x, y). False when it is open already.
  bool Open(int x, int y);
  // Takes it off the screen. False when it is not open.
  bool Close();
  bool isOpen() const { return open_; }

  int x() const { return x_; }
  int y() const { return y_; }
  int width() const { return look_.width; }
  int height() const { return look_.height; }
  int contentWidth() const { return contents_.width(); }
  int contentHeight() const { return contents_.height(); }
  uint8_t attr() const { return look_.attr; }
  const std::string& title() const { return look_.title; }
  bool framed() const { return look_.border != Border::kNone; }

  // Text at (x, y) of the contents, continuing on the next rows when it passes the end of
  // one. The first form keeps the cells' colours, the second sets them. Call Repaint()
  // to show the change.
  void Write(int x, int y, std::string_view text);
  void Write(int x, int y, std::string_view text, uint8_t attr);
  // Redraws the stack (when the window is open).
  void Repaint();
  // Blank contents in the window's colours; repaints.
  void Clear();
  // Every contents cell the given one; repaints.
  void Fill(Cell cell);
  // Moves the contents up by `lines` rows, blank rows coming in at the bottom; repaints.
  void ScrollUp(int lines);
  // A new title; the alignment stays unless one is given. Repaints.
  void SetTitle(std::string_view title, std::optional<TitleAlign> align = std::nullopt);
  // A new outer size; the contents that still fit are kept. An open window is taken off
  // and put back at its place.
  void Resize(int width, int height);

  // Where the text cursor goes (contents position) and its shape while this window is on
  // top of the stack.
  void SetCursor(int x, int y, CursorShape shape);
  void HideCursor();
  // The screen column and row of a contents position.
  int ScreenColumn(int x) const { return x_ + (framed() ? 1 : 0) + x - 1; }
  int ScreenRow(int y) const { return y_ + (framed() ? 1 : 0) + y - 1; }

  const CellBuffer& contents() const { return contents_; }
  WindowStack& stack() { return stack_; }

 private:
  friend class WindowStack;
  void Draw(Screen& screen) const;
  void PlaceCursor(Screen& screen) const;
  // The screen cells the window covers, its shadow included.
  Rect Covered() const;
  Frame MakeFrame() const;

  WindowStack& stack_;
  WindowLook look_;
  Frame frame_;
  CellBuffer contents_;
  bool open_ = false;
  int x_ = 1, y_ = 1;
  int cursorX_ = 1, cursorY_ = 1;
  CursorShape cursorShape_ = CursorShape::kHidden;
};

class WindowStack {
 public:
  explicit WindowStack(Screen& screen);
  WindowStack(const WindowStack&) = delete;
  WindowStack& operator=(const WindowStack&) = delete;

  Screen& screen() { return screen_; }
  bool empty() const { return windows_.empty(); }
  size_t size() const { return windows_.size(); }
  Window* top() { return windows_.empty() ? nullptr : windows_.back(); }
  // What was on the screen before the first window opened (white on black blanks before).
  const CellBuffer& background() const { return background_; }

  // Every window from the bottom to the top, the top window's cursor, and the screen.
  void Repaint();

 private:
  friend class Window;
  void Push(Window& w);
  void Remove(Window& w);
  void RestoreBackground(const Rect& r);

  Screen& screen_;
  std::vector<Window*> windows_;
  CellBuffer background_;
};

}  // namespace ktb

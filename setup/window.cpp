/*
 * Builds text-mode window borders as prepared cell strips, draws framed windows with their
 * contents and drop shadows onto a Screen, and keeps the open windows in a stack that repaints
 * them from the bottom up. A Window keeps its contents in a CellBuffer and its border in a Frame,
 * and any visible change goes through WindowStack::Repaint. The stack copies the screen into
 * background_ when its first window is pushed. Close relies on a fixed order: put that background
 * back over the area the window covered, drop the window, then redraw the windows that remain.
 */
#include "setup/window.h"

#include <algorithm>

namespace ktb {
namespace {

struct BorderChars {
  uint8_t topRight, bottomRight, topLeft, bottomLeft, horizontal, vertical;
};

// kDouble gets the double-line set and every other Border gets the single-line set; kNone frames
// are built but never drawn, because Window::Draw checks framed().
BorderChars CharsOf(Border border) {
  if (border == Border::kDouble) {
    return {cp437::kDoubleTopRight, cp437::kDoubleBottomRight, cp437::kDoubleTopLeft,
            cp437::kDoubleBottomLeft, cp437::kDoubleHorizontal, cp437::kDoubleVertical};
  }
  return {cp437::kTopRight, cp437::kBottomRight, cp437::kTopLeft,
          cp437::kBottomLeft, cp437::kHorizontal, cp437::kVertical};
}

// Fills the strip with the middle character and then overwrites both ends. A width of 1 leaves one
// cell holding the right character, and a zero or negative width gives an empty strip.
std::vector<Cell> Line(int width, uint8_t left, uint8_t middle, uint8_t right, uint8_t attr) {
  std::vector<Cell> line(static_cast<size_t>(std::max(0, width)), Cell{middle, attr});
  if (!line.empty()) {
    line.front().ch = left;
    line.back().ch = right;
  }
  return line;
}

// Column (counted from 0) of the blank before the title, or -1 for no title.
int TitleColumn(TitleAlign align, int width, int length) {
  switch (align) {
    // Centres the title between the corners. For example, width 20 and length 5 give (20-6-5)/2+2
    // = 6, so the blank is at 6, the title at 7-11 and the closing blank at 12.
    case TitleAlign::kCentre: return (width - 6 - length) / 2 + 2;
    case TitleAlign::kLeft: return 2;
    // Width 20 and length 5 give 11: the title fills 12-16 and its closing blank is 17, leaving
    // column 18 as a horizontal and 19 as the corner.
    case TitleAlign::kRight: return width - length - 4;
    case TitleAlign::kNone: break;
  }
  return -1;
}

}  // namespace

Frame::Frame(Border border, int width, int height, uint8_t attr, std::string_view title,
             TitleAlign align) {
  const BorderChars c = CharsOf(border);
  top_ = Line(width, c.topLeft, c.horizontal, c.topRight, attr);
  bottom_ = Line(width, c.bottomLeft, c.horizontal, c.bottomRight, attr);
  // There is one side cell per row between the top and bottom lines, and Draw uses the same strip
  // for the left and right columns.
  side_.assign(static_cast<size_t>(std::max(0, height - 2)), Cell{c.vertical, attr});
  // A frame narrower than six columns has no room for a title.
  const std::string_view cut = title.substr(0, static_cast<size_t>(std::max(0, width - 6)));
  const int column = TitleColumn(align, width, static_cast<int>(cut.size()));
  if (column < 0 || cut.empty()) return;
  const std::string text = " " + std::string(cut) + " ";
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t at = static_cast<size_t>(column) + i;
    // The bound check keeps the title inside the top strip whatever column the alignment gave.
    if (at < top_.size()) top_[at].ch = static_cast<uint8_t>(text[i]);
  }
}

void Frame::Draw(Screen& screen, int x, int y) const {
  const int width = static_cast<int>(top_.size());
  // The height is rebuilt from the side strip, so Draw needs no stored size.
  const int height = static_cast<int>(side_.size()) + 2;
  for (int i = 0; i < width; ++i) {
    screen.Put(x + i, y, top_[static_cast<size_t>(i)]);
    screen.Put(x + i, y + height - 1, bottom_[static_cast<size_t>(i)]);
  }
  for (int i = 0; i < height - 2; ++i) {
    screen.Put(x, y + 1 + i, side_[static_cast<size_t>(i)]);
    screen.Put(x + width - 1, y + 1 + i, side_[static_cast<size_t>(i)]);
  }
}

// MakeFrame reads look_, which works because look_ is declared and so initialised before frame_. A
// border takes two columns and two rows away from the contents.
Window::Window(WindowStack& stack, const WindowLook& look)
    : stack_(stack),
      look_(look),
      frame_(MakeFrame()),
      contents_(look.border == Border::kNone ? look.width : look.width - 2,
                look.border == Border::kNone ? look.height : look.height - 2, look.attr) {}

// Closing here removes the window's pointer from the stack before the window is destroyed.
Window::~Window() { Close(); }

Frame Window::MakeFrame() const {
  return Frame(look_.border, look_.width, look_.height, look_.attr, look_.title, look_.align);
}

bool Window::Open(int x, int y) {
  if (open_) return false;
  x_ = x;
  y_ = y;
  // Push comes before the drawing so that, for the first window, the stack copies the screen
  // before this window covers it.
  stack_.Push(*this);
  open_ = true;
  Screen& screen = stack_.screen();
  Draw(screen);
  PlaceCursor(screen);
  screen.Refresh();
  return true;
}

bool Window::Close() {
  if (!open_) return false;
  // The background goes back first, then the remaining windows are redrawn over it, so a window
  // lying under this area shows again.
  stack_.RestoreBackground(Covered());
  stack_.Remove(*this);
  open_ = false;
  stack_.Repaint();
  return true;
}

Rect Window::Covered() const {
  const int extraColumns = look_.shadow ? 2 : 0;
  const int extraRows = look_.shadow ? 1 : 0;
  // A shadow adds two columns on the right and one row below. For example, x=15, width 50, y=10
  // and height 5 give a rectangle from (15,10) to (66,15).
  return Rect{x_, y_, x_ + look_.width + extraColumns - 1, y_ + look_.height + extraRows - 1};
}

void Window::Draw(Screen& screen) const {
  if (framed()) frame_.Draw(screen, x_, y_);
  const int left = ScreenColumn(1), top = ScreenRow(1);
  for (int row = 1; row <= contents_.height(); ++row)
    for (int col = 1; col <= contents_.width(); ++col)
      screen.Put(left + col - 1, top + row - 1, contents_.At(col, row));
  if (!look_.shadow) return;
  // Darkening keeps whatever character is already on the screen there, so the shadow shades the
  // windows drawn before it in the repaint.
  auto darken = [&screen](int col, int row) {
    screen.Put(col, row, Cell{screen.At(col, row).ch, kShadowAttr});
  };
  // right is the first column past the window. The shadow fills columns right and right+1 from row
  // y_+1 down, plus the bottom row from x_+2: with x=15 and width 50 that is columns 65-66 and row
  // cells 17-64.
  const int right = x_ + look_.width, bottom = y_ + look_.height;
  for (int row = y_ + 1; row <= bottom; ++row) {
    darken(right, row);
    darken(right + 1, row);
  }
  for (int col = x_ + 2; col < right; ++col) darken(col, bottom);
}

void Window::PlaceCursor(Screen& screen) const {
  screen.SetCursor(ScreenColumn(cursorX_), ScreenRow(cursorY_));
  screen.SetCursorShape(cursorShape_);
}

// Writing changes only the buffer; nothing reaches the screen until Repaint.
void Window::Write(int x, int y, std::string_view text) { contents_.Write(x, y, text); }

void Window::Write(int x, int y, std::string_view text, uint8_t attr) {
  contents_.Write(x, y, text, attr);
}

void Window::Repaint() {
  if (open_) stack_.Repaint();
}

void Window::Clear() {
  contents_.Clear();
  Repaint();
}

void Window::Fill(Cell cell) {
  contents_.Fill(cell);
  Repaint();
}

void Window::ScrollUp(int lines) {
  contents_.ScrollUp(lines);
  Repaint();
}

void Window::SetTitle(std::string_view title, std::optional<TitleAlign> align) {
  look_.title = std::string(title);
  if (align) look_.align = *align;
  // The title is drawn into the frame's top strip, so the frame is rebuilt whenever the title
  // changes.
  frame_ = MakeFrame();
  Repaint();
}

void Window::Resize(int width, int height) {
  const bool wasOpen = open_;
  // Close must run while look_ still holds the old size, because Covered() reads it to decide
  // which area gets the background back.
  Close();
  look_.width = width;
  look_.height = height;
  CellBuffer old = contents_;
  contents_ = CellBuffer(framed() ? width - 2 : width, framed() ? height - 2 : height, look_.attr);
  // Only the top-left block that fits in both sizes is kept. For example, going from 48x3 contents
  // to 38x8 keeps 38x3.
  const int keepWidth = std::min(old.width(), contents_.width());
  const int keepHeight = std::min(old.height(), contents_.height());
  if (keepWidth > 0 && keepHeight > 0) {
    const Rect kept{1, 1, keepWidth, keepHeight};
    contents_.CopyIn(kept, old.CopyOut(kept));
  }
  frame_ = MakeFrame();
  // Open pushes the window again, so a resized window that was open ends up on top of the stack.
  if (wasOpen) Open(x_, y_);
}

void Window::SetCursor(int x, int y, CursorShape shape) {
  cursorX_ = x;
  cursorY_ = y;
  cursorShape_ = shape;
  // A window that is not on top only stores the cursor; Repaint places it once the window is the
  // top one.
  if (open_ && stack_.top() == this) {
    PlaceCursor(stack_.screen());
    stack_.screen().Refresh();
  }
}

void Window::HideCursor() { SetCursor(cursorX_, cursorY_, CursorShape::kHidden); }

WindowStack::WindowStack(Screen& screen)
    : screen_(screen), background_(kScreenColumns, kScreenRows, MakeAttr(kWhite, kBlack)) {}

void WindowStack::Push(Window& w) {
  // The background is copied only when the first window opens, so it never contains a window.
  if (windows_.empty()) {
    for (int row = 1; row <= kScreenRows; ++row)
      for (int col = 1; col <= kScreenColumns; ++col) background_.Put(col, row, screen_.At(col, row));
  }
  windows_.push_back(&w);
}

void WindowStack::Remove(Window& w) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), &w), windows_.end());
}

void WindowStack::RestoreBackground(const Rect& r) {
  // The rectangle is clipped to the screen, because a shadow can reach past the last column or
  // row.
  for (int row = std::max(1, r.top); row <= std::min(kScreenRows, r.bottom); ++row)
    for (int col = std::max(1, r.left); col <= std::min(kScreenColumns, r.right); ++col)
      screen_.Put(col, row, background_.At(col, row));
}

void WindowStack::Repaint() {
  // Drawing from the bottom up lets each higher window overwrite the ones below it.
  for (const Window* w : windows_) w->Draw(screen_);
  if (windows_.empty()) {
    screen_.SetCursorShape(CursorShape::kHidden);
  } else {
    windows_.back()->PlaceCursor(screen_);
  }
  screen_.Refresh();
}

}  // namespace ktb

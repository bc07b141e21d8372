// The in-memory cells, cursor and text window that every screen shares.
#include "platform/screen.h"

#include <algorithm>

namespace ktb {

// cells_ holds 80 x 25 = 2000 cells in row-major order, each starting as a blank in light gray on
// black; cell (col, row) sits at index (row - 1) * 80 + (col - 1).
Screen::Screen() : cells_(kScreenColumns * kScreenRows) {}
Screen::~Screen() = default;

bool Screen::Inside(int col, int row) const {
  return col >= 1 && col <= kScreenColumns && row >= 1 && row <= kScreenRows;
}

Cell Screen::At(int col, int row) const {
  if (!Inside(col, row)) return Cell{};
  // For example, (1, 2) reads index 80, the first cell of the second row.
  return cells_[(row - 1) * kScreenColumns + (col - 1)];
}

void Screen::Put(int col, int row, Cell cell) {
  if (!Inside(col, row)) return;
  cells_[(row - 1) * kScreenColumns + (col - 1)] = cell;
}

void Screen::PutText(int col, int row, std::string_view text, uint8_t attr) {
  for (char c : text) {
    // Text past column 80 is dropped, never wrapped; a start column left of the screen loses its
    // leading characters through Put.
    if (col > kScreenColumns) break;
    Put(col++, row, Cell{static_cast<uint8_t>(c), attr});
  }
}

void Screen::Fill(const Rect& r, Cell cell) {
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) Put(col, row, cell);
}

std::vector<Cell> Screen::Save(const Rect& r) const {
  std::vector<Cell> out;
  // An empty or inverted rectangle gives an empty vector; otherwise the size is always width *
  // height, with off-screen cells saved as blanks by At.
  if (r.width() <= 0 || r.height() <= 0) return out;
  out.reserve(static_cast<size_t>(r.width()) * static_cast<size_t>(r.height()));
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) out.push_back(At(col, row));
  return out;
}

void Screen::Restore(const Rect& r, const std::vector<Cell>& cells) {
  size_t i = 0;
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) {
      // Cells are consumed in the same row-by-row order Save produced them, so a short vector
      // fills only the leading cells and extra cells are ignored.
      if (i >= cells.size()) return;
      Put(col, row, cells[i++]);
    }
}

void Screen::ScrollUp(const Rect& r, uint8_t attr) {
  // Going from the top down reads each row + 1 before that row is itself overwritten.
  for (int row = r.top; row < r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) Put(col, row, At(col, row + 1));
  for (int col = r.left; col <= r.right; ++col) Put(col, r.bottom, Cell{' ', attr});
}

void Screen::SetCursor(int col, int row) {
  cursorCol_ = std::clamp(col, 1, kScreenColumns);
  cursorRow_ = std::clamp(row, 1, kScreenRows);
}

void Screen::SetWindow(const Rect& r) {
  Rect w{std::clamp(r.left, 1, kScreenColumns), std::clamp(r.top, 1, kScreenRows),
         std::clamp(r.right, 1, kScreenColumns), std::clamp(r.bottom, 1, kScreenRows)};
  // The corners are clamped first, so a window reaching off the screen is cut to it rather than
  // refused.
  if (w.left > w.right || w.top > w.bottom) return;  // an empty window changes nothing
  window_ = w;
  SetCursor(w.left, w.top);
}

void Screen::GotoXY(int x, int y) {
  // x and y are 1-based within the window; (1, 1) is its top-left corner.
  if (x < 1 || y < 1 || x > window_.width() || y > window_.height()) return;
  SetCursor(window_.left + x - 1, window_.top + y - 1);
}

void Screen::ClearWindow() {
  Fill(window_, Cell{' ', textAttr_});
  SetCursor(window_.left, window_.top);
}

void Screen::NewLine() {
  // With scrolling off on the last row, the cursor stays there and the next line overwrites it.
  if (cursorRow_ < window_.bottom) {
    ++cursorRow_;
  } else if (autoScroll_) {
    ScrollUp(window_, textAttr_);
  }
}

void Screen::WriteText(std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\n': NewLine(); break;
      case '\r': cursorCol_ = window_.left; break;
      case '\a': Beep(); break;
      default:
        Put(cursorCol_, cursorRow_, Cell{static_cast<uint8_t>(c), textAttr_});
        // After a character in the window's last column the cursor goes to the first column of the
        // next row, scrolling if needed.
        if (cursorCol_ < window_.right) {
          ++cursorCol_;
        } else {
          cursorCol_ = window_.left;
          NewLine();
        }
    }
  }
}

void DrawBox(Screen& s, const Rect& r, uint8_t attr) {
  s.Put(r.left, r.top, Cell{cp437::kTopLeft, attr});
  s.Put(r.right, r.top, Cell{cp437::kTopRight, attr});
  s.Put(r.left, r.bottom, Cell{cp437::kBottomLeft, attr});
  s.Put(r.right, r.bottom, Cell{cp437::kBottomRight, attr});
  for (int col = r.left + 1; col < r.right; ++col) {
    s.Put(col, r.top, Cell{cp437::kHorizontal, attr});
    s.Put(col, r.bottom, Cell{cp437::kHorizontal, attr});
  }
  for (int row = r.top + 1; row < r.bottom; ++row) {
    s.Put(r.left, row, Cell{cp437::kVertical, attr});
    s.Put(r.right, row, Cell{cp437::kVertical, attr});
  }
}

namespace {

constexpr int kUncoverSteps = 40;

// The cells of the box along r, taken back from a saved whole screen.
void RestoreBox(Screen& s, const Rect& r, const std::vector<Cell>& saved) {
  // saved is indexed as a whole screen; UncoverScreen checks its size before any call.
  auto back = [&](int col, int row) {
    s.Put(col, row, saved[static_cast<size_t>((row - 1) * kScreenColumns + (col - 1))]);
  };
  for (int col = r.left; col <= r.right; ++col) {
    back(col, r.top);
    back(col, r.bottom);
  }
  for (int row = r.top; row <= r.bottom; ++row) {
    back(r.left, row);
    back(r.right, row);
  }
}

Rect UncoverBox(int step) {
  // Step 5 gives Rect{6, 6, 75, 20}; the caps stop the box at columns 40..41 and rows 12..14, so
  // steps 39 and 40 draw the same box.
  const int h = std::min(step, 39), v = std::min(step, 11);
  return Rect{1 + h, 1 + v, kScreenColumns - h, kScreenRows - v};
}

}  // namespace

void UncoverScreen(Screen& screen, const std::vector<Cell>& saved, uint8_t boxAttr, int stepMs) {
  // A vector of any other size returns without drawing anything.
  if (saved.size() != static_cast<size_t>(kScreenColumns * kScreenRows)) return;
  Rect box = UncoverBox(0);
  DrawBox(screen, box, boxAttr);
  screen.Refresh();
  for (int step = 1; step <= kUncoverSteps; ++step) {
    // The previous box's cells come back from saved before the next box is drawn, so only one box
    // shows at a time; the last one stays on screen.
    RestoreBox(screen, box, saved);
    box = UncoverBox(step);
    DrawBox(screen, box, boxAttr);
    screen.Refresh();
    screen.Pause(stepMs);
  }
}

TerminalStyle TerminalStyleOf(uint8_t attr, int colours) {
  const int fore = AttrFore(attr), back = AttrBack(attr);
  TerminalStyle style;
  if (colours >= 16) {
    style.fore = fore;
    style.back = back;
  } else if (colours >= 8) {
    // With 8 colours, attr 0x1E (yellow on blue) becomes brown on blue with bold, since 14 & 7 = 6
    // and the bright bit sets bold.
    style.fore = fore & 7;
    style.back = back & 7;
    style.bold = (fore & 8) != 0;
    style.reverse = (back & 8) != 0;
  } else {
    // Light on dark is normal, anything on a lit background is reversed.
    style.bold = (fore & 8) != 0;
    // Here fore and back keep their defaults, light gray on black, and only bold and reverse carry
    // the attribute.
    style.reverse = back != 0;
  }
  return style;
}

int MemoryScreen::ReadKey() {
  // Never waits: an empty queue gives kKeyNone at once.
  if (keys_.empty()) return kKeyNone;
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

void MemoryScreen::PushText(std::string_view text) {
  // The cast through unsigned char queues bytes 128..255 as those values, not as negative keys.
  for (char c : text) keys_.push_back(static_cast<unsigned char>(c));
}

std::string MemoryScreen::RowText(int row) const {
  std::string out;
  // Always 80 bytes; a row off the screen reads as 80 blanks.
  for (int col = 1; col <= kScreenColumns; ++col) out += static_cast<char>(At(col, row).ch);
  return out;
}

}  // namespace ktb

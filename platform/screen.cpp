// The in-memory cells, cursor and text window that every screen shares.
#include "platform/screen.h"

#include <algorithm>

namespace ktb {

Screen::Screen() : cells_(kScreenColumns * kScreenRows) {}
Screen::~Screen() = default;

bool Screen::Inside(int col, int row) const {
  return col >= 1 && col <= kScreenColumns && row >= 1 && row <= kScreenRows;
}

Cell Screen::At(int col, int row) const {
  if (!Inside(col, row)) return Cell{};
  return cells_[(row - 1) * kScreenColumns + (col - 1)];
}

void Screen::Put(int col, int row, Cell cell) {
  if (!Inside(col, row)) return;
  cells_[(row - 1) * kScreenColumns + (col - 1)] = cell;
}

void Screen::PutText(int col, int row, std::string_view text, uint8_t attr) {
  for (char c : text) {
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
      if (i >= cells.size()) return;
      Put(col, row, cells[i++]);
    }
}

void Screen::ScrollUp(const Rect& r, uint8_t attr) {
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
  if (w.left > w.right || w.top > w.bottom) return;  // an empty window changes nothing
  window_ = w;
  SetCursor(w.left, w.top);
}

void Screen::GotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > window_.width() || y > window_.height()) return;
  SetCursor(window_.left + x - 1, window_.top + y - 1);
}

void Screen::ClearWindow() {
  Fill(window_, Cell{' ', textAttr_});
  SetCursor(window_.left, window_.top);
}

void Screen::NewLine() {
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
        if (cursorCol_ < window_.right) {
          ++cursorCol_;
        } else {
          cursorCol_ = window_.left;
          NewLine();
        }
    }
  }
}

int MemoryScreen::ReadKey() {
  if (keys_.empty()) return kKeyNone;
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

void MemoryScreen::PushText(std::string_view text) {
  for (char c : text) keys_.push_back(static_cast<unsigned char>(c));
}

std::string MemoryScreen::RowText(int row) const {
  std::string out;
  for (int col = 1; col <= kScreenColumns; ++col) out += static_cast<char>(At(col, row).ch);
  return out;
}

}  // namespace ktb

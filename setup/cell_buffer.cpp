/*
 * Keeps the cells row by row in one vector, cell (x, y) at index (y-1)*width+(x-1). Single-cell
 * reads and writes check bounds; text writes advance a linear index instead, so they wrap from one
 * row to the next. Scrolling and rectangle copies work on the same vector.
 */
#include "setup/cell_buffer.h"

#include <algorithm>

namespace ktb {

// Negative sizes become 0, giving an empty buffer in which every At reads a blank.
CellBuffer::CellBuffer(int width, int height, uint8_t fillAttr)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      fillAttr_(fillAttr),
      cells_(static_cast<size_t>(width_) * static_cast<size_t>(height_), Cell{' ', fillAttr}) {}

Cell CellBuffer::At(int x, int y) const {
  if (!Inside(x, y)) return Cell{' ', fillAttr_};
  return cells_[static_cast<size_t>((y - 1) * width_ + (x - 1))];
}

void CellBuffer::Put(int x, int y, Cell cell) {
  if (Inside(x, y)) cells_[static_cast<size_t>((y - 1) * width_ + (x - 1))] = cell;
}

void CellBuffer::WriteCells(int x, int y, std::string_view text, const uint8_t* attr) {
  // Example: x 0 on row 1 gives index -1, so the first character is skipped and the rest start at
  // (1, 1). A column past the width simply lands on a later row.
  long index = static_cast<long>(x - 1) + static_cast<long>(width_) * (y - 1);
  for (char c : text) {
    if (index >= static_cast<long>(cells_.size())) return;
    if (index >= 0) {
      Cell& cell = cells_[static_cast<size_t>(index)];
      cell.ch = static_cast<uint8_t>(c);
      if (attr != nullptr) cell.attr = *attr;
    }
    ++index;
  }
}

void CellBuffer::Write(int x, int y, std::string_view text) { WriteCells(x, y, text, nullptr); }

void CellBuffer::Write(int x, int y, std::string_view text, uint8_t attr) {
  WriteCells(x, y, text, &attr);
}

void CellBuffer::Clear() { Fill(Cell{' ', fillAttr_}); }

void CellBuffer::Fill(Cell cell) { std::fill(cells_.begin(), cells_.end(), cell); }

void CellBuffer::ScrollUp(int lines) {
  if (lines <= 0) return;
  // Example: width 80, ScrollUp(2) gives a shift of 160 cells; cells from 160 on move to the front
  // and the last 160 are blanked. More lines than the height clear the whole buffer.
  const size_t shift = static_cast<size_t>(std::min(lines, height_)) * static_cast<size_t>(width_);
  std::move(cells_.begin() + static_cast<long>(shift), cells_.end(), cells_.begin());
  std::fill(cells_.end() - static_cast<long>(shift), cells_.end(), Cell{' ', fillAttr_});
}

std::vector<Cell> CellBuffer::CopyOut(const Rect& r) const {
  std::vector<Cell> out;
  // Cells outside the buffer come back as blanks, so the result always has one entry per cell of
  // the rectangle.
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) out.push_back(At(x, y));
  return out;
}

void CellBuffer::CopyIn(const Rect& r, const std::vector<Cell>& cells) {
  size_t i = 0;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) {
      // Too few cells leave the rest of the rectangle untouched; extra cells are ignored, and
      // cells falling outside the buffer are dropped by Put.
      if (i >= cells.size()) return;
      Put(x, y, cells[i++]);
    }
}

}  // namespace ktb

// A block of screen cells that a window draws from: width x height cells, created blank in
// a fill attribute. Positions are 1-based (column x, row y).
#pragma once

#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace ktb {

class CellBuffer {
 public:
  CellBuffer(int width, int height, uint8_t fillAttr);

  int width() const { return width_; }
  int height() const { return height_; }
  uint8_t fillAttr() const { return fillAttr_; }

  // A cell; outside the buffer a blank is read and a write is dropped.
  Cell At(int x, int y) const;
  void Put(int x, int y, Cell cell);

  // Text from (x, y) on, cell after cell: text that passes the end of a row continues on
  // the next one, and it stops at the end of the buffer. The first form keeps the cells'
  // attributes, the second sets them.
  void Write(int x, int y, std::string_view text);
  void Write(int x, int y, std::string_view text, uint8_t attr);

  // Every cell blank in the fill attribute.
  void Clear();
  // Every cell the given character and attribute.
  void Fill(Cell cell);
  // Rows move up by `lines`; the rows that come in at the bottom are blank.
  void ScrollUp(int lines);

  // The cells of a rectangle (1-based, inside the buffer) row by row, and back.
  std::vector<Cell> CopyOut(const Rect& r) const;
  void CopyIn(const Rect& r, const std::vector<Cell>& cells);

 private:
  void WriteCells(int x, int y, std::string_view text, const uint8_t* attr);
  bool Inside(int x, int y) const { return x >= 1 && y >= 1 && x <= width_ && y <= height_; }

  int width_, height_;
  uint8_t fillAttr_;
  std::vector<Cell> cells_;
};

}  // namespace ktb

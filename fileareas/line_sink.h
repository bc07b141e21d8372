// Where file-area operations say things to a user: progress lines, listings, search hits.
// The netmail report implements it; a lower layer never knows about reports or messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ktb {

class LineSink {
 public:
  virtual ~LineSink() = default;
  // Takes one line (without a line end). Returns true when the receiver is full: the
  // caller finishes the item in hand and says nothing more.
  virtual bool Line(std::string_view text) = 0;
};

// Keeps every line; full after `limit` lines (0: never). Used where the lines are wanted
// as data, and by tests.
class CollectingLineSink : public LineSink {
 public:
  explicit CollectingLineSink(size_t limit = 0) : limit_(limit) {}
  bool Line(std::string_view text) override {
    lines_.emplace_back(text);
    return limit_ != 0 && lines_.size() >= limit_;
  }
  const std::vector<std::string>& lines() const { return lines_; }
  void Clear() { lines_.clear(); }

 private:
  size_t limit_;
  std::vector<std::string> lines_;
};

}  // namespace ktb

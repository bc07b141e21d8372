// What a change of a base's files overwrites, kept while the change is made, so that a
// change that cannot be completed (a failed write halfway through its steps) is taken back
// whole and the files end as they were: a half-made change would leave links, counts and
// index entries that disagree, for this program and for every other one that reads the
// base.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

namespace ktb {

class UndoLog {
 public:
  // Before a write of n bytes at the offset: keeps the bytes there and the file's size.
  // False when they cannot be read (the write must not be made).
  bool Keep(File& file, uint64_t offset, size_t n);
  // Before the file is cut to the size: keeps what it holds past it.
  bool KeepTail(File& file, uint64_t size);
  // Puts back everything kept, the newest first: the old bytes, then the old sizes.
  // False when a file could not be put back.
  bool Rollback();

 private:
  struct Entry {
    File* file;
    uint64_t offset;
    std::string bytes;
    uint64_t size;
  };
  std::vector<Entry> entries_;
};

}  // namespace ktb

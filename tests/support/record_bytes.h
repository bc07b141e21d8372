// A scratch node directory that is the current directory for the life of the object (the
// configuration lists open their files in the current directory), plus a byte builder
// for record fixtures written out by hand from the layouts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tests/support/scratch.h"

namespace ktb::testing {

using NodeDir = ScratchCwd;

// A record image: zero bytes, with fields put at literal offsets.
class RecordBytes {
 public:
  explicit RecordBytes(size_t size) : bytes_(size, '\0') {}
  RecordBytes& Text(size_t offset, std::string_view text) {
    bytes_.replace(offset, text.size(), text);
    return *this;
  }
  RecordBytes& U8(size_t offset, unsigned v) {
    bytes_[offset] = static_cast<char>(v & 0xFF);
    return *this;
  }
  RecordBytes& U16(size_t offset, unsigned v) {
    bytes_[offset] = static_cast<char>(v & 0xFF);
    bytes_[offset + 1] = static_cast<char>((v >> 8) & 0xFF);
    return *this;
  }
  RecordBytes& U32(size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }
  const std::string& str() const { return bytes_; }

 private:
  std::string bytes_;
};

// The 34-byte header of a record file.
inline std::string RecordFileHeader(std::string_view id, unsigned recordSize, unsigned count) {
  std::string h(id);
  h.resize(30, '\0');
  h += static_cast<char>(recordSize & 0xFF);
  h += static_cast<char>(recordSize >> 8);
  h += static_cast<char>(count & 0xFF);
  h += static_cast<char>(count >> 8);
  return h;
}

// Record i of a record file's bytes.
inline std::string RecordAt(const std::string& file, size_t recordSize, int i) {
  const size_t at = 34 + static_cast<size_t>(i) * recordSize;
  if (file.size() < at + recordSize) return {};
  return file.substr(at, recordSize);
}

}  // namespace ktb::testing

/*
 * Keep and KeepTail record old bytes and sizes before each write or cut, and Rollback replays them
 * in reverse and forgets them.
 */
#include "msgbase/undo_log.h"

#include <algorithm>

namespace ktb {

bool UndoLog::Keep(File& file, uint64_t offset, size_t n) {
  const std::optional<uint64_t> size = file.Size();
  if (!size) return false;
  Entry e{&file, offset, std::string(), *size};
  // An offset at or past the end keeps no bytes, only the size, so the write is undone by
  // truncation alone.
  if (n > 0 && offset < *size) {
    // The kept length stops at the file's end: 10 bytes at offset 95 of a 100-byte file keep 5.
    e.bytes.resize(static_cast<size_t>(std::min<uint64_t>(n, *size - offset)));
    if (!file.ReadAt(offset, e.bytes.data(), e.bytes.size())) return false;
  }
  entries_.push_back(std::move(e));
  return true;
}

bool UndoLog::KeepTail(File& file, uint64_t size) {
  const std::optional<uint64_t> now = file.Size();
  if (!now) return false;
  return *now <= size || Keep(file, size, static_cast<size_t>(*now - size));
}

bool UndoLog::Rollback() {
  bool ok = true;
  // Newest first, so where two writes overlap, the bytes kept by the older one are written last.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (!it->bytes.empty()) ok = it->file->WriteAt(it->offset, it->bytes.data(), it->bytes.size()) && ok;
    const std::optional<uint64_t> now = it->file->Size();
    // Only a file that grew is cut back; the kept bytes already restore the rest.
    if (now && *now > it->size) ok = it->file->Truncate(it->size) && ok;
  }
  entries_.clear();
  return ok;
}

}  // namespace ktb

/*
 * Sums the sizes of queued files in 64 bits and turns the total into whole kilobytes, never below
 * one.
 */
#include "outbound/queued_size.h"

#include <algorithm>

#include "config/files.h"

namespace ktb {

void AddQueuedFileSize(std::string_view file, uint64_t& total) {
  if (!file.empty()) total += FileSizeOf(file);
}

int64_t QueuedKilobytesOf(uint64_t total) {
  // 3000 bytes give 2, 500 bytes give 1.
  return std::max<int64_t>(1, static_cast<int64_t>(total / 1024));
}

}  // namespace ktb

// The kilobyte count both outbound kinds report for the files they have queued.
#pragma once

#include <cstdint>
#include <string_view>

namespace ktb {

// Adds the size of the file a queue line names (0 when it is missing).
void AddQueuedFileSize(std::string_view file, uint64_t& total);

// total / 1024, but at least 1: a queue that was looked at never reports zero.
int64_t QueuedKilobytesOf(uint64_t total);

}  // namespace ktb

// One run per node directory: overlapping runs would corrupt the record files and share
// the work directory. The lock is an open-file-description lock on the first byte of
// KTB.BSY in the node directory; it goes away with the process, however that ends.
#pragma once

#include <string_view>

#include "platform/file.h"
#include "platform/lock.h"

namespace ktb {

constexpr std::string_view kNodeLockName = "KTB.BSY";

class NodeLock {
 public:
  enum class Result {
    kHeld,         // this run has the node directory
    kUnlocked,     // the file system has no locks (or KTB.BSY cannot be made): go on
    kBusy,         // another run kept it for the whole wait
  };

  NodeLock() = default;
  NodeLock(NodeLock&&) = default;
  NodeLock& operator=(NodeLock&&) = default;

  // Tries at once, then once a second for up to waitSeconds.
  static NodeLock Acquire(std::string_view nodeDir, int waitSeconds);
  Result result() const { return result_; }

 private:
  File file_;
  RangeLock lock_;
  Result result_ = Result::kUnlocked;
};

}  // namespace ktb

// One program at a time per node directory (a ktb run or ktbsetup): overlapping runs would
// corrupt the record files and share the work directory. The lock is an
// open-file-description lock on the first byte of KTB.BSY in the node directory; it goes
// away with the process, however that ends.
// A KTB.BSY that cannot be opened for writing (left behind by another user, or a
// directory of that name) would let every run through unlocked, so it stops the run.
#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/lock.h"

namespace ktb {

constexpr std::string_view kNodeLockName = "KTB.BSY";

// The node directory of both programs: $KTB_HOME when set, otherwise the current
// directory; absolute, with one trailing '/'.
std::string NodeDirectory();

class NodeLock {
 public:
  enum class Result {
    kHeld,         // this run has the node directory
    kUnlocked,     // the file system has no locks, or is read-only: go on
    kBusy,         // another run kept it for the whole wait
    kNoLockFile,   // KTB.BSY cannot be opened for writing: error() tells why
  };

  NodeLock() = default;
  NodeLock(NodeLock&&) = default;
  NodeLock& operator=(NodeLock&&) = default;

  // Tries at once, then once a second for up to waitSeconds.
  static NodeLock Acquire(std::string_view nodeDir, int waitSeconds);
  Result result() const { return result_; }
  int error() const { return file_.error(); }  // errno of the failed open of KTB.BSY

 private:
  File file_;
  RangeLock lock_;
  Result result_ = Result::kUnlocked;
};

}  // namespace ktb

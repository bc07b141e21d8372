/*
 * Finds the node directory and takes the run lock in it: Acquire opens or creates KTB.BSY, then
 * retries a one-byte range lock once a second until it is held, the file system refuses locking,
 * or the wait runs out.
 */
#include "config/node_lock.h"

#include <cerrno>

#include "platform/path.h"
#include "platform/system.h"

namespace ktb {

std::string NodeDirectory() {
  std::string dir = GetEnv("KTB_HOME");
  if (dir.empty()) dir = CurrentDirectory();
  dir = ToSlashes(dir);
  // A relative KTB_HOME is taken relative to the current directory.
  if (!IsAbsolutePath(dir)) dir = JoinPath(CurrentDirectory(), dir);
  return WithTrailingSeparator(dir);
}

NodeLock NodeLock::Acquire(std::string_view nodeDir, int waitSeconds) {
  NodeLock n;
  n.file_ = File::Open(ResolveForCreate(JoinPath(nodeDir, kNodeLockName)), OpenMode::kCreate);
  if (!n.file_.ok()) {
    // On a read-only file system no run can change the node: nothing to protect.
    n.result_ = n.file_.error() == EROFS ? Result::kUnlocked : Result::kNoLockFile;
    return n;
  }
  // With waitSeconds 0 there is one try; with 3 there are four tries and three one-second sleeps.
  for (int waited = 0;; ++waited) {
    n.lock_ = RangeLock(n.file_.fd(), 0, 1);
    switch (n.lock_.result()) {
      case LockResult::kLocked: n.result_ = Result::kHeld; return n;
      case LockResult::kNotSupported:
      case LockResult::kError: n.result_ = Result::kUnlocked; return n;
      case LockResult::kBusy: break;
    }
    if (waited >= waitSeconds) break;
    SleepSeconds(1);
  }
  n.result_ = Result::kBusy;
  return n;
}

}  // namespace ktb

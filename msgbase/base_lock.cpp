/*
 * Locks byte 0 of a base's control file, retrying only while busy, one second apart; zero attempts
 * give kError.
 */
#include "msgbase/base_lock.h"

#include "platform/system.h"

namespace ktb {

LockResult LockBaseByte(int fd, int attempts) {
  LockResult r = LockResult::kError;
  for (int i = 0; i < attempts; ++i) {
    if (i > 0) SleepSeconds(1);
    r = TryLockRange(fd, 0, 1);
    if (r != LockResult::kBusy) return r;
  }
  return r;
}

void UnlockBaseByte(int fd) { UnlockRange(fd, 0, 1); }

}  // namespace ktb

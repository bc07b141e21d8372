// The base lock of the formats with a control file: one byte at offset 0, tried up to ten
// times one second apart. A file system without byte locks lets the work go on unlocked.
#pragma once

#include "platform/lock.h"

namespace ktb {

constexpr int kBaseLockAttempts = 10;

// kLocked or kNotSupported: go on (unlock only after kLocked). kBusy or kError: fail.
LockResult LockBaseByte(int fd, int attempts = kBaseLockAttempts);
void UnlockBaseByte(int fd);

// True when the operation may go on.
inline bool BaseLockAllows(LockResult r) {
  return r == LockResult::kLocked || r == LockResult::kNotSupported;
}

}  // namespace ktb

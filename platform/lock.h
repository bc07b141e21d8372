// Byte-range locks with open-file-description locks (F_OFD_SETLK), which other Linux
// FidoNet tools' fcntl locks respect and which are not dropped when another descriptor of
// the same file is closed.
#pragma once

#include <cstdint>

namespace ktb {

enum class LockResult {
  kLocked,        // the lock is held
  kBusy,          // another process holds a conflicting lock
  kNotSupported,  // the file system has no locks (EINVAL, ENOLCK, ENOSYS): go on unlocked
  kError,
};

// Non-blocking write lock of len bytes at offset (len 0: to the end of the file, however
// far it grows) on a descriptor open for writing (a read-only one gives kError).
LockResult TryLockRange(int fd, uint64_t offset, uint64_t len);
// Blocking variant: waits until the lock is free.
LockResult LockRangeWait(int fd, uint64_t offset, uint64_t len);
bool UnlockRange(int fd, uint64_t offset, uint64_t len);

// Holds one range lock and releases it when it goes away.
class RangeLock {
 public:
  RangeLock() = default;
  RangeLock(int fd, uint64_t offset, uint64_t len);  // tries once, non-blocking
  RangeLock(RangeLock&& o) noexcept;
  RangeLock& operator=(RangeLock&& o) noexcept;
  RangeLock(const RangeLock&) = delete;
  RangeLock& operator=(const RangeLock&) = delete;
  ~RangeLock();
  LockResult result() const { return result_; }
  bool held() const { return result_ == LockResult::kLocked; }
  void Release();

 private:
  int fd_ = -1;
  uint64_t offset_ = 0, len_ = 0;
  LockResult result_ = LockResult::kError;
};

}  // namespace ktb

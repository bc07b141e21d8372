/*
 * Sets and clears write locks on byte ranges through one helper, SetRange, which checks that the
 * range fits off_t, retries on EINTR and maps other errors to LockResult. RangeLock tries its lock
 * once when built and unlocks only a lock it holds; a move hands the lock over and leaves the
 * source holding nothing.
 */
#include "platform/lock.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <limits>

namespace ktb {

namespace {

// EAGAIN and EACCES both mean a conflicting lock, since fcntl may report a busy range with either.
LockResult ResultOfError(int err) {
  switch (err) {
    case EAGAIN:
    case EACCES:
      return LockResult::kBusy;
    case EINVAL:
    case ENOLCK:
    case ENOSYS:
      return LockResult::kNotSupported;
    default:
      return LockResult::kError;
  }
}

bool FitsOffT(uint64_t offset, uint64_t len) {
  constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
  // The last test compares len with kMax - offset so the sum is never formed and cannot overflow:
  // offset kMax with len 1 is refused.
  return offset <= kMax && len <= kMax && len <= kMax - offset;
}

// Open-file-description locks belong to the open file, not the process: they conflict
// with other opens even inside this process, and closing another descriptor of the same
// file does not drop them (classic F_SETLK would).
LockResult SetRange(int fd, short type, uint64_t offset, uint64_t len, bool wait) {
  if (fd < 0) return LockResult::kError;
  if (!FitsOffT(offset, len)) return LockResult::kError;
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(len);
  fl.l_pid = 0;  // required for OFD locks
  const int cmd = wait ? F_OFD_SETLKW : F_OFD_SETLK;
  for (;;) {
    if (::fcntl(fd, cmd, &fl) == 0) return LockResult::kLocked;
    if (errno != EINTR) return ResultOfError(errno);
  }
}

}  // namespace

LockResult TryLockRange(int fd, uint64_t offset, uint64_t len) {
  return SetRange(fd, F_WRLCK, offset, len, false);
}

LockResult LockRangeWait(int fd, uint64_t offset, uint64_t len) {
  return SetRange(fd, F_WRLCK, offset, len, true);
}

bool UnlockRange(int fd, uint64_t offset, uint64_t len) {
  return SetRange(fd, F_UNLCK, offset, len, false) == LockResult::kLocked;
}

RangeLock::RangeLock(int fd, uint64_t offset, uint64_t len)
    : fd_(fd), offset_(offset), len_(len), result_(TryLockRange(fd, offset, len)) {}

RangeLock::RangeLock(RangeLock&& o) noexcept
    : fd_(o.fd_), offset_(o.offset_), len_(o.len_), result_(o.result_) {
  o.fd_ = -1;
  o.result_ = LockResult::kError;
}

RangeLock& RangeLock::operator=(RangeLock&& o) noexcept {
  // Without this check a self move would release the lock and then take over an object that no
  // longer holds it.
  if (this != &o) {
    Release();
    fd_ = o.fd_;
    offset_ = o.offset_;
    len_ = o.len_;
    result_ = o.result_;
    o.fd_ = -1;
    o.result_ = LockResult::kError;
  }
  return *this;
}

RangeLock::~RangeLock() { Release(); }

void RangeLock::Release() {
  // Only a held lock is unlocked; afterwards nothing is held, so a second Release or the
  // destructor does nothing.
  if (result_ == LockResult::kLocked && fd_ >= 0) UnlockRange(fd_, offset_, len_);
  fd_ = -1;
  result_ = LockResult::kError;
}

}  // namespace ktb

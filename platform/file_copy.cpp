#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>
#include <vector>

#include "platform/io_faults.h"

namespace ktb {
namespace {

constexpr size_t kCopyBuffer = 1 << 20;
constexpr size_t kCopyChunk = 1 << 30;  // per copy_file_range call

// Errors of the kernel copy that the plain loop may get around (another file system,
// a kernel or file system without the call).
bool KernelCopyUnsupported(int err) {
  return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EBADF ||
         err == ETXTBSY || err == EIO;
}

bool IsTargetFull(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

std::optional<struct stat> StatOf(const File& f) {
  struct stat st;
  if (!f.ok() || ::fstat(f.fd(), &st) != 0) return std::nullopt;
  return st;
}

// The plain loop through a large buffer.
CopyDataResult CopyThroughBuffer(int in, int out) {
  std::vector<char> buf;
  try {
    buf.resize(kCopyBuffer);
  } catch (const std::bad_alloc&) {
    return CopyDataResult::kWriteError;  // no buffer: the target cannot be written
  }
  for (;;) {
    const ssize_t r = ::read(in, buf.data(), buf.size());
    if (r < 0) {
      if (errno == EINTR) continue;
      return CopyDataResult::kReadError;
    }
    if (r == 0) return CopyDataResult::kCopied;
    size_t done = 0;
    while (done < static_cast<size_t>(r)) {
      const ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(r) - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        return CopyDataResult::kWriteError;
      }
      done += static_cast<size_t>(w);
    }
  }
}

}  // namespace

CopyDataResult CopyFileData(const File& inFile, File& outFile) {
  // An injected fault fails the copy before it stores anything.
  if (IoStepFault(IoStep::kWrite, outFile.path()) != IoFault::kNone) {
    errno = EIO;
    return CopyDataResult::kWriteError;
  }
  const int in = inFile.fd();
  const int out = outFile.fd();
  ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);  // a hint only: its failure changes nothing
  for (;;) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, kCopyChunk, 0);
    if (n == 0) return CopyDataResult::kCopied;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (IsTargetFull(errno)) return CopyDataResult::kWriteError;
    if (KernelCopyUnsupported(errno)) break;
    return CopyDataResult::kReadError;
  }
  return CopyThroughBuffer(in, out);
}

bool CopyModificationTime(const File& in, File& out) {
  const std::optional<struct stat> src = StatOf(in);
  if (!src || !out.ok()) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = src->st_mtim;
  return ::futimens(out.fd(), times) == 0;
}

bool IsRegularFile(const File& f) {
  const std::optional<struct stat> st = StatOf(f);
  return st && S_ISREG(st->st_mode);
}

bool SameOpenFile(const File& a, const File& b) {
  const std::optional<struct stat> sa = StatOf(a);
  const std::optional<struct stat> sb = StatOf(b);
  return sa && sb && sa->st_dev == sb->st_dev && sa->st_ino == sb->st_ino;
}

}  // namespace ktb

#include "platform/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/io_faults.h"
#include "platform/path.h"

namespace ktb {
namespace {

// An unnamed file is named through /proc: without it (a bare container) every new file
// takes the temporary-name way.
bool CanNameUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

}  // namespace

NewFile NewFile::Create(const std::string& dir, unsigned mode_bits) {
  NewFile f;
  f.dir_ = WithTrailingSeparator(dir.empty() ? "." : dir);
  int fd = -1;
  if (CanNameUnnamedFiles()) {
    do {
      fd = ::open(f.dir_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, static_cast<mode_t>(mode_bits));
    } while (fd < 0 && errno == EINTR);
  }
  if (fd >= 0) {
    f.file_ = File::Adopt(fd, f.dir_);
    return f;
  }
  // A file system without unnamed files: a hidden temporary name, renamed on publishing.
  f.file_ = CreateTempIn(f.dir_, mode_bits);
  f.tempPath_ = f.file_.path();
  return f;
}

NewFile::~NewFile() {
  if (!published_ && !tempPath_.empty()) ::unlink(tempPath_.c_str());
}

bool NewFile::Publish(std::string_view name) {
  if (!file_.ok() || published_) {
    errno = EBADF;
    return false;
  }
  const std::string target = dir_ + std::string(name);
  if (!tempPath_.empty()) {
    if (!RenameNoReplaceExact(tempPath_, target)) return false;
  } else {
    // An unnamed file gets its name through its descriptor; the link fails when the name
    // exists, so nothing is ever replaced.
    const std::string self = "/proc/self/fd/" + std::to_string(file_.fd());
    if (IoStepFault(IoStep::kRename, target) != IoFault::kNone) {
      errno = EIO;
      return false;
    }
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
  }
  published_ = true;
  file_.Close();
  return true;
}

}  // namespace ktb

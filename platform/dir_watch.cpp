/*
 * Wraps an inotify descriptor that reports names created in, or moved into, one directory. The
 * constructor sets up the watch, or leaves fd_ at -1 when it cannot. AddedNames drains every
 * pending event without blocking and returns their names. Once an overflow or the loss of the
 * watch is seen, lost_ stays set and every later call answers std::nullopt.
 */
#include "platform/dir_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ktb {

DirectoryWatch::DirectoryWatch(const std::string& dir) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  // IN_ONLYDIR makes the watch fail for a path that is not a directory; on any failure Stop leaves
  // fd_ at -1.
  if (::inotify_add_watch(fd_, dir.empty() ? "." : dir.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR) < 0)
    Stop();
}

DirectoryWatch::~DirectoryWatch() { Stop(); }

DirectoryWatch::DirectoryWatch(DirectoryWatch&& other) noexcept : fd_(other.fd_), lost_(other.lost_) {
  other.fd_ = -1;
}

DirectoryWatch& DirectoryWatch::operator=(DirectoryWatch&& other) noexcept {
  if (this != &other) {
    Stop();
    fd_ = other.fd_;
    lost_ = other.lost_;
    other.fd_ = -1;
  }
  return *this;
}

void DirectoryWatch::Stop() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<std::vector<std::string>> DirectoryWatch::AddedNames() {
  // A moved-from watch has fd_ -1 and also answers std::nullopt.
  if (fd_ < 0 || lost_) return std::nullopt;
  std::vector<std::string> names;
  alignas(inotify_event) char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // On the non-blocking descriptor, EAGAIN means the queue is drained.
      if (errno == EAGAIN) return names;
      lost_ = true;
      return std::nullopt;
    }
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      inotify_event e;
      std::memcpy(&e, buf + at, sizeof e);
      if ((e.mask & (IN_Q_OVERFLOW | IN_IGNORED)) != 0) {
        lost_ = true;  // events were dropped, or the directory went away
        return std::nullopt;
      }
      // The name follows the fixed header and is NUL-padded to e.len bytes, so building the string
      // from the char pointer stops at the first NUL. e.len 0 means an event with no name.
      if (e.len > 0) names.emplace_back(buf + at + sizeof(inotify_event));
      at += static_cast<ssize_t>(sizeof(inotify_event) + e.len);
    }
  }
}

}  // namespace ktb

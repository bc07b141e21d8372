/*
 * File wraps a POSIX descriptor together with its path and the errno of a failed open. Open tries
 * the exact path first and falls back to ResolveExisting or ResolveForCreate. Reads and writes
 * loop through TransferAll until every byte has moved. Writes, truncation, syncs and renames first
 * consult IoStepFault, so tests can inject failures or torn writes. Whole-file replacement writes
 * a dot-named temporary beside the target and renames it over the target. RenameNoReplaceExact
 * falls back to link-then-unlink where the file system lacks RENAME_NOREPLACE.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/dostime.h"
#include "platform/io_faults.h"
#include "platform/path.h"

namespace ktb {

namespace {

// kAppend is write-only, so reads on such a File fail. The return after the switch covers values
// outside the enum.
int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead: return O_RDONLY;
    case OpenMode::kReadWrite: return O_RDWR;
    case OpenMode::kCreate: return O_RDWR | O_CREAT;
    case OpenMode::kCreateTruncate: return O_RDWR | O_CREAT | O_TRUNC;
    case OpenMode::kCreateNew: return O_RDWR | O_CREAT | O_EXCL;
    case OpenMode::kAppend: return O_WRONLY | O_CREAT | O_APPEND;
  }
  return O_RDONLY;
}

// Repeats a transfer step (given the count done so far) until n bytes are moved or the
// step returns 0 (end of file); retries after EINTR. The count moved, or -1 on an error.
template <typename Step>
ssize_t TransferAll(int fd, size_t n, Step step) {
  // A closed or failed File gives EBADF without calling the step.
  if (fd < 0) {
    errno = EBADF;
    return -1;
  }
  size_t done = 0;
  while (done < n) {
    const ssize_t r = step(done);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // A step returning 0 ends the loop with a short count. For example, asking for 100 bytes of a
    // 40-byte file at offset 0 returns 40.
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(done);
}

bool OpensExistingOnly(OpenMode mode) { return mode == OpenMode::kRead || mode == OpenMode::kReadWrite; }

bool StatResolved(std::string_view path, struct stat& st) {
  std::optional<std::string> p = ResolveExisting(path);
  if (!p) return false;
  return ::stat(p->c_str(), &st) == 0;
}

// Six name characters from a generator seeded once from the kernel's random source; the
// exclusive create catches the rare name that is taken.
std::string RandomSuffix() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Seeded once per process. Or-ing in 1 keeps the state nonzero, since xorshift never leaves
  // zero. The pid and time are used only when getrandom does not fill the seed.
  static uint64_t state = [] {
    uint64_t seed = 0;
    if (::getrandom(&seed, sizeof seed, 0) != static_cast<ssize_t>(sizeof seed))
      seed = static_cast<uint64_t>(::getpid()) ^ static_cast<uint64_t>(std::time(nullptr)) << 20;
    return seed | 1;
  }();
  // xorshift64*
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  uint64_t bits = state * 0x2545F4914F6CDD1DULL;
  std::string out;
  // Each of the six low bytes of the product picks a character modulo 62; sizeof counts the
  // terminating NUL, hence the minus one.
  for (int i = 0; i < 6; ++i, bits >>= 8) out += kChars[(bits & 0xFF) % (sizeof kChars - 1)];
  return out;
}

// A new, uniquely named file next to target, created with O_EXCL so nothing is shared or
// replaced; its name is hidden from listings (leading dot).
File CreateTempBeside(const std::string& target, unsigned mode_bits, std::string& tempPath) {
  const std::string dir(DirPart(target));
  const std::string base(BaseName(target).substr(0, 64));  // room for the suffix within NAME_MAX
  // Up to 100 names are tried. Only EEXIST leads to another try; any other error stops at once. On
  // failure tempPath is cleared and a closed File is returned.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The shape is "." + base + "." + six alphanumerics + ".tmp", which is what IsTemporaryName
    // recognises.
    tempPath = dir + "." + base + "." + RandomSuffix() + ".tmp";
    int fd = ::open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode_bits);
    if (fd >= 0) return File::Adopt(fd, tempPath);
    if (errno != EEXIST) break;
  }
  tempPath.clear();
  return File();
}

// How many of the n bytes of a write may be stored; false when the write must then fail
// (a fault the tests inject: nothing, or the first half, is stored).
bool WriteAllowed(std::string_view path, size_t n, size_t& allowed) {
  // kTear stores half and still fails: a 10-byte write stores 5 bytes and then reports failure.
  switch (IoStepFault(IoStep::kWrite, path)) {
    case IoFault::kNone:
      allowed = n;
      return true;
    case IoFault::kTear:
      allowed = n / 2;
      return false;
    case IoFault::kFail:
      break;
  }
  allowed = 0;
  return false;
}

// An injected fault of a step that changes nothing when it fails (fsync, rename).
bool StepFails(IoStep step, std::string_view path) {
  // Sets EIO so callers see a real errno, as after a genuine failure of the step.
  if (IoStepFault(step, path) == IoFault::kNone) return false;
  errno = EIO;
  return true;
}

// After a rename or create, the new directory entry is durable only once the directory itself is
// synced. Failures here are ignored.
void SyncDirectoryOf(const std::string& path) {
  const std::string_view part = DirPart(path);
  const std::string dir(part.empty() ? std::string_view(".") : part);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: some file systems refuse fsync on directories
  ::close(fd);
}

// Opens the path exactly as given (separators made slashes), for an existing file. The
// exact name is what any look-up picks first, so trying it first only saves the look-up;
// -1 with errno ENOENT or ENOTDIR when it is not there as given.
int OpenExactFirst(std::string_view path, OpenMode mode) {
  const std::string exact = ToSlashes(path);
  // An embedded NUL would cut short the C string passed to open, so such a path, like an empty
  // one, is reported as missing.
  if (exact.empty() || exact.find('\0') != std::string::npos) {
    errno = ENOENT;
    return -1;
  }
  int fd;
  do {
    fd = ::open(exact.c_str(), OpenFlags(mode) | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A directory opens for reading on Linux; as a file it is an error, as on DOS.
void RefuseDirectory(File& f, OpenMode mode, int& err) {
  struct stat st;
  // Only kRead needs the check, because open refuses a directory for write access by itself.
  if (mode == OpenMode::kRead && ::fstat(f.fd(), &st) == 0 && S_ISDIR(st.st_mode)) {
    f.Close();
    err = EISDIR;
  }
}

}  // namespace

// For kRead and kReadWrite the exact path is tried first. Only ENOENT or ENOTDIR fall through to
// ResolveExisting; other errors, such as EACCES, are returned as they are. The creating modes go
// straight to ResolveForCreate. A failed File keeps err_ and the path it tried.
File File::Open(std::string_view path, OpenMode mode, unsigned mode_bits) {
  File f;
  std::string resolved;
  if (OpensExistingOnly(mode)) {
    const int fd = OpenExactFirst(path, mode);
    if (fd >= 0) {
      f.fd_ = fd;
      f.path_ = ToSlashes(path);
      RefuseDirectory(f, mode, f.err_);
      return f;
    }
    if (errno != ENOENT && errno != ENOTDIR) {
      f.err_ = errno;
      f.path_ = ToSlashes(path);
      return f;
    }
    std::optional<std::string> p = ResolveExisting(path);
    if (!p) {
      f.err_ = ENOENT;
      f.path_ = ToSlashes(path);
      return f;
    }
    resolved = std::move(*p);
  } else {
    resolved = ResolveForCreate(path);
  }
  f.path_ = resolved;
  // An empty result means the look-up found no usable path.
  if (resolved.empty()) {
    f.err_ = ENOENT;
    return f;
  }
  int fd;
  do {
    fd = ::open(resolved.c_str(), OpenFlags(mode) | O_CLOEXEC, static_cast<mode_t>(mode_bits));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    f.err_ = errno;
    return f;
  }
  f.fd_ = fd;
  RefuseDirectory(f, mode, f.err_);
  return f;
}

// No look-up and no refusal of directories: path goes to open as it is.
File File::OpenExact(const std::string& path, OpenMode mode, unsigned mode_bits) {
  File f;
  f.path_ = path;
  int fd;
  do {
    fd = ::open(path.c_str(), OpenFlags(mode) | O_CLOEXEC, static_cast<mode_t>(mode_bits));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    f.err_ = errno;
    return f;
  }
  f.fd_ = fd;
  return f;
}

// The File takes ownership of fd and closes it when destroyed or closed.
File File::Adopt(int fd, std::string path) {
  File f;
  f.fd_ = fd;
  f.path_ = std::move(path);
  return f;
}

// The source gets fd_ -1, so only one of the two closes the descriptor.
File::File(File&& other) noexcept : fd_(other.fd_), err_(other.err_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    err_ = other.err_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

File::~File() { Close(); }

// pread leaves the file position untouched, which lets this be const. The offset grows by the
// count already done on each step.
ssize_t File::ReadAtMost(uint64_t offset, void* buf, size_t n) const {
  auto* p = static_cast<char*>(buf);
  return TransferAll(fd_, n, [&](size_t done) {
    return ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
  });
}

bool File::ReadAt(uint64_t offset, void* buf, size_t n) const {
  // True only when all n bytes were read; a short read at end of file is false.
  return ReadAtMost(offset, buf, n) == static_cast<ssize_t>(n);
}

bool File::WriteAt(uint64_t offset, const void* buf, size_t n) {
  const auto* p = static_cast<const char*>(buf);
  size_t allowed = n;
  // whole is false only for an injected fault. The allowed bytes are still written and the call
  // fails; EIO is set when those bytes went through, otherwise the write's own errno stays.
  const bool whole = WriteAllowed(path_, n, allowed);
  const bool stored = TransferAll(fd_, allowed, [&](size_t done) {
    return ::pwrite(fd_, p + done, allowed - done, static_cast<off_t>(offset + done));
  }) == static_cast<ssize_t>(allowed);
  if (stored && !whole) errno = EIO;
  return stored && whole;
}

// Reads from the current file position and moves it forward.
ssize_t File::Read(void* buf, size_t n) {
  auto* p = static_cast<char*>(buf);
  return TransferAll(fd_, n, [&](size_t done) { return ::read(fd_, p + done, n - done); });
}

bool File::Write(const void* buf, size_t n) {
  const auto* p = static_cast<const char*>(buf);
  size_t allowed = n;
  const bool whole = WriteAllowed(path_, n, allowed);
  const bool stored =
      TransferAll(fd_, allowed, [&](size_t done) { return ::write(fd_, p + done, allowed - done); }) ==
      static_cast<ssize_t>(allowed);
  if (stored && !whole) errno = EIO;
  return stored && whole;
}

bool File::Seek(uint64_t offset) {
  return fd_ >= 0 && ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
}

std::optional<uint64_t> File::Size() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

std::optional<FileStatus> File::Status() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
  FileStatus s;
  s.size = static_cast<uint64_t>(st.st_size);
  s.mtime = st.st_mtime;
  s.isRegular = S_ISREG(st.st_mode);
  s.isDirectory = S_ISDIR(st.st_mode);
  s.device = static_cast<uint64_t>(st.st_dev);
  s.inode = static_cast<uint64_t>(st.st_ino);
  return s;
}

// Compares the path's device and inode now with a FileStatus taken earlier, so it tells whether
// the path still names the same file. stat follows links.
bool IsSameFileAs(const std::string& path, const FileStatus& status) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == status.device &&
         static_cast<uint64_t>(st.st_ino) == status.inode;
}

bool File::Truncate(uint64_t size) {
  // Truncation counts as a write step for fault injection.
  if (fd_ < 0 || StepFails(IoStep::kWrite, path_)) return false;
  int r;
  do {
    r = ::ftruncate(fd_, static_cast<off_t>(size));
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

bool File::Sync() { return fd_ >= 0 && !StepFails(IoStep::kSync, path_) && ::fsync(fd_) == 0; }

void File::Close() {
  if (fd_ >= 0) {
    ::close(fd_);  // never retried: on Linux the descriptor is gone even after EINTR
    fd_ = -1;
  }
}

// Only regular files count; a directory gives false.
bool FileExists(std::string_view path) {
  struct stat st;
  return StatResolved(path, st) && S_ISREG(st.st_mode);
}

std::optional<uint64_t> FileSize(std::string_view path) {
  struct stat st;
  if (!StatResolved(path, st) || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

// Grows the string 64 KiB at a time and reads until a block comes back short. A 100000-byte file
// takes a full 65536-byte block and then 34464 bytes; a file of exactly 65536 bytes needs a second
// read that returns 0.
std::optional<std::string> ReadWholeFile(std::string_view path) {
  File f = File::Open(path, OpenMode::kRead);
  if (!f) return std::nullopt;
  std::string out;
  constexpr size_t kBlock = 1 << 16;
  for (;;) {
    const size_t old = out.size();
    out.resize(old + kBlock);
    ssize_t r = f.Read(out.data() + old, kBlock);
    if (r < 0) return std::nullopt;
    out.resize(old + static_cast<size_t>(r));
    if (static_cast<size_t>(r) < kBlock) break;
  }
  return out;
}

bool WriteFileAtomic(std::string_view path, std::string_view content, unsigned mode_bits,
                     AtomicSync sync) {
  const std::string target = ResolveForCreate(path);
  // A path with an empty base name names no file that could be replaced.
  if (target.empty() || BaseName(target).empty()) {
    errno = ENOENT;
    return false;
  }
  struct stat st;
  // The target's mode is read before the temporary is made, so an existing file keeps its
  // permissions.
  const bool exists = ::stat(target.c_str(), &st) == 0;
  std::string temp;
  File f = CreateTempBeside(target, mode_bits, temp);
  if (!f) return false;
  bool ok = f.Write(content);
  // An existing file keeps its permission bits; a new one gets mode_bits less the umask,
  // which the exclusive create above already applied.
  if (ok && exists) ok = ::fchmod(f.fd(), st.st_mode & 07777) == 0;
  // Data is synced before the rename, so the name never points at content not yet on disk.
  if (sync == AtomicSync::kSync) ok = ok && f.Sync();
  f.Close();
  // rename swaps the directory entry in one step, so readers see either the old content or all of
  // the new.
  if (ok) ok = !StepFails(IoStep::kRename, target) && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    // errno is saved because unlink may overwrite it.
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return false;
  }
  // Syncing the directory makes the replacement itself durable.
  if (sync == AtomicSync::kSync) SyncDirectoryOf(target);
  return true;
}

bool RemoveFile(std::string_view path) {
  // The exact name first: what the look-up would pick, without its stat.
  const std::string exact = ToSlashes(path);
  if (!exact.empty() && exact.find('\0') == std::string::npos) {
    if (::unlink(exact.c_str()) == 0) return true;
    // Errors other than not-there, such as EACCES or EISDIR, are final and skip the look-up.
    if (errno != ENOENT && errno != ENOTDIR) return false;
  }
  std::optional<std::string> p = ResolveExisting(path);
  if (!p) return false;
  return ::unlink(p->c_str()) == 0;
}

bool RenameNoReplace(std::string_view from, std::string_view to) {
  std::optional<std::string> src = ResolveExisting(from);
  if (!src) return false;
  return RenameNoReplaceExact(*src, ResolveForCreate(to));
}

bool RenameNoReplaceExact(const std::string& src, const std::string& dst) {
  if (StepFails(IoStep::kRename, dst)) return false;
  // RENAME_NOREPLACE fails with EEXIST when dst exists, atomically with the check.
  if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These errnos mean the kernel or file system lacks the flag. Any other error, EEXIST included,
  // is final.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // The file system has no no-replace rename: a hard link fails when the target exists.
  if (::link(src.c_str(), dst.c_str()) != 0) return false;
  // If the source cannot be unlinked, the new link is removed again, so the file is not left under
  // both names.
  if (::unlink(src.c_str()) != 0) {
    const int saved = errno;
    ::unlink(dst.c_str());
    errno = saved;
    return false;
  }
  return true;
}

// The name "ktbnew" only seeds the temporary name. The temporary path is kept in the returned
// File, because Adopt stores it.
File CreateTempIn(std::string_view dir, unsigned mode_bits) {
  std::string temp;
  return CreateTempBeside(JoinPath(dir, "ktbnew"), mode_bits, temp);
}

bool IsTemporaryName(std::string_view name) {
  constexpr std::string_view kTail = ".tmp";
  constexpr size_t kSuffix = 6;
  // The shortest accepted name is 12 characters, such as "..AbCdE1.tmp": a leading dot, a dot, six
  // alphanumerics and ".tmp".
  if (name.size() < 1 + 1 + kSuffix + kTail.size() || name[0] != '.') return false;
  if (name.substr(name.size() - kTail.size()) != kTail) return false;
  const std::string_view suffix = name.substr(name.size() - kTail.size() - kSuffix, kSuffix);
  if (name[name.size() - kTail.size() - kSuffix - 1] != '.') return false;
  for (char c : suffix)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

bool RenameReplace(std::string_view from, std::string_view to) {
  std::optional<std::string> src = ResolveExisting(from);
  if (!src) return false;
  const std::string dst = ResolveForCreate(to);
  // rename replaces an existing target atomically; the directory is synced afterwards to make the
  // change durable.
  if (StepFails(IoStep::kRename, dst) || ::rename(src->c_str(), dst.c_str()) != 0) return false;
  SyncDirectoryOf(dst);
  return true;
}

std::optional<std::time_t> GetFileTime(std::string_view path) {
  struct stat st;
  if (!StatResolved(path, st)) return std::nullopt;
  return st.st_mtime;
}

// Only whole seconds are set, with nanoseconds 0, and the access time is left alone. utimensat
// with flags 0 follows links.
bool SetFileTime(std::string_view path, std::time_t mtime) {
  std::optional<std::string> p = ResolveExisting(path);
  if (!p) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // the access time stays
  times[1].tv_sec = mtime;
  times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, p->c_str(), times, 0) == 0;
}

std::optional<uint32_t> GetFileDosTime(std::string_view path) {
  std::optional<std::time_t> t = GetFileTime(path);
  if (!t) return std::nullopt;
  return DosDateTimeOf(*t);
}

bool SetFileDosTime(std::string_view path, uint32_t packed) {
  // DOS times have two-second resolution, so a round trip turns a modification at :59 into :58.
  return SetFileTime(path, TimeFromDosDateTime(packed));
}

// Both paths are resolved and compared by device and inode, so two spellings of one file, or two
// hard links to it, compare equal.
bool SameFile(std::string_view a, std::string_view b) {
  struct stat sa, sb;
  return StatResolved(a, sa) && StatResolved(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// syncfs runs once per device, however many paths live on it. Paths that cannot be resolved or
// opened are skipped without failing the call; the result is false only when a syncfs fails.
bool SyncFileSystemsOf(const std::vector<std::string>& paths) {
  std::vector<dev_t> done;
  bool ok = true;
  for (const std::string& path : paths) {
    const std::optional<std::string> p = ResolveExisting(path);
    if (!p) continue;
    const int fd = ::open(p->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && std::find(done.begin(), done.end(), st.st_dev) == done.end()) {
      done.push_back(st.st_dev);
      if (::syncfs(fd) != 0) ok = false;
    }
    ::close(fd);
  }
  return ok;
}

}  // namespace ktb

// Files: an owning descriptor holder, and the whole-file operations every subsystem uses.
// Every path given here goes through the case-insensitive lookup of path.h (existing
// files) or ResolveForCreate (new files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <sys/types.h>

namespace ktb {

enum class OpenMode {
  kRead,            // existing file, read only
  kReadWrite,       // existing file, read and write
  kCreate,          // read and write, created when missing, kept otherwise
  kCreateTruncate,  // read and write, created or emptied
  kCreateNew,       // read and write, only when no file of that name exists (O_EXCL)
  kAppend,          // write at the end, created when missing
};

// What fstat says of an open file.
struct FileStatus {
  uint64_t size = 0;
  std::time_t mtime = 0;
  bool isRegular = false;
  bool isDirectory = false;
  uint64_t device = 0;  // with inode: which file it is
  uint64_t inode = 0;
};

// Owns one open descriptor; closes it when it goes away.
class File {
 public:
  File() = default;
  // mode_bits is used only when the file is created (0644 by default, 0600 for files that
  // hold passwords).
  static File Open(std::string_view path, OpenMode mode, unsigned mode_bits = 0644);
  // An exact path that a directory listing gave (nothing is looked up, and a directory is
  // not refused here: Status tells).
  static File OpenExact(const std::string& path, OpenMode mode, unsigned mode_bits = 0644);
  // Takes ownership of a descriptor opened elsewhere (a pipe, a uniquely named temporary).
  static File Adopt(int fd, std::string path);

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool ok() const { return fd_ >= 0; }
  explicit operator bool() const { return ok(); }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  int error() const { return err_; }  // errno of a failed open

  // Reads/writes exactly n bytes at the offset (retrying short transfers); false on error
  // or, for reads, when the file ends first. ReadAtMost returns the count read or -1.
  bool ReadAt(uint64_t offset, void* buf, size_t n) const;
  ssize_t ReadAtMost(uint64_t offset, void* buf, size_t n) const;
  bool WriteAt(uint64_t offset, const void* buf, size_t n);
  // Sequential access at the descriptor's position.
  ssize_t Read(void* buf, size_t n);
  bool Write(const void* buf, size_t n);
  bool Write(std::string_view s) { return Write(s.data(), s.size()); }
  bool Seek(uint64_t offset);

  std::optional<uint64_t> Size() const;
  std::optional<FileStatus> Status() const;
  bool Truncate(uint64_t size);
  bool Sync();
  void Close();

 private:
  int fd_ = -1;
  int err_ = 0;
  std::string path_;
};

bool FileExists(std::string_view path);                     // a regular file
// Whether the exact path (nothing looked up) names the file of that status.
bool IsSameFileAs(const std::string& path, const FileStatus& status);
std::optional<uint64_t> FileSize(std::string_view path);
std::optional<std::string> ReadWholeFile(std::string_view path);
// kSync: the data and the new name are on disk when WriteFileAtomic returns. kNone: only
// the rename's all-or-nothing; for copies whose loss in a crash harms nothing.
enum class AtomicSync { kSync, kNone };

// Writes to a temporary file in the same directory, syncs and renames it into place, so a
// kill never leaves a half-written file. Keeps an existing file's permission bits. The
// temporary is named ".<name>.<random>.tmp" (hidden from listings) and removed on failure.
bool WriteFileAtomic(std::string_view path, std::string_view content, unsigned mode_bits = 0644,
                     AtomicSync sync = AtomicSync::kSync);

// A file other programs must only ever see whole: created under a hidden temporary name
// in the directory (an exact path, nothing is looked up), written, then given its own name
// with RenameNoReplaceExact. A temporary left by a killed program is recognised by
// IsTemporaryName.
File CreateTempIn(std::string_view dir, unsigned mode_bits = 0644);
// The names CreateTempIn and WriteFileAtomic give their temporary files:
// ".<name>.<six letters or digits>.tmp".
bool IsTemporaryName(std::string_view name);

bool RemoveFile(std::string_view path);
// Renames without ever replacing an existing target (false with EEXIST then; an existing
// case variant of the target counts as existing). Across file systems it fails with EXDEV:
// the caller copies then.
bool RenameNoReplace(std::string_view from, std::string_view to);
// The same for exact paths (nothing is looked up): only an entry of exactly that name counts
// as existing.
bool RenameNoReplaceExact(const std::string& from, const std::string& to);
// Renames over an existing target (used to put a completed temporary file into place);
// the directory is synced afterwards, so the new name survives a crash.
bool RenameReplace(std::string_view from, std::string_view to);

// Modification time as time_t and as the packed DOS word pair (date high, time low).
std::optional<std::time_t> GetFileTime(std::string_view path);
bool SetFileTime(std::string_view path, std::time_t mtime);
std::optional<uint32_t> GetFileDosTime(std::string_view path);
bool SetFileDosTime(std::string_view path, uint32_t packed);

// Writes everything cached for the file systems that hold the paths (one syncfs per file
// system): one call makes a whole batch of unsynced writes durable. False when a sync
// failed; paths that do not exist are skipped.
bool SyncFileSystemsOf(const std::vector<std::string>& paths);

// True when both paths name the same file (same device and inode).
bool SameFile(std::string_view a, std::string_view b);

}  // namespace ktb

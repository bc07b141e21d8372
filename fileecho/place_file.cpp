#include "fileecho/place_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "config/record_fields.h"
#include "fileareas/descriptions.h"
#include "fileareas/dir_list.h"
#include "fileareas/file_ops.h"
#include "fileareas/results.h"
#include "platform/file_copy.h"
#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/system.h"

namespace ktb {

namespace {

// The source's bytes and date in a temporary file of the directory (an exact path); 0 or
// the error code of the copy. The temporary is gone again when the copy failed.
int CopyToTemporary(std::string_view source, const std::string& temporary) {
  File in = File::Open(source, OpenMode::kRead);
  if (!in || !IsRegularFile(in)) return kFileOpNotFound;
  File out = File::OpenExact(temporary, OpenMode::kCreate);
  if (!out) return kFileOpCannotCreate;
  const int rc = CopyIntoOpenFile(in, out);
  out.Close();
  if (rc == 0) return 0;
  ::unlink(temporary.c_str());
  return rc < 0 ? rc : kFileOpCannotCreate;
}

// Both exact paths name one file; false when either does not exist (the target mostly).
bool SameExactFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(b.c_str(), &sb) == 0 && ::stat(a.c_str(), &sa) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

int PlaceFile(std::string_view source, std::string_view directory, std::string_view name,
              std::string& placedPath, DirectoryNames* names) {
  const std::optional<std::string> dir = ResolveExisting(WithTrailingSeparator(ToSlashes(directory)));
  if (!dir) return kFileOpCannotCreate;
  const std::string dirPath = StripTrailingSeparators(*dir);
  const std::string target =
      names != nullptr ? names->PathForCreate(dirPath, name) : ResolveForCreate(JoinPath(dirPath, name));
  if (target.empty()) return kFileOpCannotCreate;
  const std::optional<std::string> from = ResolveExisting(source);
  if (!from) return kFileOpNotFound;
  if (SameExactFile(*from, target)) {
    placedPath = target;
    return kCopySameFile;
  }
  // Hidden from listings, and of this process: a run that died leaves one stale file
  // that the next copy of the same process id overwrites.
  const std::string temporary = JoinPath(dirPath, FormatText(".KTB%ld.TMP", ProcessId()));
  const int rc = CopyToTemporary(*from, temporary);
  if (rc != 0) return rc;
  // A new name needs no synced directory: the copied data is not synced either. Only an
  // existing file of that name is replaced.
  const bool renamed = RenameNoReplaceExact(temporary, target) ||
                       (errno == EEXIST && RenameReplace(temporary, target));
  if (!renamed) {
    ::unlink(temporary.c_str());
    return kFileOpCannotCreate;
  }
  if (names != nullptr) names->Added(dirPath, BaseName(target));
  placedPath = target;
  return 0;
}

int DeleteReplacedFiles(std::string_view directory, std::string_view pattern,
                        std::string_view keepName, const FileAreaSettings& settings) {
  const std::string dir = WithTrailingSeparator(ToSlashes(directory));
  const DirList list = DirListOf(dir + std::string(pattern));
  const std::string backup = BackupPathOf(settings.listName);
  int deleted = 0;
  for (const DirListEntry& e : list.entries) {
    if (e.isDirectory() || EqualsNoCase(e.realName, keepName) ||
        EqualsNoCase(e.realName, settings.listName) || EqualsNoCase(e.realName, backup))
      continue;
    const std::string path = list.directory + e.realName;
    // A file without a description entry goes all the same.
    DeleteDescription(path, kOpQuiet, settings, nullptr);
    if (RemoveFile(path)) ++deleted;
  }
  return deleted;
}

}  // namespace ktb

#include "fileecho/place_file.h"

#include <cerrno>

#include "config/record_fields.h"
#include "fileareas/descriptions.h"
#include "fileareas/dir_list.h"
#include "fileareas/file_ops.h"
#include "fileareas/results.h"
#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/system.h"

namespace ktb {

int PlaceFile(std::string_view source, std::string_view directory, std::string_view name,
              std::string& placedPath) {
  const std::string target = ResolveForCreate(JoinPath(ToSlashes(directory), name));
  if (target.empty()) return kFileOpCannotCreate;
  if (SameFile(source, target)) {
    placedPath = target;
    return kCopySameFile;
  }
  // Hidden from listings, and of this process: a run that died leaves one stale file
  // that the next copy of the same process id overwrites.
  const std::string temporary =
      JoinPath(ToSlashes(directory), FormatText(".KTB%ld.TMP", ProcessId()));
  const int rc = CopyFile(source, temporary);
  if (rc != 0) return rc < 0 ? rc : kFileOpCannotCreate;
  // A new name needs no synced directory: the copied data is not synced either. Only an
  // existing file of that name is replaced.
  const bool renamed = RenameNoReplace(temporary, target) ||
                       (errno == EEXIST && RenameReplace(temporary, target));
  if (!renamed) {
    RemoveFile(temporary);
    return kFileOpCannotCreate;
  }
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

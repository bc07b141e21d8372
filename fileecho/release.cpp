/*
 * Works off the release list one record at a time. Each live record is checked for a held-back
 * file in FilesRel and an existing area. Once it is due, the file goes into its area through
 * PlaceFile, the files it replaces are deleted, the record is dropped and an announcement is
 * queued. Release depends on the list's current record and on the areas list standing on the
 * record's area, which FindByLookup1 in ReleaseFiles has just found. Dropped records are only
 * marked deleted; Compact removes them after the loop.
 */
#include "fileecho/release.h"

#include <optional>
#include <string>

#include "config/config_files.h"
#include "config/files.h"
#include "config/record_fields.h"
#include "fileareas/file_ops.h"
#include "fileareas/results.h"
#include "fileecho/announce.h"
#include "fileecho/place_file.h"
#include "fileecho/tic_file.h"
#include "log/log.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/path.h"
#include "runshare/run_settings.h"

namespace ktb {
namespace {

// Writes the current record back at position marked deleted; it stays in the file until Compact,
// so positions do not shift during the loop.
void DropRecord(ReleaseList& list, int position) {
  list.MarkDeleted();
  list.WriteRecord(position);
}

// The held-back file in FilesRel, or std::nullopt when it is not there (or the record
// names something that is no plain file name).
std::optional<std::string> HeldBackFile(const GeneralConfig& g, const std::string& name) {
  if (g.FilesRel.empty() || !IsPlainFileName(name)) return std::nullopt;
  std::optional<std::string> path = ResolveExisting(JoinPath(ToSlashes(g.FilesRel), name));
  // Any path kind but 1 counts as absent, and the caller then drops the record.
  if (!path || PathKind(*path) != 1) return std::nullopt;
  return path;
}

// Moves the file into the area's directory; its description entry follows it from
// FilesRel's list. 0, kCopySameFile (FilesRel is the area's directory), or an error code.
int MoveIntoArea(const std::string& source, const AreaRecord& area, const RunSettings& settings,
                 std::string& placed) {
  const int rc = PlaceFile(source, area.path, BaseName(source), placed);
  // kCopySameFile also returns here, before the description move and the removal, so the file and
  // its entry are left where they are.
  if (rc != 0) return rc;
  // A description entry that cannot be moved is only logged: the file itself is already in place.
  const int described = CopyDescription(source, placed, kOpMove | kOpQuiet, settings.fileAreas, nullptr);
  if (described < 0)
    LogLine("FileRouter release warning: Describe -> " + FileOpMessage(described, settings.fileAreas.listName));
  RemoveFile(source);
  return 0;
}

void Release(ConfigFiles& config, const RunSettings& settings, int position, const std::string& source) {
  ReleaseList& list = config.release();
  const ReleaseRecord rec = list.record();
  // The areas list stands on the record's area because ReleaseFiles found it just before calling.
  const AreaRecord area = config.areas().record();
  LogLine(FormatText("FileRouter release: releasing file %s !", rec.fileName.c_str()));
  std::string placed;
  const int moved = MoveIntoArea(source, area, settings, placed);
  if (moved < 0) {
    // The old files stay, and so does the record: the next run tries again.
    LogLine("FileRouter release: copy error -> " + FileOpMessage(moved, settings.fileAreas.listName));
    return;
  }
  const std::string placedName(BaseName(placed));
  // placedName is passed as keepName, so a pattern that matches the new file never deletes it.
  if (!rec.replaces.empty()) {
    LogLine(FormatText("FileRouter release: replaces %s...", rec.replaces.c_str()));
    if (IsPlainFilePattern(rec.replaces))
      DeleteReplacedFiles(area.path, rec.replaces, placedName, settings.fileAreas);
  }
  // The record is read again by position before it is dropped; if that read fails, the record
  // stays in the list.
  if (list.ReadRecord(position) == 0) DropRecord(list, position);
  AddAnnouncements(config, placedName, area.tag, area.group);
}

}  // namespace

void ReleaseFiles(ConfigFiles& config, const RunSettings& settings) {
  ReleaseList& list = config.release();
  const GeneralConfig& g = config.general().record();
  const std::time_t now = Now();
  for (int i = 0; i < list.RecordCount(); ++i) {
    if (list.ReadRecord(i) < 0 || list.IsDeleted()) continue;
    const ReleaseRecord rec = list.record();
    const std::optional<std::string> source = HeldBackFile(g, rec.fileName);
    if (!source) {
      DropRecord(list, i);
      LogLine(FormatText("FileRouter release: invalid file %s !", rec.fileName.c_str()));
      continue;
    }
    if (config.areas().FindByLookup1(rec.area) < 0) {
      DropRecord(list, i);
      LogLine(FormatText("FileRouter release: invalid area %s, file %s !", rec.area.c_str(),
                         rec.fileName.c_str()));
      continue;
    }
    // The file and area checks come first, so a stale record is dropped even while it is not yet
    // due.
    if (rec.releaseTime > now) continue;
    Release(config, settings, i, *source);
  }
  list.Compact();
}

}  // namespace ktb

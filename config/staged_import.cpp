#include "config/staged_import.h"

#include "platform/dir.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/textfile.h"

namespace ktb {
namespace {

std::string StagingDirOf(std::string_view nodeDir) {
  return JoinPath(nodeDir.empty() ? std::string_view(".") : nodeDir, kImportStagingName);
}

// Removes the staging directory with every file in it.
void RemoveStaging(const std::string& dir) {
  for (const DirEntry& e : ListDirectory(dir, "*.*", kListFiles | kListHidden)) RemoveFile(JoinPath(dir, e.name));
  RemoveDirectory(dir);
}

// The renames of a COMMIT file; false when a line is not two plain names (a damaged file is
// never taken as a list of paths to rename).
bool ReadCommit(const std::string& path, std::vector<StagedFile>& files) {
  const std::optional<std::vector<std::string>> lines = ReadTextLines(path);
  if (!lines) return false;
  for (const std::string& line : *lines) {
    if (line.empty()) continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) return false;
    StagedFile f{line.substr(0, tab), line.substr(tab + 1)};
    if (!IsSafeComponent(f.staged) || !IsSafeComponent(f.target)) return false;
    files.push_back(std::move(f));
  }
  return true;
}

// Renames every staged file that is still there over its target; the COMMIT file and the
// staging directory go when all are in place.
bool RollForward(const std::string& nodeDir, const std::string& stagingDir, const std::vector<StagedFile>& files) {
  for (const StagedFile& f : files) {
    const std::string from = JoinPath(stagingDir, f.staged);
    if (!ExactEntryExists(from)) continue;  // put in place before the crash
    if (!RenameReplace(from, JoinPath(nodeDir, f.target))) return false;
  }
  RemoveStaging(stagingDir);
  return true;
}

}  // namespace

ImportRecovery RecoverImport(std::string_view nodeDir) {
  const std::string dir = StagingDirOf(nodeDir);
  if (!IsDirectory(dir)) return ImportRecovery::kNone;
  const std::string commit = JoinPath(dir, kImportCommitName);
  std::vector<StagedFile> files;
  if (!ExactEntryExists(commit) || !ReadCommit(commit, files)) {
    RemoveStaging(dir);
    return ImportRecovery::kDiscarded;
  }
  const std::string node(nodeDir.empty() ? std::string_view(".") : nodeDir);
  return RollForward(node, dir, files) ? ImportRecovery::kCompleted : ImportRecovery::kFailed;
}

std::string ImportRecoveryMessage(ImportRecovery recovery) {
  switch (recovery) {
    case ImportRecovery::kNone: return "";
    case ImportRecovery::kCompleted: return "The configuration import of an interrupted run was completed";
    case ImportRecovery::kDiscarded: return "The configuration import of an interrupted run was discarded";
    case ImportRecovery::kFailed:
      return "The configuration import of an interrupted run cannot be completed yet (" +
             std::string(kImportStagingName) + ")";
  }
  return "";
}

ImportStaging::ImportStaging(std::string_view nodeDir)
    : nodeDir_(nodeDir.empty() ? std::string(".") : std::string(nodeDir)), dir_(StagingDirOf(nodeDir)) {
  if (IsDirectory(dir_)) RemoveStaging(dir_);
  ok_ = MakeDirectory(dir_) && IsDirectory(dir_);
}

ImportStaging::~ImportStaging() {
  if (!committed_) RemoveStaging(dir_);
}

bool ImportStaging::CopyIn(std::string_view nodeFile) {
  const std::optional<std::string> bytes = ReadWholeFile(nodeFile);
  return bytes && WriteFileAtomic(JoinPath(dir_, BaseName(nodeFile)), *bytes, 0600);
}

bool ImportStaging::Commit(const std::vector<StagedFile>& files) {
  if (!ok_) return false;
  std::vector<std::string> lines;
  for (const StagedFile& f : files) {
    File staged = File::OpenExact(JoinPath(dir_, f.staged), OpenMode::kReadWrite);
    if (!staged || !staged.Sync()) return false;
    lines.push_back(f.staged + "\t" + f.target);
  }
  // The commit point: from here on the new configuration is the one in force.
  if (!WriteTextLines(JoinPath(dir_, kImportCommitName), lines, 0600)) return false;
  committed_ = true;
  // A rename that failed is tried once more (the next run would try again anyway).
  return RollForward(nodeDir_, dir_, files) || RecoverImport(nodeDir_) == ImportRecovery::kCompleted;
}

}  // namespace ktb

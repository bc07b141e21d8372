// The configuration import builds its new record files beside the old ones, in the staging
// directory IMPORT.$$$ of the node directory, and puts them in place only when the whole
// script is in: a crash, a full disk or a failed write never leaves a half-imported
// configuration.
//
// Putting the set in place is one commit: the staged files are synced, then the list of
// renames is written whole as IMPORT.$$$/COMMIT ("<staged name> TAB <target name>" lines),
// then each staged file is renamed over its target, then the staging directory goes. A
// run that finds the staging directory before it opens the record files finishes the
// renames when COMMIT is there (the new configuration) and removes the directory when it
// is not (the old configuration).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ktb {

inline constexpr std::string_view kImportStagingName = "IMPORT.$$$";
inline constexpr std::string_view kImportCommitName = "COMMIT";

enum class ImportRecovery {
  kNone,       // no import was left halfway
  kCompleted,  // a committed import was put in place
  kDiscarded,  // an import that never committed was removed
  kFailed,     // a committed import could not be put in place (tried again next time)
};

// Finishes or discards an import that a killed run left in the directory. Called before the
// record files of the directory are opened.
ImportRecovery RecoverImport(std::string_view nodeDir);

// A sentence for the log ("" for kNone).
std::string ImportRecoveryMessage(ImportRecovery recovery);

// One staged file and the file of the node directory it replaces (names, no paths).
struct StagedFile {
  std::string staged;
  std::string target;
};

class ImportStaging {
 public:
  // An empty staging directory in the node directory (a left-over one is removed first).
  explicit ImportStaging(std::string_view nodeDir);
  // Removes the staging directory unless it was committed.
  ~ImportStaging();
  ImportStaging(const ImportStaging&) = delete;
  ImportStaging& operator=(const ImportStaging&) = delete;

  bool ok() const { return ok_; }
  const std::string& dir() const { return dir_; }
  // Copies a file of the node directory into the staging directory (a list the import
  // changes without emptying it).
  bool CopyIn(std::string_view nodeFile);
  // Syncs the staged files, writes COMMIT and renames them into place. False when nothing
  // of the node directory changed (the staging directory is removed) or, after COMMIT,
  // when a rename failed (the next run finishes it).
  bool Commit(const std::vector<StagedFile>& files);
  // COMMIT was written: the new configuration is the one in force (the next run finishes
  // what Commit could not).
  bool committed() const { return committed_; }

 private:
  std::string nodeDir_;
  std::string dir_;
  bool ok_ = false;
  bool committed_ = false;
};

}  // namespace ktb

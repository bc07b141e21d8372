/*
 * Keeps one directory's description list open at a time. Describe swaps lists when the directory
 * changes, Flush writes the held list and promotes its TICs to ready, and Finish syncs and deletes
 * them.
 */
#include "fileecho/description_batch.h"

#include "config/files.h"
#include "config/record_fields.h"
#include "fileareas/results.h"
#include "log/log.h"
#include "platform/file.h"
#include "platform/path.h"

namespace ktb {

int DescriptionBatch::Describe(std::string_view filePath, std::string_view text) {
  const std::string slashed = ToSlashes(filePath);
  const std::string directory = WithTrailingSeparator(PathDirectory(slashed));
  // Both paths use forward slashes and a trailing separator, so two spellings of one directory
  // compare equal.
  if (directory != directory_) {
    Flush();
    directory_ = directory;
    // When the list cannot be opened, every file in this directory gets kFileOpNoDescriptionList
    // until the directory changes.
    usable_ = list_.OpenDescriptions(JoinPath(directory, settings_.listName), settings_.style) >= 0;
    if (usable_) list_.HoldSaves();
  }
  if (!usable_) return kFileOpNoDescriptionList;
  return DescribeFile(list_, BaseName(slashed), text);
}

bool DescriptionBatch::Flush() {
  // With no usable list there is nothing to write, so the waiting TICs count as written.
  const bool written = !usable_ || list_.FlushDescriptions();
  if (written) {
    ready_.insert(ready_.end(), tics_.begin(), tics_.end());
    if (usable_) written_.push_back(list_.path());
  } else {
    LogLine(FormatText("FileRouter error: can't write the description list '%s', %d .TIC files left in FilesIn !",
                       list_.path().c_str(), static_cast<int>(tics_.size())));
  }
  tics_.clear();
  directory_.clear();
  usable_ = false;
  // The fresh list and empty directory_ force the next Describe to open the list again.
  list_ = DescriptionList();
  return written;
}

bool DescriptionBatch::Finish(std::vector<std::string> syncPaths, const DoneTics& afterDelete) {
  Flush();
  syncPaths.insert(syncPaths.end(), written_.begin(), written_.end());
  written_.clear();
  // The copies, outgoing TICs and flow lines are not synced one by one: one sync per
  // file system makes them durable before the TICs that describe them go.
  if (!ready_.empty() && !SyncFileSystemsOf(syncPaths)) {
    LogLine(FormatText("FileRouter error: can't sync the files written, %d .TIC files left in FilesIn !",
                       static_cast<int>(ready_.size())));
    // The ready TICs are dropped without deletion, so they stay in FilesIn.
    ready_.clear();
    return false;
  }
  for (const std::string& tic : ready_) RemoveFile(tic);
  if (afterDelete && !ready_.empty()) afterDelete(ready_);
  ready_.clear();
  return true;
}

}  // namespace ktb

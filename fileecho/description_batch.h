// The descriptions of the files a FileRouter pass imports, written once per directory
// instead of once per file: the list of the directory files are going into stays in
// memory and is written when the pass moves on to another directory or ends. A TIC is
// deleted only at the end of the pass, once the description of its file is written and
// everything the pass wrote is synced; when a list cannot be written its TICs stay in
// FilesIn, so nothing they carried is lost.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fileareas/descriptions.h"
#include "fileareas/settings.h"

namespace ktb {

class DescriptionBatch {
 public:
  explicit DescriptionBatch(const FileAreaSettings& settings) : settings_(settings) {}
  DescriptionBatch(const DescriptionBatch&) = delete;
  DescriptionBatch& operator=(const DescriptionBatch&) = delete;
  // A batch dropped without Flush (an exception) writes nothing and deletes no TIC: the
  // TICs are processed again.
  ~DescriptionBatch() = default;

  // Sets the description of the file (a path; "|" separates the lines) in its
  // directory's list, flushing the list of another directory first. The list's result
  // code, or kFileOpNoDescriptionList when the list cannot be read.
  int Describe(std::string_view filePath, std::string_view text);
  // The TIC is deleted by Finish once the list it went into is written.
  void DeleteAfterFlush(std::string ticPath) { tics_.push_back(std::move(ticPath)); }
  // Writes the held list; its TICs are then ready for Finish. When the write fails, logs
  // and keeps them in place. False then.
  bool Flush();
  // Flushes, syncs the file systems of the paths (and of the lists written), then
  // deletes the TICs that are ready and tells them to afterDelete. False when the sync
  // failed: every TIC stays.
  using DoneTics = std::function<void(const std::vector<std::string>& tics)>;
  bool Finish(std::vector<std::string> syncPaths, const DoneTics& afterDelete = {});

 private:
  const FileAreaSettings& settings_;
  std::string directory_;  // whose list is held; "" for none
  DescriptionList list_;
  bool usable_ = false;    // the list was read
  std::vector<std::string> tics_;   // waiting for the held list
  std::vector<std::string> ready_;  // their list is written
  std::vector<std::string> written_;  // the lists written
};

}  // namespace ktb

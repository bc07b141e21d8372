// The descriptions of the files a FileRouter pass imports, written once per directory
// instead of once per file: the list of the directory files are going into stays in
// memory and is written when the pass moves on to another directory or ends. A TIC is
// deleted only once the description of its file is on disk; when the write fails it stays
// in FilesIn, so nothing it carried is lost.
#pragma once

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
  // The TIC is deleted by the next Flush that writes successfully.
  void DeleteAfterFlush(std::string ticPath) { tics_.push_back(std::move(ticPath)); }
  // Writes the held list and deletes the waiting TICs; when the write fails, logs and
  // keeps them. False then.
  bool Flush();

 private:
  const FileAreaSettings& settings_;
  std::string directory_;  // whose list is held; "" for none
  DescriptionList list_;
  bool usable_ = false;    // the list was read
  std::vector<std::string> tics_;
};

}  // namespace ktb

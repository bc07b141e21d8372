// Files that other programs must only ever see whole (a new message, a new TIC): written
// first without a name of their own, then given their name in one step that never
// replaces an existing entry. A program killed in between leaves nothing visible.
#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"

namespace ktb {

class NewFile {
 public:
  // A new file in the directory (an exact path, nothing is looked up). Where the file
  // system allows, the file has no name at all until Publish; elsewhere it is written under
  // a hidden temporary name (IsTemporaryName) that Publish renames.
  static NewFile Create(const std::string& dir, unsigned mode_bits = 0644);

  NewFile() = default;
  NewFile(NewFile&&) = default;
  NewFile& operator=(NewFile&&) = default;
  // An unpublished file goes away (its temporary name is removed).
  ~NewFile();

  bool ok() const { return file_.ok(); }
  bool Write(std::string_view bytes) { return file_.WriteAt(0, bytes.data(), bytes.size()); }
  // Gives the file the name in its directory. False, with errno EEXIST, when an entry of
  // exactly that name exists: the file stays unpublished and may be given another name.
  bool Publish(std::string_view name);

 private:
  File file_;
  std::string dir_;
  std::string tempPath_;  // empty while the file has no name
  bool published_ = false;
};

}  // namespace ktb

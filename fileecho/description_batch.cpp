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
  if (directory != directory_) {
    Flush();
    directory_ = directory;
    usable_ = list_.OpenDescriptions(JoinPath(directory, settings_.listName), settings_.style) >= 0;
    if (usable_) list_.HoldSaves();
  }
  if (!usable_) return kFileOpNoDescriptionList;
  return DescribeFile(list_, BaseName(slashed), text);
}

bool DescriptionBatch::Flush() {
  const bool written = !usable_ || list_.FlushDescriptions();
  if (written) {
    for (const std::string& tic : tics_) RemoveFile(tic);
  } else {
    LogLine(FormatText("FileRouter error: can't write the description list '%s', %d .TIC files left in FilesIn !",
                       list_.path().c_str(), static_cast<int>(tics_.size())));
  }
  tics_.clear();
  directory_.clear();
  usable_ = false;
  list_ = DescriptionList();
  return written;
}

}  // namespace ktb

// What the flow and request files of a run's outbound list, kept between hand-overs: a
// run that attaches many files to one node reads that node's flow file once instead of
// once per file. A file is read again whenever it is not exactly as this cache last saw
// or left it (identity, size, modification and change times), so the mailer's own
// rewrites are always noticed.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <sys/types.h>

namespace ktb {

class FlowFileCache {
 public:
  // Whether the list file (an exact path) has a line naming the file, compared without
  // regard to case and without the '^' or '#' in front. False for a missing file.
  bool Lists(const std::string& listPath, std::string_view file);
  // Appends the line to the list file (created when missing) as AppendTextLine does, and
  // notes it when the file was as last seen. The caller holds the node's busy flag.
  bool Append(const std::string& listPath, std::string_view line);

 private:
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    bool operator==(const Stamp& o) const;
  };
  struct Listing {
    Stamp stamp;
    std::unordered_set<std::string> upperNames;
    bool endsWithOurLine = false;  // the file ends with a whole line this cache appended
  };
  static bool StampOf(const std::string& path, Stamp& stamp);
  static Stamp StampOf(const struct stat& st);
  // Writes the line after the one this cache appended last (no end-of-file marks to look
  // for); a line that cannot be written whole is cut off again.
  static bool AppendAfterOwnLine(const std::string& path, const Stamp& before, std::string_view line,
                                 Stamp& after);

  std::unordered_map<std::string, Listing> listings_;
};

// A flow or request line as the file name it carries.
std::string_view QueuedName(std::string_view line);

}  // namespace ktb

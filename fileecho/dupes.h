// The duplicate database of the file echoes: one DOS text file per area in the node
// directory, named "%s%04X.KTD" (the first four characters of the upper-case area tag, then
// the low 16 bits of the tag's CRC-32 as four upper-case hex digits; areas that share both
// share the file). One line per imported file, only ever appended:
//   "%-15s %08lX"  the file name upper-case, left-aligned in 15 columns; its CRC-32.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ktb {

// IsDupe results.
constexpr int kNotSeen = 0;
constexpr int kNameSeen = 1;         // the name, with another CRC
constexpr int kNameAndCrcSeen = 2;

// The database's file name for an area tag; "" for a tag that cannot name a file there.
std::string DupeFileName(std::string_view areaTag);

// Looks the file up in the area's database in the node directory (lines read whole).
int IsDupe(std::string_view nodeDir, std::string_view areaTag, std::string_view fileName,
           uint32_t crc);
// Appends the file's line: 0, or -1 when the database cannot be opened for appending.
int AddDupe(std::string_view nodeDir, std::string_view areaTag, std::string_view fileName,
            uint32_t crc);

// The databases as one FileRouter pass sees them: each read once, then answered from
// memory. A file noted as imported counts as seen for the rest of the pass at once, but
// reaches its database only with Record, which the pass calls once the file is in place,
// described and synced and its TIC is gone: a run killed earlier leaves the TIC to be
// imported again, never rejected as a dupe of its own unfinished (or finished) import.
class DupeBook {
 public:
  explicit DupeBook(std::string nodeDir) : nodeDir_(std::move(nodeDir)) {}

  // As IsDupe, with the files noted in this pass.
  int Seen(std::string_view areaTag, std::string_view fileName, uint32_t crc);
  // The file is seen from now on; its line waits under the key (the TIC's path) for Record.
  void Note(const std::string& key, std::string_view areaTag, std::string_view fileName, uint32_t crc);
  // Appends the lines noted under the keys, one write per database. False when a database
  // cannot be written (logged by the caller).
  bool Record(const std::vector<std::string>& keys);

 private:
  // Upper-case file name -> the CRCs seen with it.
  using Entries = std::unordered_map<std::string, std::vector<uint32_t>>;
  Entries& Database(const std::string& path);

  std::string nodeDir_;
  std::unordered_map<std::string, Entries> databases_;  // by path
  struct Line {
    std::string path;
    std::string text;
  };
  std::unordered_map<std::string, Line> waiting_;  // by key
};

}  // namespace ktb

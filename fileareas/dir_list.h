// The sorted directory listing that the file-area operations share, and its text forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ktb {

struct DirListEntry {
  std::string name;      // upper-case: what listings show and lists are matched by
  std::string realName;  // the name on disk, for opening the file
  int64_t size = 0;      // bytes; -1 for a directory
  uint8_t attrib = 0;
  uint16_t date = 0;     // packed DOS date
  uint16_t time = 0;     // packed DOS time
  bool isDirectory() const { return size < 0; }
};

// Entries sorted by upper-case name, byte order.
struct DirList {
  std::string directory;  // the listed directory, with one trailing separator
  std::vector<DirListEntry> entries;

  // Position of the entry of that name (compared upper-case), or -1.
  int Find(std::string_view name) const;
  bool empty() const { return entries.empty(); }
};

// A pattern without '*' that names an existing directory lists all of its entries.
bool NamesDirectory(std::string_view pattern);
// The directory a pattern or path lives in, with exactly one trailing separator.
std::string DirectoryOf(std::string_view pattern);

// The files and sub-directories that match the pattern (a path whose last part may hold
// DOS wildcards), found only inside the pattern's own directory.
DirList DirListOf(std::string_view pattern);

// "%02d-%02d-%04d" day, month, year and "%02d:%02d.%02d" hour, minute, second.
std::string FileDateText(const DirListEntry& e);
std::string FileTimeText(const DirListEntry& e);

// The text left-aligned in a field of width characters ("%-*s": never cut).
std::string PadRight(std::string_view text, size_t width);

// The listing line of a name: name, size, date and time; its position, -1 when absent.
std::pair<std::string, int> ListingLine(const DirList& list, std::string_view name);

}  // namespace ktb

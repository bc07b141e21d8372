/*
 * Builds the sorted directory listing and its text forms. DirListOf splits a pattern into a
 * directory and a name match, lists the matching files and sub-directories through the platform,
 * converts each one and sorts them by upper-case name. Find binary-searches that order, and
 * ListingLine depends on it.
 */
#include "fileareas/dir_list.h"

#include <algorithm>
#include <cstdio>

#include "config/files.h"
#include "platform/ascii.h"
#include "platform/dir.h"
#include "platform/path.h"

namespace ktb {

namespace {

// Directories get size -1, which is what isDirectory tests.
DirListEntry FromDirEntry(const DirEntry& d) {
  DirListEntry e;
  e.name = d.upperName;
  e.realName = d.name;
  e.size = d.isDir ? -1 : static_cast<int64_t>(d.size);
  e.attrib = d.attrib;
  e.date = d.dosDate;
  e.time = d.dosTime;
  return e;
}

}  // namespace

std::string PadRight(std::string_view text, size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

int DirList::Find(std::string_view name) const {
  const std::string key = ToUpperAscii(name);
  // lower_bound needs the entries in byte order of name, as DirListOf leaves them. An unsorted
  // list would make Find miss entries that exist.
  auto it = std::lower_bound(entries.begin(), entries.end(), key,
                             [](const DirListEntry& e, const std::string& k) { return e.name < k; });
  if (it == entries.end() || it->name != key) return -1;
  return static_cast<int>(it - entries.begin());
}

bool NamesDirectory(std::string_view pattern) {
  return pattern.find('*') == std::string_view::npos && IsDirectory(pattern);
}

std::string DirectoryOf(std::string_view pattern) {
  return WithTrailingSeparator(PathDirectory(pattern));
}

DirList DirListOf(std::string_view pattern) {
  DirList list;
  const std::string slashed = ToSlashes(pattern);
  std::string_view match = "*.*";
  if (NamesDirectory(slashed)) {
    list.directory = WithTrailingSeparator(slashed);
  } else {
    list.directory = DirectoryOf(slashed);
    // Otherwise the last path part is the match; a pattern ending in a separator leaves it empty,
    // which falls back to "*.*".
    match = BaseName(slashed);
    if (match.empty()) match = "*.*";
  }
  for (const DirEntry& d : ListDirectory(list.directory, match, kListFilesAndDirs)) {
    list.entries.push_back(FromDirEntry(d));
  }
  // The platform sorts by upper-case name already; equal upper-case names keep its order.
  std::stable_sort(list.entries.begin(), list.entries.end(),
                   [](const DirListEntry& a, const DirListEntry& b) { return a.name < b.name; });
  return list;
}

std::string FileDateText(const DirListEntry& e) {
  char buf[32];
  // Packed DOS date: bits 0-4 day, 5-8 month, 9-15 years since 1980. For example, 0x5A21 gives day
  // 1, month 1, year 45, printed as 01-01-2025.
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", e.date & 0x1F, (e.date >> 5) & 0x0F, 1980 + (e.date >> 9));
  return buf;
}

std::string FileTimeText(const DirListEntry& e) {
  char buf[32];
  // The stored seconds are halved, so only even seconds from 0 to 62 can appear.
  std::snprintf(buf, sizeof buf, "%02d:%02d.%02d", e.time >> 11, (e.time >> 5) & 0x3F, (e.time & 0x1F) * 2);
  return buf;
}

std::pair<std::string, int> ListingLine(const DirList& list, std::string_view name) {
  const std::string upper = ToUpperAscii(name);
  const int pos = list.Find(upper);
  // The same width as a found line: name in 13, the text in 28, then a blank.
  if (pos < 0) return {PadRight(upper, 13) + PadRight("             <File not found>", 28) + " ", -1};
  const DirListEntry& e = list.entries[static_cast<size_t>(pos)];
  char size[32];
  if (e.isDirectory()) {
    // Right-aligned in the same 8 columns that sizes use.
    std::snprintf(size, sizeof size, "%8s", "<Dir>");
  } else {
    std::snprintf(size, sizeof size, "%8lld", static_cast<long long>(e.size));
  }
  std::string line = PadRight(upper, 13);
  line += size;
  line += ' ';
  line += FileDateText(e);
  line += ' ';
  line += FileTimeText(e);
  line += ' ';
  return {line, pos};
}

}  // namespace ktb

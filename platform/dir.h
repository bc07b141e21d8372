// Directory listing (the find-first/find-next of DOS) and directory operations.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace ktb {

// DOS attribute bits synthesised for listings: directory or archive; read-only when no
// write permission bit is set or this process may not write the entry; hidden for names
// beginning with '.'.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

struct DirEntry {
  std::string name;       // the real name on disk
  std::string upperName;  // ASCII upper-cased name: sorting and comparing use it
  uint64_t size = 0;
  bool isDir = false;
  uint8_t attrib = 0;     // kAttr* bits
  uint16_t dosDate = 0;   // packed DOS date of the modification time (local time)
  uint16_t dosTime = 0;   // packed DOS time
  std::time_t mtime = 0;
};

enum ListFlags : unsigned {
  kListFiles = 1,        // regular files
  kListDirs = 2,         // sub-directories (never "." and "..")
  kListHidden = 4,       // names beginning with '.', which are hidden otherwise
  kListFilesAndDirs = kListFiles | kListDirs,
};

// Entries of the directory (found without regard to case) whose names match the DOS
// pattern, sorted by upper-cased name (then by real name). Names with control characters
// are left out (no description list or flow file can carry them), and so are devices,
// pipes, sockets and dangling links. A missing directory gives an empty list; an empty
// dir is the current directory.
std::vector<DirEntry> ListDirectory(std::string_view dir, std::string_view pattern = "*.*",
                                    unsigned flags = kListFiles);

// Only the names of a directory's entries of the kinds the flags ask for, in the order the
// directory gives them: a name's kind comes from the directory itself where it can, so
// nothing else is read per entry. dir is an exact path (nothing is looked up); names with
// control characters are left out.
struct NamedEntry {
  std::string name;
  bool isDir = false;
};
std::vector<NamedEntry> ListNames(const std::string& dir, unsigned flags = kListFiles);

// A path that may end in a pattern ("files/*.zip", "files/" or "files" for a directory,
// or a single file name): the matching entries, like DOS find-first on that path.
// An existing directory lists all of its entries.
std::vector<DirEntry> ListMatching(std::string_view pathWithPattern, unsigned flags = kListFiles);

// Stat of one existing file or directory (found without regard to case).
bool StatEntry(std::string_view path, DirEntry& out);

// Every entry of a directory as it stands, links not followed: for a directory whose
// content came from outside (an unpacked archive), where nothing may be taken on trust.
// Names with control characters are listed too. dir is an exact path.
enum class EntryKind { kRegular, kDirectory, kLink, kOther };
struct RawEntry {
  std::string name;
  EntryKind kind = EntryKind::kOther;
};
std::vector<RawEntry> ListRawEntries(const std::string& dir);

// Removes the directory (an exact path) with everything below it; links are removed, never
// followed. True when nothing of it is left.
bool RemoveTree(const std::string& dir);

bool MakeDirectory(std::string_view path);       // true also when it exists already
bool MakeDirectories(std::string_view path);     // with its missing parents
bool RemoveDirectory(std::string_view path);     // an empty directory

}  // namespace ktb

// Path texts and the case-insensitive lookup of existing files.
//
// Configuration values, command arguments and *.TIC fields may use '\' or '/'; paths are
// handled internally with '/'. Paths keep the case they were typed in; looking up an
// existing file or directory is case-insensitive, as on DOS: an exact match wins,
// otherwise each component is matched without regard to case in its parent directory
// (on a tie the first name in byte order). Nothing else opens or stats a user-supplied
// name directly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ktb {

// '\' becomes '/'.
std::string ToSlashes(std::string_view path);

// dir + '/' + name (no doubled separator; an empty dir gives name).
std::string JoinPath(std::string_view dir, std::string_view name);

// The last component ("" for a path ending in '/'), and everything before it including the
// final '/' ("" when there is none).
std::string_view BaseName(std::string_view path);
std::string_view DirPart(std::string_view path);

bool HasWildcard(std::string_view path);
bool IsAbsolutePath(std::string_view path);

// Removes trailing separators but never the first character (so "/" stays "/").
std::string StripTrailingSeparators(std::string_view path);
// Strip, then append exactly one '/'.
std::string WithTrailingSeparator(std::string_view path);

// The existing file or directory that the path names, found without regard to case;
// std::nullopt (errno ENOENT) when there is none. Accepts both separators. A relative path is resolved
// against the current directory and stays relative. Components followed by more of the
// path (or by a final separator) match directories only. A path holding a NUL byte names
// nothing (the system calls would see only the part before it).
std::optional<std::string> ResolveExisting(std::string_view path);

// The path under which a new file should be created: the existing case variant when one
// exists, otherwise the resolved parent directory joined with the name as given.
// "" for a path holding a NUL byte, which every create refuses.
std::string ResolveForCreate(std::string_view path);

// True for a single name component that may come from outside: not empty, not "." or
// "..", no '/', '\', ':' and no control characters (bytes below 32 and 127).
bool IsSafeComponent(std::string_view name);

// Whether the entry `name` of directory dir (found without regard to case) leads to a place
// inside dir: true for a name that does not exist and for an entry that is no symbolic
// link; a symbolic link only when its target exists and resolves inside dir's own resolved
// path. A directory that is itself a link is resolved first, so an area kept behind a link
// keeps working.
bool StaysInsideDirectory(std::string_view dir, std::string_view name);

// Existence tests through the case-insensitive lookup.
// An entry of exactly this name exists (nothing is looked up; a dangling link counts).
bool ExactEntryExists(const std::string& path);

bool IsDirectory(std::string_view path);
bool IsRegularFile(std::string_view path);
// What the path names (found in any letter case, links followed), with one look-up and
// one stat; found gets the path as found.
enum class EntryType { kMissing, kFile, kDirectory, kOther };
EntryType TypeOfEntry(std::string_view path, std::string* found = nullptr);
// A regular file that this process may execute (an execute bit that applies to it).
bool IsExecutableFile(std::string_view path);
// The executable file of that bare name (no separator) in the directories of PATH, in
// their order. Only absolute directories are searched: an empty or relative element
// would name the current directory, from which no program is ever run.
std::optional<std::string> FindOnPath(std::string_view name);

// Makes the directory (found without regard to case) the current one; false when it
// does not exist or cannot be entered.
bool ChangeDirectory(std::string_view path);

// The absolute form of the current directory.
std::string CurrentDirectory();

}  // namespace ktb

// Path and file routines of the configuration store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ktb {

// 2 directory, 1 file, 0 missing (wildcard paths give 0). Trailing separators are ignored.
int PathKind(std::string_view path);
// A wildcard path or one that is not an existing directory: its directory part, ending in
// '/'; an existing directory is returned unchanged.
std::string PathDirectory(std::string_view path);
// Remove all trailing separators, never the first character / strip and append one.
std::string StripTrailingBackslash(std::string_view path);
std::string WithTrailingBackslash(std::string_view path);
// Size of the first file matching the path (a DOS pattern), 0 when none.
uint64_t FileSizeOf(std::string_view path);
// Sum of the sizes of all entries matching the pattern, in Kb rounded down, at least 1;
// 0 when nothing matches.
int64_t FilesKilobytes(std::string_view pattern);
// Creates or truncates the file with the line "    ; File automatically created by KTB".
bool CreateAutoFile(std::string_view path);
// Appends one CR LF line to a DOS text file, repairing a trailing end-of-file mark or a
// missing line end first.
bool AppendTextLine(std::string_view path, std::string_view text);
// "KTBxxxxx.TIC" from the process-wide counter. When directory is given, names that exist
// there already are skipped.
std::string NewTicName(std::string_view addressText, int defaultZone,
                       std::string_view directory = {});

}  // namespace ktb

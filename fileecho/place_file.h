// Putting an arrived file into its directory, and removing the files it replaces, in the
// order that never loses a file: the new file is complete under its own name before any
// other file is deleted.
#pragma once

#include <string>
#include <string_view>

#include "fileareas/settings.h"
#include "platform/dir_names.h"

namespace ktb {

// Copies source into the directory under the name (an existing file of that name in
// another case is replaced): first to a hidden temporary name in the directory, then
// renamed into place, so the directory never shows a half-copied file. The copy keeps the
// source's date. placedPath receives the file's path there. Returns 0 copied,
// kCopySameFile when the directory's file is the source itself (nothing done), or the
// file-operation error code of the copy (results.h). A pass that places many files gives
// the names of its directories, which then are not read again for every file.
int PlaceFile(std::string_view source, std::string_view directory, std::string_view name,
              std::string& placedPath, DirectoryNames* names = nullptr);

// Deletes every file of the directory that matches the pattern (DOS wildcards allowed),
// each with its description entry, except the file named keepName, the description list
// and its backup. The pattern must be a plain name (IsPlainFilePattern): nothing outside
// the directory is ever matched. Returns the number of files deleted.
int DeleteReplacedFiles(std::string_view directory, std::string_view pattern,
                        std::string_view keepName, const FileAreaSettings& settings);

}  // namespace ktb

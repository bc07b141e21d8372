// Copying, moving, deleting and renaming area files, with or without their descriptions.
// Paths and patterns use either separator; a pattern without '*' that names an existing
// directory stands for all of its entries. Names are matched only inside the directory the
// pattern names. Progress lines go to the report unless kOpQuiet is set; when the report
// is full the operation stops after the current file and returns the count so far.
// Every operation reports its first error by code (results.h) and keeps what was done
// before it.
#pragma once

#include <string_view>

#include "fileareas/line_sink.h"
#include "fileareas/results.h"
#include "fileareas/settings.h"
#include "platform/file.h"

namespace ktb {

// Result of CopyFile when source and destination are the same file.
constexpr int kCopySameFile = 1;

// Copies one file, keeping its date and time. 0 copied; 1 source and destination are the
// same file (nothing done); -1 wildcards; -2 no source; -3 the destination cannot be
// created; -4 read error; -5 write error. A failed copy removes its partial destination.
int CopyFile(std::string_view source, std::string_view destination);
// The same into a destination already opened (without truncating) by its exact path; the
// codes of CopyFile. On failure the destination is left for the caller to remove.
int CopyIntoOpenFile(const File& in, File& out);

// Copies (kOpMove: moves) the matching files into a directory, or one file to a new name.
// With kOpDescription their description entries travel along. Files that are already
// their own destination are left alone and not counted. The number of files copied, or
// an error code (-10 for several files onto one name).
int CopyFiles(std::string_view sourcePattern, std::string_view destination, unsigned flags,
              const FileAreaSettings& settings, LineSink* report);

// Deletes the matching files (kOpDescription: their entries first). The number deleted;
// -2 when nothing matches.
int DeleteFiles(std::string_view pattern, unsigned flags, const FileAreaSettings& settings,
                LineSink* report);

// Copies (kOpMove: moves) a file's description entry to another list, under the
// destination's file name when it has one. 1, or an error code.
int CopyDescription(std::string_view sourceFile, std::string_view destination, unsigned flags,
                    const FileAreaSettings& settings, LineSink* report);

// Removes a file's description entry. 1, or -11 when there is none.
int DeleteDescription(std::string_view filePath, unsigned flags, const FileAreaSettings& settings,
                      LineSink* report);

// kOpRenameFile renames the file (never over an existing one), kOpDescription its entry.
// 1, or -20, -12, -11, -4 (and -1/-2 for a new name that is not a plain file name).
int RenameFile(std::string_view filePath, std::string_view newName, unsigned flags,
               const FileAreaSettings& settings, LineSink* report);

}  // namespace ktb

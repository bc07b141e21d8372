// Area listings with descriptions, description searches, and the area snapshot that
// describes an area to the companion shell.
#pragma once

#include <string>
#include <string_view>

#include "fileareas/line_sink.h"
#include "fileareas/settings.h"

namespace ktb {

class AreaList;

// Width of the name, size and date part of a listing line, and of the description.
constexpr size_t kListingHeadWidth = 33;
constexpr int kListingWrap = 45;
constexpr int kSearchWrap = 80;

// Lists the matching files with their descriptions, in the order of the description list.
// When the pattern names a whole directory (and no date is given) comment blocks and the
// entries of missing files ("<Not Found>") are listed too. With a date ("DD-MM-YY") only
// files dated on or after it. Returns the number of files listed.
int ListDescriptions(std::string_view pattern, std::string_view dateText, const FileAreaSettings& settings,
                     LineSink* report);

// As ListDescriptions without a date, but only the files present whose description
// contains the text (without regard to case). Returns the number listed.
int SearchDescriptions(std::string_view pattern, std::string_view text, const FileAreaSettings& settings,
                       LineSink* report);

// Writes <name>.BBS (a copy of the area's description list) and <name>.DIR (one line per
// entry of the area directory) into the work directory, where name is the CRC-32 of the
// upper-case tag as eight hex digits. Returns the name, or "" when the area is unknown or
// the .DIR file cannot be created.
std::string AreaSnapshot(AreaList& areas, std::string_view tag, std::string_view workDirectory,
                         const FileAreaSettings& settings);

// The snapshot name of an area tag ("%08lX" of the CRC-32 of the upper-case tag).
std::string SnapshotName(std::string_view tag);

}  // namespace ktb

// Showing a text file line by line in a report (the Type and BType commands).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fileareas/line_sink.h"
#include "netmail/report.h"

namespace ktb {

// Longest piece of a line shown as one report line; a longer line is shown in pieces.
constexpr size_t kTypeLineMax = 198;

enum class TypeResult {
  kDone,        // the file was shown to its end
  kStopped,     // the report was cut
  kCannotOpen,  // " Can't open file !"
};

// A line made fit for a report: a tab becomes a blank; characters 0 to 12 are dropped;
// CR stays; 14 to 31 and those above 126 become blanks.
std::string CleanTypeLine(std::string_view piece);

// Reads the file as DOS text (CR LF ends a line, Ctrl-Z ends the text) from the offset: a
// positive one counts bytes from the start, a negative one bytes before the end (from the
// start when the file is shorter), 0 is the start. Each cleaned line or piece is one line
// of the sink, until the file ends or the sink is full.
TypeResult TypeFile(std::string_view path, int64_t offset, LineSink& sink);

// TypeFile into the report, " Can't open file !" when the file cannot be opened. Returns
// the stop flag.
bool TypeFileToReport(Report& report, std::string_view path, int64_t offset);

}  // namespace ktb

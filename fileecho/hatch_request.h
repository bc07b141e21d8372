// Hatch requests (*.KTR): "put this file of that area into the area's file echo", left in
// the node directory for the next ktb run, which carries each request out and deletes it.
// ktbsetup's route-a-file dialog writes them; ktb's NewRoute reads them.
//
// A request is a DOS text file named by eight upper-case hexadecimal digits and ".KTR"
// (HatchRequestName). One statement per line, "<keyword> <value>", CR LF; a line starting
// with ';' is a comment; keywords are compared without regard to case; white space is
// normalised; a later statement replaces the value of an earlier one with its keyword; a
// statement with an empty value is ignored. What a reader keeps of each value:
//
//   keyword    value                                      kept   then
//   AREA       the file-area tag                           63    upper-cased
//   FILE       the file's name in the area's directory     95    upper-cased, cut to 12
//   REPLACES   name or wildcard pattern of replaced files  63    cut to 12
//   RELEASE    release date, day-month-year                63    cut to 10
//   LOG        one log line for the TIC                   127
//   DESC       the description                            127
//
// Lines are at most kHatchLineMax characters long. The writer puts "Area" and "File"
// first, then "Replaces", "Release", "Log" and "Desc" when their values are not empty,
// each value exactly as given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ktb {

constexpr size_t kHatchLineMax = 99;
constexpr std::string_view kHatchRequestExtension = ".KTR";

struct HatchStatement {
  std::string_view keyword;  // as the writer spells it
  size_t kept;               // characters a reader keeps of the value
  size_t cut;                // then cut to this many (0: no further cut)
  bool upper;                // upper-cased by the reader
};

// In the order the writer puts them.
inline constexpr std::array<HatchStatement, 6> kHatchStatements = {{
    {"Area", 63, 0, true},
    {"File", 95, 12, true},
    {"Replaces", 63, 12, false},
    {"Release", 63, 10, false},
    {"Log", 127, 0, false},
    {"Desc", 127, 0, false},
}};

struct HatchRequest {
  std::string area;
  std::string file;
  std::string replaces;
  std::string release;
  std::string log;
  std::string description;

  // The value of statement i of kHatchStatements.
  std::string& value(size_t i);
  const std::string& value(size_t i) const;
};

// What a reader met in a request besides its statements.
struct HatchRequestProblem {
  enum Kind {
    kBadLine,           // no blank between keyword and value: the line
    kUnknownStatement,  // a keyword outside the table: the keyword
    kLineTooLong,       // longer than kHatchLineMax: the line, skipped whole
  };
  Kind kind;
  std::string text;
};

// "%04X%04X.KTR": the clock value, then the low 16 bits of the CRC-32 of the area tag
// exclusive-or those of the file name (both as given).
std::string HatchRequestName(uint16_t clockValue, std::string_view areaTag,
                             std::string_view fileName);

// The request's bytes; "" when it cannot be written: an empty area or file, a value
// holding a control character (a line break would make a statement of its own), or a
// line longer than kHatchLineMax.
std::string HatchRequestText(const HatchRequest& request);

// Reads a request's text (CR LF or LF lines, a Ctrl-Z ends it) into the values the table
// keeps. Problems are added to `problems` when given. The values are not judged here: any
// program that can write the node directory can leave a request, so whoever carries it
// out takes FILE and REPLACES only as single names inside the area's directory.
HatchRequest ParseHatchRequest(std::string_view text,
                               std::vector<HatchRequestProblem>* problems = nullptr);

// Writes the request into the directory under HatchRequestName(clockValue, ...), so
// that a reader only ever sees a whole request: a new request is written without a name
// and then named (never replacing an entry); when a request of that name for the same
// area and file exists, the new statements are added at its end (the later values win)
// in a copy that replaces it. A name taken by a request for another area or file moves
// on to the next clock value. Returns the request's file name, "" when it could not be
// written.
std::string WriteHatchRequest(std::string_view directory, const HatchRequest& request,
                              uint16_t clockValue);

}  // namespace ktb

// Hatch requests (*.KTR), the writing side: ktbsetup's route-a-file dialog leaves a
// request in the node directory ("put this file of that area into the area's file echo"),
// and the next ktb run carries it out and deletes it.
//
// A request is a DOS text file named by eight upper-case hexadecimal digits and ".KTR"
// (HatchRequestName), one statement per line, "<keyword> <value>" and CR LF. The writer
// puts "Area" and "File" first, then "Replaces", "Release", "Log" and "Desc" when their
// values are not empty, each value exactly as typed: the reader upper-cases and cuts them
// (and takes the later value of a keyword that comes twice). A reader keeps lines of at
// most kHatchRequestLineMax characters (new_route.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fileecho/new_route.h"

namespace ktb {

constexpr std::string_view kHatchRequestExtension = ".KTR";

// The statements in the order they are written.
inline constexpr std::array<std::string_view, 6> kHatchKeywords = {
    "Area", "File", "Replaces", "Release", "Log", "Desc"};

// What the sysop asked for: the values of the statements, in kHatchKeywords' order.
struct RouteRequest {
  std::string area;
  std::string file;
  std::string replaces;
  std::string release;
  std::string log;
  std::string description;

  // The value of statement i of kHatchKeywords.
  std::string& value(size_t i);
  const std::string& value(size_t i) const;
};

// "%04X%04X.KTR": the clock value, then the low 16 bits of the CRC-32 of the area tag
// exclusive-or those of the file name (both as given).
std::string HatchRequestName(uint16_t clockValue, std::string_view areaTag,
                             std::string_view fileName);

// The request's bytes; "" when it cannot be written: an empty area or file, a value
// holding a control character (a line break would make a statement of its own), or a
// line longer than kHatchRequestLineMax (a reader would cut it).
std::string HatchRequestText(const RouteRequest& request);

// Writes the request into the directory under HatchRequestName(clockValue, ...), so
// that a reader only ever sees a whole request: a new request is written without a name
// and then named (never replacing an entry); when a request of that name for the same
// area and file exists, the new statements are added at its end (the later values win)
// in a copy that replaces it. A name taken by a request for another area or file moves
// on to the next clock value. Returns the request's file name, "" when it could not be
// written.
std::string WriteHatchRequest(std::string_view directory, const RouteRequest& request,
                              uint16_t clockValue);

}  // namespace ktb

// NewRoute: the hatch requests (*.KTR) that ktbsetup leaves in the node directory,
// carried out at every run.
//
// A request is a DOS text file, one statement per line: a keyword (any case), one blank,
// the value; lines beginning with ';' are comments. A later statement replaces an
// earlier one with the same keyword.
//   Area <tag>          the file area (upper-cased)
//   File <name>         the file in the area's directory (upper-cased, cut to 12)
//   Replaces <pattern>  files of the area the hatched one replaces (cut to 12)
//   Release <date>      release date, day-month-year (cut to 10)
//   Log <text>          one Log line for the TIC
//   Desc <text>         the description; none: the area's description list
// A request naming an area or file that does not exist (or a name that is not a plain
// file name in the area) stays for the next run; any other is deleted once carried out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ktb {

class ConfigFiles;
struct RunMail;
struct RunSettings;

// Lines are read up to this length; the rest of a longer line is dropped.
constexpr size_t kHatchRequestLineMax = 99;

// File and Replaces are cut to this length, Release to the other.
constexpr size_t kHatchNameMax = 12;
constexpr size_t kHatchReleaseMax = 10;

// The statements of one request, as stored (Area, File and Replaces upper-cased; File,
// Replaces and Release cut), and the log lines its bad and unknown lines gave.
struct HatchRequest {
  std::string area;
  std::string file;
  std::string replaces;
  std::string release;
  std::string log;
  std::string description;
  std::vector<std::string> complaints;
};

HatchRequest ParseHatchRequest(const std::vector<std::string>& lines);

// Carries out every *.KTR of the node directory, in listing order.
void NewRoute(ConfigFiles& config, const RunSettings& settings, RunMail& mail);

}  // namespace ktb

/*
 * Carries out the hatch requests (*.KTR) left in the program directory. NewRoute reads each
 * request as text lines, and ParseHatchRequest fills a HatchRequest through the statement table,
 * collecting complaints, then upper-cases and cuts its fields. CarryOut checks the area, the file,
 * Replaces and Release before handing a HatchOrder to HatchFile. A request that fails a check
 * stays for the next run.
 */
#include "fileecho/new_route.h"

#include <optional>

#include "config/config_files.h"
#include "config/files.h"
#include "config/record_fields.h"
#include "config/text.h"
#include "fileecho/hatch.h"
#include "fileecho/tic_file.h"
#include "log/log.h"
#include "platform/ascii.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/textfile.h"
#include "runshare/run_settings.h"

namespace ktb {
namespace {

constexpr std::string_view kRequestPattern = "*.KTR";

// One statement of the table: where its value goes and how much of it is kept.
struct Statement {
  std::string_view keyword;
  // A pointer to member, so the one loop in ParseLine can fill whichever field a keyword names.
  std::string HatchRequest::*value;
  size_t max;
};

constexpr Statement kStatements[] = {
    {"AREA", &HatchRequest::area, 63},        {"FILE", &HatchRequest::file, 95},
    {"REPLACES", &HatchRequest::replaces, 63}, {"RELEASE", &HatchRequest::release, 63},
    {"LOG", &HatchRequest::log, 127},         {"DESC", &HatchRequest::description, 127},
};

// Cut to the width the request keeps, with normalised blanks.
std::string Cut(std::string text, size_t width) {
  if (text.size() > width) text.resize(width);
  NormalizeSpaces(text);
  return text;
}

void ParseLine(HatchRequest& request, std::string line) {
  if (line.size() > kHatchRequestLineMax) line.resize(kHatchRequestLineMax);
  // Only a ';' in the very first column makes a comment, since this test comes before the blanks
  // are normalised.
  if (!line.empty() && line[0] == ';') return;
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  NormalizeSpaces(line);
  const size_t blank = line.find(' ');
  // An empty line, or a keyword alone, has no blank and is logged as a bad line together with its
  // text.
  if (blank == std::string::npos) {
    request.complaints.push_back("NewRoute bad line:");
    request.complaints.push_back(line);
    return;
  }
  const std::string keyword = line.substr(0, blank);
  std::string value = line.substr(blank + 1);
  // A keyword with an empty value is ignored and keeps any earlier value.
  if (value.empty()) return;
  for (const Statement& s : kStatements) {
    if (!EqualsNoCase(keyword, s.keyword)) continue;
    if (value.size() > s.max) value.resize(s.max);
    // A keyword that comes twice overwrites: "Area FOO" followed by "Area BAR" leaves BAR.
    request.*s.value = std::move(value);
    return;
  }
  request.complaints.push_back(FormatText("NewRoute: Unknown statement '%s' !", keyword.c_str()));
}

// Carries out one request; false when it is to stay for the next run.
bool CarryOut(ConfigFiles& config, const RunSettings& settings, RunMail& mail, const HatchRequest& request) {
  const std::string& tag = request.area;
  AreaList& areas = config.areas();
  if (areas.FindByLookup1(tag) < 0) {
    LogLine(FormatText("NewRoute: area '%s' doesn't exist !", tag.c_str()));
    return false;
  }
  // Copied before HatchFile, which searches the area list again.
  const std::string areaPath = areas.record().path;
  const std::string& file = request.file;
  const std::string path = JoinPath(ToSlashes(areaPath), file);
  // A request file may come from anywhere that can write the node directory: it names a
  // file of the area, never a path out of it.
  const std::optional<std::string> found = IsPlainFileName(file) ? ResolveExisting(path) : std::nullopt;
  // Anything PathKind does not report as 1 is refused like a missing file.
  if (!found || PathKind(*found) != 1) {
    LogLine(FormatText("NewRoute: can't find file '%s' !", path.c_str()));
    return false;
  }
  const std::string& replaces = request.replaces;
  if (!replaces.empty() && !IsPlainFilePattern(replaces)) {
    LogLine(FormatText("NewRoute: bad Replaces '%s' !", replaces.c_str()));
    return false;
  }
  HatchOrder order;
  order.path = *found;
  order.areaTag = tag;
  order.replaces = replaces;
  // An empty Release, or one not starting with a nonzero number, becomes 0 (no release). Only an
  // impossible date such as 31-02-1995 gives -1, which keeps the request.
  order.release = ReleaseTimeOf(request.release);
  if (order.release < 0) {
    LogLine(FormatText("NewRoute: bad Release date '%s' !", request.release.c_str()));
    return false;
  }
  order.log = request.log;
  order.description = request.description;
  // A failed hatch is logged, yet the request still counts as done and is deleted.
  if (HatchFile(config, settings, mail, order) != kHatched)
    LogLine(FormatText("NewRoute: file '%s' not hatched !", path.c_str()));
  return true;
}

}  // namespace

HatchRequest ParseHatchRequest(const std::vector<std::string>& lines) {
  HatchRequest request;
  for (const std::string& line : lines) ParseLine(request, line);
  // The area is cut to its own length, so it is only upper-cased and normalised. Release keeps its
  // case, and Log and Desc stay as ParseLine left them.
  request.area = Cut(ToUpperAscii(request.area), request.area.size());
  request.file = Cut(ToUpperAscii(request.file), kHatchNameMax);
  request.replaces = Cut(ToUpperAscii(request.replaces), kHatchNameMax);
  request.release = Cut(request.release, kHatchReleaseMax);
  return request;
}

void NewRoute(ConfigFiles& config, const RunSettings& settings, RunMail& mail) {
  const std::string dir = settings.programDir.empty() ? std::string(".") : settings.programDir;
  for (const DirEntry& e : ListDirectory(dir, kRequestPattern, kListFiles)) {
    const std::string path = JoinPath(dir, e.name);
    LogLine(FormatText("NewRoute: working on file %s...", e.name.c_str()));
    const std::optional<std::vector<std::string>> lines = ReadTextLines(path);
    if (!lines) {
      LogLine(" !!! Error: can't open file !!!");
      continue;
    }
    const HatchRequest request = ParseHatchRequest(*lines);
    for (const std::string& complaint : request.complaints) LogLine(complaint);
    // An unreadable request, or one CarryOut refuses, is left in place for the next run.
    if (CarryOut(config, settings, mail, request)) RemoveFile(path);
  }
}

}  // namespace ktb

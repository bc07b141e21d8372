// The utility command line.
#include "run/utility.h"

#include <string>
#include <string_view>

#include "config/commands.h"
#include "config/config_files.h"
#include "config/record_fields.h"
#include "fileecho/hatch.h"
#include "fileecho/tic_file.h"
#include "log/log.h"
#include "platform/ascii.h"
#include "platform/dostime.h"
#include "platform/path.h"
#include "run/run_state.h"

namespace ktb {
namespace {

// Console only; does nothing when no console callback is set.
void Say(const ScriptOutput& out, std::string_view text) {
  if (out.console) out.console(text);
}

// Messages of this mode go to the console and to the log.
void Announce(const ScriptOutput& out, std::string_view text) {
  // The console gets a line end appended, while the log callback receives the text alone.
  if (out.console) {
    out.console(text);
    out.console("\n");
  }
  if (out.log) out.log(text);
}

// Writes one console line per usage line, so the set of provided words decides what is listed.
void PrintUsage(const UtilityWords& words, const ScriptOutput& out) {
  for (const std::string& line : UsageLines(words)) {
    Say(out, line);
    Say(out, "\n");
  }
}

// Lists the command records by index from 0, each listing followed by a line end.
void ListCommands(ConfigFiles& files, const ScriptOutput& out) {
  CommandList& commands = files.commands();
  for (int i = 0; i < commands.RecordCount(); ++i) {
    Say(out, commands.FormatCommandListing(i));
    Say(out, "\n");
  }
}

// Example: {"EXPORT", "my", "cfg"} gives "KTB UTIL: EXPORT my cfg", and no arguments give "KTB
// UTIL:".
std::string UtilityLogLine(const std::vector<std::string>& args) {
  std::string line = "KTB UTIL:";
  for (const std::string& a : args) line += " " + a;
  return line;
}

// What the ROUTE arguments ask for; error is the message that ends the command.
struct RouteArguments {
  std::string areaArgument;  // the "$" argument as typed
  std::string areaTag;
  std::string fileName;
  std::string replaces;
  // The time from ReleaseTimeOf, or 0 when no /r switch is given.
  int64_t release = 0;
  std::string description;
  std::string error;
};

// Starts at args[1], since args[0] is the ROUTE word, and stops at the first error, so later
// arguments go unchecked. A later "$" argument replaces an earlier one.
RouteArguments ParseRouteArguments(ConfigFiles& files, const std::vector<std::string>& args) {
  RouteArguments r;
  for (size_t i = 1; i < args.size() && r.error.empty(); ++i) {
    const std::string& a = args[i];
    if (!a.empty() && a[0] == '$') {
      const std::string upper = ToUpperAscii(ToSlashes(a));
      const size_t slash = upper.rfind('/');
      r.areaArgument = a;
      // Example: "$files\a.zip" becomes "$FILES/A.ZIP", so the tag is "FILES" and the file name
      // "A.ZIP". "$FILES" alone gives the tag and an empty file name.
      r.areaTag = slash == std::string::npos ? upper.substr(1) : upper.substr(1, slash - 1);
      r.fileName = slash == std::string::npos ? std::string() : upper.substr(slash + 1);
      if (files.areas().FindByLookup1(r.areaTag) < 0) r.error = FormatText("Unknown area: %s", a.c_str());
    } else if (a.size() >= 2 && (a[0] == '/' || a[0] == '-')) {
      // Switches start with '/' or '-' and are matched on their second character in either case,
      // so "/r" and "-R" are the same. The value follows directly after that character.
      const char letter = static_cast<char>(ToUpperAscii(a.substr(1, 1))[0]);
      const std::string rest = a.substr(2);
      if (letter == 'R') {
        // A negative result from ReleaseTimeOf is reported as an illegal switch.
        r.release = ReleaseTimeOf(rest);
        if (r.release < 0) r.error = FormatText("Illegal switch: %s", a.c_str());
      } else if (letter == 'S') {
        r.replaces = ToUpperAscii(rest);
        // The files it replaces are in the area: a name or pattern there, never a path.
        if (!r.replaces.empty() && !IsPlainFilePattern(r.replaces))
          r.error = FormatText("Illegal switch: %s", a.c_str());
      } else if (letter == 'D') {
        r.description = rest;
        // /d takes the rest of the line: its own text plus each later argument joined by spaces.
        // For example, "/dNew" "file" gives "New file", and the loop ends here.
        for (size_t j = i + 1; j < args.size(); ++j) r.description += " " + args[j];
        break;
      } else {
        r.error = FormatText("Illegal switch: %s", a.c_str());
      }
    } else {
      // Anything that is neither a "$" argument nor a switch is an error, and so is an empty
      // argument.
      r.error = FormatText("Illegal argument: %s", a.c_str());
    }
  }
  return r;
}

}  // namespace

// Unreadable records are skipped but keep their index in the listing. The second line appears only
// for records with an area.
void ListTrackRecords(RunState& state, const ScriptOutput& out) {
  TrackList& track = state.config->fileTrack();
  for (int i = 0; i < track.RecordCount(); ++i) {
    if (track.ReadRecord(i) < 0) continue;
    const TrackRecord& r = track.record();
    Say(out, FormatText("%3d - %s %s %s %s\n", i, r.fileName.c_str(), r.address.c_str(), r.name.c_str(),
                        r.date.c_str()));
    if (!r.area.empty()) Say(out, FormatText("      $%s %s\n", r.area.c_str(), r.description.c_str()));
  }
}

void ListReleaseRecords(RunState& state, const ScriptOutput& out) {
  ReleaseList& release = state.config->release();
  for (int i = 0; i < release.RecordCount(); ++i) {
    if (release.ReadRecord(i) < 0) continue;
    const ReleaseRecord& r = release.record();
    // The release time becomes a local dd-mm-yyyy date; tm_mon counts from 0 and tm_year from
    // 1900.
    const std::tm tm = LocalTime(r.releaseTime);
    const std::string date = FormatText("%02d-%02d-%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
    Say(out, FormatText("%3d - %s %s $%s %2s\n", i, r.fileName.c_str(), r.replaces.c_str(), r.area.c_str(),
                        date.c_str()));
  }
}

void RouteUtility(RunState& state, const std::vector<std::string>& args, const ScriptOutput& out) {
  // The hatch may attach files by netmail: the base is open as in a normal run.
  const RunActivities activities = BuiltActivities();
  // The netmail base is opened before the arguments are checked, so it is open even when they
  // fail.
  if (activities.openNetmail) activities.openNetmail(state);
  // args[0] is the ROUTE word itself, so fewer than two arguments leave nothing to route.
  if (args.size() < 2) {
    Announce(out, "Too few args !");
    return;
  }
  ConfigFiles& files = *state.config;
  const RouteArguments r = ParseRouteArguments(files, args);
  if (!r.error.empty()) {
    Announce(out, r.error);
    return;
  }
  // Arguments without a "$" area, such as switches alone, print the usage of the built words.
  if (r.areaArgument.empty()) {
    PrintUsage(BuiltUtilityWords(), out);
    return;
  }
  // The lookup is made again here, and the area path below is read from the area list's current
  // record afterwards.
  if (files.areas().FindByLookup1(r.areaTag) < 0) {
    Announce(out, "Unknown area !");
    return;
  }
  Announce(out, FormatText("Routing file %s in area %s...", r.fileName.c_str(), r.areaTag.c_str()));
  HatchOrder order;
  // Trailing separators are stripped from the area's path before the file name is joined to it.
  order.path = JoinPath(StripTrailingSeparators(ToSlashes(files.areas().record().path)), r.fileName);
  order.areaTag = r.areaTag;
  order.replaces = r.replaces;
  order.release = r.release;
  order.description = r.description;
  // The file is a name in the area, never a path out of it.
  if (!IsPlainFilePattern(r.fileName) || HatchFile(files, state.settings, state.mail, order) != kHatched)
    Announce(out, " File not found !");
}

// The core lines are fixed. TRACK and RELEASE follow CMDS only when provided, and ROUTE comes
// last.
std::vector<std::string> UsageLines(const UtilityWords& words) {
  std::vector<std::string> lines = {"Usage:", "KTB", "KTB /Q", "KTB CMDS"};
  if (words.track) lines.push_back("KTB TRACK");
  if (words.release) lines.push_back("KTB RELEASE");
  lines.push_back("KTB COMPRESS");
  lines.push_back("KTB IMPORT <cfgfile>");
  lines.push_back("KTB EXPORT <cfgfile>");
  if (words.route)
    lines.push_back(
        "KTB ROUTE $<area>\\<file> [/r<release date dd-mm-yy>] [/s<replaces>] [/d<description>]");
  return lines;
}

void UtilityCommandLine(RunState& state, const std::vector<std::string>& args,
                        const UtilityWords& words, const ScriptOutput& out) {
  // The command line is logged before anything else, usage requests included.
  LogLine(UtilityLogLine(args));
  // No argument, an empty first argument, or one starting with '?' prints the usage.
  if (args.empty() || args[0].empty() || args[0][0] == '?') {
    PrintUsage(words, out);
    return;
  }
  ConfigFiles& files = *state.config;
  // Only the first three characters decide, case-sensitively: "EXPORT" and "EXP" match, while
  // "exp" or "EX" fall through to the usage.
  const std::string word = args[0].substr(0, 3);
  if (word == "CMD") {
    ListCommands(files, out);
  } else if (word == "IMP" || word == "EXP") {
    if (args.size() < 2) {
      Announce(out, "Too few args !");
    } else if (word == "IMP") {
      // An import is always followed by a compression of the configuration.
      ImportConfiguration(files, args[1], out);
      CompressConfiguration(files, out);
    } else {
      ExportConfiguration(files, args[1], out);
    }
  } else if (word == "COM") {
    CompressConfiguration(files, out);
  } else if (word == "VER") {
    WriteVersionFile();
  } else if (word == "BAN") {
    WriteBannerFile(BannerLines());
  } else if (word == "TRA" && words.track) {
    words.track(state, out);
  } else if (word == "REL" && words.release) {
    words.release(state, out);
  } else if (word == "ROU" && words.route) {
    words.route(state, args, out);
  } else {
    PrintUsage(words, out);
  }
}

}  // namespace ktb

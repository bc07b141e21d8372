// The utility command line.
#include "run/utility.h"

#include <string>
#include <string_view>

#include "config/commands.h"
#include "config/config_files.h"
#include "config/record_fields.h"
#include "log/log.h"
#include "run/run_state.h"

namespace ktb {
namespace {

void Say(const ScriptOutput& out, std::string_view text) {
  if (out.console) out.console(text);
}

// Messages of this mode go to the console and to the log.
void Announce(const ScriptOutput& out, std::string_view text) {
  if (out.console) {
    out.console(text);
    out.console("\n");
  }
  if (out.log) out.log(text);
}

void PrintUsage(const UtilityWords& words, const ScriptOutput& out) {
  for (const std::string& line : UsageLines(words)) {
    Say(out, line);
    Say(out, "\n");
  }
}

void ListCommands(ConfigFiles& files, const ScriptOutput& out) {
  CommandList& commands = files.commands();
  for (int i = 0; i < commands.RecordCount(); ++i) {
    Say(out, commands.FormatCommandListing(i));
    Say(out, "\n");
  }
}

std::string UtilityLogLine(const std::vector<std::string>& args) {
  std::string line = "KTB UTIL:";
  for (const std::string& a : args) line += " " + a;
  return line;
}

}  // namespace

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
  LogLine(UtilityLogLine(args));
  if (args.empty() || args[0].empty() || args[0][0] == '?') {
    PrintUsage(words, out);
    return;
  }
  ConfigFiles& files = *state.config;
  const std::string word = args[0].substr(0, 3);
  if (word == "CMD") {
    ListCommands(files, out);
  } else if (word == "IMP" || word == "EXP") {
    if (args.size() < 2) {
      Announce(out, "Too few args !");
    } else if (word == "IMP") {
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

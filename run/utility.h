// The utility command line: ktb <word> [arguments]. Lists the command table, imports,
// exports and compresses the configuration, writes KTB.VER and BANNER.TXT; the words
// that other subsystems provide (UtilityWords) when they are part of the program.
#pragma once

#include <string>
#include <vector>

#include "config/script.h"
#include "run/activities.h"

namespace ktb {

struct RunState;

// Logs "KTB UTIL:" with every argument, then acts on the first argument's first three
// characters (upper case only): CMD, IMP, EXP, COM, VER, BAN and the provided words; "?"
// and anything else print the usage. Text for the console goes to out.console, messages
// also to out.log.
void UtilityCommandLine(RunState& state, const std::vector<std::string>& args,
                        const UtilityWords& words, const ScriptOutput& out);

// TRACK: every FileTrack record position (deleted ones too), with the area and
// description on a second line when the record names an area.
void ListTrackRecords(RunState& state, const ScriptOutput& out);
// RELEASE: every pre-release record position with its release date (local time).
void ListReleaseRecords(RunState& state, const ScriptOutput& out);
// ROUTE $<area>\<file> [/r<date>] [/s<replaces>] [/d<description>]: hatches the file
// into the area's file echo. args[0] is the word itself.
void RouteUtility(RunState& state, const std::vector<std::string>& args, const ScriptOutput& out);

// The usage lines, one per command line the program accepts.
std::vector<std::string> UsageLines(const UtilityWords& words);

}  // namespace ktb

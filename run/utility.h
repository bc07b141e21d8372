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

// The usage lines, one per command line the program accepts.
std::vector<std::string> UsageLines(const UtilityWords& words);

}  // namespace ktb

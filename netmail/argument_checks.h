// The rights and argument checks of one command line, in their order: the first failing
// test decides, and the user reads the refusal's line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/areas.h"
#include "config/commands.h"
#include "config/users.h"
#include "netmail/command_context.h"

namespace ktb {

// Why a command line is refused. The user reads only " Unknown command !" for the first
// three; the reason goes to the log.
enum class Refusal {
  kNone,
  kSysopViolation,  // flag S command, user not a sysop
  kReserved,        // flag R command, KINDLY user
  kLowLevel,        // the command's Clvl above the level the arguments earn
  kTooFew,          // " Too few args !"
  kTooMany,         // " Too many args !"
  kNoArea,          // " Not-existent area %s !"
  kNoAccess,        // " Unknown area %s !"
  kIllegal,         // " Illegal argument %s !": a plain path from a non-sysop
  kBadArgument,     // " Bad argument %s !"
  kBadDate,         // " Bad data format, use DD-MM-AA !"
  kWildcards,       // " WildCards not allowed in %s !"
};

struct CheckResult {
  Refusal refusal = Refusal::kNone;
  std::string argument;  // the word the refusal names (area and argument refusals)
  // Accepted: one value per argument position checked.
  std::vector<ArgumentValue> args;
};

// The rights and argument checks of one command line (words[0] is the command word), in
// their order; the first failing test decides. defaultZone parses I arguments.
// G arguments are normalised in words (characters 3 and 6 become '-').
CheckResult CheckCommandLine(const CommandRecord& entry, const UserRecord& user,
                             std::vector<std::string>& words, AreaList& areas,
                             int defaultZone);

// The report line of a refusal (" Unknown command !" for the rights refusals).
std::string RefusalText(const CheckResult& result);

// Says the refusal's line into the report and logs its reason: verbose only, except that
// a sysop violation or an illegal argument also logs, at every level, the line's echo
// (when the verbose log has not shown it) and "   =>Sysop violation !". Returns the stop
// flag.
bool ReportRefusal(Report& report, const CheckResult& result, std::string_view echo);

// One argument's checks by type letter (exposed for the tests). levelOut is set to the
// level an area argument earns, or -1.
Refusal CheckArgument(char type, std::string& word, const UserRecord& user, AreaList& areas,
                      int defaultZone, ArgumentValue& value, int& levelOut);

}  // namespace ktb

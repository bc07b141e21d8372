// The command interpreter: executes the text of one message, line by line, on behalf of
// one user, and collects the answers in the run's report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/areas.h"
#include "config/commands.h"
#include "config/users.h"
#include "netmail/command_context.h"
#include "netmail/netmail_run.h"

namespace ktb {

class AreaList;

// Executes the text of the run's work message for the user: the report is begun for the
// work message's sender (or, in InfoNetMode, for whoever the work message's header names)
// and finished at the end, unless a cut ended the message. Sets the shell marker of a
// message from the companion shell.
void ExecuteMessage(NetmailRun& run, UserRecord& user);

// Access of a user to an area: a sysop always; the area's administrator (never a KINDLY
// user) always; otherwise not for area flag S, not for flag R and a KINDLY user, not when
// the area's Alvl is above the user's.
bool AreaAccess(const UserRecord& user, const AreaRecord& area);

// "$AREA[\rest]" becomes the area's directory (trailing separators removed), '/' and the
// rest; any other word stays as it is. Trailing separators of the word go first. An area
// that does not exist is FatalError kind 1, number 4 (the argument checks exclude it).
std::string ResolveAreaPath(AreaList& areas, std::string_view word);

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

// One argument's checks by type letter (exposed for the tests). levelOut is set to the
// level an area argument earns, or -1.
Refusal CheckArgument(char type, std::string& word, const UserRecord& user, AreaList& areas,
                      int defaultZone, ArgumentValue& value, int& levelOut);

// The word after "$AREA" and one separator, or an N or S word, is one name inside a
// directory: not empty, not "." or "..", no separator, ':' or control character.
bool IsSafeAreaRest(std::string_view rest);

// The echo of a command line with the passwords it carries masked: the password fields
// of Config user and route-link lines and the value of a Config KindlyPwd line.
std::string MaskPasswords(std::string_view line);

// A line's words, split at every blank (two blanks in a row give an empty word).
std::vector<std::string> SplitWords(std::string_view line);

}  // namespace ktb

// The rights and argument checks of one command line, and the area rules they use.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "config/address.h"
#include "config/areas.h"
#include "config/datestamp.h"
#include "config/record_fields.h"
#include "config/text.h"
#include "config/users.h"
#include "netmail/area_access.h"
#include "netmail/argument_checks.h"
#include "platform/ascii.h"
#include "platform/path.h"
#include "log/log.h"

namespace ktb {

namespace {

// The longest N or S word: a DOS 8.3 name.
constexpr size_t kMaxNameWord = 12;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsKindlyUser(const UserRecord& user) { return user.flag == 'P'; }

// N refuses both '*' and '?', while S, a pattern, takes them.
bool HasWildcards(std::string_view word) { return word.find_first_of("*?") != std::string_view::npos; }

// A, F and W after their own tests: the area, its access and the level it earns.
Refusal CheckAreaArgument(const std::string& word, const UserRecord& user, AreaList& areas,
                          ArgumentValue& value, int& level) {
  if (word.empty() || word[0] != '$') {
    // A sysop may name any path; anyone else only areas.
    if (user.flag != 'S') return Refusal::kIllegal;
    // The plain word comes back with trailing separators stripped, and it earns the user's own
    // Clvl.
    value.path = ResolveAreaPath(areas, word);
    level = user.clvl;
    return Refusal::kNone;
  }
  // "$DL\a\b" has two separators and is refused, so the rest names at most one entry directly
  // inside the area.
  const size_t separators = std::count_if(word.begin(), word.end(), IsSeparator);
  if (separators > 1) return Refusal::kBadArgument;
  if (separators == 1) {
    const size_t sep = std::find_if(word.begin(), word.end(), IsSeparator) - word.begin();
    const std::string_view rest = std::string_view(word).substr(sep + 1);
    // "$AREA\" names the area itself; anything else after the separator is one name in it.
    if (!rest.empty() && !IsSafeAreaRest(rest)) return Refusal::kBadArgument;
  }
  const std::string name = AreaNameOf(word);
  // The name stops at the first separator; the lookup leaves the found area as the list's record,
  // read below.
  if (name.empty() || areas.FindByLookup1(name) < 0) return Refusal::kNoArea;
  const AreaRecord& area = areas.record();
  // Access is tested before the name inside the area, so a user without access gets "Unknown area"
  // whatever follows.
  if (!AreaAccess(user, area)) return Refusal::kNoAccess;
  const size_t sep = std::find_if(word.begin(), word.end(), IsSeparator) - word.begin();
  if (sep < word.size() && !NameStaysInArea(area, std::string_view(word).substr(sep + 1)))
    return Refusal::kBadArgument;
  value.areaTag = area.tag;
  // Only a non-KINDLY user's adm entry earns its Clvl; CheckCommandLine later raises any earned
  // level to at least the user's Clvl.
  const AdmEntry* adm = IsKindlyUser(user) ? nullptr : AdmEntryFor(user, area.tag);
  level = adm ? adm->clvl : user.clvl;
  // The area was found above, so the lookup inside ResolveAreaPath succeeds here.
  value.path = ResolveAreaPath(areas, word);
  return Refusal::kNone;
}

// A plain file name (N) or pattern (S): one name, no drive, at most 8.3 long.
bool IsNameWord(std::string_view word) {
  // The length limit is on the whole word, not on 8 and 3 apart: "ABCDEFGHI.TX" is 12 and passes.
  return word.find_first_of("\\:") == std::string_view::npos && word.size() <= kMaxNameWord &&
         IsSafeAreaRest(word);
}

bool AllDigits(std::string_view text) {
  // An empty field is not a number.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c); });
}

// DD-MM-AA, with any separator at characters 3 and 6 (made '-'); every two-digit year by
// the century rule.
Refusal CheckDate(std::string& word, ArgumentValue& value) {
  // Only the length is fixed, and characters 3 and 6 are overwritten before the digit tests:
  // "01/02/94" and "01x02y94" both become "01-02-94".
  if (word.size() != 8) return Refusal::kBadDate;
  word[2] = '-';
  word[5] = '-';
  const std::string_view w = word;
  if (!AllDigits(w.substr(0, 2)) || !AllDigits(w.substr(3, 2)) || !AllDigits(w.substr(6, 2)))
    return Refusal::kBadDate;
  const long day = ParseLong(w.substr(0, 2));
  const long month = ParseLong(w.substr(3, 2));
  // Day and month are checked on their own ranges, day 1..31 whatever the month.
  if (day < 1 || day > 31 || month < 1 || month > 12) return Refusal::kBadDate;
  value.word = word;
  value.date = DateStampParse(word);
  return Refusal::kNone;
}

// The rest of the line from word i on, as the words give it.
std::string RestFrom(const std::vector<std::string>& words, size_t i) {
  // Words {"Msg","a","b","c"} from i = 1 give "a b c", joined with single blanks.
  std::string rest;
  for (size_t k = i; k < words.size(); ++k) {
    if (k > i) rest.push_back(' ');
    rest += words[k];
  }
  return rest;
}

}  // namespace

Refusal CheckArgument(char type, std::string& word, const UserRecord& user, AreaList& areas,
                      int defaultZone, ArgumentValue& value, int& level) {
  // -1 means no level earned; only area types (A, F, W) set it.
  level = -1;
  value.type = type;
  // value.word takes the word as given; G replaces it with the normalised form.
  value.word = word;
  switch (type) {
    case 'A':
      // A insists on an area word, then shares F's wildcard test and the area checks.
      if (word.empty() || word[0] != '$') return Refusal::kBadArgument;
      [[fallthrough]];
    case 'F':
      if (HasWildcards(word)) return Refusal::kWildcards;
      return CheckAreaArgument(word, user, areas, value, level);
    // W skips the wildcard test, so its area word may hold a pattern.
    case 'W':
      return CheckAreaArgument(word, user, areas, value, level);
    case 'N':
      if (HasWildcards(word)) return Refusal::kWildcards;
      return IsNameWord(word) ? Refusal::kNone : Refusal::kBadArgument;
    case 'S':
      return IsNameWord(word) ? Refusal::kNone : Refusal::kBadArgument;
    case 'I':
      // value.addr gets the address; defaultZone is passed for the zone.
      return ParseAddressWithZone(value.addr, word, defaultZone) ? Refusal::kNone
                                                                  : Refusal::kBadArgument;
    case 'T':
      // Every letter, upper-cased, must be one of I, N, C, H, D: "ic" passes, "ix" is refused.
      return AllCharsIn(ToUpperAscii(word), "INCHD") ? Refusal::kNone : Refusal::kBadArgument;
    case 'G':
      return CheckDate(word, value);
    case 'D':
    case 'V':
      // Any word passes; D's rest is gathered by CheckCommandLine.
      return Refusal::kNone;
    case 'L':
      // The number is kept in value.number and must lie in 0..255.
      if (!ParseLongStrict(word, value.number) || value.number < 0 || value.number > 255)
        return Refusal::kBadArgument;
      return Refusal::kNone;
    case 'Y':
      if (!EqualsNoCase(word, "Y") && !EqualsNoCase(word, "N")) return Refusal::kBadArgument;
      // Either case passes; yes is true only for Y.
      value.yes = EqualsNoCase(word, "Y");
      return Refusal::kNone;
    default:
      // A type letter outside these is FatalError kind 1, number 2.
      FatalError(1, 2);
  }
}

CheckResult CheckCommandLine(const CommandRecord& entry, const UserRecord& user,
                             std::vector<std::string>& words, AreaList& areas, int defaultZone) {
  CheckResult result;
  // A refusal drops the values gathered so far and names the offending word, if any.
  auto refuse = [&result](Refusal why, std::string_view argument = {}) {
    result.refusal = why;
    result.argument = argument;
    result.args.clear();
    return result;
  };
  // Rights come before the argument counts, so a refused user sees the same line whatever
  // arguments he gave.
  if (entry.flag == 'S' && user.flag != 'S') return refuse(Refusal::kSysopViolation);
  if (entry.flag == 'R' && IsKindlyUser(user)) return refuse(Refusal::kReserved);
  // words[0] is the command word and is not counted.
  const size_t given = words.empty() ? 0 : words.size() - 1;
  // A D type anywhere lets extra words through: types "AD", words {cmd, x, b, c, d} give A on x
  // and D with rest "b c d".
  const bool takesRest = entry.argTypes.find('D') != std::string::npos;
  if (given < entry.argCount) return refuse(Refusal::kTooFew);
  if (given > entry.argCount && !takesRest) return refuse(Refusal::kTooMany);

  int lowest = -1;  // the smallest level an area argument earned
  bool addressRelated = false;
  for (size_t i = 0; i < entry.argCount; ++i) {
    // Types shorter than argCount give '\0', which CheckArgument treats as an unknown type.
    const char type = i < entry.argTypes.size() ? entry.argTypes[i] : '\0';
    ArgumentValue value;
    int earned = -1;
    const Refusal why = CheckArgument(type, words[i + 1], user, areas, defaultZone, value, earned);
    if (why != Refusal::kNone) return refuse(why, words[i + 1]);
    if (type == 'I' || type == 'T') addressRelated = true;
    // The smallest earned level wins: an adm area earning 50 and a plain area earning 10 leave 10.
    if (earned >= 0) lowest = lowest < 0 ? earned : std::min(lowest, earned);
    if (type == 'D') {
      value.rest = RestFrom(words, i + 1);
      result.args.push_back(std::move(value));
      // Later positions are not checked, since D has taken their words.
      break;  // the rest of the line belongs to it
    }
    result.args.push_back(std::move(value));
  }
  int level = (lowest < 0 || addressRelated) ? user.clvl : lowest;
  level = std::max<int>(level, user.clvl);
  // The level test comes after every argument passed, so a bad argument is reported before a low
  // level.
  if (entry.clvl > level) return refuse(Refusal::kLowLevel);
  return result;
}

std::string RefusalText(const CheckResult& result) {
  // The refused word fills the %s of the formatted lines.
  const char* argument = result.argument.c_str();
  switch (result.refusal) {
    case Refusal::kNone:
      return {};
    case Refusal::kSysopViolation:
    case Refusal::kReserved:
    case Refusal::kLowLevel:
      // These three differ only in the log line ReportRefusal writes.
      return " Unknown command !";
    case Refusal::kTooFew:
      return " Too few args !";
    case Refusal::kTooMany:
      return " Too many args !";
    case Refusal::kNoArea:
      return FormatText(" Not-existent area %s !", argument);
    case Refusal::kNoAccess:
      return FormatText(" Unknown area %s !", argument);
    case Refusal::kIllegal:
      return FormatText(" Illegal argument %s !", argument);
    case Refusal::kBadArgument:
      return FormatText(" Bad argument %s !", argument);
    case Refusal::kBadDate:
      return " Bad data format, use DD-MM-AA !";
    case Refusal::kWildcards:
      return FormatText(" WildCards not allowed in %s !", argument);
  }
  // Every enumerator returns above; only a value outside the enum reaches here, as FatalError kind
  // 1, number 3.
  FatalError(1, 3);
}

bool ReportRefusal(Report& report, const CheckResult& result, std::string_view echo) {
  const std::string text = RefusalText(result);
  // The line is said first, and its stop flag is returned whatever is logged after.
  const bool stop = report.ReportLine(text);
  switch (result.refusal) {
    case Refusal::kLowLevel:
      LogVerbose(":" + text + " Low Clvl");
      break;
    case Refusal::kReserved:
      LogVerbose(":" + text + " Reserved cmd");
      break;
    case Refusal::kSysopViolation:
    case Refusal::kIllegal:
      // kIllegal takes the verbose line with no suffix, yet shares the always-logged lines below.
      LogVerbose(":" + text + (result.refusal == Refusal::kSysopViolation ? " Sysop violation" : ""));
      // At every log level: who tried what.
      if (!LogVerboseOn()) LogLine(echo);
      LogLine("   =>Sysop violation !");
      break;
    default:
      LogVerbose(":" + text);
      break;
  }
  return stop;
}

}  // namespace ktb

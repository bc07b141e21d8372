// The sysop's configuration by netmail: one Config line adds or changes one record, one
// general setting or one command's level and flag, through the same parsers as the
// configuration script; ConfigDel marks one item deleted or removes one link or adm
// entry; Export writes the script; Compress drops deleted records.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "config/areas.h"
#include "config/commands.h"
#include "config/config_files.h"
#include "config/general_config.h"
#include "config/infonet_areas.h"
#include "config/macros.h"
#include "config/record_fields.h"
#include "config/script.h"
#include "config/text.h"
#include "config/texts.h"
#include "config/users.h"
#include "log/log.h"
#include "netmail/command_bodies.h"
#include "netmail/config_answer.h"
#include "platform/ascii.h"

namespace ktb {

namespace {

constexpr std::string_view kCommandFlagLetters = "NRS";
constexpr size_t kUserKeyMax = 49;

// A line as the configuration script reads it: control characters become blanks, then
// the blanks are normalised.
std::string ScriptLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = ' ';
  }
  NormalizeSpaces(line);
  return line;
}

// The item's name: after the type character, up to the first comma, blank or backslash.
std::string ItemName(std::string_view line, size_t from) {
  const std::string_view rest = line.substr(std::min(from, line.size()));
  return std::string(rest.substr(0, rest.find_first_of(", \\")));
}

// "address,name,...": the two keys of a user line, each trimmed and at most 49 long.
struct UserKeys {
  std::string address;
  std::string name;
};

UserKeys UserKeysOf(std::string_view line) {
  std::vector<std::string> fields;
  SplitFields(std::string(line), ',', fields);
  auto key = [&fields](size_t i) {
    if (i >= fields.size()) return std::string();
    return std::string(TrimSpace(std::string_view(fields[i]).substr(0, kUserKeyMax)));
  };
  return {key(0), key(1)};
}

// Parses the line into the found record (or a fresh one) and writes it, only when the
// parser accepted it outright: a warning (101, 102) leaves the record file unchanged.
template <typename List>
int PutRecord(List& list, int (List::*parse)(std::string_view), bool exists, const std::string& line) {
  if (!exists) list.SetDefaults();
  const int rc = (list.*parse)(line);
  if (rc != 0) return rc;
  const int written = exists ? list.WriteRecord(list.current()) : list.AddRecord();
  return written < 0 ? kConfigNotWritten : 0;
}

// The record found by the name (lookup 1), flagged deleted and written back.
bool MarkDeletedByName(RecordList& list, const std::string& name) {
  if (list.FindByLookup1(std::string_view(name)) < 0) return false;
  list.MarkDeleted();
  return list.WriteRecord(list.current()) >= 0;
}

// The text cut at its last comma: what comes before and, less leading '$', the area.
struct AreaSuffix {
  std::string head;
  std::string area;
};

AreaSuffix CutAtLastComma(std::string_view text) {
  const size_t comma = text.rfind(',');
  if (comma == std::string_view::npos) return {std::string(text), {}};
  std::string area(text.substr(comma + 1));
  StripDollar(area);
  return {std::string(text.substr(0, comma)), area};
}

class ConfigLine {
 public:
  explicit ConfigLine(CommandContext& ctx) : ctx_(ctx), files_(ctx.config()) {}

  // Carry out the line; return the answer (Delete: its lines).
  std::string Apply(const std::string& raw);
  std::vector<std::string> Delete(const std::string& raw);

 private:
  std::string RouteLink(const std::string& line);
  std::string AdmEntryLine(const std::string& line);
  int User(const std::string& line);
  int CommandOrSetting(const std::string& name, const std::string& raw);
  std::string DeleteRouteLink(const std::string& line, bool& done);
  std::string DeleteAdmEntry(const std::string& line, bool& done);
  bool DeleteUser(const std::string& line, std::string& said);
  int defaultZone() const { return ctx_.run.settings.defaultZone; }

  CommandContext& ctx_;
  ConfigFiles& files_;
};

std::string ConfigLine::Apply(const std::string& raw) {
  const std::string line = ScriptLine(raw);
  if (line.empty()) return ConfigAnswer(-1);
  const std::string name = ItemName(line, 1);
  switch (line[0]) {
    case '!': {
      TextList& texts = files_.texts();
      return ConfigAnswer(PutRecord(texts, &TextList::ParseTextLine, texts.FindByLookup1(name) >= 0, line));
    }
    case '?': {
      InfoNetList& infoNet = files_.infoNet();
      return ConfigAnswer(
          PutRecord(infoNet, &InfoNetList::ParseInfoNetLine, infoNet.FindByLookup1(name) >= 0, line));
    }
    case '#': {
      // A macro may not hide a command of the same name.
      if (FindBuiltinCommand(name) >= 0) return " Illegal keyword !";
      MacroList& macros = files_.macros();
      return ConfigAnswer(PutRecord(macros, &MacroList::ParseMacroLine, macros.FindByLookup1(name) >= 0, line));
    }
    case '$': {
      AreaList& areas = files_.areas();
      return ConfigAnswer(PutRecord(areas, &AreaList::ParseAreaLine, areas.FindByLookup1(name) >= 0, line));
    }
    case '@': return RouteLink(line);
    case '%': return AdmEntryLine(line);
    default: break;
  }
  if (IsDigit(line[0])) return ConfigAnswer(User(line));
  return ConfigAnswer(CommandOrSetting(ItemName(line, 0), raw));
}

std::string ConfigLine::RouteLink(const std::string& line) {
  const AreaSuffix cut = CutAtLastComma(line);
  if (cut.area.empty()) return " Bad Route definition, use: ADDRESS,PWD,FLAGS,AREA !";
  AreaList& areas = files_.areas();
  if (areas.FindByLookup1(std::string_view(cut.area)) < 0) return " Unknown area !";
  const int rc = areas.SetRouteLink(cut.head, defaultZone());
  if (rc == -20) return " Too many Routings !";
  if (rc == 0 && areas.WriteRecord(areas.current()) < 0) return ConfigAnswer(kConfigNotWritten);
  return ConfigAnswer(rc);
}

std::string ConfigLine::AdmEntryLine(const std::string& line) {
  std::vector<std::string> fields;
  if (SplitFields(line.substr(1), ',', fields) != 4) return " Bad Adm definition, use: AREA,CLVL,U_ADDRESS,U_NAME !";
  UserList& users = files_.users();
  if (users.FindByLookups(std::string_view(fields[3]), std::string_view(fields[2])) < 0) return " Unknown user !";
  const int rc = users.SetAdmEntry(fields[0] + "," + fields[1]);
  if (rc == -30) return " Too many adm !";
  if (rc == 0 && users.WriteRecord(users.current()) < 0) return ConfigAnswer(kConfigNotWritten);
  return ConfigAnswer(rc);
}

int ConfigLine::User(const std::string& line) {
  const UserKeys keys = UserKeysOf(line);
  UserList& users = files_.users();
  const bool exists = users.FindByLookups(std::string_view(keys.name), std::string_view(keys.address)) >= 0;
  return PutRecord(users, &UserList::ParseUserLine, exists, line);
}

// "name Clvl flag" for a command of the table, else a general setting. The level must be
// a number: a typing error must not open a command to everyone.
int ConfigLine::CommandOrSetting(const std::string& name, const std::string& raw) {
  CommandList& commands = files_.commands();
  const int position = commands.FindCommand(name);
  if (position >= 0) {
    long clvl = 0;
    char flag = 0;
    if (!ParseLongStrict(ctx_.Word(2), clvl) || clvl < 0 || clvl > 255 || ctx_.Word(3).size() != 1 ||
        !ParseLetterField(ctx_.Word(3), kCommandFlagLetters, flag))
      return 1;
    return commands.SetCommandLevel(position, static_cast<uint8_t>(clvl), flag) < 0 ? kConfigNotWritten : 0;
  }
  // The setting is stored by ApplySettingLine itself, also with its warning.
  const int rc = files_.general().ApplySettingLine(std::string(TrimSpace(raw)));
  if (rc < 0) return kConfigUnknownItem;
  if (rc == 0 || rc == 102) return rc;
  return 1;
}

std::vector<std::string> ConfigLine::Delete(const std::string& raw) {
  const std::string line = ScriptLine(raw);
  const std::string name = ItemName(line, 1);
  bool done = false;
  std::string said;
  switch (line.empty() ? '\0' : line[0]) {
    case '!': done = MarkDeletedByName(files_.texts(), name); break;
    case '?': done = MarkDeletedByName(files_.infoNet(), name); break;
    case '#': done = MarkDeletedByName(files_.macros(), name); break;
    case '$': done = MarkDeletedByName(files_.areas(), name); break;
    case '@': said = DeleteRouteLink(line, done); break;
    case '%': said = DeleteAdmEntry(line, done); break;
    default:
      if (!line.empty() && IsDigit(line[0])) done = DeleteUser(line, said);
      else said = " Unknown cfg item !";
      break;
  }
  std::vector<std::string> answer;
  if (!said.empty()) answer.push_back(said);
  answer.emplace_back(done ? "OK" : " Undefined item !");
  return answer;
}

std::string ConfigLine::DeleteRouteLink(const std::string& line, bool& done) {
  const AreaSuffix cut = CutAtLastComma(line);
  if (cut.area.empty()) return " Bad Route definition, use: ADDRESS,AREA !";
  AreaList& areas = files_.areas();
  if (areas.FindByLookup1(std::string_view(cut.area)) < 0) return " Unknown area !";
  if (areas.RemoveRouteLink(cut.head, defaultZone()) != 1) return {};
  if (areas.WriteRecord(areas.current()) < 0) return ConfigAnswer(kConfigNotWritten);
  done = true;
  return {};
}

std::string ConfigLine::DeleteAdmEntry(const std::string& line, bool& done) {
  std::vector<std::string> fields;
  if (SplitFields(line.substr(1), ',', fields) != 3) return " Bad Adm definition, use: AREA,U_ADDRESS,U_NAME !";
  UserList& users = files_.users();
  if (users.FindByLookups(std::string_view(fields[2]), std::string_view(fields[1])) < 0) return " Unknown user !";
  if (users.RemoveAdmEntry(fields[0]) != 1) return {};
  if (users.WriteRecord(users.current()) < 0) return ConfigAnswer(kConfigNotWritten);
  done = true;
  return {};
}

bool ConfigLine::DeleteUser(const std::string& line, std::string& said) {
  if (line.find(',') == std::string::npos) {
    said = " Bad User definition, use: ADDRESS,NAME !";
    return false;
  }
  const UserKeys keys = UserKeysOf(line);
  UserList& users = files_.users();
  if (users.FindByLookups(std::string_view(keys.name), std::string_view(keys.address)) < 0) return false;
  users.MarkDeleted();
  return users.WriteRecord(users.current()) >= 0;
}

// The script operations say their lines into the log; the console windows are open.
ScriptOutput LogOnly() {
  ScriptOutput out;
  out.log = [](std::string_view line) { LogLine(line); };
  return out;
}

}  // namespace

std::string ConfigAnswer(int result) {
  switch (result) {
    case 0: return "OK";
    case -1: return " Too few args !";
    case -2: return " Too many args !";
    case kConfigUnknownItem: return " Unknown cfg item !";
    case kConfigNotWritten: return " Can't write cfg file !";
    default: return FormatText(" Error in arg n. %d !", result);
  }
}

namespace cmd {

bool Config(CommandContext& ctx) { return ctx.Say(ConfigLine(ctx).Apply(ctx.argumentText)); }

bool ConfigDel(CommandContext& ctx) {
  for (const std::string& line : ConfigLine(ctx).Delete(ctx.argumentText)) {
    if (ctx.Say(line)) return true;
  }
  return false;
}

bool Export(CommandContext& ctx) {
  const std::string& path = ctx.args.at(0).path;
  if (ctx.Say(FormatText("Exporting cfg to %s", path.c_str()))) return true;
  if (ExportConfiguration(ctx.config(), path, LogOnly()) < 0) return ctx.Say(" Error opening output file !");
  return false;
}

bool Compress(CommandContext& ctx) {
  const bool stop = ctx.Say("Compressing cfg files...");
  CompressConfiguration(ctx.config(), LogOnly());
  return stop;
}

}  // namespace cmd

}  // namespace ktb

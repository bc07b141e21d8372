// ImportConfiguration: rebuilds the configuration record files from a script.
#include <string>
#include <utility>
#include <vector>

#include "config/areas.h"
#include "config/commands.h"
#include "config/config_files.h"
#include "config/general_config.h"
#include "config/infonet_areas.h"
#include "config/macros.h"
#include "config/script.h"
#include "config/script_checks.h"
#include "config/staged_import.h"
#include "config/text.h"
#include "config/texts.h"
#include "config/users.h"
#include "platform/ascii.h"
#include "platform/path.h"
#include "platform/textfile.h"

namespace ktb {
namespace {

// What the log shows instead of a password.
constexpr std::string_view kHidden = "*****";
constexpr std::string_view kCommandFlagLetters = "NRS";

// How the error report cuts a line into fields, and which of them are passwords.
struct LineShape {
  LineShape(std::string text, char sep = ',', std::vector<size_t> passwords = {})
      : fieldsText(std::move(text)), separator(sep), passwordFields(std::move(passwords)) {}

  std::string fieldsText;
  char separator;
  std::vector<size_t> passwordFields;  // 0-based

  bool IsPassword(size_t index) const {
    for (size_t p : passwordFields) {
      if (p == index) return true;
    }
    return false;
  }
};

std::vector<std::string> CutAt(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t cut = text.find(separator, start);
    parts.emplace_back(text.substr(start, cut == std::string_view::npos ? cut : cut - start));
    if (cut == std::string_view::npos) return parts;
    start = cut + 1;
  }
}

// The line as the log may show it: the password fields replaced.
std::string MaskedLine(const std::string& line, const LineShape& shape) {
  if (shape.passwordFields.empty()) return line;
  if (shape.separator != ',') {
    // A password setting: the keyword alone.
    std::vector<std::string> words;
    SplitFields(line, ' ', words);
    return (words.empty() ? std::string() : words.front()) + " " + std::string(kHidden);
  }
  // The type character of a record line sits in the first part, so the parts of the
  // whole line are numbered like the fields.
  std::vector<std::string> parts = CutAt(line, ',');
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += ',';
    out += shape.IsPassword(i) && !parts[i].empty() ? std::string(kHidden) : parts[i];
  }
  return out;
}

class Importer {
 public:
  Importer(ConfigFiles& files, const ScriptOutput& out) : files_(files), out_(out) {}

  void Line(const std::string& raw);
  // Writes the general settings; false when a record of the import could not be written
  // (the import must then not be put in place).
  bool WriteSettings();
  // The closing checks, on the files in force.
  int Check();

 private:
  void Say(std::string_view text) const {
    if (out_.console) out_.console(text);
  }
  void Log(std::string_view text) const {
    if (out_.log) out_.log(text);
  }
  // Printed as a line and logged.
  void SayAndLog(const std::string& console, const std::string& log) const {
    Say(console + "\n");
    Log(log);
  }

  void TextLine(const std::string& line, const std::string& copy);
  void MacroLine(const std::string& line, const std::string& copy);
  void AreaLine(const std::string& line, const std::string& copy);
  void LinkLine(const std::string& line, const std::string& copy);
  void InfoNetLine(const std::string& line, const std::string& copy);
  void AdmLine(const std::string& line, const std::string& copy);
  void UserLine(const std::string& line, const std::string& copy);
  void WordsLine(const std::string& line, const std::string& copy);
  int CommandLevelLine(int position, const std::vector<std::string>& words);
  void Report(int code, const std::string& copy, const LineShape& shape) const;
  void NoCurrent(std::string_view what, const std::string& copy) const;
  bool CheckAdministrators();
  template <typename List>
  int ParseAndAppend(List& list, int (List::*parse)(std::string_view), const std::string& line,
                     int* position = nullptr);
  // Notes a record the import could not write.
  void Written(bool ok) { writeFailed_ = writeFailed_ || !ok; }

  ConfigFiles& files_;
  const ScriptOutput& out_;
  int lineCount_ = 0;
  int currentUser_ = -1;
  int currentArea_ = -1;
  bool writeFailed_ = false;
};

// A record line is stored (appended) when its parser accepted it, with or without a
// warning.
bool Stored(int code) { return code == 0 || code >= 100; }

// A record line parsed from the record type's defaults and appended when accepted.
// Returns the parser's code; position gets the record's position, -1 when not stored.
template <typename List>
int Importer::ParseAndAppend(List& list, int (List::*parse)(std::string_view), const std::string& line,
                             int* position) {
  list.SetDefaults();
  const int code = (list.*parse)(line);
  const int at = Stored(code) ? list.AppendRecord() : -1;
  if (Stored(code)) Written(at >= 0);
  if (position != nullptr) *position = at;
  return code;
}

void Importer::Line(const std::string& raw) {
  std::string copy = raw;
  for (char& c : copy) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = ' ';
  }
  std::string line = copy;
  NormalizeSpaces(line);
  ++lineCount_;
  Say(FormatText("\rImporting cfg line %4d", lineCount_));
  if (line.empty() || line[0] == ';') return;
  switch (line[0]) {
    case '!': return TextLine(line, copy);
    case '#': return MacroLine(line, copy);
    case '$': return AreaLine(line, copy);
    case '@': return LinkLine(line, copy);
    case '?': return InfoNetLine(line, copy);
    case '%': return AdmLine(line, copy);
    default: break;
  }
  if (IsDigit(line[0])) return UserLine(line, copy);
  WordsLine(line, copy);
}

void Importer::TextLine(const std::string& line, const std::string& copy) {
  Report(ParseAndAppend(files_.texts(), &TextList::ParseTextLine, line), copy, {line.substr(1)});
}

void Importer::MacroLine(const std::string& line, const std::string& copy) {
  std::string name = line.substr(1, line.find(',') == std::string::npos
                                        ? std::string::npos
                                        : line.find(',') - 1);
  NormalizeSpaces(name);
  if (FindBuiltinCommand(name) >= 0) return Report(-10, copy, {line.substr(1)});
  Report(ParseAndAppend(files_.macros(), &MacroList::ParseMacroLine, line), copy,
         {line.substr(1)});
}

void Importer::AreaLine(const std::string& line, const std::string& copy) {
  // The links that follow belong to this area; after a refused area line they have none.
  const int code = ParseAndAppend(files_.areas(), &AreaList::ParseAreaLine, line, &currentArea_);
  Report(code, copy, {line.substr(1)});
}

void Importer::LinkLine(const std::string& line, const std::string& copy) {
  AreaList& areas = files_.areas();
  if (currentArea_ < 0 || areas.ReadRecord(currentArea_) != 0) {
    return NoCurrent("No areas defined, error in:", copy);
  }
  const int code = areas.SetRouteLink(line, files_.MainZone());
  if (code == 0) Written(areas.WriteRecord(currentArea_) == 0);
  Report(code, copy, {line.substr(1), ',', {1}});
}

void Importer::InfoNetLine(const std::string& line, const std::string& copy) {
  Report(ParseAndAppend(files_.infoNet(), &InfoNetList::ParseInfoNetLine, line), copy,
         {line.substr(1)});
}

void Importer::AdmLine(const std::string& line, const std::string& copy) {
  UserList& users = files_.users();
  if (currentUser_ < 0 || users.ReadRecord(currentUser_) != 0) {
    return NoCurrent("No user defined, error in:", copy);
  }
  const int code = users.SetAdmEntry(line.substr(1));
  if (code == 0) Written(users.WriteRecord(currentUser_) == 0);
  Report(code, copy, {line.substr(1)});
}

void Importer::UserLine(const std::string& line, const std::string& copy) {
  // The adm lines that follow belong to this user; after a refused user line to none.
  const int code = ParseAndAppend(files_.users(), &UserList::ParseUserLine, line, &currentUser_);
  Report(code, copy, {line, ',', {2, 11}});
}

void Importer::WordsLine(const std::string& line, const std::string& copy) {
  std::vector<std::string> words;
  SplitFields(line, ' ', words);
  const int command = FindBuiltinCommand(words.front());
  if (command >= 0) return Report(CommandLevelLine(command, words), copy, {line, ' '});

  // A setting keeps the blanks inside its value (a counter form such as "[  0]"). The
  // settings are written once, at the end of the script.
  GeneralList& general = files_.general();
  const int result = ApplySetting(general.record(), copy, general.MainZone());
  const int code = result == 102 ? 102 : (result != 0 && result < 100 ? 1 : 0);
  LineShape shape{line, ' '};
  const int setting = FindSetting(words.front());
  if (setting >= 0 && GeneralSettings()[setting].kind == SettingKind::kPassword) {
    shape.passwordFields = {1};
  }
  Report(code, copy, shape);
}

// "name Clvl flag": the command's level and flag in CMDS.KTB.
int Importer::CommandLevelLine(int position, const std::vector<std::string>& words) {
  if (words.size() < 3) return 1;
  if (words.size() > 3) return 3;
  long clvl = 0;
  if (!ParseNumberField(words[1], 0, 255, clvl)) return 2;
  char flag = 0;
  if (!ParseLetterField(words[2], kCommandFlagLetters, flag)) return 3;
  Written(files_.commands().SetCommandLevel(position, static_cast<uint8_t>(clvl), flag) == 0);
  return 0;
}

void Importer::NoCurrent(std::string_view what, const std::string& copy) const {
  std::string text;
  text.reserve(what.size() + copy.size() + 3);
  text.append("\n").append(what).append("\n").append(copy).append("\n");
  Say(text);
}

void Importer::Report(int code, const std::string& copy, const LineShape& shape) const {
  if (code == 0) return;
  Say("\n");
  const std::string logLine = MaskedLine(copy, shape);
  auto headed = [&](const char* head) {
    SayAndLog(head, head);
    SayAndLog(copy, logLine);
  };
  auto withLine = [&](const char* format) {
    SayAndLog(FormatText(format, copy.c_str()), FormatText(format, logLine.c_str()));
  };
  switch (code) {
    case 101: return headed("! Warning, file doesn't exist:");
    case 102: return headed("! Warning, dir doesn't exist:");
    case 103: return headed("! Warning, empty field:");
    case -1: return withLine("* Too few arguments in line: %s");
    case -2: return withLine("* Too many arguments in line: %s");
    case -10: return withLine("* Reserved keyword, error in line: %s");
    case -20: return withLine("* Too many links, error in line: %s");
    case -30: return withLine("* Too many areas adm, error in line: %s");
    default: break;
  }
  if (code < 1 || code >= 100) return withLine("* Error in line: %s");
  std::vector<std::string> fields;
  SplitFields(shape.fieldsText, shape.separator, fields);
  size_t named = static_cast<size_t>(code);
  if (named > fields.size()) {
    SayAndLog("Internal Error: Error-Reference !!!!!", "Internal Error: Error-Reference !!!!!");
    named = 1;
  }
  const std::string field = fields.empty() ? std::string() : fields[named - 1];
  const std::string logField = shape.IsPassword(named - 1) ? std::string(kHidden) : field;
  SayAndLog(FormatText("* Error in %s, line:", field.c_str()),
            FormatText("* Error in %s, line:", logField.c_str()));
  SayAndLog(copy, logLine);
}

bool Importer::WriteSettings() {
  Written(files_.general().WriteRecord(0) == 0);
  return !writeFailed_;
}

int Importer::Check() {
  const GeneralList& general = files_.general();
  Say("\nChecking general cfg...\n");
  const std::string failure = GeneralCheckFailure(general.record());
  if (!failure.empty()) {
    Say("\n* " + failure + "\n");
    Log("* " + failure);
    return kImportCheckFailed;
  }
  Say("Checking area administrators...\n");
  CheckAdministrators();
  return kImportOk;
}

bool Importer::CheckAdministrators() {
  UserList& users = files_.users();
  AreaList& areas = files_.areas();
  bool allDefined = true;
  for (int pos = 0; pos < users.count(); ++pos) {
    if (users.ReadRecord(pos) != 0 || users.IsDeleted()) continue;
    const UserRecord user = users.record();
    for (const AdmEntry& adm : user.adm) {
      if (adm.tag.empty() || areas.FindByLookup1(std::string_view(adm.tag)) >= 0) continue;
      const std::string warning =
          FormatText("! Warning: user %s %s -> undefined $%s area !", user.address.c_str(),
                     user.name.c_str(), adm.tag.c_str());
      SayAndLog(warning, warning);
      allDefined = false;
    }
  }
  return allDefined;
}

}  // namespace

namespace {

void SayAndLog(const ScriptOutput& out, const std::string& text) {
  if (out.console) out.console("\n" + text + "\n");
  if (out.log) out.log(text);
}

// Reads the script into new record files in the staging directory and commits them.
int ImportStaged(ConfigFiles& files, TextReader& reader, const ScriptOutput& out) {
  const std::string nodeDir(DirPart(files.general().dataPath()));
  ImportStaging staging(nodeDir);
  // CMDS.KTB is changed, not emptied: the import starts from a copy. A file that is not in
  // use is never replaced.
  const bool withCommands = files.commands().usable();
  if (!staging.ok() || (withCommands && !staging.CopyIn(files.commands().dataPath()))) {
    SayAndLog(out, "* Can't make " + std::string(kImportStagingName) + ": nothing imported !");
    return kImportWriteFailed;
  }
  std::vector<StagedFile> renames;
  bool written = false;
  {
    ConfigFiles staged(staging.dir());
    // The settings in memory stay: those the script does not name keep their values.
    staged.general().record() = files.general().record();
    Importer importer(staged, out);
    std::string raw;
    while (reader.ReadLine(raw)) importer.Line(raw);
    written = importer.WriteSettings();
    const std::vector<RecordList*> news = staged.ImportedLists();
    const std::vector<RecordList*> olds = files.ImportedLists();
    for (size_t i = 0; i < news.size() && written; ++i) {
      if (olds[i] == &files.commands() && !withCommands) continue;
      // Every staged list has its whole index, so none is left behind by an old one.
      written = news[i]->usable() && news[i]->RebuildIndex() && news[i]->WriteHeader();
      renames.push_back({std::string(BaseName(news[i]->dataPath())), std::string(BaseName(olds[i]->dataPath()))});
      renames.push_back({std::string(BaseName(news[i]->indexPath())), std::string(BaseName(olds[i]->indexPath()))});
    }
  }
  if (!written || !staging.Commit(renames)) {
    if (staging.committed()) {
      SayAndLog(out, "* The new configuration is put in place by the next run !");
    } else {
      SayAndLog(out, "* Can't write the new configuration: nothing imported !");
    }
    files.Reopen();
    return kImportWriteFailed;
  }
  files.Reopen();
  return kImportOk;
}

}  // namespace

int ImportConfiguration(ConfigFiles& files, std::string_view scriptPath,
                        const ScriptOutput& out) {
  // The script is opened before anything else: a missing or unreadable script changes
  // nothing.
  TextReader reader(scriptPath);
  if (!reader.ok()) {
    if (out.console) out.console("Can't open file !\n");
    if (out.log) out.log("Can't open file !");
    return kImportCannotOpen;
  }
  for (RecordList* list : files.ImportedLists()) {
    if (list->usable() || list == &files.commands()) continue;
    if (out.console) out.console(list->StateMessage() + "\n");
    if (out.log) out.log(list->StateMessage());
    return kImportFilesNotTaken;
  }
  const int imported = ImportStaged(files, reader, out);
  if (imported != kImportOk) return imported;
  return Importer(files, out).Check();
}

}  // namespace ktb

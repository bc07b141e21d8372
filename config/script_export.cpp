// ExportConfiguration, CompressConfiguration and the information files of the utility
// words.
#include <span>
#include <string>
#include <vector>

#include "config/areas.h"
#include "config/commands.h"
#include "config/config_files.h"
#include "config/datestamp.h"
#include "config/general_config.h"
#include "config/infonet_areas.h"
#include "config/macros.h"
#include "config/record_fields.h"
#include "config/script.h"
#include "config/texts.h"
#include "config/users.h"
#include "platform/textfile.h"

namespace ktb {
namespace {

// Settings are written group by group; the table uses groups 0 to 6.
constexpr int kExportGroups = 10;
// A listing line this short has an empty value: it is written as a comment, so that the
// importing side keeps its own value.
constexpr size_t kEmptySettingLineMax = 26;
// Ten blanks mark a continuation line, such as an adm entry or a route link, under its user or
// area line.
constexpr std::string_view kIndent = "          ";
// Scripts carry passwords.
constexpr unsigned kScriptMode = 0600;

// A lone ";" line separates the sections. The titles start with ';', so import skips them as
// comments.
void AddSection(std::vector<std::string>& lines, const char* title) {
  lines.emplace_back(";");
  lines.emplace_back(title);
}

void AddHeading(std::vector<std::string>& lines) {
  const DateStamp now = DateStampNow();
  lines.insert(lines.end(), {";", ";"});
  // The date is written as day/month/year, zero-padded to two digits apart from the year.
  lines.push_back(FormatText("; KTB configuration file generated on %02d/%02d/%d %02d:%02d",
                             now.day, now.month, now.year, now.hour, now.minute));
  // The heading ends with the "; General:" title, which the settings lines follow.
  lines.insert(lines.end(), {";", ";", ";", ";", "; General:"});
}

// Settings are written group by group from 0 to 9, and within a group in table order. A setting
// that FormatSetting refuses is left out.
void AddSettings(std::vector<std::string>& lines, GeneralList& general) {
  const std::span<const SettingInfo> table = GeneralSettings();
  for (int group = 0; group < kExportGroups; ++group) {
    for (size_t pos = 0; pos < table.size(); ++pos) {
      if (table[pos].group != group) continue;
      std::string line;
      if (!general.FormatSetting(static_cast<int>(pos), line)) continue;
      // For example, a 20-character listing line is written as "; " plus the line.
      lines.push_back(line.size() <= kEmptySettingLineMax ? "; " + line : line);
    }
  }
}

// Commands are listed by ascending level. Each level from 0 to 255 is scanned through all built-in
// commands, so each command whose level lies in that range appears once.
void AddCommands(std::vector<std::string>& lines, const CommandList& commands) {
  AddSection(lines, "; Internal commands:");
  for (int clvl = 0; clvl <= 255; ++clvl) {
    for (int pos = 0; pos < kBuiltinCommandCount; ++pos) {
      if (commands.entry(pos).clvl == clvl) lines.push_back(commands.FormatCommand(pos));
    }
  }
}

void AddUsers(std::vector<std::string>& lines, UserList& users) {
  AddSection(lines, "; Users:");
  for (int pos = 0; pos < users.count(); ++pos) {
    // Unreadable, deleted and nameless users are skipped, and their adm entries go with them.
    if (users.ReadRecord(pos) != 0 || users.IsDeleted() || users.record().name.empty()) continue;
    lines.push_back(users.FormatUserLine());
    for (int slot = 0; slot < users.record().admCount; ++slot) {
      // Only the first admCount slots are looked at, and slots with an empty tag are left out.
      if (users.record().adm[slot].tag.empty()) continue;
      lines.push_back(std::string(kIndent) + users.FormatAdmEntry(slot));
    }
  }
}

void AddAreas(std::vector<std::string>& lines, AreaList& areas) {
  AddSection(lines, "; Areas:");
  for (int pos = 0; pos < areas.count(); ++pos) {
    // Areas with an empty tag are skipped. Every link slot below linkCount is written, with no
    // test for empty slots.
    if (areas.ReadRecord(pos) != 0 || areas.IsDeleted() || areas.record().tag.empty()) continue;
    lines.push_back(areas.FormatAreaLine());
    for (int slot = 0; slot < areas.record().linkCount; ++slot) {
      lines.push_back(std::string(kIndent) + areas.FormatRouteLink(slot));
    }
  }
}

// Every record of a list that is not deleted and has a name, in its text form.
template <typename List, typename Format>
void AddNamed(std::vector<std::string>& lines, const char* title, List& list, Format format) {
  AddSection(lines, title);
  for (int pos = 0; pos < list.count(); ++pos) {
    if (list.ReadRecord(pos) != 0 || list.IsDeleted() || list.record().name.empty()) continue;
    // format is a member-function pointer, so it is called on list itself.
    lines.push_back((list.*format)());
  }
}

}  // namespace

// The section order matters to import, which attaches '%' lines to the latest user line and '@'
// lines to the latest area line.
int ExportConfiguration(ConfigFiles& files, std::string_view scriptPath,
                        const ScriptOutput& out) {
  std::vector<std::string> lines;
  AddHeading(lines);
  AddSettings(lines, files.general());
  AddCommands(lines, files.commands());
  AddUsers(lines, files.users());
  AddAreas(lines, files.areas());
  AddNamed(lines, "; Macros:", files.macros(), &MacroList::FormatMacroLine);
  AddNamed(lines, "; Texts:", files.texts(), &TextList::FormatTextLine);
  AddNamed(lines, "; InfoNet areas:", files.infoNet(), &InfoNetList::FormatInfoNetLine);
  lines.insert(lines.end(), {";", ";", "; End."});

  // The script is created with mode 0600 because it carries passwords.
  if (!WriteTextLines(scriptPath, lines, kScriptMode)) {
    if (out.log) out.log("Error opening output file !");
    if (out.console) out.console("Error opening output file !\n");
    return -1;
  }
  return 0;
}

int CompressConfiguration(ConfigFiles& files, const ScriptOutput& out) {
  int compacted = 0;
  // A list that is not in use is logged with its state message and is not counted. The result of
  // Compact is not checked.
  for (RecordList* list : files.CompressionOrder()) {
    if (!list->usable()) {
      if (out.log) out.log(list->StateMessage());
      continue;
    }
    list->Compact();
    ++compacted;
  }
  return compacted;
}

std::vector<std::string> BannerLines() {
  return {
      "+--------------------------------------------------------------------------+",
      "  KTB - file-area robot and file-echo processor for FidoNet-style nodes",
      FormatText("        Version %-4s - Released on %s", std::string(kVersionText).c_str(),
                 "Dec 24 1994"),
      "+--------------------------------------------------------------------------+",
  };
}

// This is written into the current directory with WriteTextLines' default mode.
bool WriteVersionFile() { return WriteTextLines("KTB.VER", {std::string(kVersionText)}); }

bool WriteBannerFile(const std::vector<std::string>& bannerLines) {
  std::vector<std::string> lines;
  // There is an empty line before the banner and another after it.
  lines.emplace_back();
  lines.insert(lines.end(), bannerLines.begin(), bannerLines.end());
  lines.emplace_back();
  return WriteTextLines("BANNER.TXT", lines);
}

}  // namespace ktb

/*
 * Describes every GENERAL.KTB setting in one table, kSettings, and uses it to reset, parse and
 * print settings. EncodeGeneralConfig and DecodeGeneralConfig map a whole GeneralConfig to and
 * from the fixed record layout. Each table entry holds a keyword, a kind, a default text and a
 * pointer to the GeneralConfig member it drives. SetGeneralDefaults, ApplySetting and
 * FormatSettingLine therefore all work by table position rather than field by field. GeneralList
 * wraps the single record: ApplySettingLine changes record_, writes record 0 and restores the
 * previous values when the write fails.
 */
#include "config/general_config.h"

#include <algorithm>
#include <cstdlib>

#include "config/address.h"
#include "config/files.h"
#include "config/text.h"
#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/path.h"

namespace ktb {
namespace {

namespace L = general_layout;
using G = GeneralConfig;
using K = SettingKind;

// Width the keyword is padded to in a formatted line, so the values line up in one column; longer
// keywords are not cut.
constexpr size_t kKeywordColumns = 25;

// Each helper builds a table entry at compile time and fills the member pointer that its kind
// reads.
constexpr SettingInfo Text(const char* keyword, int group, const char* def, const char* help,
                           TextField field, std::string G::*member, K kind = K::kText) {
  return SettingInfo{keyword, kind, group, def, help, field, member};
}

constexpr SettingInfo Letter(const char* keyword, int group, const char* def, const char* help,
                             char G::*member, const char* letters) {
  SettingInfo s{keyword, K::kLetter, group, def, help};
  s.letter = member;
  s.letters = letters;
  return s;
}

constexpr SettingInfo Number(const char* keyword, int group, const char* def, const char* help,
                             int G::*member, long min, long max) {
  SettingInfo s{keyword, K::kNumber, group, def, help};
  s.number = member;
  s.min = min;
  s.max = max;
  return s;
}

// An entry's index is the position FindSetting returns and FormatSettingLine takes, so reordering
// the table changes which index means which setting. The group numbers are not read in this file.
constexpr SettingInfo kSettings[] = {
    Text("Address", 0, "", "Main address (3/4 D)", L::kAddress, &G::Address, K::kAddress),
    Text("FakeNet", 0, "0", "FakeNet  (0 if not used)", L::kFakeNet, &G::FakeNet,
         K::kNumberText),
    SettingInfo{"Alias", K::kAliases, 0, "", "Up to 5 AKAs", L::kAlias},
    Text("Owner", 0, "VORN-72KQD", "BOSS name (no spaced)", L::kOwner, &G::Owner),
    Text("AlterName", 1, "KTB", "Alternative KTB's name (no spaced)", L::kAlterName,
         &G::AlterName),
    Text("MailPath", 1, "", "Netmail FULL path (if Squish-base insert filename w/o extension)",
         L::kMailPath, &G::MailPath),
    Text("FilesIn", 5, "", "Inbound files FULL path", L::kFilesIn, &G::FilesIn, K::kDirectory),
    Text("LstName", 3, "FILES.BBS", "Alternative name for FILES.BBS", L::kLstName, &G::LstName),
    Text("LogFile", 2, "KTB.LOG", "Name of log file", L::kLogFile, &G::LogFile),
    Letter("MsgBase", 1, "O", "Kind of msgbase, use: O=Opus (*.msg), Q=Qbbs, S=Squish J=JAM",
           &G::MsgBase, "OMQSJ"),
    Number("Board", 1, "1", "NetMail board 1-200 (needed only for Qbbs)", &G::Board, 1, 200),
    Letter("DelMsg", 1, "N", "Delete msg after execution ? N=No, A=All, L=Local, S=Sysop",
           &G::DelMsg, "NSLA"),
    Number("PleaseAlvl", 6, "50", "Alvl for KINDLY users", &G::PleaseAlvl, 0, 255),
    Number("PleaseClvl", 6, "50", "Clvl for KINDLY users", &G::PleaseClvl, 0, 255),
    Letter("PleaseAttrib", 6, "N",
           "Fidonet attributes for KINDLY users (H=Hold, C=Crash, N=Normal)", &G::PleaseAttrib,
           "NHCI"),
    Number("PleaseMsgNum", 6, "1", "Max number of msgs per report for KINDLY users",
           &G::PleaseMsgNum, 0, 255),
    // Stored in a signed 16-bit field.
    Number("PleaseKb", 6, "0", "Max request Kb allowed for KINDLY users", &G::PleaseKb, 0, 32767),
    Text("KindlyPwd", 6, "", "Universal password for users not in the users list (KINDLY)",
         L::kKindlyPwd, &G::KindlyPwd, K::kPassword),
    Text("Sysop", 0, "", "Sysop name (sender of the messages KTB posts in areas)", L::kSysop,
         &G::Sysop),
    Letter("WarnMsg", 1, "A", "Send warning msgs ? (N=No, A=Yes)", &G::WarnMsg, "NAPU"),
    Letter("LogLevel", 2, "N", "Log type: N=Normal, V=Verbose", &G::LogLevel, "NV"),
    Number("FTrackDays", 4, "30", "Track records validity in days", &G::FTrackDays, 0, 999),
    Text("FilesOut", 5, "", "KTB's outbound FULL path (directory used for outgoing *.TIC)",
         L::kFilesOut, &G::FilesOut, K::kDirectory),
    Text("FilesBad", 5, "", "Bad *.TIC files FULL path", L::kFilesBad, &G::FilesBad,
         K::kDirectory),
    Letter("FileRoute", 4, "N", "Use ROUTER ? (Y=Yes, N=No => KTB will ignore *.TIC files)",
           &G::FileRoute, "YN"),
    Letter("CheckCRC", 4, "N", "Check CRC in inbound *.TIC ? (Y=Yes, N=No)", &G::CheckCRC, "YN"),
    Number("RouteDays", 4, "0", "Outgoing *.TIC files validity in days (0=Never delete *.TIC)",
           &G::RouteDays, 0, 9999),
    Text("FilesRel", 5, "", "Pre-release files storage directory  FULL path", L::kFilesRel,
         &G::FilesRel, K::kDirectory),
    // The DOS defaults PkZip.EXE / PkUnZip.EXE -o, as the Linux programs with the same role.
    Text("ShellPack", 5, "zip -j", "Syntax of packer used for preparing KTBSHELL packets",
         L::kShellPack, &G::ShellPack),
    Text("ShellUnPack", 5, "unzip -o", "Syntax to unpack received KTBSHELL packets",
         L::kShellUnPack, &G::ShellUnPack),
    Text("Binkley", 6, "*", "BinkleyTerm outbound dir or '*' if you don't use BinkleyTerm",
         L::kBinkley, &G::Binkley, K::kOptionalDirectory),
    Letter("AutoPack", 5, "D", "Automatically sends packets to area adms ? N=No, D=Daily, A=Always",
           &G::AutoPack, "NDA"),
    Text("WorkDisk", 4, "", "Path to KTB temp dir", L::kWorkDisk, &G::WorkDisk,
         K::kOptionalDirectory),
    Text("MsgAttr", 1, "", "Report msgs extra attribute, use X=XMAIL, K=KillSent", L::kMsgAttr,
         &G::MsgAttr, K::kMsgAttr),
    Letter("InfoNet", 5, "D", "Scan InfoNet areas: N=No, A=Always, D=Daily", &G::InfoNet, "NDA"),
    Text("DBridge", 6, "*", "D'Bridge QUEUE dir or '*' if you don't use D'Bridge", L::kDBridge,
         &G::DBridge, K::kOptionalDirectory),
    Letter("AddCounter", 3, "N",
           "Add automatically download counters to files description ? (Y/N)", &G::AddCounter,
           "YN"),
    Text("Rescan", 6, "", "Netmail rescan semaphore FULL filename. Ex: C:\\DB\\DBRIDGE.RSN",
         L::kRescan, &G::Rescan),
    Text("DCountForm", 3, "[  0]",
         "Form of download counters. es: RA=[00], Lora=[  0], Maximus=[0000]", L::kDCountForm,
         &G::DCountForm, K::kCutText),
    Letter("FBBSType", 3, ">", "Char for multiline desc. use >, ], +, |, or * for plain vanilla",
           &G::FBBSType, "*>]+|"),
    // The default is taken from TZ when it is set (SetGeneralDefaults).
    Text("TimeZone", 0, "GMT", "Time Zone setting. (Italy = GMT-1)", L::kTimeZone, &G::TimeZone,
         K::kCutText),
    Letter("UseLDesc", 3, "Y", "Imports LDESC from *.TIC files ? (Yes/No)", &G::UseLDesc, "YN"),
    Number("FBBSIndent", 3, "1", "Number of white spaces before a multiline description (1-60)",
           &G::FBBSIndent, 1, 60),
};

// The aliases lie in kAliasSlots consecutive fields of kAlias.width bytes each: slot 2 starts at
// kAlias.offset + 2 * width.
TextField AliasField(int slot) {
  return TextField{L::kAlias.offset + static_cast<size_t>(slot) * L::kAlias.width,
                   L::kAlias.width};
}

bool IsAddressText(std::string_view text, int defaultZone) {
  int zone = 0, net = 0, node = 0, point = 0;
  return ScanAddressParts(text, defaultZone, zone, net, node, point) != 0;
}

// Splits the value on single spaces, and runs of spaces give empty words that are skipped. Words
// beyond kAliasSlots are ignored without error. A word that is too long or is not an address
// returns 1 before config.Alias is touched, so a failed line leaves every alias unchanged. An
// empty value clears all slots.
int ApplyAliases(GeneralConfig& config, std::string_view value, int defaultZone) {
  std::array<std::string, kAliasSlots> slots;
  int used = 0;
  size_t pos = 0;
  while (pos < value.size() && used < kAliasSlots) {
    size_t end = value.find(' ', pos);
    if (end == std::string_view::npos) end = value.size();
    const std::string_view word = value.substr(pos, end - pos);
    pos = end + 1;
    if (word.empty()) continue;
    if (!L::kAlias.Fits(word) || !IsAddressText(word, defaultZone)) return 1;
    slots[used++] = std::string(word);
  }
  config.Alias = slots;
  return 0;
}

// A directory setting: stored without trailing separators (never the root's own), in the
// case typed; 102 when it does not name an existing directory.
int ApplyDirectory(GeneralConfig& config, const SettingInfo& s, std::string_view value) {
  // Stripped before the size check, so trailing separators do not count against the field.
  const std::string path = StripTrailingSeparators(value);
  if (!s.field.Fits(path)) return 1;
  config.*s.text = path;
  // The path is stored even when 102 is returned; ApplySettingLine treats 102 as success and
  // writes the record.
  return PathKind(path) == 2 ? 0 : 102;
}

// The universal password: the default (compared without regard to case, as senders'
// subjects are) is kept as no stored password, so that a listed or exported value reads
// back into the same bytes.
int ApplyPassword(GeneralConfig& config, const SettingInfo& s, std::string_view value) {
  if (!s.field.Fits(value)) return 1;
  config.*s.text = EqualsNoCase(value, kDefaultKindlyPwd) ? std::string() : std::string(value);
  return 0;
}

// Only the letters X and K count, in any case or order; X goes in column 0 and K in column 1,
// blank otherwise. Example: "k" gives " K", "q" gives two spaces, and an empty value gives an
// empty string.
std::string MsgAttrValue(std::string_view value) {
  const std::string upper = ToUpperAscii(value);
  if (upper.empty()) return "";
  std::string stored = "  ";
  if (upper.find('X') != std::string::npos) stored[0] = 'X';
  if (upper.find('K') != std::string::npos) stored[1] = 'K';
  return stored;
}

// Letter kinds take the first character of the default text and number kinds its parsed value; the
// other kinds copy the text as it is.
void StoreDefault(GeneralConfig& config, const SettingInfo& s) {
  switch (s.kind) {
    case K::kAliases:
      config.Alias = {};
      break;
    case K::kLetter:
      config.*s.letter = s.defaultValue[0];
      break;
    case K::kNumber:
      config.*s.number = static_cast<int>(ParseLong(s.defaultValue));
      break;
    default:
      config.*s.text = s.defaultValue;
      break;
  }
}

}  // namespace

// An empty stored password stands for kDefaultKindlyPwd, the counterpart of what ApplyPassword
// stores.
std::string GeneralConfig::EffectiveKindlyPwd() const {
  return KindlyPwd.empty() ? std::string(kDefaultKindlyPwd) : KindlyPwd;
}

void EncodeGeneralConfig(const GeneralConfig& c, uint8_t* p) {
  // Zeroing first leaves every unused byte and every gap between fields at 0, so the record bytes
  // depend only on the settings.
  std::fill_n(p, kGeneralRecordSize, 0);
  PutTextField(p, L::kAddress, c.Address);
  PutTextField(p, L::kFakeNet, c.FakeNet);
  for (int i = 0; i < kAliasSlots; ++i) PutTextField(p, AliasField(i), c.Alias[i]);
  PutTextField(p, L::kOwner, c.Owner);
  PutTextField(p, L::kSysop, c.Sysop);
  PutTextField(p, L::kAlterName, c.AlterName);
  PutTextField(p, L::kMailPath, c.MailPath);
  PutTextField(p, L::kFilesIn, c.FilesIn);
  PutTextField(p, L::kFilesOut, c.FilesOut);
  PutTextField(p, L::kFilesBad, c.FilesBad);
  PutTextField(p, L::kFilesRel, c.FilesRel);
  PutTextField(p, L::kBinkley, c.Binkley);
  PutTextField(p, L::kDBridge, c.DBridge);
  PutTextField(p, L::kShellPack, c.ShellPack);
  PutTextField(p, L::kShellUnPack, c.ShellUnPack);
  PutU8(p + L::kAutoPack, static_cast<uint8_t>(c.AutoPack));
  PutTextField(p, L::kMsgAttr, c.MsgAttr);
  PutTextField(p, L::kLstName, c.LstName);
  PutU8(p + L::kAddCounter, static_cast<uint8_t>(c.AddCounter));
  PutTextField(p, L::kLogFile, c.LogFile);
  PutU8(p + L::kLogLevel, static_cast<uint8_t>(c.LogLevel));
  PutU8(p + L::kMsgBase, static_cast<uint8_t>(c.MsgBase));
  // Board, levels, attribute and message count go into single bytes; their table ranges keep the
  // values within 0..255.
  PutU8(p + L::kBoard, static_cast<uint8_t>(c.Board));
  PutU8(p + L::kDelMsg, static_cast<uint8_t>(c.DelMsg));
  PutU8(p + L::kPleaseAlvl, static_cast<uint8_t>(c.PleaseAlvl));
  PutU8(p + L::kPleaseClvl, static_cast<uint8_t>(c.PleaseClvl));
  PutU8(p + L::kPleaseAttrib, static_cast<uint8_t>(c.PleaseAttrib));
  PutU8(p + L::kPleaseMsgNum, static_cast<uint8_t>(c.PleaseMsgNum));
  // PleaseKb, FTrackDays, RouteDays and FBBSIndent are signed 16-bit; their table maxima (32767,
  // 999, 9999, 60) all fit.
  PutI16(p + L::kPleaseKb, static_cast<int16_t>(c.PleaseKb));
  PutU8(p + L::kWarnMsg, static_cast<uint8_t>(c.WarnMsg));
  PutI16(p + L::kFTrackDays, static_cast<int16_t>(c.FTrackDays));
  PutU8(p + L::kFileRoute, static_cast<uint8_t>(c.FileRoute));
  PutU8(p + L::kCheckCRC, static_cast<uint8_t>(c.CheckCRC));
  PutI16(p + L::kRouteDays, static_cast<int16_t>(c.RouteDays));
  PutTextField(p, L::kRescan, c.Rescan);
  PutU8(p + L::kInfoNet, static_cast<uint8_t>(c.InfoNet));
  PutTextField(p, L::kKindlyPwd, c.KindlyPwd);
  EncodeDateStamp(p + L::kLastRun, c.LastRun);
  PutU32(p + L::kReportCount, c.ReportCount);
  PutTextField(p, L::kDCountForm, c.DCountForm);
  PutU8(p + L::kFBBSType, static_cast<uint8_t>(c.FBBSType));
  PutTextField(p, L::kTimeZone, c.TimeZone);
  PutTextField(p, L::kWorkDisk, c.WorkDisk);
  PutU8(p + L::kUseLDesc, static_cast<uint8_t>(c.UseLDesc));
  PutU32(p + L::kLastScanNumber, c.LastScanNumber);
  PutTextField(p, L::kLastScanMark, c.LastScanMark);
  PutI16(p + L::kFBBSIndent, static_cast<int16_t>(c.FBBSIndent));
}

// Reads the same fields EncodeGeneralConfig writes; a field added to one must be added to the
// other.
GeneralConfig DecodeGeneralConfig(const uint8_t* p) {
  GeneralConfig c;
  c.Address = GetTextField(p, L::kAddress);
  c.FakeNet = GetTextField(p, L::kFakeNet);
  for (int i = 0; i < kAliasSlots; ++i) c.Alias[i] = GetTextField(p, AliasField(i));
  c.Owner = GetTextField(p, L::kOwner);
  c.Sysop = GetTextField(p, L::kSysop);
  c.AlterName = GetTextField(p, L::kAlterName);
  c.MailPath = GetTextField(p, L::kMailPath);
  c.FilesIn = GetTextField(p, L::kFilesIn);
  c.FilesOut = GetTextField(p, L::kFilesOut);
  c.FilesBad = GetTextField(p, L::kFilesBad);
  c.FilesRel = GetTextField(p, L::kFilesRel);
  c.Binkley = GetTextField(p, L::kBinkley);
  c.DBridge = GetTextField(p, L::kDBridge);
  c.ShellPack = GetTextField(p, L::kShellPack);
  c.ShellUnPack = GetTextField(p, L::kShellUnPack);
  c.AutoPack = static_cast<char>(GetU8(p + L::kAutoPack));
  c.MsgAttr = GetTextField(p, L::kMsgAttr);
  c.LstName = GetTextField(p, L::kLstName);
  c.AddCounter = static_cast<char>(GetU8(p + L::kAddCounter));
  c.LogFile = GetTextField(p, L::kLogFile);
  c.LogLevel = static_cast<char>(GetU8(p + L::kLogLevel));
  c.MsgBase = static_cast<char>(GetU8(p + L::kMsgBase));
  c.Board = GetU8(p + L::kBoard);
  c.DelMsg = static_cast<char>(GetU8(p + L::kDelMsg));
  c.PleaseAlvl = GetU8(p + L::kPleaseAlvl);
  c.PleaseClvl = GetU8(p + L::kPleaseClvl);
  c.PleaseAttrib = static_cast<char>(GetU8(p + L::kPleaseAttrib));
  c.PleaseMsgNum = GetU8(p + L::kPleaseMsgNum);
  c.PleaseKb = GetI16(p + L::kPleaseKb);
  c.WarnMsg = static_cast<char>(GetU8(p + L::kWarnMsg));
  c.FTrackDays = GetI16(p + L::kFTrackDays);
  c.FileRoute = static_cast<char>(GetU8(p + L::kFileRoute));
  c.CheckCRC = static_cast<char>(GetU8(p + L::kCheckCRC));
  c.RouteDays = GetI16(p + L::kRouteDays);
  c.Rescan = GetTextField(p, L::kRescan);
  c.InfoNet = static_cast<char>(GetU8(p + L::kInfoNet));
  c.KindlyPwd = GetTextField(p, L::kKindlyPwd);
  c.LastRun = DecodeDateStamp(p + L::kLastRun);
  c.ReportCount = GetU32(p + L::kReportCount);
  c.DCountForm = GetTextField(p, L::kDCountForm);
  c.FBBSType = static_cast<char>(GetU8(p + L::kFBBSType));
  c.TimeZone = GetTextField(p, L::kTimeZone);
  c.WorkDisk = GetTextField(p, L::kWorkDisk);
  c.UseLDesc = static_cast<char>(GetU8(p + L::kUseLDesc));
  c.LastScanNumber = GetU32(p + L::kLastScanNumber);
  c.LastScanMark = GetTextField(p, L::kLastScanMark);
  c.FBBSIndent = GetI16(p + L::kFBBSIndent);
  return c;
}

// Keeps the leading name and offset of a TZ value and drops any daylight rule after them; anything
// unreadable gives GMT. Example: "CET-1CEST" keeps "CET-1" and "<+0330>-3:30" is kept whole.
// "Europe/Rome" gives GMT because no offset follows the name.
std::string TimeZoneFromTz(const char* tz) {
  if (tz == nullptr) return "GMT";
  const std::string_view text(tz);
  size_t i = 0;
  if (!text.empty() && text[0] == '<') {  // a quoted name such as <+0330>
    const size_t close = text.find('>');
    // A quoted name needs at least one character between the brackets: "<>" is rejected and "<x>"
    // is accepted.
    if (close == std::string_view::npos || close < 2) return "GMT";
    i = close + 1;
  } else {
    while (i < text.size() && AsciiUpper(text[i]) >= 'A' && AsciiUpper(text[i]) <= 'Z') ++i;
    // A run of fewer than three letters is not taken as a zone name.
    if (i < 3) return "GMT";
  }
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i >= text.size() || !IsDigit(text[i])) return "GMT";
  while (i < text.size() && (IsDigit(text[i]) || text[i] == ':')) ++i;
  // Cut to the field's capacity, so the result always fits L::kTimeZone.
  return std::string(text.substr(0, std::min(i, L::kTimeZone.capacity())));
}

// The order matters: table defaults come first, then TZ replaces the TimeZone default and LastRun
// is set to the current local time.
void SetGeneralDefaults(GeneralConfig& config) {
  config = GeneralConfig{};
  for (const SettingInfo& s : kSettings) StoreDefault(config, s);
  config.TimeZone = TimeZoneFromTz(std::getenv("TZ"));
  config.LastRun = DateStampNow();
}

std::span<const SettingInfo> GeneralSettings() { return kSettings; }

// Keywords compare exactly, case included: "address" does not find "Address".
int FindSetting(std::string_view keyword) {
  for (size_t i = 0; i < std::size(kSettings); ++i) {
    if (keyword == kSettings[i].keyword) return static_cast<int>(i);
  }
  return -1;
}

// Returns 0 when stored, 1 for a rejected value with nothing stored, 102 for a directory stored
// but missing, and -3 for an unknown keyword.
int ApplySetting(GeneralConfig& config, std::string_view line, int defaultZone) {
  const std::string_view text = TrimSpace(line);
  // The keyword ends at the first space, so a tab after it stays part of the keyword and the
  // lookup fails.
  const size_t space = text.find(' ');
  const std::string_view keyword = text.substr(0, space);
  const std::string_view value =
      space == std::string_view::npos ? std::string_view() : TrimSpace(text.substr(space));
  const int position = FindSetting(keyword);
  if (position < 0) return -3;
  const SettingInfo& s = kSettings[position];
  switch (s.kind) {
    case K::kAddress:
      if (!s.field.Fits(value) || !IsAddressText(value, defaultZone)) return 1;
      config.*s.text = std::string(value);
      return 0;
    case K::kNumberText:
      if (!s.field.Fits(value) || ParseLong(value) < 0) return 1;
      config.*s.text = std::string(value);
      return 0;
    case K::kAliases:
      return ApplyAliases(config, value, defaultZone);
    case K::kText:
      if (!s.field.Fits(value)) return 1;
      config.*s.text = std::string(value);
      return 0;
    case K::kPassword:
      return ApplyPassword(config, s, value);
    case K::kCutText:
      // Trimmed again after the cut: white space the cut leaves at the end would be lost by
      // the next import of the exported line, giving another setting.
      config.*s.text = std::string(TrimSpace(value.substr(0, s.field.capacity())));
      return 0;
    case K::kDirectory:
      return ApplyDirectory(config, s, value);
    case K::kOptionalDirectory:
      // A value shorter than two characters, such as "*" for not used or an empty one, is stored
      // as typed without any directory check.
      if (value.size() >= 2) return ApplyDirectory(config, s, value);
      config.*s.text = std::string(value);
      return 0;
    case K::kLetter: {
      char letter = 0;
      if (!ParseLetterField(value, s.letters, letter)) return 1;
      config.*s.letter = letter;
      return 0;
    }
    case K::kNumber: {
      long number = 0;
      if (!ParseNumberField(value, s.min, s.max, number)) return 1;
      config.*s.number = static_cast<int>(number);
      return 0;
    }
    case K::kMsgAttr:
      config.*s.text = MsgAttrValue(value);
      return 0;
  }
  // Reached only by a kind the switch does not list.
  return 1;
}

std::string FormatSettingLine(const GeneralConfig& config, int position) {
  // An out-of-range position gives an empty line rather than reading past the table.
  if (position < 0 || static_cast<size_t>(position) >= std::size(kSettings)) return "";
  const SettingInfo& s = kSettings[position];
  std::string line = s.keyword;
  if (line.size() < kKeywordColumns) line.resize(kKeywordColumns, ' ');
  switch (s.kind) {
    case K::kAliases:
      for (const std::string& alias : config.Alias) {
        if (!alias.empty()) line += " " + alias;
      }
      return line;
    case K::kLetter:
      line += ' ';
      if (config.*s.letter != '\0') line += config.*s.letter;  // a NUL ends the text
      return line;
    case K::kNumber:
      return line + " " + std::to_string(config.*s.number);
    case K::kPassword:
      // The password is printed with the default filled in, and ApplyPassword turns that default
      // back into the empty stored form.
      return line + " " + config.EffectiveKindlyPwd();
    default:
      return line + " " + config.*s.text;
  }
}

GeneralList::GeneralList(std::string_view fileName) : RecordList(fileName, kGeneralRecordSize) {
  Open();
}

void GeneralList::SetDefaults() { SetGeneralDefaults(record_); }

// The general record's two lookup keys are its alternative name and its main address.
void GeneralList::MakeLookups(std::string& lookup1, std::string& lookup2) const {
  lookup1 = record_.AlterName;
  lookup2 = record_.Address;
}

// Only position 0 exists: a negative position means the current record and any other position
// gives -1. The count is forced to 1 so the write covers the single record, and is put back when
// the write fails.
int GeneralList::WriteRecord(int position) {
  if (position < 0) position = current();
  if (position != 0) return -1;
  const int before = count();
  SetCount(1);
  const int result = RecordList::WriteRecord(0);
  if (result != 0) SetCount(before);
  return result;
}

// Zone 2 is used when Address has no zone or does not parse.
int GeneralList::MainZone() const {
  address main;
  return ParseAddressWithZone(main, record_.Address, 2) ? main.zone : 2;
}

int GeneralList::ApplySettingLine(std::string_view line) {
  // Copied before applying, so a failed write leaves record_ matching what is on disk.
  const GeneralConfig before = record_;
  const int result = ApplySetting(record_, line, MainZone());
  // 102 still writes: a missing directory is stored and reported, not rejected.
  if (result != 0 && result != 102) return result;
  if (WriteRecord(0) != 0) {
    record_ = before;
    // A failed write is reported as 1, the same as a rejected value.
    return 1;
  }
  return result;
}

bool GeneralList::FormatSetting(int position, std::string& line) {
  if (position < 0 || static_cast<size_t>(position) >= GeneralSettings().size()) return false;
  // Reads record 0 first, so the line shows what is on disk rather than unsaved changes in
  // record_.
  ReadRecord(0);
  line = FormatSettingLine(record_, position);
  return true;
}

void GeneralList::Decode(const uint8_t* bytes) { record_ = DecodeGeneralConfig(bytes); }
void GeneralList::Encode(uint8_t* bytes) const { EncodeGeneralConfig(record_, bytes); }

}  // namespace ktb

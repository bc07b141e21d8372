// GENERAL.KTB: the system-wide settings, one record of 1191 bytes, and the keyword table
// that changes, lists and exports them.
//
// Texts are NUL-terminated within their field, numbers little-endian, letters one
// upper-case character. Reserved bytes are written as zero and ignored when read; the
// universal password lives in 16 bytes of the first reserved block (all zero: "KINDLY").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "config/datestamp.h"
#include "config/record_fields.h"
#include "config/record_list.h"

namespace ktb {

constexpr size_t kGeneralRecordSize = 1191;
constexpr int kAliasSlots = 5;
constexpr std::string_view kDefaultKindlyPwd = "KINDLY";

namespace general_layout {
constexpr TextField kAddress{0, 25};
constexpr TextField kFakeNet{25, 10};
constexpr TextField kAlias{35, 25};  // the first of kAliasSlots consecutive slots
constexpr TextField kOwner{160, 30};
constexpr TextField kSysop{190, 40};
constexpr TextField kAlterName{230, 30};
constexpr TextField kMailPath{260, 60};
constexpr TextField kFilesIn{320, 60};
constexpr TextField kFilesOut{380, 60};
constexpr TextField kFilesBad{440, 60};
constexpr TextField kFilesRel{500, 60};
constexpr TextField kBinkley{560, 60};
constexpr TextField kDBridge{620, 60};
constexpr TextField kShellPack{680, 60};
constexpr TextField kShellUnPack{740, 60};
constexpr size_t kAutoPack = 800;
constexpr TextField kMsgAttr{802, 3};
constexpr TextField kLstName{812, 13};
constexpr size_t kAddCounter = 825;
constexpr TextField kLogFile{826, 60};
constexpr size_t kLogLevel = 886;
constexpr size_t kMsgBase = 887;
constexpr size_t kBoard = 888;         // u8
constexpr size_t kDelMsg = 889;
constexpr size_t kPleaseAlvl = 890;    // u8
constexpr size_t kPleaseClvl = 891;    // u8
constexpr size_t kPleaseAttrib = 892;
constexpr size_t kPleaseMsgNum = 893;  // u8
constexpr size_t kPleaseKb = 894;      // i16
constexpr size_t kWarnMsg = 896;
constexpr size_t kFTrackDays = 897;    // i16
constexpr size_t kFileRoute = 899;
constexpr size_t kCheckCRC = 900;
constexpr size_t kRouteDays = 901;     // i16
constexpr TextField kRescan{903, 60};
constexpr size_t kInfoNet = 963;
constexpr TextField kKindlyPwd{964, 16};  // inside the reserved block 964..1042
constexpr size_t kLastRun = 1043;         // DateStamp, 7 bytes
constexpr size_t kReportCount = 1050;     // u32
constexpr TextField kDCountForm{1059, 15};
constexpr size_t kFBBSType = 1075;
constexpr TextField kTimeZone{1076, 16};
constexpr TextField kWorkDisk{1092, 60};
constexpr size_t kUseLDesc = 1152;
constexpr size_t kLastScanNumber = 1153;  // u32
constexpr TextField kLastScanMark{1157, 32};
constexpr size_t kFBBSIndent = 1189;      // i16
}  // namespace general_layout

// The settings record. SetGeneralDefaults fills it with the keyword table's defaults.
struct GeneralConfig {
  std::string Address;
  std::string FakeNet;
  std::array<std::string, kAliasSlots> Alias;
  std::string Owner;
  std::string Sysop;
  std::string AlterName;
  std::string MailPath;
  std::string FilesIn;
  std::string FilesOut;
  std::string FilesBad;
  std::string FilesRel;
  std::string Binkley;
  std::string DBridge;
  std::string ShellPack;
  std::string ShellUnPack;
  char AutoPack = 0;
  std::string MsgAttr;  // "" or two characters: 'X' or ' ', then 'K' or ' '
  std::string LstName;
  char AddCounter = 0;
  std::string LogFile;
  char LogLevel = 0;
  char MsgBase = 0;
  int Board = 0;
  char DelMsg = 0;
  int PleaseAlvl = 0;
  int PleaseClvl = 0;
  char PleaseAttrib = 0;
  int PleaseMsgNum = 0;
  int PleaseKb = 0;
  char WarnMsg = 0;
  int FTrackDays = 0;
  char FileRoute = 0;
  char CheckCRC = 0;
  int RouteDays = 0;
  std::string Rescan;
  char InfoNet = 0;
  std::string KindlyPwd;  // as stored; empty means the default
  DateStamp LastRun;
  uint32_t ReportCount = 0;
  std::string DCountForm;
  char FBBSType = 0;
  std::string TimeZone;
  std::string WorkDisk;
  char UseLDesc = 0;
  uint32_t LastScanNumber = 0;
  std::string LastScanMark;
  int FBBSIndent = 0;

  // The universal password in force: the stored one, or "KINDLY" when none is stored.
  std::string EffectiveKindlyPwd() const;
};

// Exactly kGeneralRecordSize bytes; Encode zeroes the reserved bytes.
void EncodeGeneralConfig(const GeneralConfig& config, uint8_t* bytes);
GeneralConfig DecodeGeneralConfig(const uint8_t* bytes);

// The defaults of the keyword table; TimeZone from the TZ environment variable, LastRun
// now, the report counter and the scan resume point zero.
void SetGeneralDefaults(GeneralConfig& config);
// The leading name-and-offset part of a POSIX TZ value ("CET-1CEST,M3.5.0" gives "CET-1"),
// cut to 15 characters; "GMT" when tz is null or has no such part.
std::string TimeZoneFromTz(const char* tz);

// How a keyword's value is checked and stored.
enum class SettingKind {
  kAddress,            // accepted by ScanAddressParts, stored as typed
  kNumberText,         // a decimal number >= 0, stored as typed
  kAliases,            // up to five addresses
  kText,               // stored as typed; longer than the field: rejected
  kCutText,            // stored as typed, cut to the field
  kDirectory,          // trailing separators removed; warning 102 when not a directory
  kOptionalDirectory,  // as kDirectory when two characters or longer ("*" = not used)
  kLetter,             // first character upper-cased, one of the listed letters
  kNumber,             // decimal within min..max
  kMsgAttr,            // 'X' or ' ', then 'K' or ' '; empty stays empty
  kPassword,           // as kText, the default stored as nothing; shown as the one in force
};

// One row of the keyword table. Exactly one of text/letter/number names the field (none
// for the aliases).
struct SettingInfo {
  const char* keyword;
  SettingKind kind;
  int group;                 // export group (0 is written first)
  const char* defaultValue;  // as a value text
  const char* help;          // the setup program's help line
  TextField field{0, 0};     // width of a text field
  std::string GeneralConfig::*text = nullptr;
  char GeneralConfig::*letter = nullptr;
  int GeneralConfig::*number = nullptr;
  const char* letters = "";  // kLetter
  long min = 0;              // kNumber
  long max = 0;
};

// The keyword table in its fixed order (the order of the listing).
std::span<const SettingInfo> GeneralSettings();
// Position of the keyword in the table, compared exactly; -1 when unknown.
int FindSetting(std::string_view keyword);

// Applies one keyword line to the record in memory: 0 accepted, 102 accepted with a
// warning (not an existing directory), 1 value rejected (record unchanged), -3 unknown
// keyword. defaultZone is the main address's zone for the address checks.
int ApplySetting(GeneralConfig& config, std::string_view line, int defaultZone);
// One line of the listing: "%-25s %s" / "%-25s %c" / "%-25s %d"; the aliases each after a
// space. Empty for a position outside the table.
std::string FormatSettingLine(const GeneralConfig& config, int position);

// GENERAL.KTB, at most one record. Its lookup fields are AlterName and Address.
class GeneralList : public RecordList {
 public:
  explicit GeneralList(std::string_view fileName = "GENERAL.KTB");

  GeneralConfig& record() { return record_; }
  const GeneralConfig& record() const { return record_; }

  void SetDefaults() override;
  void MakeLookups(std::string& lookup1, std::string& lookup2) const override;
  // Only position 0 (or the current one when it is 0); sets the count to 1 first.
  int WriteRecord(int position) override;

  // ApplySetting on the record, then the record is written. A record that cannot be
  // written is left as it was and the result is 1.
  int ApplySettingLine(std::string_view line);
  // Reads record 0, then the listing line of the setting at that table position; false
  // for a position outside the table.
  bool FormatSetting(int position, std::string& line);
  // The main address's zone; 2 when the address does not parse.
  int MainZone() const;

 protected:
  void Decode(const uint8_t* bytes) override;
  void Encode(uint8_t* bytes) const override;

 private:
  GeneralConfig record_;
};

}  // namespace ktb

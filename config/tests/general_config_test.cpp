/*
 * Checks the fixed 1191-byte general settings record and the text interface around it. A sample
 * config is encoded and compared byte by byte with a layout built by hand, then decoded back.
 * Other tests pin the keyword table's order and groups, the values SetGeneralDefaults fills in,
 * how TimeZoneFromTz shortens a TZ value, and the return codes and stored values ApplySetting
 * gives for good and bad lines, read back through FormatSettingLine. The last tests drive
 * GeneralList, which keeps a 34-byte header, at most one record and a hash index file.
 */
#include "config/general_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::ScratchDir;

// Every field filled with a distinct value.
GeneralConfig Sample() {
  // Multi-byte numbers use distinct bytes, so a field written at the wrong offset or in the wrong
  // byte order shows up as a mismatch rather than matching by chance.
  GeneralConfig c;
  c.Address = "2:332/100";
  c.FakeNet = "1234";
  c.Alias = {"a1", "a2", "a3", "a4", "a5"};
  c.Owner = "OWNER";
  c.Sysop = "Sysop Name";
  c.AlterName = "ALTER";
  c.MailPath = "/mail";
  c.FilesIn = "/in";
  c.FilesOut = "/out";
  c.FilesBad = "/bad";
  c.FilesRel = "/rel";
  c.Binkley = "/bink";
  c.DBridge = "/db";
  c.ShellPack = "zip -j";
  c.ShellUnPack = "unzip -o";
  c.AutoPack = 'A';
  c.MsgAttr = "XK";
  c.LstName = "FILES.LST";
  c.AddCounter = 'Y';
  c.LogFile = "k.log";
  c.LogLevel = 'V';
  c.MsgBase = 'J';
  // 200 is the largest Board that the rules test below accepts; 201 is rejected.
  c.Board = 200;
  c.DelMsg = 'S';
  c.PleaseAlvl = 0xAB;
  c.PleaseClvl = 0xCD;
  c.PleaseAttrib = 'C';
  c.PleaseMsgNum = 0xEF;
  c.PleaseKb = 0x1234;
  c.WarnMsg = 'P';
  // FTrackDays 999 and RouteDays 9999 are the largest values accepted below; 1000 and 10000 are
  // rejected.
  c.FTrackDays = 999;
  c.FileRoute = 'Y';
  c.CheckCRC = 'Y';
  c.RouteDays = 9999;
  c.Rescan = "/rsn";
  c.InfoNet = 'N';
  c.KindlyPwd = "Secret";
  // The fields are in second, minute, hour, day, month, year order, matching the bytes written at
  // 1043 to 1049 below.
  c.LastRun = DateStamp{1, 2, 3, 4, 5, 2024};
  c.ReportCount = 0x01020304;
  c.DCountForm = "[00]";
  c.FBBSType = '|';
  c.TimeZone = "CET-1";
  c.WorkDisk = "/work";
  c.UseLDesc = 'N';
  c.LastScanNumber = 0x0A0B0C0D;
  c.LastScanMark = "mark";
  // 60 is the upper end of FBBSIndent; the rules test rejects 61 and 0.
  c.FBBSIndent = 60;
  return c;
}

// Replaces exactly text.size() bytes with text of the same length, so the record keeps its size
// and the zero bytes after the text stay as padding.
void Text(std::string& rec, size_t offset, std::string_view text) {
  rec.replace(offset, text.size(), text);
}
void Byte(std::string& rec, size_t offset, unsigned value) {
  // The char cast keeps only the low 8 bits, so callers pass values below 256.
  rec[offset] = static_cast<char>(value);
}
// Little-endian: 0x1234 puts 0x34 at offset and 0x12 at offset + 1.
void Word(std::string& rec, size_t offset, unsigned value) {
  Byte(rec, offset, value & 0xFF);
  Byte(rec, offset + 1, value >> 8);
}
// Two little-endian words, low word first: 0x01020304 becomes bytes 04 03 02 01.
void Long(std::string& rec, size_t offset, uint32_t value) {
  Word(rec, offset, value & 0xFFFF);
  Word(rec, offset + 2, value >> 16);
}

// The sample's bytes written out from the layout table, offset by offset.
std::string SampleBytes() {
  // Every byte not written below stays zero, which is what string padding and reserved ranges must
  // hold.
  std::string r(1191, '\0');
  // Gaps between offsets give field widths. Address runs from 0 to 25, each Alias slot is 25 wide,
  // and Sysop runs from 190 to 230, 40 bytes. The rules test accepts a 39-character Sysop but
  // rejects 40, so one byte is always left for the terminating zero.
  Text(r, 0, "2:332/100");
  Text(r, 25, "1234");
  Text(r, 35, "a1");
  Text(r, 60, "a2");
  Text(r, 85, "a3");
  Text(r, 110, "a4");
  Text(r, 135, "a5");
  Text(r, 160, "OWNER");
  Text(r, 190, "Sysop Name");
  Text(r, 230, "ALTER");
  Text(r, 260, "/mail");
  Text(r, 320, "/in");
  Text(r, 380, "/out");
  Text(r, 440, "/bad");
  Text(r, 500, "/rel");
  Text(r, 560, "/bink");
  Text(r, 620, "/db");
  Text(r, 680, "zip -j");
  Text(r, 740, "unzip -o");
  Byte(r, 800, 'A');
  Text(r, 802, "XK");
  Text(r, 812, "FILES.LST");
  Byte(r, 825, 'Y');
  Text(r, 826, "k.log");
  Byte(r, 886, 'V');
  Byte(r, 887, 'J');
  Byte(r, 888, 200);
  Byte(r, 889, 'S');
  Byte(r, 890, 0xAB);
  Byte(r, 891, 0xCD);
  Byte(r, 892, 'C');
  Byte(r, 893, 0xEF);
  // Numbers are packed with no alignment padding; for example, FTrackDays starts at the odd offset
  // 897.
  Word(r, 894, 0x1234);
  Byte(r, 896, 'P');
  Word(r, 897, 999);
  Byte(r, 899, 'Y');
  Byte(r, 900, 'Y');
  Word(r, 901, 9999);
  Text(r, 903, "/rsn");
  Byte(r, 963, 'N');
  Text(r, 964, "Secret");
  Byte(r, 1043, 1);  // second, minute, hour, day, month, year
  Byte(r, 1044, 2);
  Byte(r, 1045, 3);
  Byte(r, 1046, 4);
  Byte(r, 1047, 5);
  Word(r, 1048, 2024);
  Long(r, 1050, 0x01020304);
  Text(r, 1059, "[00]");
  Byte(r, 1075, '|');
  Text(r, 1076, "CET-1");
  Text(r, 1092, "/work");
  Byte(r, 1152, 'N');
  Long(r, 1153, 0x0A0B0C0D);
  Text(r, 1157, "mark");
  Word(r, 1189, 60);
  return r;
}

std::string Encoded(const GeneralConfig& c) {
  // A 0x55 fill, not zero, means any byte the encoder skips stays 0x55 and differs from the zero
  // the layout expects.
  std::string bytes(kGeneralRecordSize, '\x55');  // reserved bytes must come out zero
  EncodeGeneralConfig(c, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

// Each byte is compared on its own so that a failure reports the exact offset that differs.
TEST(GeneralConfig, EveryFieldAtItsOffset) {
  const std::string expected = SampleBytes();
  const std::string bytes = Encoded(Sample());
  ASSERT_EQ(bytes.size(), 1191u);
  for (size_t i = 0; i < bytes.size(); ++i) {
    EXPECT_EQ(static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(expected[i]))
        << "offset " << i;
  }
  // Decoding the hand-built bytes gives every field back.
  const GeneralConfig back = DecodeGeneralConfig(reinterpret_cast<const uint8_t*>(expected.data()));
  // Re-encoding the decoded config covers every field at once; the checks after it name the
  // multi-byte fields and the last string by value.
  EXPECT_EQ(Encoded(back), expected);
  EXPECT_EQ(back.PleaseKb, 0x1234);
  EXPECT_EQ(back.LastRun.year, 2024);
  EXPECT_EQ(back.ReportCount, 0x01020304u);
  EXPECT_EQ(back.LastScanNumber, 0x0A0B0C0Du);
  EXPECT_EQ(back.LastScanMark, "mark");
}

// The 16 bytes at 964 hold the KindlyPwd text. All zero decodes as an empty string, and
// EffectiveKindlyPwd falls back to the default only then; a stored value is returned as is.
TEST(GeneralConfig, KindlyPwdOfZeroBytesIsTheDefault) {
  std::string bytes = SampleBytes();
  bytes.replace(964, 16, std::string(16, '\0'));
  const GeneralConfig c = DecodeGeneralConfig(reinterpret_cast<const uint8_t*>(bytes.data()));
  EXPECT_EQ(c.KindlyPwd, "");
  EXPECT_EQ(c.EffectiveKindlyPwd(), "KINDLY");
  EXPECT_EQ(Sample().EffectiveKindlyPwd(), "Secret");
}

// A setting's position in this table is the index that FindSetting returns and that
// FormatSettingLine and FormatSetting take. There are 43 entries, so index 43 is one past the end.
TEST(GeneralConfig, KeywordTableOrderAndGroups) {
  const std::vector<std::pair<std::string, int>> expected = {
      {"Address", 0},     {"FakeNet", 0},      {"Alias", 0},      {"Owner", 0},
      {"AlterName", 1},   {"MailPath", 1},     {"FilesIn", 5},    {"LstName", 3},
      {"LogFile", 2},     {"MsgBase", 1},      {"Board", 1},      {"DelMsg", 1},
      {"PleaseAlvl", 6},  {"PleaseClvl", 6},   {"PleaseAttrib", 6}, {"PleaseMsgNum", 6},
      {"PleaseKb", 6},    {"KindlyPwd", 6},    {"Sysop", 0},      {"WarnMsg", 1},
      {"LogLevel", 2},    {"FTrackDays", 4},   {"FilesOut", 5},   {"FilesBad", 5},
      {"FileRoute", 4},   {"CheckCRC", 4},     {"RouteDays", 4},  {"FilesRel", 5},
      {"ShellPack", 5},   {"ShellUnPack", 5},  {"Binkley", 6},    {"AutoPack", 5},
      {"WorkDisk", 4},    {"MsgAttr", 1},      {"InfoNet", 5},    {"DBridge", 6},
      {"AddCounter", 3},  {"Rescan", 6},       {"DCountForm", 3}, {"FBBSType", 3},
      {"TimeZone", 0},    {"UseLDesc", 3},     {"FBBSIndent", 3},
  };
  const auto table = GeneralSettings();
  ASSERT_EQ(table.size(), expected.size());
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].keyword, expected[i].first);
    EXPECT_EQ(table[i].group, expected[i].second) << expected[i].first;
    EXPECT_EQ(FindSetting(expected[i].first), static_cast<int>(i));
  }
  // Keyword lookup is case-sensitive: lower-case "address" is not found.
  EXPECT_EQ(FindSetting("address"), -1);
  // Index 39 is FBBSType (rows of four: AddCounter 36, Rescan 37, DCountForm 38).
  EXPECT_STREQ(table[39].help, "Char for multiline desc. use >, ], +, |, or * for plain vanilla");
}

TEST(GeneralConfig, Defaults) {
  // TZ is set because the TimeZone default comes from it. The old value is saved and restored so
  // later tests see the original environment.
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  GeneralConfig c;
  // These fields are made non-default first, to prove that SetGeneralDefaults resets them rather
  // than just leaving a fresh object's values.
  c.ReportCount = 9;
  c.LastScanNumber = 9;
  c.LastScanMark = "x";
  c.KindlyPwd = "x";
  // LastRun must fall between the clock readings taken just before and just after
  // SetGeneralDefaults.
  const std::time_t before = DateStampToTime(DateStampNow());
  SetGeneralDefaults(c);
  const std::time_t after = DateStampToTime(DateStampNow());
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");

  EXPECT_EQ(c.TimeZone, "CET-1");
  EXPECT_GE(DateStampToTime(c.LastRun), before);
  EXPECT_LE(DateStampToTime(c.LastRun), after);
  EXPECT_EQ(c.ReportCount, 0u);
  EXPECT_EQ(c.LastScanNumber, 0u);
  EXPECT_EQ(c.LastScanMark, "");
  EXPECT_EQ(c.KindlyPwd, "");
  EXPECT_EQ(c.Sysop, "");
  EXPECT_EQ(c.Owner, "VORN-72KQD");
  EXPECT_EQ(c.AlterName, "KTB");
  EXPECT_EQ(c.FakeNet, "0");
  EXPECT_EQ(c.LstName, "FILES.BBS");
  EXPECT_EQ(c.LogFile, "KTB.LOG");
  EXPECT_EQ(c.ShellPack, "zip -j");
  EXPECT_EQ(c.ShellUnPack, "unzip -o");
  EXPECT_EQ(c.Binkley, "*");
  EXPECT_EQ(c.DBridge, "*");
  EXPECT_EQ(c.DCountForm, "[  0]");
  EXPECT_EQ(c.MsgAttr, "");
  // Twelve one-letter settings packed into one string so a single comparison covers them. For
  // example, MsgBase is 'O', AutoPack and InfoNet are 'D', FBBSType is '>' and UseLDesc is 'Y'.
  EXPECT_EQ(std::string({c.MsgBase, c.DelMsg, c.PleaseAttrib, c.WarnMsg, c.LogLevel,
                         c.FileRoute, c.CheckCRC, c.AutoPack, c.InfoNet, c.AddCounter,
                         c.FBBSType, c.UseLDesc}),
            "ONNANNNDDN>Y");
  EXPECT_EQ(c.Board, 1);
  EXPECT_EQ(c.PleaseAlvl, 50);
  EXPECT_EQ(c.PleaseClvl, 50);
  EXPECT_EQ(c.PleaseMsgNum, 1);
  EXPECT_EQ(c.PleaseKb, 0);
  EXPECT_EQ(c.FTrackDays, 30);
  EXPECT_EQ(c.RouteDays, 0);
  EXPECT_EQ(c.FBBSIndent, 1);
  for (const std::string& a : c.Alias) EXPECT_EQ(a, "");
}

// The zone is the standard-time name and offset, up to the daylight name: "EST5EDT" gives "EST5".
// Null or empty values, path-style names, a name without an offset and a two-letter name all give
// "GMT". The result is cut to 15 characters, so "LONGZONENAMEXX-12" keeps 14 letters plus '-'.
TEST(GeneralConfig, TimeZoneFromTz) {
  const struct {
    const char* tz;
    const char* zone;
  } cases[] = {
      {nullptr, "GMT"},
      {"", "GMT"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "CET-1"},
      {"EST5EDT", "EST5"},
      {"GMT0", "GMT0"},
      {"IST-5:30", "IST-5:30"},
      {"<+0330>-3:30", "<+0330>-3:30"},
      {"Europe/Rome", "GMT"},
      {":Europe/Rome", "GMT"},
      {"UTC", "GMT"},
      {"AB-1", "GMT"},
      {"LONGZONENAMEXX-12", "LONGZONENAMEXX-"},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeZoneFromTz(c.tz), c.zone) << (c.tz ? c.tz : "null");
}

// The value part of a setting's listing line (after the 25 keyword columns).
std::string Shown(const GeneralConfig& c, std::string_view keyword) {
  // The line is the keyword padded to 25 columns followed by a space and the value, so this
  // normally returns the value with one leading space. An empty Alias omits the space and gives
  // "".
  return FormatSettingLine(c, FindSetting(keyword)).substr(25);
}

// ApplySetting returns 0 when the line is stored and 1 when the value is rejected. It returns -3
// for an unknown keyword or empty line, and 102 when a path is stored but its directory does not
// exist. A trailing slash or backslash is dropped in every case, as "/nope\\" stored as "/nope"
// shows.
TEST(GeneralConfig, ApplySettingRules) {
  ScratchDir dir;
  // The In directory gives the path settings an existing target. The test expects the lines naming
  // IN and in to be accepted with 0, so directory names are found without regard to case.
  std::filesystem::create_directory(dir / "In");
  const std::string d = dir.path();
  // 59 characters fit a 60-byte path field with its terminator. "x" plus long59, or "/" plus
  // long59, is 60 characters and is rejected.
  const std::string long59(59, 'p');
  // The cases pin number ranges (Board 1 to 200, PleaseKb 0 to 32767, PleaseAlvl 0 to 255, where
  // "abc" reads as 0 and so passes), upper-casing of one-letter values taken from the first letter
  // of a word, and MsgAttr letters kept in X-then-K columns. They also cover Alias taking at most
  // five words, with extra words dropped, while a bad word among the first five rejects the line.
  // DCountForm is cut to 14 characters, then trailing white space is removed.
  const struct Case {
    std::string before;  // applied first (must be accepted)
    std::string line;
    int result;
    std::string keyword;  // whose shown value is checked
    std::string shown;    // for rejected lines: the value that stays
  } cases[] = {
      {"", "Board 0", 1, "Board", " 1"},
      {"", "Board 201", 1, "Board", " 1"},
      {"", "Board 200", 0, "Board", " 200"},
      {"", "Board abc", 1, "Board", " 1"},  // reads as 0
      {"", "Board 99999999999999999999999", 1, "Board", " 1"},
      {"", "PleaseAlvl abc", 0, "PleaseAlvl", " 0"},
      {"", "PleaseAlvl 256", 1, "PleaseAlvl", " 50"},
      {"", "PleaseKb 40000", 1, "PleaseKb", " 0"},
      {"", "PleaseKb 32767", 0, "PleaseKb", " 32767"},
      {"", "PleaseKb -1", 1, "PleaseKb", " 0"},
      {"", "FBBSIndent 0", 1, "FBBSIndent", " 1"},
      {"", "FBBSIndent 60", 0, "FBBSIndent", " 60"},
      {"", "FTrackDays 1000", 1, "FTrackDays", " 30"},
      {"", "RouteDays 9999", 0, "RouteDays", " 9999"},
      {"", "address 2:332/100", -3, "Address", " "},
      {"", "Foo 1", -3, "Address", " "},
      {"", "", -3, "Address", " "},
      {"", "Address 2:332/100", 0, "Address", " 2:332/100"},
      {"", "Address 2:332/100.1@fidonet", 0, "Address", " 2:332/100.1@fidonet"},
      {"", "Address fidonet", 1, "Address", " "},
      {"", "Address", 1, "Address", " "},
      {"", "Address 2:332/100.123456789012345", 1, "Address", " "},  // 25 characters
      {"", "FakeNet 123", 0, "FakeNet", " 123"},
      {"", "FakeNet -5", 1, "FakeNet", " 0"},
      {"", "FakeNet 1234567890", 1, "FakeNet", " 0"},
      {"", "MsgBase j", 0, "MsgBase", " J"},
      {"", "MsgBase X", 1, "MsgBase", " O"},
      {"", "MsgBase", 1, "MsgBase", " O"},
      {"", "WarnMsg p", 0, "WarnMsg", " P"},
      {"", "FBBSType", 1, "FBBSType", " >"},
      {"", "UseLDesc", 1, "UseLDesc", " Y"},
      {"", "UseLDesc no", 0, "UseLDesc", " N"},
      {"", "FBBSType |", 0, "FBBSType", " |"},
      {"", "FBBSType a", 1, "FBBSType", " >"},
      {"Alias 1:1/1 1:1/2 1:1/3 1:1/4 1:1/5", "Alias 2:332/100 2:332/101", 0, "Alias",
       " 2:332/100 2:332/101"},
      {"Alias 1:1/1 1:1/2 1:1/3 1:1/4 1:1/5", "Alias", 0, "Alias", ""},
      {"Alias 1:1/1", "Alias 2:332/100 junk", 1, "Alias", " 1:1/1"},
      {"", "Alias 1:1/1 1:1/2 1:1/3 1:1/4 1:1/5 junk", 0, "Alias",
       " 1:1/1 1:1/2 1:1/3 1:1/4 1:1/5"},
      {"", "Alias   2:1/1    2:1/2", 0, "Alias", " 2:1/1 2:1/2"},
      {"", "MsgAttr K", 0, "MsgAttr", "  K"},
      {"", "MsgAttr XK", 0, "MsgAttr", " XK"},
      {"", "MsgAttr kx", 0, "MsgAttr", " XK"},
      {"", "MsgAttr x", 0, "MsgAttr", " X "},
      {"MsgAttr XK", "MsgAttr", 0, "MsgAttr", " "},
      {"", "DCountForm 12345678901234567890", 0, "DCountForm", " 12345678901234"},
      // Found by fuzzing: white space the cut leaves at the end goes, or the exported
      // line would read back as another value.
      {"", "DCountForm [  0]\r\f\f\f\f\f\f\f\f\f\fX", 0, "DCountForm", " [  0]"},
      {"", "TimeZone CET-1CEST,M3.5.0,M10.5.0/3", 0, "TimeZone", " CET-1CEST,M3.5."},
      {"", "FilesIn " + d + "/nope\\", 102, "FilesIn", " " + d + "/nope"},
      {"", "FilesIn " + d + "/IN/", 0, "FilesIn", " " + d + "/IN"},
      {"", "FilesOut /", 0, "FilesOut", " /"},
      {"", "FilesBad", 102, "FilesBad", " "},
      {"", "FilesRel /" + long59, 1, "FilesRel", " "},
      {"", "Binkley *", 0, "Binkley", " *"},
      {"", "Binkley " + d + "/missing/", 102, "Binkley", " " + d + "/missing"},
      {"", "WorkDisk " + d + "/in", 0, "WorkDisk", " " + d + "/in"},
      {"", "DBridge x", 0, "DBridge", " x"},
      {"", "Owner      Big Boss", 0, "Owner", " Big Boss"},
      {"", "   Owner Boss   ", 0, "Owner", " Boss"},
      {"", "MailPath " + long59, 0, "MailPath", " " + long59},
      {"", "MailPath x" + long59, 1, "MailPath", " "},
      {"", "LstName FILES.BBS.TXT", 1, "LstName", " FILES.BBS"},
      {"", "LogFile /var/log/Ktb.Log", 0, "LogFile", " /var/log/Ktb.Log"},
      {"", "Sysop " + std::string(39, 's'), 0, "Sysop", " " + std::string(39, 's')},
      {"", "Sysop " + std::string(40, 's'), 1, "Sysop", " "},
      {"", "AlterName " + std::string(29, 'a'), 0, "AlterName", " " + std::string(29, 'a')},
      {"", "AlterName " + std::string(30, 'a'), 1, "AlterName", " KTB"},
      {"", "Owner " + std::string(30, 'o'), 1, "Owner", " VORN-72KQD"},
      {"", "DelMsg l", 0, "DelMsg", " L"},
      {"", "DelMsg Y", 1, "DelMsg", " N"},
      {"", "PleaseClvl 255", 0, "PleaseClvl", " 255"},
      {"", "PleaseClvl 256", 1, "PleaseClvl", " 50"},
      {"", "PleaseAttrib immediate", 0, "PleaseAttrib", " I"},
      {"", "PleaseAttrib D", 1, "PleaseAttrib", " N"},
      {"", "PleaseMsgNum 0", 0, "PleaseMsgNum", " 0"},
      {"", "PleaseMsgNum 256", 1, "PleaseMsgNum", " 1"},
      {"", "WarnMsg X", 1, "WarnMsg", " A"},
      {"", "LogLevel v", 0, "LogLevel", " V"},
      {"", "LogLevel X", 1, "LogLevel", " N"},
      {"", "FileRoute yes", 0, "FileRoute", " Y"},
      {"", "FileRoute A", 1, "FileRoute", " N"},
      {"", "CheckCRC y", 0, "CheckCRC", " Y"},
      {"", "CheckCRC", 1, "CheckCRC", " N"},
      {"", "RouteDays 10000", 1, "RouteDays", " 0"},
      {"", "ShellPack zip -j -q", 0, "ShellPack", " zip -j -q"},
      {"", "ShellPack " + std::string(60, 'z'), 1, "ShellPack", " zip -j"},
      {"", "ShellUnPack unzip -o -q", 0, "ShellUnPack", " unzip -o -q"},
      {"", "ShellUnPack " + std::string(60, 'u'), 1, "ShellUnPack", " unzip -o"},
      {"", "AutoPack a", 0, "AutoPack", " A"},
      {"", "AutoPack Y", 1, "AutoPack", " D"},
      {"", "InfoNet n", 0, "InfoNet", " N"},
      {"", "InfoNet Y", 1, "InfoNet", " D"},
      {"", "AddCounter y", 0, "AddCounter", " Y"},
      {"", "AddCounter D", 1, "AddCounter", " N"},
      {"", "WorkDisk *", 0, "WorkDisk", " *"},
      {"", "Rescan /Db/Dbridge.Rsn", 0, "Rescan", " /Db/Dbridge.Rsn"},
      {"", "Rescan /" + long59, 1, "Rescan", " "},
      {"", "FBBSIndent 61", 1, "FBBSIndent", " 1"},
      {"", "KindlyPwd Secret", 0, "KindlyPwd", " Secret"},
      {"KindlyPwd Secret", "KindlyPwd", 0, "KindlyPwd", " KINDLY"},
      {"", "KindlyPwd 1234567890123456", 1, "KindlyPwd", " KINDLY"},
  };
  // Each case starts from fresh defaults, so no value carries over from the previous case.
  for (const Case& c : cases) {
    GeneralConfig config;
    SetGeneralDefaults(config);
    if (!c.before.empty()) {
      ASSERT_EQ(ApplySetting(config, c.before, 2), 0) << c.before;
    }
    // The record bytes are saved before the line is applied so the check below can see whether a
    // rejected line changed anything.
    const std::string before = Encoded(config);
    EXPECT_EQ(ApplySetting(config, c.line, 2), c.result) << c.line;
    // A rejected or unknown line must leave every byte as it was. Results 0 and 102 are skipped
    // because they store the value.
    if (c.result == 1 || c.result == -3) {
      EXPECT_EQ(Encoded(config), before) << c.line;
    }
    EXPECT_EQ(Shown(config, c.keyword), c.shown) << c.line;
  }
}

// Any-case "KINDLY" or an empty value clears the stored password, while "KINDLY2" is stored as
// typed. So exporting the listing and applying it again keeps the zero bytes at 964.
TEST(GeneralConfig, TheDefaultKindlyPwdIsNotStored) {
  // The listing shows the password in force; applying that line again must give back
  // the same bytes (all zero) at offset 964.
  for (const char* line : {"KindlyPwd KINDLY", "KindlyPwd kindly", "KindlyPwd"}) {
    GeneralConfig config;
    SetGeneralDefaults(config);
    ASSERT_EQ(ApplySetting(config, "KindlyPwd Secret", 2), 0);
    EXPECT_EQ(ApplySetting(config, line, 2), 0) << line;
    EXPECT_EQ(config.KindlyPwd, "") << line;
    EXPECT_EQ(Encoded(config).substr(964, 16), std::string(16, '\0')) << line;
    EXPECT_EQ(Shown(config, "KindlyPwd"), " KINDLY") << line;
  }
  GeneralConfig config;
  SetGeneralDefaults(config);
  ASSERT_EQ(ApplySetting(config, "KindlyPwd KINDLY2", 2), 0);
  EXPECT_EQ(config.KindlyPwd, "KINDLY2");
}

// Applying a shorter Alias line empties every slot past its last word, so no address from the
// earlier five-word line survives.
TEST(GeneralConfig, AliasSlotsAfterTheLastWordAreCleared) {
  GeneralConfig c;
  SetGeneralDefaults(c);
  ASSERT_EQ(ApplySetting(c, "Alias 1:1/1 1:1/2 1:1/3 1:1/4 1:1/5", 2), 0);
  ASSERT_EQ(ApplySetting(c, "Alias 2:332/100 2:332/101", 2), 0);
  EXPECT_EQ(c.Alias[0], "2:332/100");
  EXPECT_EQ(c.Alias[1], "2:332/101");
  EXPECT_EQ(c.Alias[2], "");
  EXPECT_EQ(c.Alias[3], "");
  EXPECT_EQ(c.Alias[4], "");
}

// Numbers print in decimal without padding, and one-letter settings print their letter. Empty
// Alias slots are skipped and the rest are joined by single spaces. An index outside the table, -1
// or 43, gives an empty string.
TEST(GeneralConfig, FormatSettingForms) {
  GeneralConfig c;
  SetGeneralDefaults(c);
  c.Alias = {"2:1/1", "", "2:1/3", "", ""};
  c.FBBSType = '|';
  const struct {
    const char* keyword;
    std::string line;
  } cases[] = {
      {"Owner", "Owner                     VORN-72KQD"},
      {"MailPath", "MailPath                  "},  // empty: 26 characters
      {"Board", "Board                     1"},
      {"PleaseAlvl", "PleaseAlvl                50"},
      {"MsgBase", "MsgBase                   O"},
      {"FBBSType", "FBBSType                  |"},
      {"Alias", "Alias                     2:1/1 2:1/3"},
      {"KindlyPwd", "KindlyPwd                 KINDLY"},
      {"DCountForm", "DCountForm                [  0]"},
  };
  for (const auto& t : cases) EXPECT_EQ(FormatSettingLine(c, FindSetting(t.keyword)), t.line);
  c.Alias = {};
  // With no aliases at all, the line is just the 25 keyword columns, without the separator space
  // that an empty MailPath keeps.
  EXPECT_EQ(FormatSettingLine(c, FindSetting("Alias")), std::string("Alias") + std::string(20, ' '));
  EXPECT_EQ(FormatSettingLine(c, -1), "");
  EXPECT_EQ(FormatSettingLine(c, 43), "");
}

// The file header is 34 bytes: the file name zero-padded to 30 bytes, the 16-bit record size and
// the 16-bit record count, both little-endian. The count's high byte is written as zero, so counts
// here stay below 256.
std::string Header(unsigned count) {
  std::string h = "GENERAL.KTB";
  h.resize(30, '\0');
  h += std::string("\xA7\x04", 2);  // 1191
  h += static_cast<char>(count);
  h += '\0';
  return h;
}

// Opening creates the header with count 0. Every accepted line, including one that returns 102,
// writes the record at slot 0. The count stays at 1 because writing slot 1 or appending returns
// -1.
TEST(GeneralList, HoldsOneRecordWrittenByEachAcceptedLine) {
  ScratchDir dir;
  const std::string path = dir / "GENERAL.KTB";
  {
    GeneralList list(path);
    ASSERT_TRUE(list.usable());
    EXPECT_EQ(dir.Get("GENERAL.KTB"), Header(0));
    // With no record on file, slot 0 reads as the defaults and the call still returns 0.
    ASSERT_EQ(list.ReadRecord(0), 0);  // no record yet: the defaults
    EXPECT_EQ(list.record().Owner, "VORN-72KQD");

    EXPECT_EQ(list.ApplySettingLine("Board 0"), 1);
    EXPECT_EQ(dir.Get("GENERAL.KTB"), Header(0));  // a rejected line writes nothing
    EXPECT_EQ(list.ApplySettingLine("Address 2:332/100"), 0);
    EXPECT_EQ(list.ApplySettingLine("AlterName Robot"), 0);
    EXPECT_EQ(list.ApplySettingLine("FilesIn " + dir.path() + "/none"), 102);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.WriteRecord(1), -1);
    EXPECT_EQ(list.AppendRecord(), -1);
    EXPECT_EQ(list.count(), 1);
    // MainZone comes from the zone of the stored Address, 2 in "2:332/100".
    EXPECT_EQ(list.MainZone(), 2);

    const std::string file = dir.Get("GENERAL.KTB");
    ASSERT_EQ(file.size(), 34u + 1191u);
    EXPECT_EQ(file.substr(0, 34), Header(1));
    EXPECT_EQ(file.substr(34 + 0, 10), std::string("2:332/100\0", 10));
    EXPECT_EQ(file.substr(34 + 230, 6), std::string("Robot\0", 6));
    // The index file holds one little-endian 16-bit LookupHash per key, AlterName first and
    // Address second.
    std::string alter = "Robot", addr = "2:332/100";
    const uint16_t h1 = RecordList::LookupHash(alter), h2 = RecordList::LookupHash(addr);
    EXPECT_EQ(dir.Get("GENERAL.KTX"),
              std::string({static_cast<char>(h1 & 0xFF), static_cast<char>(h1 >> 8),
                           static_cast<char>(h2 & 0xFF), static_cast<char>(h2 >> 8)}));
  }
  // A second list on the same path reads the stored record. The FilesIn value rejected with a
  // warning (102) is still there.
  GeneralList again(path);
  std::string line;
  ASSERT_TRUE(again.FormatSetting(FindSetting("AlterName"), line));
  EXPECT_EQ(line, "AlterName                 Robot");
  EXPECT_EQ(again.record().FilesIn, dir.path() + "/none");
  // FormatSetting returns false for an index past the table, just as FormatSettingLine returns "".
  EXPECT_FALSE(again.FormatSetting(43, line));
}

// The file's header names another file, so the list reports kWrongId. Applying a line is refused
// with 1 and the in-memory record keeps its defaults.
TEST(GeneralList, AWrongFileIsNotChanged) {
  ScratchDir dir;
  std::string other = "USERS.KTB";
  other.resize(30, '\0');
  other += std::string("\x36\x03\0\0", 4);
  dir.Put("GENERAL.KTB", other);
  {
    GeneralList list(dir / "GENERAL.KTB");
    EXPECT_EQ(list.state(), RecordList::State::kWrongId);
    EXPECT_EQ(list.ApplySettingLine("Board 5"), 1);
    EXPECT_EQ(list.record().Board, 1);  // defaults stay in force in memory
  }
  // Checked after the list has gone out of scope, so nothing written on closing could go
  // unnoticed.
  EXPECT_EQ(dir.Get("GENERAL.KTB"), other);
}

}  // namespace
}  // namespace ktb

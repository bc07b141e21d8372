/*
 * Tests the configuration script: exporting a node's record lists and general settings to a text
 * file, importing that file into an empty node, compacting the lists, and writing the version and
 * banner files. BuildSourceNode fills records of each kind through the line parsers and setters.
 * The tests then compare exported lines and files on disk byte for byte. CapturedOutput collects
 * the console and log text that each call writes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "config/config_files.h"
#include "config/script.h"
#include "tests/support/record_bytes.h"
#include "config/tests/script_output.h"
#include "platform/textfile.h"

namespace ktb {
namespace {

using testing::CapturedOutput;
using testing::NodeDir;

// A configuration with every kind of record, built through the parsers.
void BuildSourceNode(ConfigFiles& files, const NodeDir& node) {
  // The directories and the text file named by the settings and entries below are created first.
  std::filesystem::create_directories(node / "in");
  std::filesystem::create_directories(node / "out");
  std::filesystem::create_directories(node / "files");
  node.Put("INFO.TXT", "x");
  GeneralList& g = files.general();
  for (const std::string& line : std::vector<std::string>{
           "Address 2:332/100", "Alias 2:332/101 1:1/1.5", "Sysop John  Doe",
        "MailPath " + node.path() + "/mail", "FilesIn " + node.path() + "/in",
        "FilesOut " + node.path() + "/out", "ShellPack sh -c", "ShellUnPack sh",
        "MsgBase S", "Board 7", "PleaseKb 1000", "KindlyPwd Magic",
        "TimeZone CET-1", "MsgAttr k", "DCountForm [   0]", "FBBSType |"}) {
    // A result under 100 counts as accepted; the helper stops at the first line that is not.
    ASSERT_LT(g.ApplySettingLine(line), 100) << line;
  }
  UserList& u = files.users();
  u.SetDefaults();
  ASSERT_EQ(u.ParseUserLine("2:332/1,First User,pw1,100,50,S,5,1000,HC,a1,H&,TIC"), 0);
  // Adm entries attach to the user in the buffer and are exported with it as % lines.
  ASSERT_EQ(u.SetAdmEntry("FILES,200"), 0);
  ASSERT_EQ(u.SetAdmEntry("UPLOADS,150"), 0);
  ASSERT_EQ(u.AppendRecord(), 0);
  u.SetDefaults();
  ASSERT_EQ(u.ParseUserLine("332/2.1,Point,pw2,10,10,N,1,0,"), 0);
  ASSERT_EQ(u.AppendRecord(), 1);
  AreaList& a = files.areas();
  a.SetDefaults();
  ASSERT_EQ(a.ParseAreaLine("$FILES," + node.path() + "/files,All files,10,N,C,A"), 0);
  ASSERT_EQ(a.SetRouteLink("@2:332/1,pw,hc", 2), 0);
  ASSERT_EQ(a.SetRouteLink("@1:1/1,x,&*2", 2), 0);
  ASSERT_EQ(a.AppendRecord(), 0);
  a.SetDefaults();
  // This line is expected to return 102, and the area is still appended.
  ASSERT_EQ(a.ParseAreaLine("$UPLOADS,/nowhere,Uploads,255,R"), 102);
  ASSERT_EQ(a.AppendRecord(), 1);
  MacroList& m = files.macros();
  m.SetDefaults();
  ASSERT_EQ(m.ParseMacroLine("#unz,unzip -o %f %w,Unpack,N,100,A"), 0);
  ASSERT_EQ(m.AppendRecord(), 0);
  TextList& t = files.texts();
  t.SetDefaults();
  ASSERT_EQ(t.ParseTextLine("!info," + node.path() + "/INFO.TXT,About,10,S"), 0);
  ASSERT_EQ(t.AppendRecord(), 0);
  InfoNetList& i = files.infoNet();
  i.SetDefaults();
  ASSERT_EQ(i.ParseInfoNetLine("?FileFind,S,/msg/ff,0,7,0A,TPL"), 0);
  ASSERT_EQ(i.AppendRecord(), 0);
  i.SetDefaults();
  ASSERT_EQ(i.ParseInfoNetLine("?Hudson,Q,/msg/hudson,42,0,,NEWS"), 0);
  ASSERT_EQ(i.AppendRecord(), 1);
  ASSERT_EQ(files.commands().SetCommandLevel(11, 100, 'N'), 0);
  // Command 2 is Status, which the export test then finds among the level-255 commands.
  ASSERT_EQ(files.commands().SetCommandLevel(2, 255, 'S'), 0);
}

// The run's own fields of GENERAL.KTB, which no script carries: LastRun, ReportCount and
// the netmail scan's resume point.
std::string WithoutRunFields(std::string general) {
  // A file shorter than the header plus one 1191-byte record is returned unchanged.
  if (general.size() < 34 + 1191) return general;
  // Offsets are within the record, after the 34-byte header. Each cleared field is filled with
  // NULs, so both sides match there whatever the run wrote.
  auto clear = [&](size_t offset, size_t width) { general.replace(34 + offset, width, width, '\0'); };
  clear(1043, 7);
  clear(1050, 4);
  clear(1153, 4);
  clear(1157, 32);
  return general;
}

TEST(Export, ThenImportIntoAnEmptyNodeGivesTheSameFiles) {
  NodeDir source;
  {
    ConfigFiles files;
    BuildSourceNode(files, source);
    CapturedOutput captured;
    ASSERT_EQ(ExportConfiguration(files, source / "NODE.CFG", captured.sinks()), 0);
    // A clean export writes nothing to the console.
    EXPECT_TRUE(captured.console.empty());
  }
  {
    NodeDir target;
    {
      ConfigFiles files;
      CapturedOutput captured;
      ASSERT_EQ(ImportConfiguration(files, source / "NODE.CFG", captured.sinks()), kImportOk)
          << captured.console;
      // Neither a line marked with * nor a file warning may appear in the import's console text.
      EXPECT_EQ(captured.console.find("* "), std::string::npos) << captured.console;
      EXPECT_EQ(captured.console.find("! Warning, file"), std::string::npos) << captured.console;
    }
    // The lists must come back byte for byte; GENERAL.KTB only outside the fields the run writes
    // itself.
    for (const char* name : {"USERS.KTB", "AREAS.KTB", "MACRO.KTB", "TEXTS.KTB", "INFONET.KTB",
                             "CMDS.KTB"}) {
      EXPECT_EQ(target.Get(name), source.Get(name)) << name;
    }
    EXPECT_EQ(WithoutRunFields(target.Get("GENERAL.KTB")),
              WithoutRunFields(source.Get("GENERAL.KTB")));
  }
}

TEST(Export, TheDefaultKindlyPwdImportsBackAsNoStoredPassword) {
  NodeDir source;
  {
    ConfigFiles files;
    ASSERT_EQ(files.general().ApplySettingLine("Address 2:332/100"), 0);
    CapturedOutput captured;
    ASSERT_EQ(ExportConfiguration(files, source / "NODE.CFG", captured.sinks()), 0);
  }
  // The password in force is listed, as every other setting's value is.
  EXPECT_NE(source.Get("NODE.CFG").find("\r\nKindlyPwd                 KINDLY\r\n"),
            std::string::npos);
  NodeDir target;
  {
    ConfigFiles files;
    CapturedOutput captured;
    // The result is not checked here; the general file is compared below instead.
    ImportConfiguration(files, source / "NODE.CFG", captured.sinks());
  }
  const std::string general = target.Get("GENERAL.KTB");
  EXPECT_EQ(WithoutRunFields(general), WithoutRunFields(source.Get("GENERAL.KTB")));
  ASSERT_EQ(general.size(), 34u + 1191u);
  // Sixteen zero bytes at record offset 964 show that the listed default was not stored on import.
  EXPECT_EQ(general.substr(34 + 964, 16), std::string(16, '\0'));
}

TEST(Export, WritesTheSectionsInOrderAsAnOwnerOnlyDosText) {
  NodeDir node;
  {
    ConfigFiles files;
    BuildSourceNode(files, node);
    UserList& u = files.users();
    u.SetDefaults();
    ASSERT_EQ(u.ParseUserLine("2:332/9,Gone,pw,1,1,N,1,1,N"), 0);
    u.record().flag = 'D';
    ASSERT_EQ(u.AppendRecord(), 2);
    CapturedOutput captured;
    ASSERT_EQ(ExportConfiguration(files, node / "NODE.CFG", captured.sinks()), 0);
  }
  // The script is created owner-only.
  EXPECT_EQ(testing::ModeOf(node / "NODE.CFG"), 0600u);
  const std::string raw = node.Get("NODE.CFG");
  // The raw bytes show CR LF line ends; ReadTextLines below returns the lines without them.
  EXPECT_NE(raw.find(";\r\n;\r\n; KTB configuration file generated on "), std::string::npos);
  const std::vector<std::string> lines = *ReadTextLines(node / "NODE.CFG");
  ASSERT_GT(lines.size(), 10u);
  // The third line ends with the export's date and time in digits.
  EXPECT_TRUE(std::regex_match(lines[2], std::regex("; KTB configuration file generated on "
                                                    "\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d")));
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 8),
            (std::vector<std::string>{";", ";", ";", ";", "; General:"}));
  // Group 0 first, in table order.
  EXPECT_EQ(lines[8], "Address                   2:332/100");
  // A setting that was never applied is still listed, with its value 0.
  EXPECT_EQ(lines[9], "FakeNet                   0");
  EXPECT_EQ(lines[10], "Alias                     2:332/101 1:1/1.5");
  auto at = [&](std::string_view text) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == text) return static_cast<int>(i);
    }
    return -1;
  };
  EXPECT_GT(at("; WorkDisk                  "), 0);  // an empty value is a comment
  // The value is written as given, inner spaces and brackets included.
  EXPECT_GT(at("DCountForm                [   0]"), 0);
  const int commands = at("; Internal commands:");
  ASSERT_GT(commands, 0);
  EXPECT_EQ(lines[commands - 1], ";");
  // Each command line is the name padded to a column, the level right-aligned, then the letter.
  EXPECT_EQ(lines[commands + 1], "KTB                         0  N");
  EXPECT_EQ(lines[commands + 2], "Areas                      10  N");
  // Equal levels keep table order: Status (2) now sits between ConfigDel (1) and Dos (28).
  EXPECT_EQ(at("Status                    255  S"), at("ConfigDel                 255  S") + 1);
  EXPECT_EQ(at("Dos                       255  S"), at("Status                    255  S") + 1);
  EXPECT_EQ(lines[commands + 54], "SendMsg                   255  S");
  const int users = at("; Users:");
  // The 54 command lines run from commands+1 to commands+54, then a lone ; sits at +55 and the
  // users header at +56.
  EXPECT_EQ(users, commands + 56);
  // The user field given as a1 comes out as 1A.
  EXPECT_EQ(lines[users + 1], "2:332/1,First User,pw1,100,50,S,5,1000,HC,1A,H&,TIC");
  // Adm entries follow their user on lines indented by ten spaces and marked with %.
  EXPECT_EQ(lines[users + 2], "          %FILES,200");
  EXPECT_EQ(lines[users + 3], "          %UPLOADS,150");
  EXPECT_EQ(lines[users + 4], "332/2.1,Point,pw2,10,10,N,1,0,");
  EXPECT_EQ(lines[users + 5], ";");
  EXPECT_EQ(lines[users + 6], "; Areas:");  // the deleted user is not written
  EXPECT_EQ(lines[users + 7], "$FILES," + node.path() + "/files,All files,10,N,C,A");
  // Route link passwords are written upper-cased.
  EXPECT_EQ(lines[users + 8], "          @2:332/1,PW,HC");
  EXPECT_EQ(lines[users + 9], "          @1:1/1,X,&*2");
  EXPECT_EQ(lines[users + 10], "$UPLOADS,/nowhere,Uploads,255,R,I,0");
  const int macros = at("; Macros:");
  // Macro and text names come out upper-cased after their marker; InfoNet names stay as given.
  EXPECT_EQ(lines[macros + 1], "#UNZ,unzip -o %f %w,Unpack,N,100,A");
  EXPECT_EQ(lines[macros + 3], "; Texts:");
  EXPECT_EQ(lines[macros + 4], "!INFO," + node.path() + "/INFO.TXT,About,10,S");
  EXPECT_EQ(lines[macros + 6], "; InfoNet areas:");
  EXPECT_EQ(lines[macros + 7], "?FileFind,S,/msg/ff,0,7,0A,TPL");
  EXPECT_EQ(lines[macros + 8], "?Hudson,Q,/msg/hudson,42,0,,NEWS");
  // The file ends with two ; lines and then "; End.".
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{";", ";", "; End."}));
}

TEST(Export, ReportsAFileThatCannotBeWritten) {
  NodeDir node;
  ConfigFiles files;
  CapturedOutput captured;
  // The output directory does not exist, so the open fails and -1 is returned.
  EXPECT_EQ(ExportConfiguration(files, node / "missing/dir/NODE.CFG", captured.sinks()), -1);
  EXPECT_EQ(captured.console, "Error opening output file !\n");
  // The same message is also logged.
  EXPECT_TRUE(captured.Logged("Error opening output file !"));
}

TEST(Compress, CompactsTheListsWithDeletedRecords) {
  NodeDir node;
  ConfigFiles files;
  UserList& u = files.users();
  for (const char* line : {"2:1/1,A,p,1,1,N,1,1,N", "2:1/2,B,p,1,1,N,1,1,N",
                           "2:1/3,C,p,1,1,N,1,1,N"}) {
    u.SetDefaults();
    ASSERT_EQ(u.ParseUserLine(line), 0);
    ASSERT_GE(u.AppendRecord(), 0);
  }
  ASSERT_EQ(u.ReadRecord(0), 0);
  u.MarkDeleted();
  ASSERT_EQ(u.WriteRecord(0), 0);
  ASSERT_EQ(files.announcements().AddAnnouncement("F.ZIP", "A", "B"), 0);
  ASSERT_EQ(files.announcements().ReadRecord(0), 0);
  files.announcements().MarkDeleted();
  ASSERT_EQ(files.announcements().WriteRecord(0), 0);
  CapturedOutput captured;
  // CompressConfiguration is expected to return 8 for this node and to compact both users and
  // announcements.
  EXPECT_EQ(CompressConfiguration(files, captured.sinks()), 8);
  EXPECT_EQ(u.count(), 2);
  ASSERT_EQ(u.ReadRecord(0), 0);
  // User A's slot is gone, so B moves to slot 0.
  EXPECT_EQ(u.record().name, "B");
  // The deleted announcement was the only record, so the list ends empty.
  EXPECT_EQ(files.announcements().count(), 0);
}

TEST(Compress, FollowsTheDocumentedOrderWithTheFileEchoLists) {
  NodeDir node;
  ConfigFiles files;
  const std::vector<RecordList*> order = files.CompressionOrder();
  const std::vector<RecordList*> want = {&files.users(),     &files.areas(),   &files.macros(),
                                         &files.texts(),     &files.fileTrack(), &files.release(),
                                         &files.infoNet(),   &files.announcements()};
  // The comparison is by list identity, so it checks order alone and not contents.
  EXPECT_EQ(order, want);
}

TEST(InformationFiles, VersionAndBanner) {
  NodeDir node;
  ASSERT_TRUE(WriteVersionFile());
  // The version file holds the version and a CR LF.
  EXPECT_EQ(node.Get("KTB.VER"), "3.10\r\n");
  ASSERT_TRUE(WriteBannerFile({"  KTB", "        Version 3.10 - Released on Dec 24 1994"}));
  // The banner lines sit between two empty lines, each line ending in CR LF.
  EXPECT_EQ(node.Get("BANNER.TXT"),
            "\r\n  KTB\r\n        Version 3.10 - Released on Dec 24 1994\r\n\r\n");
}

}  // namespace
}  // namespace ktb

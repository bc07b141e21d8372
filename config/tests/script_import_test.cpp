/*
 * Runs ImportConfiguration end to end. Each test writes a script into a temporary node directory
 * through Import, runs it against a ConfigFiles set, and then checks three things: the return
 * code, the console and log text gathered by CapturedOutput, and the records left in the rebuilt
 * files. GoodSettings supplies settings that the closing general checks accept, so record-line
 * tests can append their own lines after it. The cases cover a missing script, the per-line error
 * and warning texts, the limits on adm entries and links, password masking in the log, the order
 * of the general checks, shell program lookup, and refusal when a file to rebuild is not in use.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/areas.h"
#include "config/commands.h"
#include "config/config_files.h"
#include "config/general_config.h"
#include "config/infonet_areas.h"
#include "config/macros.h"
#include "config/script.h"
#include "tests/support/record_bytes.h"
#include "config/tests/script_output.h"
#include "config/texts.h"
#include "config/users.h"

namespace ktb {
namespace {

using testing::CapturedOutput;
using testing::NodeDir;

// Settings that pass the closing checks, given directories that exist.
std::string GoodSettings(const NodeDir& node) {
  // Both directories are made first so the paths written below exist when the checks run; they
  // also differ, since an equal FilesIn and FilesOut is refused.
  std::filesystem::create_directories(node / "in");
  std::filesystem::create_directories(node / "out");
  // Lines end in CRLF as in a real script; the shell settings carry trailing arguments, and sh is
  // expected to be found along PATH.
  return "Address 2:332/100\r\n"
         "MailPath " + node.path() + "/mail\r\n"
         "FilesIn " + node.path() + "/in\r\n"
         "FilesOut " + node.path() + "/out\r\n"
         "ShellPack sh -c\r\n"
         "ShellUnPack sh\r\n";
}

// Every call overwrites the same TEST.CFG in the node directory and imports it from there.
int Import(ConfigFiles& files, const NodeDir& node, std::string_view script,
           CapturedOutput& captured) {
  node.Put("TEST.CFG", script);
  return ImportConfiguration(files, node / "TEST.CFG", captured.sinks());
}

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

TEST(Import, MissingScriptLeavesTheConfigurationUntouched) {
  NodeDir node;
  {
    ConfigFiles files;
    // The first scope builds a configuration with one user and one area, so the snapshot below has
    // real contents to compare.
    ASSERT_EQ(files.general().ApplySettingLine("Address 2:332/100"), 0);
    files.users().SetDefaults();
    ASSERT_EQ(files.users().ParseUserLine("2:332/1,A B,pw,1,1,N,1,1,N"), 0);
    ASSERT_EQ(files.users().AppendRecord(), 0);
    files.areas().SetDefaults();
    // The area line returns 102 here, and the record is still appended after it.
    ASSERT_EQ(files.areas().ParseAreaLine("$FILES,x,d,1,N"), 102);
    ASSERT_EQ(files.areas().AppendRecord(), 0);
  }
  const std::vector<std::string> names = {"GENERAL.KTB", "USERS.KTB", "AREAS.KTB", "TEXTS.KTB",
                                          "MACRO.KTB", "INFONET.KTB"};
  std::vector<std::string> before;
  // The snapshot is taken after the first ConfigFiles has gone out of scope.
  for (const std::string& n : names) before.push_back(node.Get(n));
  {
    ConfigFiles files;
    CapturedOutput captured;
    // A script that cannot be opened must stop the import before any file is emptied; the message
    // goes to both the console and the log.
    EXPECT_EQ(ImportConfiguration(files, node / "NOSUCH.CFG", captured.sinks()),
              kImportCannotOpen);
    EXPECT_EQ(captured.console, "Can't open file !\n");
    EXPECT_TRUE(captured.Logged("Can't open file !"));
  }
  // The file name is streamed into the failure message so a changed file is named.
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(node.Get(names[i]), before[i]) << names[i];
}

TEST(Import, EmptiesTheRebuiltFilesButKeepsUnnamedSettings) {
  NodeDir node;
  ConfigFiles files;
  ASSERT_EQ(files.general().ApplySettingLine("Sysop Old Sysop"), 0);
  files.users().SetDefaults();
  ASSERT_EQ(files.users().ParseUserLine("2:332/1,Old,pw,1,1,N,1,1,N"), 0);
  ASSERT_EQ(files.users().AppendRecord(), 0);
  // The announcement is added before the import to show that an import keeps it.
  ASSERT_EQ(files.announcements().AddAnnouncement("F.ZIP", "FILES", "Ann"), 0);
  CapturedOutput captured;
  ASSERT_EQ(Import(files, node, GoodSettings(node), captured), kImportOk) << captured.console;
  // The user record from before the import is gone, because the script defines no users.
  EXPECT_EQ(files.users().count(), 0);
  EXPECT_EQ(files.announcements().count(), 1);  // not rebuilt by an import
  // A fresh GeneralList rereads GENERAL.KTB, showing that the old Sysop survived and the imported
  // Address was written.
  GeneralList reread;
  ASSERT_EQ(reread.ReadRecord(0), 0);
  EXPECT_EQ(reread.record().Sysop, "Old Sysop");
  EXPECT_EQ(reread.record().Address, "2:332/100");
}

TEST(Import, RecordLinesGoToTheirFilesAndCurrentRecords) {
  NodeDir node;
  // INFO.TXT and the files directory exist so the text line and both area lines raise no "doesn't
  // exist" warnings.
  node.Put("INFO.TXT", "x");
  std::filesystem::create_directories(node / "files");
  ConfigFiles files;
  CapturedOutput captured;
  // The script mixes a comment, a blank line, adm lines indented by spaces or a tab, and a
  // lower-case tag, to show that all of them are accepted.
  const std::string script = GoodSettings(node) +
                             "; a comment\r\n"
                             "\r\n"
                             "2:332/1,First User,pw1,10,10,N,1,0,N\r\n"
                             "          %FILES,100\r\n"
                             "2:332/2,Second User,pw2,20,20,S,2,0,H\r\n"
                             "\t%files,200\r\n"
                             "          %UPLOADS,150\r\n"
                             "$FILES," + node.path() + "/files,All files,10,N\r\n"
                             "          @2:332/1,pw,h\r\n"
                             "$UPLOADS," + node.path() + "/files,Uploads,10,N,C,A\r\n"
                             "          @332/2,pw,c\r\n"
                             "          @2:332/2,new,d\r\n"
                             "#unz,unzip %f,Unpack,Y,100,N\r\n"
                             "!info,INFO.TXT,About,10,N\r\n"
                             "?Files,S,/msg/files,0,7,A,TPL\r\n"
                             "Copy 200 n\r\n";
  ASSERT_EQ(Import(files, node, script, captured), kImportOk) << captured.console;
  EXPECT_FALSE(Contains(captured.console, "Error")) << captured.console;
  // GoodSettings gives 6 lines and 16 follow, so the counter reaching 22 shows that comment and
  // blank lines are counted too.
  EXPECT_TRUE(Contains(captured.console, "\rImporting cfg line   22"));
  // The general check runs first and the area administrator check second, both after the last
  // line.
  EXPECT_TRUE(Contains(captured.console, "\nChecking general cfg...\nChecking area administrators...\n"));

  UserList& users = files.users();
  ASSERT_EQ(users.count(), 2);
  ASSERT_EQ(users.ReadRecord(0), 0);
  EXPECT_EQ(users.record().admCount, 1);
  // Adm entries are formatted back as "%TAG,level".
  EXPECT_EQ(users.FormatAdmEntry(0), "%FILES,100");
  ASSERT_EQ(users.ReadRecord(1), 0);
  ASSERT_EQ(users.record().admCount, 2);
  // The tag typed as "files" is stored upper-cased, so it matches $FILES.
  EXPECT_EQ(users.FormatAdmEntry(0), "%FILES,200");
  EXPECT_EQ(users.FormatAdmEntry(1), "%UPLOADS,150");

  AreaList& areas = files.areas();
  ASSERT_EQ(areas.count(), 2);
  ASSERT_EQ(areas.ReadRecord(0), 0);
  // Only the first area's single link is attached to it; later links go to the area defined after
  // it.
  EXPECT_EQ(areas.record().linkCount, 1);
  ASSERT_EQ(areas.ReadRecord(1), 0);
  ASSERT_EQ(areas.record().linkCount, 1);  // 2:332/2 replaced 332/2 (main zone 2)
  // The link's password and flag come back upper-cased.
  EXPECT_EQ(areas.FormatRouteLink(0), "@2:332/2,NEW,D");

  EXPECT_EQ(files.macros().count(), 1);
  EXPECT_EQ(files.texts().count(), 1);
  EXPECT_EQ(files.infoNet().count(), 1);
  // The Copy line lands in command entry 11, with its level set and its lower-case n stored as
  // 'N'.
  EXPECT_EQ(files.commands().entry(11).clvl, 200);
  EXPECT_EQ(files.commands().entry(11).flag, 'N');
  CommandList reread;  // the level reached CMDS.KTB
  EXPECT_EQ(reread.entry(11).clvl, 200);
}

TEST(Import, ErrorReportTexts) {
  NodeDir node;
  ConfigFiles files;
  CapturedOutput captured;
  // Each bad line is reported and the import goes on, so the overall result is still kImportOk.
  const std::string script = GoodSettings(node) +
      "@2:332/1,pw,h\r\n"                                  // before any area
      "%FILES,10\r\n"                                      // before any user
      "#files,dir,List,Y,10,N\r\n"                         // a built-in command's name
      "Copy 200\r\n"                                       // 2 words
      "Copy 200 R X\r\n"                                   // 4 words
      "Copy 300 R\r\n"
      "Copy 200 Q\r\n"
      "Unknown value\r\n"
      "Board 0\r\n"
      "2:332/1,a,b,1,1,N,1,1,N,0\r\n"                      // 10 fields
      "$A,dir,d,1,N,I,0,X\r\n"                             // 8 fields
      "$A,nowhere,d,300,N\r\n"
      "$B,nowhere,d,1,N\r\n"
      "!t,NOFILE.TXT,d,1,N\r\n"
      "?a,Q,p,0\r\n";
  ASSERT_EQ(Import(files, node, script, captured), kImportOk);
  const std::string& c = captured.console;
  EXPECT_TRUE(Contains(c, "\nNo areas defined, error in:\n@2:332/1,pw,h\n")) << c;
  EXPECT_TRUE(Contains(c, "\nNo user defined, error in:\n%FILES,10\n"));
  EXPECT_TRUE(Contains(c, "\n* Reserved keyword, error in line: #files,dir,List,Y,10,N\n"));
  EXPECT_TRUE(Contains(c, "\n* Error in Copy, line:\nCopy 200\n"));
  // For a line with a wrong word count the report names different words: the keyword for too few
  // words, the extra word for too many.
  EXPECT_TRUE(Contains(c, "\n* Error in R, line:\nCopy 200 R X\n"));
  EXPECT_TRUE(Contains(c, "\n* Error in 300, line:\nCopy 300 R\n"));
  EXPECT_TRUE(Contains(c, "\n* Error in Q, line:\nCopy 200 Q\n"));
  EXPECT_TRUE(Contains(c, "\n* Error in Unknown, line:\nUnknown value\n"));
  EXPECT_TRUE(Contains(c, "\n* Error in Board, line:\nBoard 0\n"));
  EXPECT_TRUE(Contains(c, "\n* Too few arguments in line: 2:332/1,a,b,1,1,N,1,1,N,0\n"));
  EXPECT_TRUE(Contains(c, "\n* Too many arguments in line: $A,dir,d,1,N,I,0,X\n"));
  // A level out of range is an error, so this area is not stored, while the missing directory of
  // $B below is only a warning.
  EXPECT_TRUE(Contains(c, "\n* Error in 300, line:\n$A,nowhere,d,300,N\n"));
  EXPECT_TRUE(Contains(c, "\n! Warning, dir doesn't exist:\n$B,nowhere,d,1,N\n"));
  EXPECT_TRUE(Contains(c, "\n! Warning, file doesn't exist:\n!t,NOFILE.TXT,d,1,N\n"));
  EXPECT_TRUE(Contains(c, "\n* Error in 0, line:\n?a,Q,p,0\n"));
  // The message lines go to the log too; "No ... defined" is only printed.
  EXPECT_TRUE(captured.Logged("* Reserved keyword, error in line: #files,dir,List,Y,10,N"));
  EXPECT_TRUE(captured.Logged("! Warning, dir doesn't exist:"));
  EXPECT_TRUE(captured.Logged("$B,nowhere,d,1,N"));
  // This message is only printed to the console; it never reaches the log.
  EXPECT_FALSE(captured.LogMentions("No areas defined"));
  // Warnings are stored, errors are not; the built-in Copy keeps its level.
  EXPECT_EQ(files.areas().count(), 1);
  EXPECT_EQ(files.texts().count(), 1);
  EXPECT_EQ(files.macros().count(), 0);
  EXPECT_EQ(files.infoNet().count(), 0);
  // The built-in level 250 and Board 1 stay as they were, because their lines were rejected.
  EXPECT_EQ(files.commands().entry(11).clvl, 250);
  EXPECT_EQ(files.general().record().Board, 1);
}

TEST(Import, TwentySixthAdmEntryAndLinksAfterARefusedArea) {
  NodeDir node;
  ConfigFiles files;
  CapturedOutput captured;
  std::string script = GoodSettings(node) + "2:332/1,User,pw,1,1,N,1,1,N\r\n";
  // Tags A0 to A25 make 26 adm lines for one user, one more than a user can hold.
  for (int i = 0; i < 26; ++i) script += "%A" + std::to_string(i) + ",1\r\n";
  // $BAD is refused for its flag X, so the link that follows has no current area.
  script += "$GOOD,dir,d,1,N\r\n$BAD,dir,d,1,X\r\n@2:332/5,pw,h\r\n";
  ASSERT_EQ(Import(files, node, script, captured), kImportOk);
  EXPECT_TRUE(Contains(captured.console, "* Too many areas adm, error in line: %A25,1\n"));
  // The link after the refused area does not fall to the area before it.
  EXPECT_TRUE(Contains(captured.console, "No areas defined, error in:\n@2:332/5,pw,h\n"));
  ASSERT_EQ(files.areas().ReadRecord(0), 0);
  // $GOOD keeps no links, which shows that the refused area cleared the current area.
  EXPECT_EQ(files.areas().record().linkCount, 0);
  // Every adm tag names no area: one warning each, printed and logged.
  EXPECT_TRUE(Contains(captured.console,
                       "! Warning: user 2:332/1 User -> undefined $A0 area !\n"));
  EXPECT_TRUE(captured.Logged("! Warning: user 2:332/1 User -> undefined $A24 area !"));
}

TEST(Import, FiftyFirstLinkIsReportedAndNotStored) {
  NodeDir node;
  ConfigFiles files;
  CapturedOutput captured;
  std::string script = GoodSettings(node) + "$GOOD,dir,d,1,N\r\n";
  // There are 51 links on one area; the record holds 50.
  for (int i = 1; i <= 51; ++i) script += "@2:332/" + std::to_string(i) + ",pw,h\r\n";
  ASSERT_EQ(Import(files, node, script, captured), kImportOk);
  EXPECT_TRUE(Contains(captured.console, "\n* Too many links, error in line: @2:332/51,pw,h\n"))
      << captured.console;
  // The log copy of the refused line has its password masked, while the console shows it as typed.
  EXPECT_TRUE(captured.Logged("* Too many links, error in line: @2:332/51,*****,h"));
  ASSERT_EQ(files.areas().ReadRecord(0), 0);
  EXPECT_EQ(files.areas().record().linkCount, 50);
  // The 50th link is the last one stored, in slot 49.
  EXPECT_EQ(files.areas().record().links[49].address, "2:332/50");
}

TEST(Import, PasswordsNeverReachTheLog) {
  NodeDir node;
  ConfigFiles files;
  CapturedOutput captured;
  // A 30-character password is longer than the 24 a user line allows, so it becomes the word named
  // in the error.
  const std::string longPwd(30, 'S');
  const std::string script = GoodSettings(node) +
                             "2:332/1,User," + longPwd + ",1,1,N,1,1,N\r\n"
                             "2:332/2,User,secret1,1,1,N,1,1,N,0,Q,secret2\r\n"
                             "$A,dir,d,1,N\r\n"
                             "@2:332/3,secret3,Q\r\n"
                             "KindlyPwd " + std::string(20, 'K') + "\r\n";
  ASSERT_EQ(Import(files, node, script, captured), kImportOk);
  EXPECT_TRUE(Contains(captured.console, "* Error in " + longPwd + ", line:"));
  EXPECT_TRUE(captured.Logged("* Error in *****, line:"));
  // In the logged copy of the line, each password field is replaced with *****.
  EXPECT_TRUE(captured.Logged("2:332/2,User,*****,1,1,N,1,1,N,0,Q,*****"));
  EXPECT_TRUE(captured.Logged("@2:332/3,*****,Q"));
  EXPECT_TRUE(captured.Logged("KindlyPwd *****"));
  // None of the secret values may appear anywhere in any log entry.
  for (const std::string& secret : {longPwd, std::string("secret1"), std::string("secret2"),
                                    std::string("secret3"), std::string(20, 'K')}) {
    EXPECT_FALSE(captured.LogMentions(secret)) << secret;
  }
}

TEST(Import, SettingValuesKeepTheirInnerBlanks) {
  NodeDir node;
  ConfigFiles files;
  CapturedOutput captured;
  // The value's leading and trailing blanks are dropped and inner runs are kept, and a tab after
  // the keyword also separates.
  ASSERT_EQ(Import(files, node, GoodSettings(node) + "DCountForm   [  0]  \r\n"
                                                     "Owner\tThe  Boss\r\n",
                   captured),
            kImportOk);
  EXPECT_EQ(files.general().record().DCountForm, "[  0]");
  EXPECT_EQ(files.general().record().Owner, "The  Boss");
}

// Settings for one import, and the check message expected to stop it.
struct CheckCase {
  std::string settings;
  std::string message;
};

TEST(Import, GeneralChecksStopAtTheFirstFailure) {
  NodeDir node;
  std::filesystem::create_directories(node / "in");
  const std::string in = node.path() + "/in";
  // Each case adds one more setting than the case before it, so the next check in order is the one
  // that fails.
  const std::vector<CheckCase> cases = {
      {"", "Address not defined !"},
      {"Address 2:332/100\r\n", "MailPath not defined !"},
      {"Address 2:332/100\r\nMailPath m\r\n", "FilesIn not defined !"},
      {"Address 2:332/100\r\nMailPath m\r\nFilesIn " + in + "\r\n", "FilesOut not defined !"},
      {"Address 2:332/100\r\nMailPath m\r\nFilesIn " + in + "\r\nFilesOut " + in + "/\r\n",
       "FilesIn equal FilesOut !"},
      {"Address 2:332/100\r\nMailPath m\r\nFilesIn " + in + "\r\nFilesOut o\r\n"
       "ShellPack nosuchprogram -x\r\n",
       "Can't find 'nosuchprogram -x' !"},
      {"Address 2:332/100\r\nMailPath m\r\nFilesIn " + in + "\r\nFilesOut o\r\n"
       "ShellPack sh\r\nShellUnPack " + in + " -o\r\n",
       "Can't find '" + in + " -o' !"},
  };
  for (const CheckCase& c : cases) {
    // Each case starts from a node whose settings are the defaults.
    std::filesystem::remove(node / "GENERAL.KTB");
    ConfigFiles files;
    CapturedOutput captured;
    EXPECT_EQ(Import(files, node, c.settings, captured), kImportCheckFailed) << c.message;
    EXPECT_TRUE(Contains(captured.console, "\nChecking general cfg...\n\n* " + c.message + "\n"))
        << captured.console;
    EXPECT_TRUE(captured.Logged("* " + c.message));
    // A failed general check stops before the administrator check runs.
    EXPECT_FALSE(Contains(captured.console, "Checking area administrators"));
  }
}

TEST(Import, ShellProgramsAreFoundAsGivenOrAlongPathAndMustBeExecutable) {
  NodeDir node;
  node.Put("packer", "#!/bin/sh\n");
  node.Put("plain", "not a program\n");
  // Only packer is made executable; plain keeps its mode and must be refused.
  chmod((node / "packer").c_str(), 0755);
  ConfigFiles files;
  for (const auto& [value, found] : std::vector<std::pair<std::string, bool>>{
           {node.path() + "/packer -a", true},
           {node.path() + "/plain", false},
           {"packer", false},  // a bare name is not looked up in the current directory
           {"./packer", true},
           {"sh -c", true},
           {"", false}}) {
    // This is removed for the same reason as in the check cases, so each value is imported on its
    // own.
    std::filesystem::remove(node / "GENERAL.KTB");
    ConfigFiles fresh;
    CapturedOutput captured;
    const std::string script = GoodSettings(node) + "ShellPack " + value + "\r\n";
    const int result = Import(fresh, node, script, captured);
    EXPECT_EQ(result, found ? kImportOk : kImportCheckFailed) << value << captured.console;
  }
}

TEST(Import, RefusesWhenAFileToRebuildIsNotInUse) {
  NodeDir node;
  // USERS.KTB is given a header written for AREAS.KTB, so it does not belong to the file it is
  // named as.
  node.Put("USERS.KTB", testing::RecordFileHeader("AREAS.KTB", 2936, 0));
  const std::string before = node.Get("USERS.KTB");
  ConfigFiles files;
  // Opening with the mismatched file gives exactly one state message.
  ASSERT_EQ(files.StateMessages().size(), 1u);
  CapturedOutput captured;
  EXPECT_EQ(Import(files, node, GoodSettings(node), captured), kImportFilesNotTaken);
  // The import is refused before anything is written, so the file keeps its bytes, and the log
  // names it.
  EXPECT_EQ(node.Get("USERS.KTB"), before);
  EXPECT_TRUE(captured.LogMentions("USERS.KTB"));
}

}  // namespace
}  // namespace ktb

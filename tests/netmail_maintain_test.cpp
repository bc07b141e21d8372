// File maintenance, configuration and link commands through the ktb process: command
// messages in the node's *.MSG netmail directory, their reports, the files, description
// lists and record files they leave, and passwords kept out of the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/command_node.h"
#include "tests/ktb_process.h"
#include "tests/support/scratch.h"
#include "tests/support/stored_msg.h"

namespace ktb::e2e {
namespace {

using testing::ExistsRaw;
using testing::ReportBody;
using testing::StoredMsg;
using Lines = std::vector<std::string>;

// A command node with two file areas, FILES and OTHER, filled before Import so the areas'
// directories exist when their lines are read. Ann Example at 2:332/200 (password SECRET) has the
// extra fields and the "%FILES,250" line; Sam Sysop at 2:332/203 carries flag S and levels 255.
class Node : public CommandNode {
 public:
  Node() {
    // FILES starts with A.ZIP and B.ZIP, both described in a FILES.BBS with DOS line ends; OTHER
    // has an empty description list to receive copies.
    WriteRaw(s / "files/A.ZIP", "aaaa");
    WriteRaw(s / "files/B.ZIP", "bbbb");
    WriteRaw(s / "files/FILES.BBS", testing::Dos({"A.ZIP      Archive A", "B.ZIP      Archive B"}));
    WriteRaw(s / "other/FILES.BBS", "");
    // UP.ZIP waits in the inbound for the UpLoad command, and help.txt is the text the sysop's
    // Config !HELP line points at.
    WriteRaw(s / "inbound/UP.ZIP", "uploaded");
    WriteRaw(s / "texts/help.txt", "help\r\n");
    // The outbound holds no file, so it is made as an empty directory for the FilesOut setting.
    s.MakeDir("outbound");
    Import({"LogLevel V", "DelMsg N", "FilesIn " + s / "inbound", "FilesOut " + s / "outbound",
            "2:332/200,Ann Example,SECRET,160,100,N,5,100,N,A,T*,ANNTIC",
            "%FILES,250",
            "2:332/203,Sam Sysop,SYSPW,255,255,S,5,0,N",
            "$FILES," + s / "files" + ",Test files,0,N,I,A",
            "$OTHER," + s / "other" + ",Other files,0,N,I,A"});
  }

  // Expects exactly one written message and returns its body; with none it returns no lines, so
  // callers' comparisons fail instead of reading past an empty vector.
  Lines Report() const {
    const std::vector<StoredMsg> written = Written();
    EXPECT_EQ(written.size(), 1u) << Log();
    return written.empty() ? Lines{} : ReportBody(written[0]);
  }
  // The answer lines of the report, without the echoes of the command lines.
  Lines Answers() const {
    // Keeps every line that does not start with '>', dropping the command echoes and
    // ">>EndReport"; the empty() test keeps blank lines and keeps l[0] from reading an empty
    // string.
    Lines out;
    for (const std::string& l : Report())
      if (l.empty() || l[0] != '>') out.push_back(l);
    return out;
  }
};

// Ann runs the file commands; Edit and Append write their body lines up to "@" and leave no answer
// line, while Move into the file's own area copies nothing ("Copied: 0"). Her Copy and Config
// lines answer " Unknown command !", so OTHER stays without D.ZIP.
TEST(NetmailMaintenance, AnAreaAdministratorMaintainsHisArea) {
  Node node;
  node.Command(1, "Ann Example", 200, "SECRET",
               {"FCopy $FILES\\A.ZIP $FILES\\C.ZIP", "FRen $FILES\\C.ZIP D.ZIP", "Describe $FILES\\D.ZIP Renamed copy",
                "Move $FILES\\B.ZIP $FILES", "FDel $FILES\\A.ZIP", "Edit $FILES\\NOTE.TXT", "first", "second", "@",
                "Append $FILES\\NOTE.TXT", "third", "@", "UpLoad $FILES UP.ZIP", "Copy $FILES\\D.ZIP $OTHER",
                "Link $FILES", "LinkList", "UnLink $FILES", "Config LogLevel N"});
  ASSERT_EQ(node.Run().exitCode, 0);
  const Lines answers = node.Answers();
  // Every area and file named exists, so no answer may report a missing one.
  for (const std::string& l : answers) EXPECT_EQ(l.find("Not-existent"), std::string::npos) << l;
  EXPECT_EQ(answers, (Lines{"Copy: 'A.ZIP' description ...", "Copy: A.ZIP ...", " Copied: 1 !",
                            "Renaming 'C.ZIP' description ...", "Renaming C.ZIP ...", "OK",
                            "Replacing description to 'D.ZIP'...", "OK",
                            "Copy: B.ZIP ...", " Copied: 0 !",
                            "Deleting 'A.ZIP' description ...", "Deleting A.ZIP ...", " Deleted: 1 !",
                            "Copy: UP.ZIP ...", "Deleting UP.ZIP ...", "OK",
                            " Unknown command !",
                            "Creating a new Link...", "OK",
                            "$FILES                     Linked   Receive",
                            "$OTHER                     Link not-existent",
                            "OK", " Unknown command !"}));
  // Edit wrote two lines and Append a third, joined by CR LF with no line end after the last.
  EXPECT_EQ(ReadRaw(node.s / "files/NOTE.TXT"), "first\r\nsecond\r\nthird");
  // D.ZIP is A.ZIP copied to C.ZIP and then renamed, so it holds A's bytes.
  EXPECT_EQ(ReadRaw(node.s / "files/D.ZIP"), "aaaa");
  EXPECT_EQ(ReadRaw(node.s / "files/B.ZIP"), "bbbb");
  // UpLoad moved UP.ZIP from the inbound into FILES.
  EXPECT_EQ(ReadRaw(node.s / "files/UP.ZIP"), "uploaded");
  EXPECT_FALSE(ExistsRaw(node.s / "files/A.ZIP"));
  EXPECT_FALSE(ExistsRaw(node.s / "other/D.ZIP"));
  const std::string list = ReadRaw(node.s / "files/FILES.BBS");
  // The description written by Describe is padded to a wider column than the original "A.ZIP
  // " entries.
  EXPECT_NE(list.find("D.ZIP         Renamed copy\r\n"), std::string::npos) << list;
  EXPECT_EQ(list.find("A.ZIP"), std::string::npos) << list;
  // At LogLevel V the Link answer also reaches the log.
  EXPECT_TRUE(node.LogHas("Creating a new Link..."));
}

// Sam, with flag S, edits the configuration by netmail; of the ten first answers only the $NEW
// area line, whose directory "nodir" is given as a bare name, is refused with " Error in arg n.
// 102 !".
TEST(NetmailMaintenance, TheSysopConfiguresByNetmail) {
  Node node;
  node.Command(1, "Sam Sysop", 203, "SYSPW",
               {"Config !HELP," + node.s / "texts/help.txt" + ",How to use,0,N",
                "Config 2:332/210,New User,NEWSECRET,100,100,N,5,100,N,A,T,TICSECRET",
                "Config @2:332/210,LINKSECRET,T,$FILES", "Config %OTHER,200,2:332/210,New User",
                "Config Copy 200 R", "Config $NEW,nodir,New area,0,N", "ConfigDel !HELP", "ConfigDel @2:332/210,FILES",
                "Export " + node.s / "export.cfg", "Compress", "Files $FILES\\*.ZIP", "Touch $OTHER\\*.ZIP"});
  ASSERT_EQ(node.Run().exitCode, 0);
  const Lines answers = node.Answers();
  // Guards the ten-line slice below against a shorter report.
  ASSERT_GE(answers.size(), 10u);
  EXPECT_EQ(Lines(answers.begin(), answers.begin() + 10),
            (Lines{"OK", "OK", "OK", "OK", "OK", " Error in arg n. 102 !", "OK", "OK",
                   "Exporting cfg to " + node.s / "export.cfg", "Compressing cfg files..."}));
  // The last answer comes from Touch, since OTHER holds no .ZIP file.
  EXPECT_EQ(answers.back(), " No files found !");
  const std::string script = ReadRaw(node.s / "export.cfg");
  // The exported script keeps the added user line as given, with CR LF, and lays out the area and
  // Copy lines in columns.
  EXPECT_NE(script.find("2:332/210,New User,NEWSECRET,100,100,N,5,100,N,A,T,TICSECRET\r\n"), std::string::npos);
  EXPECT_NE(script.find("          %OTHER,200\r\n"), std::string::npos);
  EXPECT_NE(script.find("Copy                      200  R\r\n"), std::string::npos);
  // Lines removed by ConfigDel, and the refused $NEW area, are absent from the export.
  EXPECT_EQ(script.find("!HELP"), std::string::npos);
  EXPECT_EQ(script.find("LINKSECRET"), std::string::npos);
  EXPECT_EQ(script.find("$NEW"), std::string::npos);
  // The passwords of the Config lines never reach the log, nor the report's echoes.
  const std::string log = node.Log();
  // Each password is searched for both in the whole log and in every line of the report.
  for (const char* secret : {"NEWSECRET", "TICSECRET", "LINKSECRET"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    for (const std::string& l : node.Report()) EXPECT_EQ(l.find(secret), std::string::npos) << l;
  }
}

// Sam chains the remaining copy, move, rename and delete commands; at the end only C.ZIP is left,
// in OTHER, carrying B.ZIP's description, and both description lists have a FILES.BAK beside them.
TEST(NetmailMaintenance, EveryOtherFileCommandAnswersFromItsBody) {
  Node node;
  node.Command(1, "Sam Sysop", 203, "SYSPW",
               {"Copy $FILES\\A.ZIP $OTHER", "FMove $FILES\\B.ZIP $OTHER", "DCopy $OTHER\\B.ZIP $FILES\\A.ZIP",
                "DMove $OTHER\\B.ZIP $OTHER\\A.ZIP", "Ren $OTHER\\A.ZIP C.ZIP", "DRen $OTHER\\A.ZIP C.ZIP",
                "DDel $FILES\\A.ZIP", "Del $FILES\\*.*", "Del $OTHER\\B.ZIP"});
  ASSERT_EQ(node.Run().exitCode, 0);
  const Lines answers = node.Answers();
  for (const std::string& l : answers) EXPECT_EQ(l.find("Not-existent"), std::string::npos) << l;
  // The last Del answers with one deleted file.
  EXPECT_EQ(answers.back(), " Deleted: 1 !");
  EXPECT_EQ(testing::Entries(node.s / "files"), (Lines{"FILES.BAK", "FILES.BBS"}));
  EXPECT_EQ(testing::Entries(node.s / "other"), (Lines{"C.ZIP", "FILES.BAK", "FILES.BBS"}));
  EXPECT_EQ(ReadRaw(node.s / "other/FILES.BBS"), testing::Dos({"C.ZIP         Archive B"}));
  EXPECT_EQ(ReadRaw(node.s / "files/FILES.BBS"), "");
}

}  // namespace
}  // namespace ktb::e2e

// Config, ConfigDel, Export and Compress by netmail: each line changes exactly the record
// file that `ktb IMPORT` of the same line changes (only an outright accepted line is
// written), links and adm entries of existing records, deletions, and their answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/areas.h"
#include "config/config_files.h"
#include "config/script.h"
#include "config/users.h"
#include "platform/clock.h"
#include "netmail/tests/checked_line.h"
#include "netmail/tests/cmd_node.h"
#include "netmail/tests/robot_node.h"

namespace ktb::testing {
namespace {

// The starting point shared by the Config and import sides: one files directory, one help text,
// one FILES area and the user Ann. Writing the general record makes GENERAL.KTB exist on both
// sides, so a byte comparison of it means something. Every line is run as the flag 'S' user.
class ConfigNode : public CmdNode {
 public:
  ConfigNode() {
    MakeDir("files");
    Put("texts/HELP.TXT", "help\r\n");
    Put("AREAS.KTB", RecordFile("AREAS.KTB", 2936, {AreaBytes("FILES", "files", "Main files", 0, 'N')}));
    Put("USERS.KTB", RecordFile("USERS.KTB", 822, {Ann().Bytes()}));
    Open();
    config().general().WriteRecord(0);  // the import always writes it
    sysop = MakeUser("Sam Sysop", "2:332/1", 'S', 255, 255, 10);
  }
  // Close is also made public so a test can flush the record files and read them before the node
  // goes away.
  ~ConfigNode() { Close(); }
  using CmdNode::Close;

  Lines Run(const std::string& line) { return ExecuteChecked(*this, sysop, line); }
  // Gives the last line said, or an empty string when the line said nothing.
  std::string Answer(const std::string& line) {
    const Lines said = Run(line);
    return said.empty() ? std::string() : said.back();
  }
  // Relies on FindByLookup1 leaving the list on the record it found, which record() then returns.
  AreaRecord Area(const std::string& tag) {
    EXPECT_GE(config().areas().FindByLookup1(std::string_view(tag)), 0) << tag;
    return config().areas().record();
  }

  UserRecord sysop;
};

// The record file after one Config line, and after `ktb IMPORT` of a script holding
// only that line; both start from the same node.
TEST(ConfigLines, ChangeWhatTheImportOfTheSameLineChanges) {
  // asImport is false only where Config checks more than the import. A text file or area directory
  // that does not exist is refused by Config but stored by the import ("arg n. 101/102"), and a
  // level that is no number is also refused by Config.
  const struct {
    std::string line;
    std::string answer;
    std::string file;
    bool asImport;  // false: the import stores a line that Config refuses
  } cases[] = {
      {"!HELP,texts/HELP.TXT,How to use,10,N", "OK", "TEXTS.KTB", true},
      {"!GONE,texts/GONE.TXT,Missing file,10,N", " Error in arg n. 101 !", "TEXTS.KTB", false},
      {"!SHORT,texts/HELP.TXT", " Too few args !", "TEXTS.KTB", true},
      {"#LISTING,ls -l,List files,Y,100,N", "OK", "MACRO.KTB", true},
      {"#DIR,ls,Named like a command,Y,0,N", " Illegal keyword !", "MACRO.KTB", true},
      {"$NEWAREA,files,New area,10,N", "OK", "AREAS.KTB", true},
      {"$BAD,nodir,No directory,10,N", " Error in arg n. 102 !", "AREAS.KTB", false},
      {"$LONG,files,Area,10,N,I,0,extra", " Too many args !", "AREAS.KTB", true},
      {"?ECHO,O,files,0", "OK", "INFONET.KTB", true},
      {"?ECHO,X,files,0", " Error in arg n. 2 !", "INFONET.KTB", true},
      {"2:332/300,New User,PW,100,50,N,5,100,N", "OK", "USERS.KTB", true},
      {"2:332/300,New User,PW,100,50,N,5,100,N,AB,T*,TICPW", "OK", "USERS.KTB", true},
      {"2:332/300,New User,PW,999,50,N,5,100,N", " Error in arg n. 4 !", "USERS.KTB", true},
      {"LogLevel V", "OK", "GENERAL.KTB", true},
      {"LogLevel Q", " Error in arg n. 1 !", "GENERAL.KTB", true},
      {"NoSuchSetting 1", " Unknown cfg item !", "GENERAL.KTB", true},
      {"Copy 200 R", "OK", "CMDS.KTB", true},
      {"Copy 300 R", " Error in arg n. 1 !", "CMDS.KTB", true},
      {"Copy 200 X", " Error in arg n. 1 !", "CMDS.KTB", true},
      {"Copy 200", " Error in arg n. 1 !", "CMDS.KTB", true},
      // The import reads a level that is no number as 0; by netmail it is refused.
      {"Copy x R", " Error in arg n. 1 !", "CMDS.KTB", false},
  };
  // The record files carry the time they were written: both ways write at the same second.
  SetClock([] { return std::time_t{1797215000}; });
  // Each case uses two fresh nodes, so neither side sees the other's writes. Each file is read
  // only after Close, so everything written is on disk.
  for (const auto& c : cases) {
    std::string byConfig, byImport;
    {
      ConfigNode node;
      node.config().areas().CreateEmpty();  // the import empties them too
      node.config().users().CreateEmpty();
      EXPECT_EQ(node.Run("Config " + c.line), Lines{c.answer}) << c.line;
      node.Close();
      byConfig = node.Get(c.file);
    }
    {
      ConfigNode node;
      node.Put("script.cfg", c.line + "\r\n");
      ImportConfiguration(node.config(), node / "script.cfg", ScriptOutput{});
      node.Close();
      byImport = node.Get(c.file);
    }
    if (c.asImport) EXPECT_EQ(byConfig, byImport) << c.line;
    else EXPECT_NE(byConfig, byImport) << c.line;
  }
  // Restores the real clock so later tests do not inherit the fixed second.
  SetClock(nullptr);
}

// The lowercase "$files" updates the existing FILES record in place: the count stays 1 and the
// description and level change. The user line is matched by name and address, so only the password
// and level change.
TEST(ConfigLines, ExistingRecordsChangeInPlace) {
  ConfigNode node;
  EXPECT_EQ(node.Answer("Config $files,files,New description,20,R"), "OK");
  EXPECT_EQ(node.config().areas().RecordCount(), 1);
  EXPECT_EQ(node.Area("FILES").description, "New description");
  EXPECT_EQ(node.Area("FILES").alvl, 20);
  EXPECT_EQ(node.Answer("Config 2:332/200,Ann Example,NEWPW,120,100,N,5,100,N"), "OK");
  EXPECT_EQ(node.config().users().RecordCount(), 1);
  ASSERT_GE(node.config().users().FindByLookups(std::string_view("Ann Example"), std::string_view("2:332/200")), 0);
  EXPECT_EQ(node.config().users().record().password, "NEWPW");
  EXPECT_EQ(node.config().users().record().clvl, 120);
  // A level line changes the table in force and CMDS.KTB.
  EXPECT_EQ(node.Answer("Config copy 200 r"), "OK");
  // Copy sits at table position 11. The lowercase flag "r" is stored as 'R', and the table in
  // force changes at once without reopening the node.
  EXPECT_EQ(node.config().commands().entry(11).clvl, 200);
  EXPECT_EQ(node.config().commands().entry(11).flag, 'R');
}

// Only the two lines for 2:332/300 and 2:332/301 are accepted, so the area ends with two links.
// The area may be named with or without '$', but an empty area or a bare "$" gets the usage text.
// The adm line adds one entry with level 200 to Ann's record, while a level of 999 fails argument
// 2.
TEST(ConfigLines, RouteLinksAndAdmEntries) {
  ConfigNode node;
  const struct {
    const char* line;
    const char* answer;
  } cases[] = {
      {"Config @2:332/300,LPW,T*,$FILES", "OK"},
      {"Config @2:332/301,LPW,T,files", "OK"},
      {"Config @2:332/300,LPW,T*,NOAREA", " Unknown area !"},
      {"Config @2:332/300,LPW,T*,", " Bad Route definition, use: ADDRESS,PWD,FLAGS,AREA !"},
      {"Config @2:332/300,LPW,T*,$", " Bad Route definition, use: ADDRESS,PWD,FLAGS,AREA !"},
      {"Config @nonsense,LPW,T,FILES", " Error in arg n. 1 !"},
      {"Config @2:332/302,LPW,Q,FILES", " Error in arg n. 3 !"},
      {"Config %FILES,200,2:332/200,Ann Example", "OK"},
      {"Config %FILES,200", " Bad Adm definition, use: AREA,CLVL,U_ADDRESS,U_NAME !"},
      {"Config %FILES,200,2:332/999,Nobody", " Unknown user !"},
      {"Config %FILES,999,2:332/200,Ann Example", " Error in arg n. 2 !"},
  };
  for (const auto& c : cases) EXPECT_EQ(node.Run(c.line), Lines{c.answer}) << c.line;
  const AreaRecord area = node.Area("FILES");
  ASSERT_EQ(area.linkCount, 2);
  EXPECT_EQ(area.links[0].address, "2:332/300");
  EXPECT_EQ(area.links[0].flags, "T*");
  ASSERT_GE(node.config().users().FindByLookups(std::string_view("Ann Example"), std::string_view("2:332/200")), 0);
  EXPECT_EQ(node.config().users().record().admCount, 1);
  EXPECT_EQ(node.config().users().record().adm[0].clvl, 200);
}

// Fills every link slot with a different address. One more new address is refused without touching
// AREAS.KTB, but an address already linked is replaced even when the area is full.
TEST(ConfigLines, AFullAreaTakesNoMoreLinks) {
  ConfigNode node;
  for (int i = 0; i < kMaxRouteLinks; ++i)
    ASSERT_EQ(node.Answer("Config @2:332/" + std::to_string(400 + i) + ",PW,T,FILES"), "OK") << i;
  const std::string before = node.Get("AREAS.KTB");
  EXPECT_EQ(node.Run("Config @2:332/999,PW,T,FILES"), Lines{" Too many Routings !"});
  EXPECT_EQ(node.Get("AREAS.KTB"), before);
  // An existing link is still replaced.
  EXPECT_EQ(node.Answer("Config @2:332/400,NEWPW,T,FILES"), "OK");
}

// A second delete of the same item gives " Undefined item !". A line that is malformed, or names
// an area or user that does not exist, gives its own error followed by that same " Undefined item
// !". The second route line fails only because the link was already removed by the line before it.
TEST(ConfigLines, ConfigDelMarksOrRemovesOneItem) {
  ConfigNode node;
  ASSERT_EQ(node.Answer("Config !HELP,texts/HELP.TXT,Help,0,N"), "OK");
  ASSERT_EQ(node.Answer("Config #LISTING,ls,List,Y,0,N"), "OK");
  ASSERT_EQ(node.Answer("Config ?ECHO,O,files,0"), "OK");
  ASSERT_EQ(node.Answer("Config @2:332/300,PW,T,FILES"), "OK");
  ASSERT_EQ(node.Answer("Config %FILES,200,2:332/200,Ann Example"), "OK");
  const struct {
    const char* line;
    Lines answer;
  } cases[] = {
      {"ConfigDel !help", {"OK"}},
      {"ConfigDel !help", {" Undefined item !"}},
      {"ConfigDel #LISTING", {"OK"}},
      {"ConfigDel ?ECHO", {"OK"}},
      {"ConfigDel @2:332/300,$FILES", {"OK"}},
      {"ConfigDel @2:332/300,FILES", {" Undefined item !"}},
      {"ConfigDel @2:332/300,", {" Bad Route definition, use: ADDRESS,AREA !", " Undefined item !"}},
      {"ConfigDel @2:332/300,NOAREA", {" Unknown area !", " Undefined item !"}},
      {"ConfigDel %FILES,2:332/200,Ann Example", {"OK"}},
      {"ConfigDel %FILES,2:332/200", {" Bad Adm definition, use: AREA,U_ADDRESS,U_NAME !", " Undefined item !"}},
      {"ConfigDel %FILES,2:332/9,Nobody", {" Unknown user !", " Undefined item !"}},
      {"ConfigDel 2:332/200", {" Bad User definition, use: ADDRESS,NAME !", " Undefined item !"}},
      {"ConfigDel 2:332/200,Ann Example", {"OK"}},
      {"ConfigDel $FILES", {"OK"}},
      {"ConfigDel LogLevel", {" Unknown cfg item !", " Undefined item !"}},
  };
  for (const auto& c : cases) EXPECT_EQ(node.Run(c.line), c.answer) << c.line;
  EXPECT_LT(node.config().texts().FindByLookup1(std::string_view("HELP")), 0);
  EXPECT_LT(node.config().macros().FindByLookup1(std::string_view("LISTING")), 0);
  EXPECT_LT(node.config().infoNet().FindByLookup1(std::string_view("ECHO")), 0);
  EXPECT_LT(node.config().areas().FindByLookup1(std::string_view("FILES")), 0);
  EXPECT_LT(node.config().users().FindByLookup1(std::string_view("Ann Example")), 0);
  // Deleted records stay until Compress.
  EXPECT_EQ(node.config().texts().RecordCount(), 1);
  EXPECT_EQ(node.Run("Compress"), Lines{"Compressing cfg files..."});
  EXPECT_EQ(node.config().texts().RecordCount(), 0);
  EXPECT_EQ(node.config().users().RecordCount(), 0);
}

// The exported script writes CRLF-ended lines and keeps passwords in clear. An output path in a
// missing directory still prints the header line before the error. A non-sysop, even at levels of
// 255, gets the sysop-only refusal for Export and Config.
TEST(ConfigLines, ExportWritesTheScript) {
  ConfigNode node;
  EXPECT_EQ(node.Run("Export node.cfg"), Lines{"Exporting cfg to node.cfg"});
  const std::string script = node.Get("node.cfg");
  EXPECT_NE(script.find("\r\n2:332/200,Ann Example,SECRET,"), std::string::npos) << script;
  EXPECT_NE(script.find("\r\n$FILES,files,Main files,0,N"), std::string::npos) << script;
  EXPECT_EQ(node.Run("Export nodir/node.cfg"),
            (Lines{"Exporting cfg to nodir/node.cfg", " Error opening output file !"}));
  UserRecord admin = MakeUser("Ann Example", "2:332/200", 'N', 255, 255, 10);
  EXPECT_EQ(ExecuteChecked(node, admin, "Export $FILES\\NODE.CFG"), Lines{" Unknown command !"});
  EXPECT_EQ(ExecuteChecked(node, admin, "Config LogLevel V"), Lines{" Unknown command !"});
}

}  // namespace
}  // namespace ktb::testing

// Status, KTB, Areas, Texts, Macros and Cmds: their exact lines on a small node, with the
// filters by flag and level for a normal user, a KINDLY sender and a sysop.
#include <gtest/gtest.h>

#include <string>

#include "netmail/command_bodies.h"
#include "netmail/tests/cmd_node.h"

namespace ktb {
namespace {

using testing::AreaBytes;
using testing::CmdNode;
using testing::CommandBytes;
using testing::Line;
using testing::Lines;
using testing::MacroBytes;
using testing::MakeUser;
using testing::RecordFile;
using testing::TextBytes;

UserRecord NormalUser() {
  // The Status test below reads these as flag N, Clvl 50, Alvl 10, MaxMsg 3 and MaxKb 500.
  UserRecord u = MakeUser("Joe User", "2:332/10", 'N', 50, 10, 3, 500);
  u.admCount = 2;
  // Two administered areas, each with its own Clvl; ADMIN's area level of 200 is above this user's
  // Alvl of 10, yet Areas lists it.
  u.adm[0] = {"ADMIN", 250, 0};
  u.adm[1] = {"RES", 7, 0};
  return u;
}

// As the sender check makes a KINDLY sender: flag P, no administered areas.
UserRecord KindlyUser() { return MakeUser("Guest Sysop", "2:335/1.4", 'P', 250, 5, 1, 0); }

// With Clvl 255 the sysop reaches every command level, up to the 255 of SendMsg.
UserRecord Sysop() { return MakeUser("The Sysop", "2:332/1", 'S', 255, 255, 100, 32000); }

// What one kind of user is told.
struct ByUser {
  const char* who;
  UserRecord user;
  Lines want;
};

class InfoCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // D is never listed, S only to the sysop, and HIGH's level of 100 only to the sysop, while
    // ADMIN's 200 also reaches the user who administers it.
    node_.Put("AREAS.KTB", RecordFile("AREAS.KTB", 2936,
                                      {
                                          AreaBytes("FILES", "files", "Main file area", 0, 'N'),
                                          AreaBytes("SYSOP", "sysop", "Sysop only", 0, 'S'),
                                          AreaBytes("OLD", "old", "Deleted area", 0, 'D'),
                                          AreaBytes("RES", "res", "Reserved area", 10, 'R'),
                                          AreaBytes("HIGH", "high", "High level area", 100, 'N'),
                                          AreaBytes("ADMIN", "admin", "Administered area", 200, 'N'),
                                      }));
    // BIG at 11 and EQUAL at 10 sit on either side of the normal user's Alvl of 10; RULES, with
    // flag R and level 0, shows that flag R alone keeps a text from the KINDLY sender.
    node_.Put("TEXTS.KTB", RecordFile("TEXTS.KTB", 172,
                                      {
                                          TextBytes("HELP", "How to use KTB", 0, 'N'),
                                          TextBytes("SECRET", "For sysops", 0, 'S'),
                                          TextBytes("RULES", "Rules of the node", 0, 'R'),
                                          TextBytes("BIG", "Above the user", 11, 'N'),
                                          TextBytes("GONE", "Deleted text", 0, 'D'),
                                          TextBytes("EQUAL", "At the user's Alvl", 10, 'N'),
                                      }));
    // Macros filter by Clvl: ANY at 50 equals the normal user's Clvl and HIGHM at 51 is just above
    // it, and flag A lists like N.
    node_.Put("MACRO.KTB", RecordFile("MACRO.KTB", 174,
                                      {
                                          MacroBytes("LIST", "List things", 10, 'N'),
                                          MacroBytes("SYS", "Sysop macro", 0, 'S'),
                                          MacroBytes("RESV", "Reserved macro", 0, 'R'),
                                          MacroBytes("ANY", "Flag A acts as N", 50, 'A'),
                                          MacroBytes("HIGHM", "Above the user", 51, 'N'),
                                          MacroBytes("GONE", "Deleted macro", 0, 'D'),
                                      }));
    // The sysop lifted Dir to level 50 and made Areas sysop-only.
    node_.Put("CMDS.KTB", RecordFile("CMDS.KTB", 34,
                                     {
                                         CommandBytes("Config", 255, 'S', 1, "D"),
                                         CommandBytes("ConfigDel", 255, 'S', 1, "D"),
                                         CommandBytes("Status", 0, 'N', 0, ""),
                                         CommandBytes("KTB", 0, 'N', 0, ""),
                                         CommandBytes("Areas", 10, 'S', 0, ""),
                                         CommandBytes("Dir", 50, 'N', 1, "W"),
                                     }));
    node_.Open();
  }

  Lines Run(bool (*body)(CommandContext&), UserRecord user) {
    user_ = user;
    Line line(node_.run(), user_);
    line.Word("x");
    // A normal listing must return false; true is kept for a cut report, as the last test shows.
    EXPECT_FALSE(body(line.ctx()));
    return line.Said();
  }

  CmdNode node_;
  UserRecord user_;
};

TEST_F(InfoCommands, StatusShowsTheUserAndTheAreasHeAdministers) {
  // Each administered area is shown with a $ and the Clvl from the user record, not the area's own
  // level.
  EXPECT_EQ(Run(cmd::Status, NormalUser()), (Lines{
                                                " User Joe User of 2:332/10",
                                                " Flag: N - Clvl:  50 - Alvl:  10",
                                                " MaxMsg:   3 - MaxKb: 500",
                                                " Adm areas:",
                                                "  $ADMIN                      Clvl: 250",
                                                "  $RES                        Clvl:   7",
                                            }));
}

TEST_F(InfoCommands, StatusOfAKindlySenderShowsFlagPAndNoAdmAreas) {
  // With no administered areas, the Adm areas heading is left out.
  EXPECT_EQ(Run(cmd::Status, KindlyUser()), (Lines{
                                                 " User Guest Sysop of 2:335/1.4",
                                                 " Flag: P - Clvl: 250 - Alvl:   5",
                                                 " MaxMsg:   1 - MaxKb: 0",
                                             }));
}

TEST_F(InfoCommands, KtbIsTheBannerAsOneLine) {
  UserRecord u = NormalUser();
  Line line(node_.run(), u);
  line.Word("KTB");
  EXPECT_FALSE(cmd::KTB(line.ctx()));
  // The banner is a rule of 74 dashes between plus signs, two text lines and the rule again, each
  // ended by a bare CR in the collected report.
  const std::string rule(74, '-');
  EXPECT_EQ(node_.run().report.collected(),
            "+" + rule + "+\r  KTB - file-area robot and file-echo processor for FidoNet-style nodes\r"
            "        Version 3.10 - Released on Dec 24 1994\r+" + rule + "+\r");
}

TEST_F(InfoCommands, AreasListsWhatEachUserMayUse) {
  // Areas come in file order; the normal user gets RES and ADMIN, both of which he administers,
  // ADMIN even though its level is above his Alvl; the KINDLY sender gets only FILES, and the
  // sysop gets all but the deleted OLD.
  const ByUser cases[] = {
      {"normal user with an administered area",
       NormalUser(),
       {
           "$FILES                       0 N Main file area",
           "$RES                        10 R Reserved area",
           "$ADMIN                     200 N Administered area",
       }},
      {"KINDLY sender", KindlyUser(), {"$FILES                       0 N Main file area"}},
      {"sysop",
       Sysop(),
       {
           "$FILES                       0 N Main file area",
           "$SYSOP                       0 S Sysop only",
           "$RES                        10 R Reserved area",
           "$HIGH                      100 N High level area",
           "$ADMIN                     200 N Administered area",
       }},
  };
  for (const ByUser& c : cases) EXPECT_EQ(Run(cmd::Areas, c.user), c.want) << c.who;
}

TEST_F(InfoCommands, TextsListsByFlagAndAlvl) {
  // Texts allow a level up to the Alvl, so EQUAL at 10 passes for the normal user and BIG at 11
  // does not; only the sysop sees SECRET and BIG, and nobody sees GONE.
  const ByUser cases[] = {
      {"normal user",
       NormalUser(),
       {
           "!HELP                   0 How to use KTB",
           "!RULES                  0 Rules of the node",
           "!EQUAL                 10 At the user's Alvl",
       }},
      {"KINDLY sender", KindlyUser(), {"!HELP                   0 How to use KTB"}},
      {"sysop",
       Sysop(),
       {
           "!HELP                   0 How to use KTB",
           "!SECRET                 0 For sysops",
           "!RULES                  0 Rules of the node",
           "!BIG                   11 Above the user",
           "!EQUAL                 10 At the user's Alvl",
       }},
  };
  for (const ByUser& c : cases) EXPECT_EQ(Run(cmd::Texts, c.user), c.want) << c.who;
}

TEST_F(InfoCommands, MacrosListsByFlagAndClvl) {
  // The KINDLY sender's Clvl of 250 brings in HIGHM, but flag P keeps out RESV; the normal user at
  // Clvl 50 gets ANY at 50 but not HIGHM at 51.
  const ByUser cases[] = {
      {"normal user",
       NormalUser(),
       {
           "#LIST                  10 List things",
           "#RESV                   0 Reserved macro",
           "#ANY                   50 Flag A acts as N",
       }},
      {"KINDLY sender",
       KindlyUser(),
       {
           "#LIST                  10 List things",
           "#ANY                   50 Flag A acts as N",
           "#HIGHM                 51 Above the user",
       }},
      {"sysop",
       Sysop(),
       {
           "#LIST                  10 List things",
           "#SYS                    0 Sysop macro",
           "#RESV                   0 Reserved macro",
           "#ANY                   50 Flag A acts as N",
           "#HIGHM                 51 Above the user",
       }},
  };
  for (const ByUser& c : cases) EXPECT_EQ(Run(cmd::Macros, c.user), c.want) << c.who;
}

TEST_F(InfoCommands, CmdsListsByLevelThenTablePositionFromTheTableInForce) {
  // Commands are ordered by level, then by table position; Areas, made sysop-only in CMDS.KTB, is
  // gone, and Dir shows at the 50 that CMDS.KTB gives it. Commands not in CMDS.KTB still appear,
  // such as Texts at 10.
  EXPECT_EQ(Run(cmd::Cmds, NormalUser()), (Lines{
                                              "Status               N   0",
                                              "KTB                  N   0",
                                              "Texts                N  10",
                                              "Macros               N  10",
                                              "Cmds                 N  10",
                                              "Files                N  10",
                                              "Dir                  N  50",
                                              "Search               N  50",
                                              "New                  N  50",
                                              "GNew                 N  50",
                                              "SSearch              N  50",
                                          }));
}

TEST_F(InfoCommands, CmdsListsReservedCommandsToAKindlySender) {
  const Lines lines = Run(cmd::Cmds, KindlyUser());
  // The KINDLY sender gets 39 commands up to level 250, with those of flag R among them.
  EXPECT_EQ(lines.size(), 39u);
  EXPECT_EQ(lines.back(), "UpLoad               N 250");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Copy                 R 250"), lines.end());
  // Index 21 is the flag column, after the name padded to 21 characters.
  for (const std::string& l : lines) EXPECT_NE(l[21], 'S') << l;
}

// The level counter must pass 255 to end the loop.
TEST_F(InfoCommands, CmdsForClvl255EndsAndListsEveryCommandOnce) {
  const Lines lines = Run(cmd::Cmds, Sysop());
  // The exact count of 54 catches a command listed twice or left out.
  ASSERT_EQ(lines.size(), 54u);
  EXPECT_EQ(lines.front(), "Status               N   0");
  // Areas, at level 10 in CMDS.KTB, comes first among the level-10 commands, after Status and KTB
  // at level 0.
  EXPECT_EQ(lines[2], "Areas                S  10");
  EXPECT_EQ(lines.back(), "SendMsg              S 255");
  for (size_t i = 1; i < lines.size(); ++i) {
    // substr(23) holds the right-aligned level, and std::stoi skips its leading spaces.
    EXPECT_LE(std::stoi(lines[i - 1].substr(23)), std::stoi(lines[i].substr(23))) << lines[i];
  }
}

TEST_F(InfoCommands, ListingsStopWhenTheReportIsCut) {
  bool (*const bodies[])(CommandContext&) = {cmd::Status, cmd::Areas, cmd::Texts, cmd::Macros, cmd::Cmds};
  for (auto body : bodies) {
    // Each listing runs as the sysop, who sees the most lines, against a filled report, and must
    // return true with the report cut.
    user_ = Sysop();
    Line line(node_.run(), user_, 0);
    line.Word("x");
    line.FillReport(0);
    EXPECT_TRUE(body(line.ctx()));
    EXPECT_TRUE(node_.run().report.cut());
  }
}

}  // namespace
}  // namespace ktb

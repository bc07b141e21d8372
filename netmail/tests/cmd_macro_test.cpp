// Macro lines: each placeholder and sender value put into the sysop's DOS string, the
// argument checks and the count, and the hostile-input table: arguments and sender names
// that would be commands, redirections or quotes in a shell reach the program as literal
// words, and nothing else runs or appears.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "netmail/command_bodies.h"
#include "netmail/tests/robot_node.h"

namespace ktb::testing {
namespace {

// Each argument of the DOS string printed as "[word]", one per line.
constexpr const char* kShow = "printf '[%s]\\n'";

std::string Show(const std::string& placeholders) { return std::string(kShow) + " " + placeholders; }

class MacroLines : public ::testing::Test {
 protected:
  void SetUp() override {
    node.settings.workDir = node.MakeDir("TMP/#KTB") + "/";
    node.MakeDir("files");
    node.Areas({AreaBytes("FILES", node / "files", "Files", 0, 'N'),
                AreaBytes("SYSOP", node / "sysop", "Sysop only", 0, 'S')});
    std::vector<std::string> macros = {
        MacroBytes("TWO", "Unpack", 0, 'N', Show("%F %W")),
        MacroBytes("WHO", "Sender values", 0, 'N', Show("%ADD %name %PWD %CLVL %ALVL %ACC %MAXKB")),
        MacroBytes("QUIET", "No output", 0, 'N', "touch QUIET.RAN; echo hidden", 'N'),
        MacroBytes("SYS", "Sysop macro", 0, 'S', "touch SYS.RAN"),
        MacroBytes("RES", "Reserved macro", 0, 'R', "touch RES.RAN"),
        MacroBytes("HIGH", "High macro", 200, 'A', "touch HIGH.RAN"),
        MacroBytes("FIXED", "Fixed words stay", 0, 'N', "printf '[%s]\\n' %X %% $HOME"),
    };
    // One macro per placeholder letter: PA is "printf ... %A", and so on (one lower-case).
    for (char type : std::string("AFWITYLVG")) {
      const std::string placeholder = type == 'V' ? "%v" : std::string("%") + type;
      macros.push_back(MacroBytes(std::string("P") + type, "Placeholder", 0, 'N', Show(placeholder)));
    }
    node.Macros(macros);
    node.Open();
  }

  // Runs the macro line for the user; the report's lines.
  Lines Run(const std::string& macroLine, UserRecord user) {
    Line line(node.run(), user);
    line.ctx().echo = ">" + macroLine;
    cmd::MacroLine(line.ctx(), macroLine);
    return line.Said();
  }
  Lines Run(const std::string& macroLine) { return Run(macroLine, ann); }

  std::string Files() const { return node / "files"; }

  RobotNode node;
  UserRecord ann = [] {
    UserRecord u = MakeUser("Ann Example", "2:332/200", 'N', 150, 100, 5, 500);
    u.password = "SECRET";
    return u;
  }();
};

TEST_F(MacroLines, EachPlaceholderTakesTheNextArgumentCheckedByItsType) {
  struct Case {
    std::string line;
    Lines said;
  };
  const Case cases[] = {
      {"PV hello", {"[hello]"}},
      {"pv hello", {"[hello]"}},  // macro names without regard to case
      {"PA $FILES", {"[" + Files() + "]"}},
      {"PF $FILES\\FILE1.ZIP", {"[" + Files() + "/FILE1.ZIP]"}},
      {"PW $files\\*.ZIP", {"[" + Files() + "/*.ZIP]"}},  // the program gets the pattern
      {"PI 2:332/5", {"[2:332/5]"}},
      {"PT ch", {"[ch]"}},
      {"PY y", {"[y]"}},
      {"PL 255", {"[255]"}},
      {"PG 24/12/94", {"[24-12-94]"}},
      {"PA FILES", {" Bad argument FILES !"}},
      {"PF $FILES\\*.ZIP", {" WildCards not allowed in $FILES\\*.ZIP !"}},
      {"PF $SYSOP\\X.ZIP", {" Unknown area $SYSOP\\X.ZIP !"}},
      {"PF $NOPE", {" Not-existent area $NOPE !"}},
      {"PF $FILES\\..", {" Bad argument $FILES\\.. !"}},
      {"PW /etc", {" Illegal argument /etc !"}},
      {"PI zork", {" Bad argument zork !"}},
      {"PT Q", {" Bad argument Q !"}},
      {"PY maybe", {" Bad argument maybe !"}},
      {"PL 256", {" Bad argument 256 !"}},
      {"PG 01-01-2000", {" Bad data format, use DD-MM-AA !"}},
      {"TWO $FILES\\A.ZIP $FILES\\*.*", {"[" + Files() + "/A.ZIP]", "[" + Files() + "/*.*]"}},
      {"TWO $FILES\\A.ZIP", {" Bad args number !"}},
      {"TWO $FILES\\A.ZIP $FILES x", {" Bad args number !"}},
      {"TWO $SYSOP\\A.ZIP $FILES", {" Unknown area $SYSOP\\A.ZIP !"}},
      {"PV", {" Bad args number !"}},
      {"NOPE x", {" Not-existent macro !"}},
      // Words that are no placeholder stay as the sysop wrote them.
      {"FIXED", {"[%X]", "[%%]", "[" + std::string(getenv("HOME") ? getenv("HOME") : "") + "]"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.line), c.said) << c.line;
}

TEST_F(MacroLines, TheSendersValuesAreWordsAndThePasswordStaysOutOfTheLog) {
  EXPECT_EQ(Run("WHO"), (Lines{"[2:332/200]", "[Ann]", "[Example]", "[SECRET]", "[150]", "[100]", "[N]", "[500]"}));
  const std::string log = node.Log();
  EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
  EXPECT_NE(log.find("  printf '[%s]\\n' '2:332/200' 'Ann' 'Example' '****' '150' '100' 'N' '500' \n"),
            std::string::npos)
      << log;
}

TEST_F(MacroLines, RightsAreTheMacrosOwnAndTheOutputFlagDecidesTheReport) {
  UserRecord kindly = MakeUser("Guest", "2:335/1", 'P', 250, 250, 5, 0);
  EXPECT_EQ(Run("SYS"), Lines{" Unknown command !"});
  EXPECT_EQ(Run("HIGH"), Lines{" Unknown command !"});
  EXPECT_EQ(Run("RES", kindly), Lines{" Unknown command !"});
  EXPECT_FALSE(node.Exists("SYS.RAN") || node.Exists("HIGH.RAN") || node.Exists("RES.RAN"));
  EXPECT_NE(node.Log().find("   =>Sysop violation !\n"), std::string::npos);

  EXPECT_EQ(Run("RES"), Lines{});  // flag R: any listed user
  EXPECT_TRUE(node.Exists("RES.RAN"));
  EXPECT_EQ(Run("QUIET"), Lines{});
  EXPECT_TRUE(node.Exists("QUIET.RAN"));
}

// Hostile input: every argument and every sender name below would run a command,
// redirect output or break the quoting in a shell line built by plain joining. Each must
// reach printf as the words it is, and no file may appear.
TEST_F(MacroLines, HostileArgumentsAndSenderNamesRunNothing) {
  struct Case {
    std::string sender;
    std::string line;
    Lines said;
  };
  const std::string files = Files();
  std::vector<std::string> before;
  for (const auto& [path, content] : Tree(node.path())) before.push_back(path);
  before.push_back("TMP/#KTB/#DOSOUT.KTB");  // the capture file of the runs
  before.push_back("TEST.LOG");
  const Case cases[] = {
      // Arguments of the line.
      {"Ann Example", "PV a;touch${IFS}x", {"[a;touch${IFS}x]"}},
      {"Ann Example", "PV $(touch${IFS}x)", {"[$(touch${IFS}x)]"}},
      {"Ann Example", "PV `touch${IFS}x`", {"[`touch${IFS}x`]"}},
      {"Ann Example", "PV x>FILE", {"[x>FILE]"}},
      {"Ann Example", "PV <IN", {"[<IN]"}},
      {"Ann Example", "PV a|tee${IFS}x", {"[a|tee${IFS}x]"}},
      {"Ann Example", "PV a&&touch${IFS}x&", {"[a&&touch${IFS}x&]"}},
      {"Ann Example", "PV it's';touch${IFS}x;'", {"[it's';touch${IFS}x;']"}},
      {"Ann Example", "PV \"$(touch${IFS}x)\"", {"[\"$(touch${IFS}x)\"]"}},
      {"Ann Example", "PV *", {"[*]"}},
      {"Ann Example", "PV \\", {"[\\]"}},
      {"Ann Example", "PF $FILES\\a;touch${IFS}x", {"[" + files + "/a;touch${IFS}x]"}},
      // Sender names (a KINDLY sender's password is empty: no word).
      {"Bob;touch x", "WHO", {"[2:335/1]", "[Bob;touch]", "[x]", "[250]", "[250]", "[P]", "[0]"}},
      {"$(touch x)", "WHO", {"[2:335/1]", "[$(touch]", "[x)]", "[250]", "[250]", "[P]", "[0]"}},
      {"x>FILE `id`", "WHO", {"[2:335/1]", "[x>FILE]", "[`id`]", "[250]", "[250]", "[P]", "[0]"}},
      {"O'Hara >x", "WHO", {"[2:335/1]", "[O'Hara]", "[>x]", "[250]", "[250]", "[P]", "[0]"}},
  };
  for (const Case& c : cases) {
    // The names come from the message header of a KINDLY sender.
    UserRecord sender = MakeUser(c.sender, "2:335/1", 'P', 250, 250, 5, 0);
    EXPECT_EQ(Run(c.line, sender), c.said) << c.sender << " / " << c.line;
  }
  std::vector<std::string> after;
  for (const auto& [path, content] : Tree(node.path())) after.push_back(path);
  std::sort(before.begin(), before.end());
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace ktb::testing

// The line loop of the interpreter: comments, echo, end marks, aliases, data blocks, the
// refusal answers and log lines, InfoNetMode, and the report it leaves in the base.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/config_files.h"
#include "netmail/command_bodies.h"
#include "netmail/interpreter.h"
#include "netmail/tests/robot_node.h"
#include "log/log.h"

namespace ktb::testing {
namespace {

using Lines = std::vector<std::string>;

// Joins the lines with a CR after each, as message text carries them.
std::string Text(const Lines& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r";
  return text;
}

// A listed Ann with a password. Flag and Clvl default to N and 150.
UserRecord Listed(char flag = 'N', uint8_t clvl = 150) {
  UserRecord u = MakeUser("Ann Example", "2:332/200", flag, clvl, 100, 5);
  u.password = "SECRET";
  return u;
}

class LineLoop : public ::testing::Test {
 protected:
  // One area FILES, a live macro COPY, a deleted macro OLD, and one stored user.
  void SetUp() override {
    node.Areas({AreaBytes("FILES", node / "files", "Area FILES", 0, 'N')});
    node.Macros({MacroBytes("COPY", "A macro", 0, 'N'), MacroBytes("OLD", "A macro", 0, 'D')});
    node.Users({Ann()});
    node.Open();
  }

  // Executes the lines as the text of a message from Ann; returns the report's lines
  // (all parts, without titles, tear lines and the empty line before them).
  Lines Execute(const Lines& lines, UserRecord user = Listed()) {
    // Clear drops anything left in the work message by an earlier Execute in the same test.
    Message& m = node.run().mail.work;
    m.Clear();
    m.from = "Ann Example";
    m.to = "KTB";
    ParseAddress(m.orig, "2:332/200");
    ParseAddress(m.dest, "2:332/100");
    m.text = Text(lines);
    m.tearLine = tearLine;
    const auto before = node.Messages();
    // The highest message number before the run; only report parts numbered above it are read
    // back.
    const int last = before.empty() ? 0 : before.rbegin()->first;
    ExecuteMessage(node.run(), user);
    Lines said;
    for (const auto& [number, msg] : node.Messages()) {
      if (number <= last) continue;
      const Lines body = ReportBody(msg);
      said.insert(said.end(), body.begin(), body.end());
    }
    return said;
  }

  RobotNode node;
  std::string tearLine;
};

// Lines starting with ';' or '*', ^A kludge lines, empty and blank lines are all skipped, and so
// is ';' after indentation. A tab-led line is echoed with its tab.
TEST_F(LineLoop, CommentsAreSkippedAndEveryOtherLineIsEchoed) {
  const Lines said = Execute({"; a comment", "* a star", "\x01KLUDGE: x", "", "   ", "  ; indented",
                              "Zork", "\tZork2"});
  EXPECT_EQ(said, (Lines{">Zork", "  Not-existent command !", ">\tZork2", "  Not-existent command !",
                         ">>EndReport"}));
}

TEST_F(LineLoop, EndMarksEndTheMessage) {
  // End marks are matched regardless of case and surrounding blanks, and any line starting with
  // "---" also ends the message. The mark is echoed, followed by "Done!", and Zork2 never runs.
  for (const char* end : {"END", "end", "  End  ", "---", "--- GoldED", "-----"}) {
    const Lines said = Execute({"Zork", end, "Zork2"});
    EXPECT_EQ(said, (Lines{">Zork", "  Not-existent command !", std::string(">") + end, "Done!", ">>EndReport"}))
        << end;
  }
}

TEST_F(LineLoop, AliasesAndABareAreaWord) {
  // "flist" acts as an area command, and a bare area word is taken as a command too. "Endless"
  // only begins with "End", so it is not an end mark.
  const Lines said = Execute({"flist $NOAREA", "$NOAREA", "ALIST now", "Endless"});
  EXPECT_EQ(said, (Lines{">flist $NOAREA", " Not-existent area $NOAREA !", ">$NOAREA",
                         " Not-existent area $NOAREA !", ">ALIST now", " Too many args !", ">Endless",
                         "  Not-existent command !", ">>EndReport"}));
}

TEST_F(LineLoop, TwoBlanksGiveAnEmptyWord) {
  // The two blanks count as an empty argument, so Dir sees one argument too many.
  const Lines said = Execute({"Dir  $FILES"});
  EXPECT_EQ(said, (Lines{">Dir  $FILES", " Too many args !", ">>EndReport"}));
}

TEST_F(LineLoop, DataBlocksAreSkippedUpToTheAtLineEvenWhenRefused) {
  // Edit is refused over its area, yet its block up to "@" is still skipped. Batch's block ends at
  // a line that merely starts with '@'. Zork lines inside either block never run.
  const Lines said = Execute({"Edit $NOAREA\\X.TXT", "Zork in the data", "@", "Zork", "Batch",
                              "Zork in the batch", "@end of batch", "Config LogLevel V"},
                             Listed('N', 255));
  EXPECT_EQ(said, (Lines{">Edit $NOAREA\\X.TXT", " Not-existent area $NOAREA\\X.TXT !", ">Zork",
                         "  Not-existent command !", ">Batch", " Unknown command !", ">Config LogLevel V",
                         " Unknown command !", ">>EndReport"}));
  // Without an '@' line the block takes the rest of the text.
  const Lines rest = Execute({"Batch", "Zork", "Zork"}, Listed('N', 255));
  // The block ran to the end of the text, so neither Zork was executed.
  EXPECT_EQ(rest.back(), ">>EndReport");
  EXPECT_EQ(std::count(rest.begin(), rest.end(), "  Not-existent command !"), 0);
}

TEST_F(LineLoop, RightsRefusalsReadUnknownCommandAndLogTheReason) {
  struct Case {
    const char* line;
    UserRecord user;
    const char* answer;
    const char* verboseLog;
    bool violation;  // logged at every level
  };
  UserRecord kindly = Listed('P', 255);
  // The cases cover: a sysop command by a plain user (violation), a reserved command by a kindly
  // user, Clvl too low, a path outside the areas (violation), "..", a wrong date form, and
  // wildcards in Type.
  const std::vector<Case> cases = {
      {"Dos ls", Listed('N', 255), " Unknown command !", ": Unknown command ! Sysop violation", true},
      {"Del $FILES\\A", kindly, " Unknown command !", ": Unknown command ! Reserved cmd", false},
      {"Dir $FILES", Listed('N', 100), " Unknown command !", ": Unknown command ! Low Clvl", false},
      {"Dir /etc", Listed('N', 150), " Illegal argument /etc !", ": Illegal argument /etc !", true},
      {"Dir $FILES\\..", Listed('N', 150), " Bad argument $FILES\\.. !", ": Bad argument $FILES\\.. !", false},
      {"New $FILES 01-01-2000", Listed('N', 150), " Bad data format, use DD-MM-AA !",
       ": Bad data format, use DD-MM-AA !", false},
      {"Type $FILES\\*", Listed('N', 150), " WildCards not allowed in $FILES\\* !",
       ": WildCards not allowed in $FILES\\* !", false},
  };
  // Every case runs at both levels, with TEST.LOG emptied before each run.
  for (const char level : {'V', 'N'}) {
    for (const Case& c : cases) {
      SetLogLevel(level);
      node.Put("TEST.LOG", "");
      const Lines said = Execute({c.line}, c.user);
      ASSERT_GE(said.size(), 2u) << c.line;
      EXPECT_EQ(said[1], c.answer) << c.line;
      const std::string log = node.Log();
      const std::string echo = std::string("  >") + c.line + "\n";
      // The reason is logged only at V. The echo is logged at V or on a violation. The violation
      // line appears at both levels.
      EXPECT_EQ(log.find(std::string("  ") + c.verboseLog + "\n") != std::string::npos, level == 'V')
          << level << " " << c.line << "\n" << log;
      EXPECT_EQ(log.find("  >" + std::string(c.line) + "\n") != std::string::npos, level == 'V' || c.violation)
          << level << " " << c.line << "\n" << log;
      EXPECT_EQ(log.find("     =>Sysop violation !\n") != std::string::npos, c.violation)
          << level << " " << c.line << "\n" << log;
      // The echo is logged once only.
      EXPECT_EQ(log.find(echo), log.rfind(echo)) << level << " " << c.line;
    }
  }
}

TEST_F(LineLoop, PasswordsNeverReachTheReportOrTheLogInClear) {
  SetLogLevel('N');
  // The password field of a user line and the KindlyPwd value are masked.
  const Lines said = Execute({"Config 2:332/5,Bob,TOPSECRET,10,10,N,1,0,N", "Config KindlyPwd WIDEOPEN"});
  // Echoes and answers alternate, so index 0 and index 2 are the two echoes.
  EXPECT_EQ(said[0], ">Config 2:332/5,Bob,****,10,10,N,1,0,N");
  EXPECT_EQ(said[2], ">Config KindlyPwd ****");
  const std::string log = node.Log();
  EXPECT_NE(log.find("  >Config 2:332/5,Bob,****,10,10,N,1,0,N\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("TOPSECRET"), std::string::npos);
  EXPECT_EQ(log.find("WIDEOPEN"), std::string::npos);
  // No stored message carries the clear password either.
  for (const auto& [n, m] : node.Messages()) EXPECT_EQ(m.text.find("TOPSECRET"), std::string::npos);
}

TEST_F(LineLoop, AMacroNamedLikeACommandHidesIt) {
  // '#' calls a macro by name, '!' a text.
  const Lines said = Execute({"Copy $FILES\\A.ZIP", "#Hello there", "OLD", "!README"});
  EXPECT_EQ(said[1], " Bad args number !");  // the macro COPY takes no argument; not " Too few args !"
  EXPECT_EQ(said[3], " Not-existent macro !");
  EXPECT_EQ(said[5], "  Not-existent command !");  // a deleted macro is no macro
  EXPECT_EQ(said[7], " Not-existent text !");
}

TEST_F(LineLoop, ACutEndsTheMessage) {
  // maxMsg 0 allows a single report message. The 200 echoed lines of 60 characters, each with its
  // answer, overflow it.
  UserRecord user = Listed();
  user.maxMsg = 0;
  Lines lines(200, std::string(60, 'Z'));
  lines.push_back("Zork after");
  const Lines said = Execute(lines, user);
  ASSERT_EQ(node.Messages().size(), 1u);
  EXPECT_EQ(said[said.size() - 2], ">>Cutting!");
  EXPECT_EQ(said.back(), ">>EndReport");
  // After the cut, no later line runs or is even logged.
  EXPECT_EQ(node.Log().find(">Zork after"), std::string::npos);
}

TEST_F(LineLoop, InfoNetModeSaysNothingUnlessFilesWereFound) {
  // With InfoNetMode on, an unknown command and END produce no report message at all.
  node.run().infoNetMode = true;
  const Lines said = Execute({"Zork", "END"});
  EXPECT_TRUE(said.empty());
  EXPECT_TRUE(node.Messages().empty());
}

TEST_F(LineLoop, ALineOfAnyLengthIsEchoedWhole) {
  // The 9000-character echo alone passes the 7500-character part threshold. It is therefore sent
  // whole in a part followed by ">>Continue".
  const std::string word(9000, 'W');
  const Lines said = Execute({word, "Search " + word});
  ASSERT_GE(said.size(), 6u);
  EXPECT_EQ(said[0], ">" + word);
  EXPECT_EQ(said[1], ">>Continue");
  EXPECT_EQ(said[2], "  Not-existent command !");
  EXPECT_EQ(said[3], ">Search " + word);
  EXPECT_EQ(said[4], ">>Continue");
  EXPECT_EQ(said[5], " Bad argument " + word + " !");
}

TEST_F(LineLoop, AMessageFromTheCompanionShellMarksTheStoredUser) {
  // A sender whose tear line names the shell gets the checked byte of the stored user record set
  // to 'R'.
  tearLine = "KtbShell 1.0";
  Execute({"Zork"});
  EXPECT_EQ(node.Get("USERS.KTB").at(34 + 169), 'R');
}

// Status still names the sender as written.
TEST_F(LineLoop, MarkingTheShellUserLeavesTheSendersNameAsItIs) {
  tearLine = "KtbShell 1.0";
  const Lines said = Execute({"Status"});
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(said[1], " User Ann Example of 2:332/200");
  EXPECT_EQ(node.Get("USERS.KTB").at(34 + 169), 'R');
}

TEST_F(LineLoop, AShellControlLineMarksTheStoredUserButNeverAKindlySender) {
  // The kindly sender (flag P, Clvl 0) goes first, so 'N' shows the record was not touched. Only
  // the listed Ann's control line sets 'R'.
  Execute({"\x01KTBSHELL", "Zork"}, Listed('P', 0));
  EXPECT_EQ(node.Get("USERS.KTB").at(34 + 169), 'N');
  Execute({"\x01KTBSHELL", "Zork"});
  EXPECT_EQ(node.Get("USERS.KTB").at(34 + 169), 'R');
}

}  // namespace
}  // namespace ktb::testing

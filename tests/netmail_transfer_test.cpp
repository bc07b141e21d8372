// The transfer, macro, text and DOS commands through the ktb process: command messages
// written into the node's *.MSG netmail directory, their reports, the files and flow
// lines they leave, and hostile macro arguments and sender names that run nothing.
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

// A command node where Ann Example is an ordinary user with MaxKb 100, Sam Sysop has flag S and
// levels 255, and senders using KINDLY get the Please levels, including Alvl 10.
class Node : public CommandNode {
 public:
  Node() {
    s.MakeDir("outbound");
    // The sizes sit around Ann's 100 Kb: with 1 Kb for the empty outbound, A.ZIP brings the total
    // to 31 Kb, and B.ZIP's 80 more would make 111.
    WriteRaw(s / "files/A.ZIP", std::string(30 * 1024, 'a'));
    WriteRaw(s / "files/B.ZIP", std::string(80 * 1024, 'b'));
    WriteRaw(s / "texts/help.txt", testing::Dos({"How to use this node", "Send Files $FILES"}));
    // The !BIG entry below needs level 50, so Ann at Alvl 100 gets this text and a KINDLY sender
    // at Alvl 10 does not.
    WriteRaw(s / "texts/big.txt", "for the few\r\n");
    Import({"LogLevel V", "DelMsg N", "PleaseAlvl 10", "PleaseClvl 100", "PleaseMsgNum 10", "PleaseKb 0",
            "Binkley " + s / "outbound",
            "2:332/200,Ann Example,SECRET,150,100,N,5,100,N",
            "2:332/203,Sam Sysop,SYSPW,255,255,S,5,0,N",
            "$FILES," + s / "files" + ",Test files,0,N",
            "#SHOW,printf '[%s]\\n' %V %NAME,Show the words,Y,0,N",
            "#WHO,printf '[%s]\\n' %ADD %PWD,Who am I,Y,0,N",
            "#QUIET,touch QUIET.RAN,No output,N,0,N",
            "!HELP," + s / "texts/help.txt" + ",How to use the node,0,N",
            "!BIG," + s / "texts/big.txt" + ",Not for everyone,50,N"});
  }

  // The report of the only message the robot wrote.
  Lines Report() const {
    // Returning no lines when nothing was written makes callers' comparisons and size checks fail
    // instead of indexing an empty vector.
    const std::vector<StoredMsg> written = Written();
    EXPECT_EQ(written.size(), 1u) << Log();
    return written.empty() ? Lines{} : ReportBody(written[0]);
  }
};

// Dos output and each Batch line up to '@' are echoed into the report, and MDos adds nothing to
// it. A '>' redirection gives a SWAP failure and no file, and an unknown program gives a DOS
// failure.
TEST(NetmailTransfer, TheSysopsDosCommandsAnswerWithTheirOutput) {
  Node node;
  node.Command(1, "Sam Sysop", 203, "SYSPW",
               {"Dos echo hello from dos", "MDos touch MDOS.RAN", "Batch", "echo one", "echo two", "@",
                "Dos echo $((6*7)) >OWN.TXT", "ados exit 2"});
  ASSERT_EQ(node.Run().exitCode, 0);
  EXPECT_EQ(node.Report(), (Lines{">Dos echo hello from dos", "hello from dos", ">MDos touch MDOS.RAN", ">Batch",
                                  "echo one", "one", "echo two", "two", ">Dos echo $((6*7)) >OWN.TXT",
                                  " !!! SWAP failure: 0600h", " Can't open file !", ">ados exit 2",
                                  " !!! DOS failure: No such file or directory", ">>EndReport"}));
  EXPECT_TRUE(ExistsRaw(node.s / "MDOS.RAN"));  // commands run in the node directory
  EXPECT_FALSE(ExistsRaw(node.s / "OWN.TXT"));
  // Both the sysop's commands and their failures reach the log as well as the report.
  EXPECT_TRUE(node.LogHas("echo hello from dos"));
  EXPECT_TRUE(node.LogHas(" !!! DOS failure: No such file or directory"));
}

// For a user without flag S, Dos and Batch each answer Unknown command. The Batch body up to '@'
// adds no lines, so index 4 is already Status.
TEST(NetmailTransfer, NobodyButTheSysopRunsDosCommands) {
  Node node;
  node.Command(1, "Ann Example", 200, "SECRET", {"Dos touch RAN", "Batch", "touch RAN", "@", "Status"});
  ASSERT_EQ(node.Run().exitCode, 0);
  const Lines report = node.Report();
  ASSERT_GE(report.size(), 5u);
  EXPECT_EQ(report[1], " Unknown command !");
  EXPECT_EQ(report[3], " Unknown command !");
  EXPECT_EQ(report[4], ">Status");
  EXPECT_FALSE(ExistsRaw(node.s / "RAN"));
  EXPECT_TRUE(node.LogHas("   =>Sysop violation !"));
}

// %V arrives as one word and the header name as separate literal words, so the shell characters
// are printed, never run. Lower-case 'show' and bare 'QUIET' still find their # macros.
TEST(NetmailTransfer, HostileMacroArgumentsAndSenderNamesRunNothing) {
  Node node;
  // A sender nobody listed, using the universal password: his name comes from the header.
  node.Command(1, "Eve $(touch X)", 300, "KINDLY",
               {"#SHOW a;touch${IFS}x", "show x>FILE", "SHOW `touch${IFS}y`|tee${IFS}z", "QUIET"});
  ASSERT_EQ(node.Run().exitCode, 0);
  EXPECT_EQ(node.Report(),
            (Lines{">#SHOW a;touch${IFS}x", "[a;touch${IFS}x]", "[Eve]", "[$(touch]", "[X)]", ">show x>FILE",
                   "[x>FILE]", "[Eve]", "[$(touch]", "[X)]", ">SHOW `touch${IFS}y`|tee${IFS}z",
                   "[`touch${IFS}y`|tee${IFS}z]", "[Eve]", "[$(touch]", "[X)]", ">QUIET", ">>EndReport"}));
  // None of the files named in the hostile text exists, while QUIET.RAN proves that the macros
  // themselves ran.
  for (const char* name : {"x", "X", "y", "z", "FILE"}) EXPECT_FALSE(ExistsRaw(node.s / name)) << name;
  EXPECT_TRUE(ExistsRaw(node.s / "QUIET.RAN"));
}

// The report shows the password, but the logged command quotes each argument and masks the
// password as '****'.
TEST(NetmailTransfer, APasswordInAMacroNeverReachesTheLog) {
  Node node;
  node.Command(1, "Ann Example", 200, "SECRET", {"WHO"});
  ASSERT_EQ(node.Run().exitCode, 0);
  EXPECT_EQ(node.Report(), (Lines{">WHO", "[2:332/200]", "[SECRET]", ">>EndReport"}));
  EXPECT_TRUE(node.LogHas("printf '[%s]\\n' '2:332/200' '****' ")) << node.Log();
  EXPECT_EQ(node.Log().find("SECRET"), std::string::npos) << node.Log();
}

// Two command messages get two reports: Ann's first, then the one for the KINDLY sender.
TEST(NetmailTransfer, TextsAndDLoadWithinTheLimit) {
  Node node;
  node.Command(1, "Ann Example", 200, "SECRET", {"!help", "!big", "DLoad $FILES\\*.ZIP"});
  node.Command(2, "Nobody Known", 300, "KINDLY", {"!BIG"});
  ASSERT_EQ(node.Run().exitCode, 0);
  const std::vector<StoredMsg> written = node.Written();
  ASSERT_EQ(written.size(), 2u);
  // The empty outbound counts 1 Kb: 1 + 30 leaves 69 of Ann's 100.
  EXPECT_EQ(ReportBody(written[0]),
            (Lines{">!help", "How to use this node", "Send Files $FILES", ">!big", "for the few", ">DLoad $FILES\\*.ZIP",
                   "-> A.ZIP            30 Kb (Remain: 69)... ", "-> B.ZIP            80 Kb << Limit reached, not sent !",
                   ">>EndReport"}));
  // Binkley-style flow file named by net 332 (014c) and node 200 (00c8) in hex. It lists only
  // A.ZIP's full path.
  EXPECT_EQ(ReadRaw(node.s / "outbound/014c00c8.hlo"), node.s / "files/A.ZIP" + "\r\n");
  // Alvl 10 of a KINDLY sender: the text does not exist for him.
  EXPECT_EQ(ReportBody(written[1]), (Lines{">!BIG", " Not-existent text !", ">>EndReport"}));
}

// A hold request becomes a .req file and a Track entry. SendMsg's lines up to '@' become the body
// of a private local netmail from the sender.
TEST(NetmailTransfer, RequestsAreTrackedAndSendMsgPosts) {
  Node node;
  node.Command(1, "Sam Sysop", 203, "SYSPW",
               {"Request H 2:332/400 NEW.ZIP $FILES The new file", "Track", "SendMsg Bob Other, 2:332/5, Hi Bob, P",
                "Hello Bob", "@", "Status"});
  ASSERT_EQ(node.Run().exitCode, 0);
  const Lines report = node.Report();
  ASSERT_GE(report.size(), 8u);
  EXPECT_EQ(report[1], "Request sent.");
  // Only the first 29 characters are compared, ending at 'Sam S'.
  EXPECT_EQ(report[3].substr(0, 29), "  0 - NEW.ZIP 2:332/203 Sam S");
  EXPECT_EQ(report[4], "      $FILES The new file");
  EXPECT_EQ(report[5], ">SendMsg Bob Other, 2:332/5, Hi Bob, P");
  EXPECT_EQ(report[6], "OK");
  EXPECT_EQ(report[7], ">Status");
  EXPECT_EQ(ReadRaw(node.s / "outbound/014c0190.req"), "NEW.ZIP\r\n");
  bool posted = false;
  // Messages() also holds the command and the report, so only the one to Bob Other is checked, and
  // posted shows it exists.
  for (const auto& [n, m] : node.Messages()) {
    if (m.to != "Bob Other") continue;
    posted = true;
    EXPECT_EQ(m.from, "Sam Sysop");
    EXPECT_EQ(m.subject, "Hi Bob");
    EXPECT_EQ(m.destNode, 5);
    EXPECT_EQ(m.attributes, testing::kAttrPrivate | testing::kAttrLocal);
    EXPECT_NE(m.text.find("Hello Bob\r\n"), std::string::npos);
  }
  EXPECT_TRUE(posted);
}

}  // namespace
}  // namespace ktb::e2e

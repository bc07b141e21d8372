// DLoad and Attach: files handed to the mailer, DLoad within the user's MaxKb counted
// with what is already on its way (attach messages of this run, the outbound's queue),
// in 64 bits.
#include <gtest/gtest.h>

#include <string>

#include "netmail/command_bodies.h"
#include "netmail/tests/robot_node.h"

namespace ktb::testing {
namespace {

// A.ZIP is 30 Kb, B.ZIP is 20 Kb and C.TXT is 4 bytes. SUB.ZIP is a directory that matches *.ZIP,
// yet no test lists it.
class Transfers : public ::testing::Test {
 protected:
  void SetUp() override {
    node.Put("files/A.ZIP", std::string(30 * 1024, 'a'));
    node.Put("files/B.ZIP", std::string(20 * 1024, 'b'));
    node.Put("files/C.TXT", "tiny");
    node.MakeDir("files/SUB.ZIP");
    node.MakeDir("outbound");
    node.Open();
  }

  // Switches to a Binkley outbound. Without this call, the tests below get file-attach messages in
  // the netmail base.
  void UseBinkley() {
    node.mail.outboundKind = 'B';
    node.mail.outboundPath = node / "outbound";
  }

  // Ann at 2:332/200 asks for the pattern. The 'W' argument carries the text as written plus the
  // path it resolves to. maxKb is the user's limit.
  Lines DLoad(const std::string& pattern, int16_t maxKb) {
    UserRecord user = MakeUser("Ann Example", "2:332/200", 'N', 150, 100, 5, maxKb);
    Line line(node.run(), user);
    line.Word("DLoad").Arg('W', "$FILES\\" + pattern, node / ("files/" + pattern));
    cmd::DLoad(line.ctx());
    return line.Said();
  }

  // Flow returns the contents of an outbound file. FlowLine gives the entry expected for a file:
  // its full path followed by CR LF.
  std::string Flow(const std::string& name) const { return node.Get("outbound/" + name); }
  std::string FlowLine(const std::string& file) const { return node / ("files/" + file) + "\r\n"; }

  RobotNode node;
};

// The 60 Kb already queued in 014c00c8.flo (net 332, node 200 in hex) counts against the limit of
// 100. That leaves 40; A takes 30, leaving 10; B needs 20 and is refused. A is written to the hold
// file .hlo.
TEST_F(Transfers, DLoadCountsWhatIsQueuedAndStopsAtTheLimit) {
  UseBinkley();
  node.Put("queued/OLD.ZIP", std::string(60 * 1024, 'o'));
  node.Put("outbound/014c00c8.flo", node / "queued/OLD.ZIP" + "\r\n");
  EXPECT_EQ(DLoad("*.ZIP", 100), (Lines{"-> A.ZIP            30 Kb (Remain: 10)... ",
                                        "-> B.ZIP            20 Kb << Limit reached, not sent !"}));
  EXPECT_EQ(Flow("014c00c8.hlo"), FlowLine("A.ZIP"));
}

TEST_F(Transfers, DLoadUpToTheLimitSendsEveryFile) {
  UseBinkley();  // an empty queue counts 1 Kb
  // 52 - 1 = 51; A leaves 21, B leaves 1, and the 4-byte C.TXT rounds up to 1 Kb, leaving 0. All
  // three go into the .hlo file.
  EXPECT_EQ(DLoad("*.*", 52), (Lines{"-> A.ZIP            30 Kb (Remain: 21)... ",
                                     "-> B.ZIP            20 Kb (Remain: 1)... ",
                                     "-> C.TXT             1 Kb (Remain: 0)... "}));
  EXPECT_EQ(Flow("014c00c8.hlo"), FlowLine("A.ZIP") + FlowLine("B.ZIP") + FlowLine("C.TXT"));
  // A pattern that matches nothing gives one answer and no flow lines.
  EXPECT_EQ(DLoad("*.ARJ", 52), Lines{" No files found !"});
}

TEST_F(Transfers, DLoadTotalsDoNotWrapPast32Megabytes) {
  UseBinkley();
  // 65 MB queued: a 16-bit total would wrap to 1 MB and let the next file through.
  ASSERT_TRUE(MakeSparse(node / "queued/HUGE.ZIP", 65LL << 20));
  // 65 << 20 bytes is 66560 Kb, above the 32000 limit, so even the 1 Kb file is refused.
  node.Put("outbound/014c00c8.flo", node / "queued/HUGE.ZIP" + "\r\n");
  EXPECT_EQ(DLoad("C.TXT", 32000), Lines{"-> C.TXT             1 Kb << Limit reached, not sent !"});
  // With the queue emptied, a single 40960 Kb file still exceeds 32000 by itself. The hold file
  // stays empty.
  node.Put("outbound/014c00c8.flo", "");
  ASSERT_TRUE(MakeSparse(node / "files/BIG.ZIP", 40LL << 20));
  EXPECT_EQ(DLoad("BIG.ZIP", 32000), Lines{"-> BIG.ZIP       40960 Kb << Limit reached, not sent !"});
  EXPECT_EQ(Flow("014c00c8.hlo"), "");
}

// Without a Binkley outbound, each file goes out as an attach message. Those messages count on
// later calls in the same run: 60 - 30 = 30, then 10, then 9, and a second 30 Kb A.ZIP is refused.
TEST_F(Transfers, DLoadByMessageCountsTheAttachesOfThisRun) {
  EXPECT_EQ(DLoad("A.ZIP", 60), Lines{"-> A.ZIP            30 Kb (Remain: 30)... "});
  EXPECT_EQ(DLoad("B.ZIP", 60), Lines{"-> B.ZIP            20 Kb (Remain: 10)... "});
  EXPECT_EQ(DLoad("C.TXT", 60), Lines{"-> C.TXT             1 Kb (Remain: 9)... "});
  EXPECT_EQ(DLoad("A.ZIP", 60), Lines{"-> A.ZIP            30 Kb << Limit reached, not sent !"});
  const auto messages = node.Messages();
  ASSERT_EQ(messages.size(), 3u);
  for (const auto& [n, m] : messages) {
    EXPECT_EQ(m.to, "Ann Example");
    EXPECT_EQ(m.destNode, 200);
    EXPECT_EQ(m.attributes, kAttrFile | kAttrHold | kAttrPrivate | kAttrKillSent | kAttrLocal) << m.subject;
  }
  // Each attach message's subject is the file's full path.
  EXPECT_EQ(messages.begin()->second.subject, node / "files/A.ZIP");
}

// Attach takes 'T' flavour letters, an 'I' address and a 'W' pattern. Its answers carry no Remain
// count.
TEST_F(Transfers, AttachSendsEveryFileWithTheGivenFlavour) {
  UserRecord sysop = MakeUser("The Sysop", "2:332/1", 'S', 255, 255, 5, 0);
  auto attach = [&](const std::string& flags) {
    Line line(node.run(), sysop);
    line.Word("Attach").Arg('T', flags).Arg('I', "2:332/300").Arg('W', "$FILES\\*.ZIP", node / "files/*.ZIP");
    cmd::Attach(line.ctx());
    return line.Said();
  };
  const Lines said = {"-> A.ZIP            30 Kb... ", "-> B.ZIP            20 Kb... "};
  UseBinkley();
  EXPECT_EQ(attach("C"), said);
  // Flavour C with Binkley writes the crash flow file for 2:332/300 (012c is 300 in hex).
  EXPECT_EQ(Flow("014c012c.clo"), FlowLine("A.ZIP") + FlowLine("B.ZIP"));
  node.mail.outboundKind = 'N';
  // With outbound kind 'N', the lower-case "ch" gives attach messages to "Sysop" with Crash and
  // Hold set.
  EXPECT_EQ(attach("ch"), said);
  const auto messages = node.Messages();
  ASSERT_EQ(messages.size(), 2u);
  for (const auto& [n, m] : messages) {
    EXPECT_EQ(m.to, "Sysop");
    EXPECT_EQ(m.destNode, 300);
    EXPECT_EQ(m.attributes, kAttrFile | kAttrCrash | kAttrHold | kAttrPrivate | kAttrKillSent | kAttrLocal);
  }
}

}  // namespace
}  // namespace ktb::testing

// Report parts as they land in the *.MSG netmail directory, read back byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_files.h"
#include "config/general_config.h"
#include "netmail/report.h"
#include "platform/ascii.h"
#include "netmail/tests/robot_node.h"

namespace ktb::testing {
namespace {

using Lines = std::vector<std::string>;

// Offset in GENERAL.KTB of the 32-bit count of reports sent.
constexpr size_t kReportCountOffset = 34 + 1050;

// Drives the run's Report directly, without the line loop.
class ReportParts : public ::testing::Test {
 protected:
  void SetUp() override { node.Open(); }

  Report& report() { return node.run().report; }

  // Addressee Ann at a point; REPLY points back to her with sequence 0x1234abcd. msgFlags and
  // maxMsg are passed on as given.
  void Begin(int maxMsg, const std::string& msgFlags = "N") {
    ReportAddressee to;
    to.name = "Ann Example";
    ParseAddress(to.destination, "2:332/200.3");
    ParseAddress(to.replyTo.addr, "2:332/200.3");
    to.replyTo.seq = 0x1234abcd;
    to.msgFlags = msgFlags;
    to.maxMsg = maxMsg;
    report().Begin(to);
  }

  uint32_t StoredReportCount() const { return U32At(node.Get("GENERAL.KTB"), kReportCountOffset); }

  // Lines of 99 characters and a CR until the report says stop or n lines were said.
  bool SayLines(int n, char fill = 'x') {
    for (int i = 0; i < n; ++i)
      if (report().ReportLine(std::string(99, fill))) return true;
    return false;
  }

  RobotNode node;
};

// One part holds the title, the lines, ">>EndReport", an empty line and the tear line. "(1/0)" is
// report 1, part 0. TOPT 3 comes from the point, and REPLY holds the sequence in hex.
TEST_F(ReportParts, AShortReportIsOneMessageEndingWithEndReport) {
  Begin(1);
  EXPECT_FALSE(report().ReportLine(">Status"));
  EXPECT_FALSE(report().ReportLine(" User Ann"));
  EXPECT_TRUE(report().Finish());
  const auto msgs = node.Messages();
  ASSERT_EQ(msgs.size(), 1u);
  const StoredMsg& m = msgs.begin()->second;
  EXPECT_EQ(msgs.begin()->first, 2);  // the first number a *.MSG base gives
  EXPECT_EQ(m.from, "KTB");
  EXPECT_EQ(m.to, "Ann Example");
  EXPECT_EQ(m.subject, "KTB report message. (1/0)");
  EXPECT_EQ(m.attributes, kAttrPrivate | kAttrLocal);
  EXPECT_EQ(m.origNet, 332);
  EXPECT_EQ(m.origNode, 100);
  EXPECT_EQ(m.destNet, 332);
  EXPECT_EQ(m.destNode, 200);
  EXPECT_EQ(m.Lines(), (Lines{kReportTitle, ">Status", " User Ann", ">>EndReport", "", "--- KTB V3.10"}));
  EXPECT_TRUE(EqualsNoCase(m.Kludge("REPLY"), "2:332/200.3 1234ABCD")) << m.Kludge("REPLY");
  EXPECT_EQ(m.Kludge("MSGID").substr(0, 10), "2:332/100 ");
  EXPECT_EQ(m.Kludge("TOPT"), "3");
  EXPECT_EQ(StoredReportCount(), 1u);
  EXPECT_TRUE(node.messageWritten);
}

// 75 * 100 = 7500 sits exactly on the threshold, so nothing is sent yet. One more empty line, just
// a CR, passes it: part 1 is sent and the collection empties.
TEST_F(ReportParts, APartIsDueOnlyPastTheThreshold) {
  Begin(5);
  // 75 lines of 99 characters and a CR: exactly 7500 characters.
  EXPECT_FALSE(SayLines(75));
  EXPECT_EQ(report().collected().size(), kReportPartThreshold);
  EXPECT_TRUE(node.Messages().empty());
  EXPECT_FALSE(report().ReportLine(""));
  EXPECT_EQ(report().parts(), 1);
  EXPECT_TRUE(report().collected().empty());
  const Lines lines = node.Messages().begin()->second.Lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 4], "");  // the line that made the part due
  EXPECT_EQ(lines[lines.size() - 3], ">>Continue");
}

// maxMsg 1 allows parts 0 and 1. The second ends with ">>Cutting!" and ">>EndReport". After the
// cut, ReportLine keeps returning true and drops the line. Both parts belong to one report, so the
// count is 1.
TEST_F(ReportParts, MaxMsgOneGivesTwoPartsAndCutsTheRest) {
  Begin(1);
  EXPECT_TRUE(SayLines(1000));
  EXPECT_TRUE(report().cut());
  EXPECT_TRUE(report().ReportLine("after the cut"));
  const auto msgs = node.Messages();
  ASSERT_EQ(msgs.size(), 2u);
  const StoredMsg& first = msgs.at(2);
  const StoredMsg& second = msgs.at(3);
  EXPECT_EQ(first.subject, "KTB report message. (1/0)");
  EXPECT_EQ(second.subject, "KTB report message. (1/1)");
  const Lines a = first.Lines(), b = second.Lines();
  EXPECT_EQ(a[0], kReportTitle);
  EXPECT_EQ(b[0], kReportTitle);
  EXPECT_EQ(a[a.size() - 3], ">>Continue");
  EXPECT_EQ(b[b.size() - 4], ">>Cutting!");
  EXPECT_EQ(b[b.size() - 3], ">>EndReport");
  EXPECT_EQ(second.text.find("after the cut"), std::string::npos);
  EXPECT_EQ(StoredReportCount(), 1u);
}

// maxMsg 0 cuts in the first message, so there is no second part.
TEST_F(ReportParts, MaxMsgZeroGivesOneMessage) {
  Begin(0);
  EXPECT_TRUE(SayLines(1000));
  const auto msgs = node.Messages();
  ASSERT_EQ(msgs.size(), 1u);
  const Lines lines = msgs.begin()->second.Lines();
  EXPECT_EQ(lines[lines.size() - 4], ">>Cutting!");
  EXPECT_EQ(lines[lines.size() - 3], ">>EndReport");
}

// The second report is numbered 2 and stored as message 3, and the count reaches 2.
TEST_F(ReportParts, TwoReportsGetConsecutiveNumbers) {
  Begin(1);
  report().ReportLine("one");
  report().Finish();
  Begin(1);
  report().ReportLine("two");
  report().Finish();
  const auto msgs = node.Messages();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs.at(2).subject, "KTB report message. (1/0)");
  EXPECT_EQ(msgs.at(3).subject, "KTB report message. (2/0)");
  EXPECT_EQ(StoredReportCount(), 2u);
}

TEST_F(ReportParts, AttributesFromMsgFlagsAndMsgAttr) {
  struct Case {
    const char* msgFlags;
    const char* msgAttr;
    uint16_t attributes;
    std::vector<std::string> flags;  // extended flags in the FLAGS kludge
  } cases[] = {
      {"N", "", kAttrPrivate | kAttrLocal, {}},
      {"hd", "", kAttrPrivate | kAttrLocal | kAttrHold, {"DIR"}},
      {"CI", "", kAttrPrivate | kAttrLocal | kAttrCrash, {"IMM"}},
      {"N", "XK", kAttrPrivate | kAttrLocal | kAttrKillSent, {"XMA"}},
      {"N", " K", kAttrPrivate | kAttrLocal | kAttrKillSent, {}},
      {"Z", "X ", kAttrPrivate | kAttrLocal, {"XMA"}},
  };
  int expectedCount = 0;
  for (const Case& c : cases) {
    // MsgAttr is changed in the live config record before each Begin.
    node.config().general().record().MsgAttr = c.msgAttr;
    Begin(1, c.msgFlags);
    report().ReportLine("x");
    report().Finish();
    ++expectedCount;
    const auto msgs = node.Messages();
    const StoredMsg& m = msgs.rbegin()->second;
    EXPECT_EQ(m.attributes, c.attributes) << c.msgFlags << "/" << c.msgAttr;
    const std::string flags = m.Kludge("FLAGS");
    for (const std::string& f : c.flags) EXPECT_NE(flags.find(f), std::string::npos) << c.msgFlags << "/" << f;
    // Flags a case does not ask for must be absent from FLAGS.
    for (const char* f : {"DIR", "IMM", "XMA"}) {
      bool wanted = false;
      for (const std::string& w : c.flags) wanted = wanted || w == f;
      if (!wanted) {
        EXPECT_EQ(flags.find(f), std::string::npos) << c.msgFlags << "/" << c.msgAttr << " " << f;
      }
    }
  }
  EXPECT_EQ(node.Messages().size(), static_cast<size_t>(expectedCount));
}

// The 9000-character line passes the threshold alone and is sent whole in part 1. Finish then
// sends a part holding only ">>EndReport" after the title.
TEST_F(ReportParts, ALineOfAnyLengthIsKeptWhole) {
  Begin(3);
  const std::string longLine(9000, 'L');
  EXPECT_FALSE(report().ReportLine(longLine));
  EXPECT_TRUE(report().Finish());
  const auto msgs = node.Messages();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_NE(msgs.at(2).text.find(longLine + "\r\n>>Continue"), std::string::npos);
  const Lines last = msgs.at(3).Lines();
  EXPECT_EQ(last[1], ">>EndReport");
}

// Sysop, owner and address are at their longest, and the REPLY domain is kDomainMax long. Every
// kludge must still be present and the tear line must still come last.
TEST_F(ReportParts, TheLongestTitleAndKludgesAllReachThePart) {
  GeneralConfig& g = node.config().general().record();
  g.Sysop = std::string(39, 'S');
  g.Owner = std::string(29, 'O');
  g.Address = "2:332/100.5@" + std::string(12, 'd');
  g.MsgAttr = "KX";
  ParseAddress(node.run().mail.mainAddress, "2:332/100.5@" + std::string(12, 'd'));
  ReportAddressee to;
  to.name = "Ann Example";
  ParseAddress(to.destination, "2:332/200.3");
  // A REPLY with the longest domain a sender's MSGID may carry.
  ParseAddress(to.replyTo.addr, "2:332/200.3@" + std::string(kDomainMax, 'r'));
  to.replyTo.seq = 0x1234abcd;
  to.msgFlags = "CHDI";
  to.maxMsg = 1;
  report().Begin(to);
  report().ReportLine("short text");
  report().Finish();
  const auto msgs = node.Messages();
  ASSERT_EQ(msgs.size(), 1u);
  const StoredMsg& m = msgs.begin()->second;
  for (const char* kludge : {"INTL", "FMPT", "TOPT", "FLAGS", "MSGID", "REPLY"})
    EXPECT_FALSE(m.Kludge(kludge).empty()) << kludge << "\n" << m.text;
  const Lines lines = m.Lines();
  ASSERT_GE(lines.size(), 3u);
  // The title holds the sysop, owner and address in full plus 24 other characters, so none of them
  // is cut.
  EXPECT_EQ(lines[0].size(), 14u + 39 + 5 + 29 + 2 + g.Address.size() + 3);
  EXPECT_EQ(lines.back(), "--- KTB V3.10") << m.text;
}

TEST_F(ReportParts, WithoutAddresseeNothingIsSent) {
  // With no addressee, 20000 characters of lines send nothing and leave the count at 0.
  report().Reset();
  for (int i = 0; i < 200; ++i) report().ReportLine(std::string(99, 'q'));
  report().Finish();
  EXPECT_TRUE(node.Messages().empty());
  EXPECT_EQ(StoredReportCount(), 0u);
  EXPECT_FALSE(node.messageWritten);
}

TEST_F(ReportParts, AFailedPartIsLogged) {
  Begin(1);
  report().ReportLine("lost");
  // Closing the netmail base makes the part's write fail. The log names the part's subject, and
  // messageWritten stays false.
  node.run().mail.netmail.Close();
  report().Finish();
  EXPECT_NE(node.Log().find(" ! Error writing report part: KTB report message. (1/0)"), std::string::npos)
      << node.Log();
  EXPECT_FALSE(node.messageWritten);
}

}  // namespace
}  // namespace ktb::testing

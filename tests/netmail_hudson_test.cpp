// The netmail robot on a Hudson netmail board (MsgBase Q): the base written byte by byte
// from the published layout, the robot's answers read back the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ktb_process.h"
#include "tests/support/hudson_bytes.h"
#include "tests/support/scratch.h"
#include "tests/support/stored_msg.h"

namespace ktb::e2e {
namespace {

using testing::HudsonExportListOf;
using testing::HudsonFixture;
using testing::HudsonHdr;
using testing::HudsonIndexOf;
using testing::HudsonTextOf;
using testing::U16At;
using Lines = std::vector<std::string>;
using Index = std::vector<std::pair<uint16_t, uint8_t>>;

constexpr uint8_t kBoard = 5;

class HudsonNode {
 public:
  explicit HudsonNode(const std::string& delMsg) {
    s.MakeDir("hudson");
    const KtbResult r = ImportNode(s, {"MsgBase Q", "Board 5", "MailPath hudson", "LogLevel N",
                                       "DelMsg " + delMsg, "WarnMsg A",
                                       "2:332/200,Ann Example,SECRET,150,100,N,5,0,N"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  }

  // Record 0: an echomail of board 3; record 1: the command message from Ann Example on
  // the netmail board, received from her node (neither local nor waiting for export);
  // record 2: a netmail to someone else.
  void WriteBase() const {
    HudsonFixture f;
    f.Add(Header(1, 3, "All", "echo", testing::kHudsonMsgEchoUnsent), "an echo\r");
    f.Add(Header(2, kBoard, "KTB", "Secret", testing::kHudsonMsgNetmail | testing::kHudsonMsgPrivate),
          testing::IntlKludge("2:332/100", "2:332/200") + "\x01MSGID: 2:332/200 0000abc1\rStatus\rEND\r");
    f.Add(Header(3, kBoard, "Sysop", "hello", testing::kHudsonMsgNetmail), "not for the robot\r");
    f.WriteTo(s / "hudson");
  }

  static HudsonHdr Header(uint16_t number, uint8_t board, const std::string& to, const std::string& subject,
                          uint8_t msgAttr) {
    HudsonHdr h;
    h.number = number;
    h.board = board;
    h.from = "Ann Example";
    h.to = to;
    h.subject = subject;
    h.origZone = 2;
    h.origNet = 332;
    h.origNode = 200;
    h.destZone = 2;
    h.destNet = 332;
    h.destNode = 100;
    h.msgAttr = msgAttr;
    return h;
  }

  std::string File(const std::string& name) const { return ReadRaw(s / ("hudson/" + name)); }
  HudsonHdr Header(size_t record) const { return HudsonHdr::At(File("MSGHDR.BBS"), record); }

  Scratch s;
};

TEST(NetmailHudson, TheRobotAnswersACommandMessageOnItsBoard) {
  HudsonNode node("N");
  node.WriteBase();
  const KtbResult r = RunKtb(node.s, {});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(LogHas(node.s, "* Running msg #2 from Ann Example of 2:332/200 to KTB")) << Log(node.s);
  EXPECT_TRUE(LogHas(node.s, "@ OK"));
  EXPECT_TRUE(LogHas(node.s, "Executed 1 msgs"));

  // The report: a new last header on the board, listed in the index, the to-index and the
  // netmail export list, and counted in MSGINFO.BBS.
  EXPECT_EQ(HudsonIndexOf(node.File("MSGIDX.BBS")), (Index{{1, 3}, {2, kBoard}, {3, kBoard}, {4, kBoard}}));
  const HudsonHdr report = node.Header(3);
  EXPECT_EQ(report.number, 4);
  EXPECT_EQ(report.board, kBoard);
  EXPECT_EQ(report.from, "KTB");
  EXPECT_EQ(report.to, "Ann Example");
  EXPECT_EQ(report.subject, "KTB report message. (1/0)");
  EXPECT_EQ(report.destZone, 2);
  EXPECT_EQ(report.destNet, 332);
  EXPECT_EQ(report.destNode, 200);
  EXPECT_EQ(report.origNet, 332);
  EXPECT_EQ(report.origNode, 100);
  EXPECT_EQ(report.msgAttr, testing::kHudsonMsgNetUnsent | testing::kHudsonMsgNetmail |
                                testing::kHudsonMsgPrivate | testing::kHudsonMsgLocal);
  EXPECT_EQ(report.date.size(), 8u);
  EXPECT_EQ(report.time.size(), 5u);
  const std::string text = HudsonTextOf(node.File("MSGTXT.BBS"), report);
  testing::StoredMsg asMsg;
  asMsg.text = text;
  EXPECT_EQ(testing::ReportBody(asMsg), (Lines{">Status", " User Ann Example of 2:332/200",
                                               " Flag: N - Clvl: 150 - Alvl: 100", " MaxMsg:   5 - MaxKb: 0",
                                               ">END", "Done!", ">>EndReport"}))
      << text;
  EXPECT_EQ(asMsg.Lines().front(), testing::kReportTitle);
  EXPECT_NE(text.find("\x01REPLY: 2:332/200 0000abc1\r"), std::string::npos) << text;
  EXPECT_EQ(node.File("MSGTOIDX.BBS").substr(3 * 36), testing::PascalField("Ann Example", 36));
  EXPECT_EQ(HudsonExportListOf(node.File("NETMAIL.BBS")), std::vector<uint16_t>{3});
  const std::string info = node.File("MSGINFO.BBS");
  EXPECT_EQ(U16At(info, 2), 4);               // highest number
  EXPECT_EQ(U16At(info, 4), 4);               // active
  EXPECT_EQ(U16At(info, 6 + (kBoard - 1) * 2), 3);

  // The command message is marked received, and not queued for export.
  EXPECT_EQ(node.Header(1).msgAttr,
            testing::kHudsonMsgNetmail | testing::kHudsonMsgPrivate | testing::kHudsonMsgReceived);

  // Received messages never run again.
  ASSERT_EQ(RunKtb(node.s, {}).exitCode, 0);
  EXPECT_TRUE(LogHas(node.s, "Executed 0 msgs"));
  EXPECT_EQ(HudsonIndexOf(node.File("MSGIDX.BBS")).size(), 4u);
}

TEST(NetmailHudson, DelMsgDeletesTheCommandMessageFromTheBoard) {
  HudsonNode node("A");
  node.WriteBase();
  ASSERT_EQ(RunKtb(node.s, {}).exitCode, 0);
  EXPECT_TRUE(LogHas(node.s, "@ OK")) << Log(node.s);
  EXPECT_NE(node.Header(1).msgAttr & testing::kHudsonMsgDeleted, 0);
  EXPECT_EQ(HudsonIndexOf(node.File("MSGIDX.BBS")), (Index{{1, 3}, {2, 0xFF}, {3, kBoard}, {4, kBoard}}));
  const std::string info = node.File("MSGINFO.BBS");
  EXPECT_EQ(U16At(info, 4), 3);  // four stored, one deleted
  EXPECT_EQ(U16At(info, 6 + (kBoard - 1) * 2), 2);
  EXPECT_EQ(node.Header(3).subject, "KTB report message. (1/0)");
}

TEST(NetmailHudson, AnEmptyDirectoryBecomesANewBase) {
  HudsonNode node("N");
  ASSERT_EQ(RunKtb(node.s, {}).exitCode, 0);
  EXPECT_EQ(node.File("MSGINFO.BBS"), std::string(406, '\0'));
  EXPECT_TRUE(LogHas(node.s, "Executed 0 msgs")) << Log(node.s);
}

}  // namespace
}  // namespace ktb::e2e

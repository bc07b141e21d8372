// The netmail robot with its netmail area in a Squish base (MsgBase S, MailPath the base
// name): command messages written byte by byte as a tosser stores them, the robot's
// reports and marks read back the same way from the base's files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ktb_process.h"
#include "tests/support/scratch.h"
#include "tests/support/squish_bytes.h"
#include "tests/support/stored_msg.h"

namespace ktb::e2e {
namespace {

using testing::AsStoredMsg;
using testing::BuildSquishBase;
using testing::Entries;
using testing::kAttrLocal;
using testing::kAttrPrivate;
using testing::kAttrReceived;
using testing::kReportTitle;
using testing::ReportBody;
using testing::SqHeaderOf;
using testing::SqMessagesOf;
using testing::SqMsg;
using testing::StoredMsg;
using testing::WriteSquishBase;
using Lines = std::vector<std::string>;

// A command from a sender at 2:332/<node> to the robot, as a tosser stores it: kludges in
// the control information, the text's lines ended by CR, the text ended by a NUL.
SqMsg Command(uint32_t uid, const std::string& from, int16_t node, const std::string& password,
              const Lines& lines) {
  SqMsg m;
  m.uid = uid;
  m.from = from;
  m.to = "KTB";
  m.subject = password;
  m.orig = {2, 332, node, 0};
  m.dest = {2, 332, 100, 0};
  m.written = (13 + 12 * 32 + (2026 - 1980) * 512) | ((12 * 2048) << 16);  // 13 Dec 2026 12:00
  m.ftsDate = "13 Dec 26  12:00:00";
  const std::string sender = "2:332/" + std::to_string(node);
  m.control = "\x01INTL 2:332/100 " + sender + "\x01MSGID: " + sender + " 0000abc" + std::to_string(uid) + '\0';
  for (const std::string& l : lines) m.text += l + "\r";
  m.text += '\0';
  return m;
}

class SquishNode {
 public:
  explicit SquishNode(const std::string& delMsg = "N") {
    s.MakeDir("netmail");
    const KtbResult r = ImportNode(s, {"MsgBase S", "MailPath netmail/robot", "LogLevel N", "DelMsg " + delMsg,
                                       "Rescan RESCAN.SEM", "2:332/200,Ann Example,SECRET,150,100,N,5,0,N"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  }

  std::vector<SqMsg> Messages(const std::string& data = "netmail/robot.sqd",
                              const std::string& index = "netmail/robot.sqi") const {
    return SqMessagesOf(ReadRaw(s / data), ReadRaw(s / index));
  }

  Scratch s;
};

// The report to the Status command of the message stored with this UMSGID.
void ExpectStatusReport(const SqMsg& report, uint32_t commandUid) {
  EXPECT_EQ(report.from, "KTB");
  EXPECT_EQ(report.to, "Ann Example");
  EXPECT_EQ(report.subject, "KTB report message. (1/0)");
  EXPECT_EQ(report.attr, kAttrPrivate | kAttrLocal);
  EXPECT_EQ(report.orig, (std::array<int16_t, 4>{2, 332, 100, 0}));
  EXPECT_EQ(report.dest, (std::array<int16_t, 4>{2, 332, 200, 0}));
  // The kludges are the control information, the text holds none.
  EXPECT_EQ(report.control.rfind("\x01INTL 2:332/200 2:332/100\x01", 0), 0u) << report.control;
  EXPECT_NE(report.control.find("\x01REPLY: 2:332/200 0000abc" + std::to_string(commandUid)), std::string::npos) << report.control;
  EXPECT_EQ(report.control.back(), '\0');
  EXPECT_EQ(report.text.find('\x01'), std::string::npos);
  EXPECT_EQ(report.text.back(), '\0');
  const StoredMsg asMsg = AsStoredMsg(report);
  ASSERT_FALSE(asMsg.Lines().empty());
  EXPECT_EQ(asMsg.Lines().front(), kReportTitle);
  const Lines body = ReportBody(asMsg);
  ASSERT_GE(body.size(), 4u) << asMsg.text;
  EXPECT_EQ(Lines(body.begin(), body.begin() + 4),
            (Lines{">Status", " User Ann Example of 2:332/200", " Flag: N - Clvl: 150 - Alvl: 100",
                   " MaxMsg:   5 - MaxKb: 0"}));
  EXPECT_EQ(body.back(), ">>EndReport");
  EXPECT_NE(asMsg.text.find("\r\r--- KTB V3.10\r"), std::string::npos) << asMsg.text;
}

TEST(NetmailSquish, ACommandMessageIsAnsweredInTheSameBase) {
  SquishNode node;
  WriteSquishBase(node.s / "netmail/robot", BuildSquishBase({Command(1, "Ann Example", 200, "Secret", {"Status"})}));
  const KtbResult r = RunKtb(node.s, {});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(LogHas(node.s, "* Running msg #1 from Ann Example of 2:332/200 to KTB")) << Log(node.s);
  EXPECT_TRUE(LogHas(node.s, "@ OK"));
  EXPECT_TRUE(LogHas(node.s, "Executed 1 msgs"));

  const std::vector<SqMsg> stored = node.Messages();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].attr, kAttrReceived);  // marked received, kept (DelMsg N)
  EXPECT_EQ(stored[0].hash & 0x80000000u, 0x80000000u);
  EXPECT_EQ(stored[1].uid, 2u);
  ExpectStatusReport(stored[1], 1);
  const testing::SqHeader h = SqHeaderOf(ReadRaw(node.s / "netmail/robot.sqd"));
  EXPECT_EQ(h.messages, 2u);
  EXPECT_EQ(h.nextUid, 3u);
  EXPECT_EQ(Entries(node.s / "netmail"), (Lines{"robot.sqd", "robot.sqi"}));

  // A received message is not run again.
  ASSERT_EQ(RunKtb(node.s, {}).exitCode, 0);
  EXPECT_TRUE(LogHas(node.s, "Executed 0 msgs"));
  EXPECT_EQ(node.Messages().size(), 2u);
}

TEST(NetmailSquish, AnExecutedMessageIsDeletedFromABaseNamedInCapitals) {
  SquishNode node("A");
  // A tosser's base, with its next UMSGID past the messages it holds.
  WriteSquishBase(node.s / "netmail/ROBOT",
                  BuildSquishBase({Command(7, "Ann Example", 200, "SECRET", {"Status"})}, 0, 40), ".SQD", ".SQI");
  ASSERT_EQ(RunKtb(node.s, {}).exitCode, 0);
  EXPECT_TRUE(LogHas(node.s, "@ OK")) << Log(node.s);
  EXPECT_EQ(Entries(node.s / "netmail"), (Lines{"ROBOT.SQD", "ROBOT.SQI"}));  // no second base
  const std::vector<SqMsg> stored = node.Messages("netmail/ROBOT.SQD", "netmail/ROBOT.SQI");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].uid, 40u);
  ExpectStatusReport(stored[0], 7);
  const testing::SqHeader h = SqHeaderOf(ReadRaw(node.s / "netmail/ROBOT.SQD"));
  EXPECT_EQ(h.messages, 1u);
  EXPECT_EQ(h.nextUid, 41u);
  EXPECT_NE(h.firstFree, 0u);  // the command's frame
}

}  // namespace
}  // namespace ktb::e2e

// Interop with a real tosser on a JAM netmail area: crashmail (Debian package crashmail)
// tosses packets into a JAM base that our base reads, and exports the netmail our base
// appends, also to a base our base created.
//
// What crashmail 1.7 cannot do, and the byte fixtures of the other JAM tests cover: it
// reads no message whose subfields take more than about 128 bytes (so the messages it is
// asked to export here are short ones); its index and MSGID CRCs do not follow the
// format's CRC (nothing here looks at them); the dates it reads back from a JAM header are
// about 18 hours early (an exported date is checked for its day only, with a time late
// in the day), and so are the dates it writes when it rewrites a header; and it never
// exports the message numbered 2 of a JAM area (the answers here are number 1 or 3).
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "config/datestamp.h"
#include "msgbase/attributes.h"
#include "msgbase/message_base.h"
#include "msgbase/msg_fido.h"
#include "msgbase/tests/support/crashmail_peer.h"
#include "tests/support/jam_bytes.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using msgtest::DecodePacket;
using msgtest::PackedMessage;
using testing::JamMessages;
using testing::ReadRaw;
using testing::WriteRaw;

// 2026-12-13 23:00:00.
constexpr std::time_t kAnswerTime = 1797202800;

class CrashmailJam : public msgtest::CrashmailFixture {
 protected:
  CrashmailJam() : CrashmailFixture("JAM") {}

  bool OpenBase() {
    BaseLocation where;
    where.letter = 'J';
    where.path = netmail_;
    where.lastreadName = "KTB";
    return base_.Open(where, work_, kKindNet);
  }

  // A short answer to the message just read: few enough subfield bytes for crashmail.
  Message Answer() const {
    Message reply;
    reply.from = "KTB";
    reply.to = work_.from;
    reply.subject = "Report";
    reply.date = DateStampFromTime(kAnswerTime);
    reply.orig = {2, 5020, 1042, 0, ""};
    reply.dest = work_.orig;
    reply.attributes = kMsgPrivate | kMsgLocal;
    reply.msgId.addr = reply.orig;
    reply.msgId.seq = 0x00c0ffee;
    reply.tearLine = "KTB V3.10";
    reply.text = "Answer line with C:\\TEMP\\A.ZIP\r";
    return reply;
  }

  // Exports with crashmail and returns the one message of the one packet written.
  PackedMessage ExportOne() {
    Crashmail("SCAN");
    const std::vector<std::string> packets = OutboundPackets();
    EXPECT_EQ(packets.size(), 1u) << ToolOutput();
    if (packets.size() != 1) return {};
    const std::vector<PackedMessage> exported = DecodePacket(ReadRaw(packets[0]));
    EXPECT_EQ(exported.size(), 1u) << ToolOutput();
    return exported.empty() ? PackedMessage{} : exported[0];
  }

  static void ExpectAnswerExported(const PackedMessage& p, const Message& reply) {
    EXPECT_EQ(p.from, "KTB");
    EXPECT_EQ(p.to, "John Doe");
    EXPECT_EQ(p.subject, "Report");
    EXPECT_EQ(p.date.substr(0, 9), FormatMsgDate(reply.date).substr(0, 9)) << p.date;
    EXPECT_EQ(p.origNet, 5020);
    EXPECT_EQ(p.origNode, 1042);
    EXPECT_EQ(p.destNet, 5020);
    EXPECT_EQ(p.destNode, 100);
    EXPECT_TRUE(p.attribute & kMsgPrivate);
    // The addresses and the MSGID came from our subfields, the text as we stored it.
    for (const char* piece : {"\x01TOPT 7\r",
                              "\x01MSGID: 2:5020/1042 00C0FFEE\r",
                              "Answer line with C:\\TEMP\\A.ZIP\r", "--- KTB V3.10\r"})
      EXPECT_NE(p.text.find(piece), std::string::npos) << piece << "\n" << p.text;
  }

  Message work_;
  MessageBase base_;
};

TEST_F(CrashmailJam, ReadsANetmailTossedFromCrashwrite) {
  CrashwriteNetmail("Hello there\nFiles $FILES\\*.ZIP\n");
  Crashmail("TOSS");
  ASSERT_EQ(JamMessages(netmail_).size(), 1u) << ToolOutput();

  ASSERT_TRUE(OpenBase());
  ASSERT_EQ(base_.count(), 1);
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.from, "John Doe");
  EXPECT_EQ(work_.to, "KTB");
  EXPECT_EQ(work_.subject, "secret");
  EXPECT_EQ(FormatAddress(work_.orig), "2:5020/100.7");
  EXPECT_EQ(FormatAddress(work_.dest), "2:5020/1042");
  EXPECT_NE(work_.msgId.seq, 0u);
  EXPECT_EQ(work_.msgId.addr.point, 7);
  EXPECT_TRUE(work_.attributes & kMsgPrivate);
  EXPECT_EQ(work_.attributes & kMsgReceived, 0);
  EXPECT_LE(std::abs(work_.date.year - DateStampNow().year), 1);
  // A backslash written by another program reads as one backslash.
  EXPECT_EQ(work_.text.find("Hello there\rFiles $FILES\\*.ZIP\r"), 0u) << work_.text;
  EXPECT_EQ(MessageFingerprint(work_).size(), kFingerprintLength);
}

TEST_F(CrashmailJam, ReadsSubfieldsKludgesCharsetAndTextOfAHandBuiltPacket) {
  WriteRaw(inbound_ + "/0000abcd.pkt", msgtest::KludgedPacket());
  Crashmail("TOSS");
  const std::vector<testing::StoredJamMessage> stored = JamMessages(netmail_);
  ASSERT_EQ(stored.size(), 1u) << ToolOutput();
  // crashmail keeps the kludges in subfields, not in the text.
  EXPECT_EQ(stored[0].text.find('\x01'), std::string::npos);

  ASSERT_TRUE(OpenBase());
  ASSERT_TRUE(base_.ReadCurrent());
  msgtest::ExpectKludgedPacketRead(work_);
  EXPECT_EQ(FormatAddress(work_.orig), "2:5020/100.7");
  EXPECT_EQ(work_.text, msgtest::KludgedPacketLines() + "--- Handmade\r");
}

TEST_F(CrashmailJam, ExportsTheAnswerWeAppendToItsBase) {
  CrashwriteNetmail();
  CrashwriteNetmail("Another one\n");
  Crashmail("TOSS");
  ASSERT_TRUE(OpenBase());
  ASSERT_EQ(base_.count(), 2) << ToolOutput();
  ASSERT_TRUE(base_.ReadCurrent());
  ASSERT_TRUE(base_.SetAttributes(base_.current(), work_.attributes | kMsgReceived, work_.extFlags));
  Message reply = Answer();
  // No REPLY subfield: with it the subfields pass what crashmail can read.
  reply.replyTo = base_.current();
  ASSERT_TRUE(base_.AppendMessage(reply));
  ASSERT_EQ(base_.numbers(), (std::vector<uint32_t>{1, 2, 3}));
  base_.Close();

  ExpectAnswerExported(ExportOne(), reply);

  // crashmail marked our message sent; the command message keeps our "received".
  ASSERT_TRUE(OpenBase());
  MessageSummary s;
  ASSERT_TRUE(base_.ReadSummary(3, s));
  EXPECT_TRUE(s.attributes & kMsgSent);
  EXPECT_TRUE(s.attributes & kMsgLocal);
  ASSERT_TRUE(base_.ReadSummary(1, s));
  EXPECT_TRUE(s.attributes & kMsgReceived);
}

TEST_F(CrashmailJam, ExportsFromABaseWeCreatedAndTossesIntoIt) {
  ASSERT_TRUE(OpenBase());
  for (const char* name : {"netmail.jhr", "netmail.jdt", "netmail.jdx", "netmail.jlr"})
    EXPECT_TRUE(testing::ExistsRaw(scratch_ / name)) << name;
  work_.from = "John Doe";
  work_.orig = {2, 5020, 100, 7, ""};
  Message reply = Answer();
  ASSERT_TRUE(base_.AppendMessage(reply));
  base_.Close();

  ExpectAnswerExported(ExportOne(), reply);

  // crashmail tosses into the same base; both messages read back.
  CrashwriteNetmail();
  Crashmail("TOSS");
  ASSERT_TRUE(OpenBase());
  ASSERT_EQ(base_.count(), 2) << ToolOutput();
  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.subject, "secret");
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{1, 2}));
}

}  // namespace
}  // namespace ktb

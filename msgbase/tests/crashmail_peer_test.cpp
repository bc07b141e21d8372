// Interop with a real tosser: crashmail (Debian package crashmail) writes netmail into a
// *.MSG directory that our base reads, and exports the netmail our base writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "config/datestamp.h"
#include "msgbase/attributes.h"
#include "msgbase/message_base.h"
#include "msgbase/msg_fido.h"
#include "msgbase/tests/support/crashmail_peer.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using msgtest::DecodePacket;
using msgtest::PackedMessage;
using testing::Entries;
using testing::ReadRaw;
using testing::WriteRaw;

// The fixture is built with "MSG" and supplies the netmail_, inbound_ and scratch_ directories and
// the helpers that run the peer tool.
class CrashmailPeer : public msgtest::CrashmailFixture {
 protected:
  CrashmailPeer() : CrashmailFixture("MSG") {}
};

// The toss must leave exactly one file in netmail_, or else the tool's output is shown. The read
// then checks both names, both addresses including the origin point, a non-zero MSGID and the
// carriage-return-separated lines.
TEST_F(CrashmailPeer, ReadsANetmailTossedFromCrashwrite) {
  CrashwriteNetmail();
  Crashmail("TOSS");
  ASSERT_EQ(Entries(netmail_).size(), 1u) << ReadRaw(scratch_ / "tool.out");

  Message work;
  MessageBase base;
  ASSERT_TRUE(base.OpenMsg(netmail_, work, kKindNet));
  ASSERT_EQ(base.count(), 1);
  ASSERT_TRUE(base.ReadCurrent());
  // crashmail leaves stack bytes after the NUL of each name: only the name counts.
  EXPECT_EQ(work.from, "John Doe");
  EXPECT_EQ(work.to, "KTB");
  EXPECT_EQ(work.subject, "secret");
  EXPECT_EQ(work.orig.zone, 2);
  EXPECT_EQ(work.orig.net, 5020);
  EXPECT_EQ(work.orig.node, 100);
  EXPECT_EQ(work.orig.point, 7);
  EXPECT_EQ(work.dest.zone, 2);
  EXPECT_EQ(work.dest.net, 5020);
  EXPECT_EQ(work.dest.node, 1042);
  EXPECT_NE(work.msgId.seq, 0u);
  EXPECT_EQ(work.msgId.addr.point, 7);
  // Today's two-digit year reads in this century.
  EXPECT_LE(std::abs(work.date.year - DateStampNow().year), 1);
  EXPECT_NE(work.text.find("\rHello there\rSecond line\r"), std::string::npos) << work.text;
  // The fingerprint has its fixed length even for a message this program did not write.
  EXPECT_EQ(MessageFingerprint(work).size(), kFingerprintLength);
}

// A prepared packet is tossed from the inbound directory. Shared helpers check the kludges and
// charset read from it, and that its lines follow a carriage return in the text.
TEST_F(CrashmailPeer, ReadsKludgesCharsetAndTextOfAHandBuiltPacket) {
  WriteRaw(inbound_ + "/0000abcd.pkt", msgtest::KludgedPacket());
  Crashmail("TOSS");
  ASSERT_EQ(Entries(netmail_).size(), 1u) << ReadRaw(scratch_ / "tool.out");

  Message work;
  MessageBase base;
  ASSERT_TRUE(base.OpenMsg(netmail_, work, kKindNet));
  ASSERT_TRUE(base.ReadCurrent());
  msgtest::ExpectKludgedPacketRead(work);
  EXPECT_NE(work.text.find("\r" + msgtest::KludgedPacketLines()), std::string::npos) << work.text;
}

TEST_F(CrashmailPeer, ExportsTheReplyOurBaseWrites) {
  CrashwriteNetmail();
  Crashmail("TOSS");

  Message work;
  MessageBase base;
  ASSERT_TRUE(base.OpenMsg(netmail_, work, kKindNet));
  ASSERT_TRUE(base.ReadCurrent());
  // The command message is marked received before the reply is appended. The end of the test
  // checks that the tool's export left this bit in place.
  ASSERT_TRUE(base.SetAttributes(base.current(), work.attributes | kMsgReceived, 0));

  // The reply goes back to the sender's full address, point included. replyId carries the incoming
  // MSGID, and replyTo is the index of the message it answers.
  Message reply;
  reply.from = "KTB";
  reply.to = work.from;
  reply.subject = "KTB report message. (1/1)";
  reply.date = DateStampNow();
  reply.orig.zone = 2;
  reply.orig.net = 5020;
  reply.orig.node = 1042;
  reply.dest = work.orig;
  reply.attributes = kMsgPrivate | kMsgLocal;
  reply.msgId.addr = reply.orig;
  reply.msgId.seq = 0x00c0ffee;
  reply.replyId = work.msgId;
  reply.replyTo = base.current();
  reply.tearLine = "KTB V3.10";
  reply.text = "Answer line\r";
  ASSERT_TRUE(base.AppendMessage(reply));
  ASSERT_EQ(base.count(), 2);
  base.Close();

  // The scan runs after Close so the tool exports from the files on disk. Exactly one packet
  // holding one message is expected.
  Crashmail("SCAN");
  const std::vector<std::string> packets = OutboundPackets();
  ASSERT_EQ(packets.size(), 1u) << ToolOutput();
  const std::vector<PackedMessage> exported = DecodePacket(ReadRaw(packets[0]));
  ASSERT_EQ(exported.size(), 1u);
  const PackedMessage& p = exported[0];
  EXPECT_EQ(p.from, "KTB");
  EXPECT_EQ(p.to, "John Doe");
  EXPECT_EQ(p.subject, "KTB report message. (1/1)");
  EXPECT_EQ(p.date, FormatMsgDate(reply.date));
  EXPECT_EQ(p.origNet, 5020);
  EXPECT_EQ(p.origNode, 1042);
  EXPECT_EQ(p.destNet, 5020);
  EXPECT_EQ(p.destNode, 100);
  EXPECT_TRUE(p.attribute & kMsgPrivate);
  // Each piece must appear in the exported text: INTL built from destination then origin
  // zone:net/node, TOPT for the destination point, FLAGS for private, MSGID from msgId, REPLY from
  // replyId, the body and the tear line.
  for (const char* piece : {"\x01INTL 2:5020/100 2:5020/1042\r", "\x01TOPT 7\r", "\x01" "FLAGS PVT\r",
                            "\x01MSGID: 2:5020/1042 00c0ffee\r", "\x01REPLY: 2:5020/100.7 ",
                            "Answer line\r", "--- KTB V3.10\r"})
    EXPECT_NE(p.text.find(piece), std::string::npos) << piece << "\n" << p.text;

  // crashmail marked our message sent; the command message keeps our "received".
  ASSERT_TRUE(base.OpenMsg(netmail_, work, kKindNet));
  MessageSummary s;
  ASSERT_TRUE(base.ReadSummary(2, s));
  EXPECT_TRUE(s.attributes & kMsgSent);
  EXPECT_TRUE(s.attributes & kMsgLocal);
  ASSERT_TRUE(base.ReadSummary(1, s));
  EXPECT_TRUE(s.attributes & kMsgReceived);
}

}  // namespace
}  // namespace ktb

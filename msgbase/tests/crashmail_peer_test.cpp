// Interop with a real tosser: crashmail (Debian package crashmail) writes netmail into a
// *.MSG directory that our base reads, and exports the netmail our base writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "config/datestamp.h"
#include "msgbase/attributes.h"
#include "msgbase/charset.h"
#include "msgbase/message_base.h"
#include "msgbase/msg_fido.h"
#include "msgbase/tests/support/msg_test_util.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using msgtest::SetText;
using msgtest::SetU16;
using testing::Entries;
using testing::ReadRaw;
using testing::ScratchDir;
using testing::WriteRaw;

bool ToolOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The packed messages of a type-2 packet (58-byte header, then messages of type 2 each:
// seven 16-bit words, a 20-byte date, then to, from, subject and text NUL-terminated).
struct PackedMessage {
  uint16_t origNode = 0, destNode = 0, origNet = 0, destNet = 0, attribute = 0;
  std::string date, to, from, subject, text;
};

uint16_t U16At(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

bool TakeString(const std::string& b, size_t& pos, std::string& out) {
  const size_t nul = b.find('\0', pos);
  if (nul == std::string::npos) return false;
  out = b.substr(pos, nul - pos);
  pos = nul + 1;
  return true;
}

std::vector<PackedMessage> DecodePacket(const std::string& b) {
  std::vector<PackedMessage> out;
  size_t pos = 58;
  while (pos + 2 <= b.size() && U16At(b, pos) == 2 && pos + 14 + 20 <= b.size()) {
    PackedMessage m;
    m.origNode = U16At(b, pos + 2);
    m.destNode = U16At(b, pos + 4);
    m.origNet = U16At(b, pos + 6);
    m.destNet = U16At(b, pos + 8);
    m.attribute = U16At(b, pos + 10);
    pos += 14;
    m.date = b.substr(pos, 20);
    m.date = m.date.substr(0, m.date.find('\0'));
    pos += 20;
    if (!TakeString(b, pos, m.to) || !TakeString(b, pos, m.from) || !TakeString(b, pos, m.subject) ||
        !TakeString(b, pos, m.text))
      break;
    out.push_back(m);
  }
  return out;
}

// A type-2+ packet from 2:5020/100.7 to 2:5020/1042 holding one netmail, built by hand.
std::string HandPacket(const std::string& text) {
  std::string p(58, '\0');
  SetU16(p, 0, 100);    // origin node
  SetU16(p, 2, 1042);   // destination node
  SetU16(p, 4, 2026);   // year
  SetU16(p, 6, 11);     // month, 0-based
  SetU16(p, 8, 13);     // day
  SetU16(p, 10, 15);    // hour
  SetU16(p, 18, 2);     // packet version
  SetU16(p, 20, 5020);  // origin net
  SetU16(p, 22, 5020);  // destination net
  p[24] = '\xFE';       // product code
  SetU16(p, 34, 2);     // QMail zones
  SetU16(p, 36, 2);
  p[40] = '\x00';       // capability word, byte-swapped copy
  p[41] = '\x01';
  SetU16(p, 44, 1);     // capability word: type 2+
  SetU16(p, 46, 2);     // origin zone
  SetU16(p, 48, 2);     // destination zone
  SetU16(p, 50, 7);     // origin point
  std::string m(14, '\0');
  SetU16(m, 0, 2);
  SetU16(m, 2, 100);    // origin node
  SetU16(m, 4, 1042);   // destination node
  SetU16(m, 6, 5020);   // origin net
  SetU16(m, 8, 5020);   // destination net
  SetU16(m, 10, kMsgPrivate);
  std::string date(20, '\0');
  SetText(date, 0, "01 Feb 05  10:11:12");
  m += date;
  m += std::string("KTB\0John Doe\0Password here\0", 27);
  m += text;
  m += '\0';
  return p + m + std::string(2, '\0');
}

class CrashmailPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ToolOnPath("crashmail") || !ToolOnPath("crashwrite"))
      GTEST_SKIP() << "crashmail is not installed (Debian package crashmail, which "
                      "scripts/setup.sh installs when it can): the real-peer tests are skipped";
    inbound_ = scratch_.MakeDir("inb");
    outbound_ = scratch_.MakeDir("outb");
    netmail_ = scratch_.MakeDir("netmail");
    scratch_.MakeDir("tmp");
    const std::string t = scratch_.path();
    prefs_ = scratch_ / "crashmail.prefs";
    WriteRaw(prefs_,
            "SYSOP \"Test Sysop\"\n"
            "LOGFILE \"" + t + "/crashmail.log\"\n"
            "LOGLEVEL 6\n"
            "DUPEFILE \"" + t + "/dupes\" 200\n"
            "DUPEMODE IGNORE\n"
            "DEFAULTZONE 2\n"
            "INBOUND \"" + inbound_ + "\"\n"
            "OUTBOUND \"" + outbound_ + "\"\n"
            "TEMPDIR \"" + t + "/tmp\"\n"
            "CREATEPKTDIR \"" + t + "/tmp\"\n"
            "PACKETDIR \"" + outbound_ + "\"\n"
            "STATSFILE \"" + t + "/stats\"\n"
            "AKA 2:5020/1042.0\n"
            "DOMAIN \"fidonet\"\n"
            "NODE 2:5020/100.0 \"\" \"\"\n"
            "ROUTE \"*:*/*.*\" \"2:5020/100.0\" 2:5020/1042.0\n"
            "NETMAIL \"NETMAIL\" 2:5020/1042.0 MSG \"" + netmail_ + "\"\n"
            "AREA \"BAD\" 2:5020/1042.0 MSG \"" + scratch_.MakeDir("bad") + "\"\n");
  }

  // Runs a crashmail tool with the arguments; its output goes to a log in the scratch.
  void RunTool(const std::string& tool, const std::string& args) {
    const std::string cmd = "cd " + Quote(scratch_.path()) + " && " + tool + " " + args +
                            " >>" + Quote(scratch_ / "tool.out") + " 2>&1 </dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << ReadRaw(scratch_ / "tool.out");
  }
  void Crashmail(const std::string& what) { RunTool("crashmail", "SETTINGS " + Quote(prefs_) + " " + what); }

  void CrashwriteNetmail() {
    WriteRaw(scratch_ / "text.txt", "Hello there\nSecond line\n");
    RunTool("crashwrite", "DIR " + Quote(inbound_) +
                              " FROMNAME 'John Doe' FROMADDR 2:5020/100.7 TONAME KTB"
                              " TOADDR 2:5020/1042 SUBJECT secret TEXT " +
                              Quote(scratch_ / "text.txt"));
  }

  ScratchDir scratch_;
  std::string inbound_, outbound_, netmail_, prefs_;
};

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
  EXPECT_EQ(MessageFingerprint(work).size(), kFingerprintLength);
}

TEST_F(CrashmailPeer, ReadsKludgesCharsetAndTextOfAHandBuiltPacket) {
  WriteRaw(inbound_ + "/0000abcd.pkt",
          HandPacket("\x01INTL 2:5020/1042 2:5020/100\r\x01" "FMPT 7\r"
                     "\x01MSGID: 2:5020/100.7 abcd1234\r\x01REPLY: 2:5020/1042 00000042\r"
                     "\x01" "FLAGS DIR,KFS\r\x01PID: TestPid 1.0\r\x01" "CHRS: GERMAN 1\r"
                     "\x01" "FDN: FILEDN\rLine [one]\r\nsoft\x8Dreturn\r" +
                     std::string(250, 'w') + "\r--- Handmade\r"));
  Crashmail("TOSS");
  ASSERT_EQ(Entries(netmail_).size(), 1u) << ReadRaw(scratch_ / "tool.out");

  Message work;
  MessageBase base;
  ASSERT_TRUE(base.OpenMsg(netmail_, work, kKindNet));
  ASSERT_TRUE(base.ReadCurrent());
  EXPECT_EQ(work.from, "John Doe");
  EXPECT_EQ(work.subject, "Password here");
  EXPECT_EQ(work.date.year, 2005);
  EXPECT_EQ(work.date.month, 2);
  EXPECT_EQ(work.date.second, 12);
  EXPECT_EQ(work.orig.point, 7);
  EXPECT_EQ(work.msgId.seq, 0xabcd1234u);
  EXPECT_EQ(work.replyId.seq, 0x42u);
  EXPECT_EQ(work.replyId.addr.node, 1042);
  EXPECT_EQ(work.extFlags, kExtDirect | kExtKillFile);
  EXPECT_TRUE(work.attributes & kMsgPrivate);
  EXPECT_EQ(work.pid, "TestPid 1.0");
  EXPECT_EQ(work.fdn, "FILEDN");
  EXPECT_EQ(work.charsetLevel, kCharsetNational);
  EXPECT_EQ(work.charsetIndex, FindLevel1Set("GERMAN"));
  EXPECT_EQ(work.tearLine, "Handmade");
  EXPECT_NE(work.text.find("\rLine \x8E" "one\x9A\rsoftreturn\r" + std::string(250, 'w') + "\r"),
            std::string::npos)
      << work.text;
}

TEST_F(CrashmailPeer, ExportsTheReplyOurBaseWrites) {
  CrashwriteNetmail();
  Crashmail("TOSS");

  Message work;
  MessageBase base;
  ASSERT_TRUE(base.OpenMsg(netmail_, work, kKindNet));
  ASSERT_TRUE(base.ReadCurrent());
  ASSERT_TRUE(base.SetAttributes(base.current(), work.attributes | kMsgReceived, 0));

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

  Crashmail("SCAN");
  std::vector<std::string> packets;
  for (const std::string& name : Entries(outbound_)) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".out") packets.push_back(name);
  }
  ASSERT_EQ(packets.size(), 1u) << ReadRaw(scratch_ / "tool.out");
  const std::vector<PackedMessage> exported = DecodePacket(ReadRaw(outbound_ + "/" + packets[0]));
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

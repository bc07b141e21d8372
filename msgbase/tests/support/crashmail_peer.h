// The real tosser crashmail (Debian package crashmail) as a peer of the message-base
// tests: a scratch setup with inbound, outbound and a netmail area in *.MSG or JAM, the
// tools run as processes, hand-built type-2+ packets and the decoding of exported ones.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "msgbase/attributes.h"
#include "msgbase/charset.h"
#include "msgbase/message.h"
#include "msgbase/tests/support/msg_test_util.h"
#include "tests/support/scratch.h"

namespace ktb::msgtest {

inline bool ToolOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The packed messages of a type-2 packet (58-byte header, then messages of type 2 each:
// seven 16-bit words, a 20-byte date, then to, from, subject and text NUL-terminated).
struct PackedMessage {
  uint16_t origNode = 0, destNode = 0, origNet = 0, destNet = 0, attribute = 0;
  std::string date, to, from, subject, text;
};

inline uint16_t PacketU16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

inline bool TakeString(const std::string& b, size_t& pos, std::string& out) {
  const size_t nul = b.find('\0', pos);
  if (nul == std::string::npos) return false;
  out = b.substr(pos, nul - pos);
  pos = nul + 1;
  return true;
}

inline std::vector<PackedMessage> DecodePacket(const std::string& b) {
  std::vector<PackedMessage> out;
  size_t pos = 58;
  while (pos + 2 <= b.size() && PacketU16(b, pos) == 2 && pos + 14 + 20 <= b.size()) {
    PackedMessage m;
    m.origNode = PacketU16(b, pos + 2);
    m.destNode = PacketU16(b, pos + 4);
    m.origNet = PacketU16(b, pos + 6);
    m.destNet = PacketU16(b, pos + 8);
    m.attribute = PacketU16(b, pos + 10);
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

// A type-2+ packet from 2:5020/100.7 to 2:5020/1042 holding one netmail from John Doe to
// KTB, subject "Password here", dated 01 Feb 05 10:11:12, built by hand.
inline std::string HandPacket(const std::string& text) {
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

// The hand-built packet of a netmail with every kludge the bases read (INTL, FMPT, MSGID,
// REPLY, FLAGS, PID, CHRS of a national set, FDN, and a Via line no base keeps), a soft
// return, and a line longer than a text piece.
inline std::string KludgedPacket() {
  return HandPacket("\x01INTL 2:5020/1042 2:5020/100\r\x01" "FMPT 7\r"
                    "\x01MSGID: 2:5020/100.7 abcd1234\r\x01REPLY: 2:5020/1042 00000042\r"
                    "\x01" "FLAGS DIR,KFS\r\x01PID: TestPid 1.0\r\x01" "CHRS: GERMAN 1\r"
                    "\x01" "FDN: FILEDN\r\x01Via 2:5020/100 test\rLine [one]\r\nsoft\x8Dreturn\r" +
                    std::string(250, 'w') + "\r--- Handmade\r");
}

// Its text lines as a base reads them: [ and ] of the GERMAN set are IBM PC letters, the
// soft return and the LF are gone.
inline std::string KludgedPacketLines() {
  return "Line \x8E" "one\x9A\rsoftreturn\r" + std::string(250, 'w') + "\r";
}

// What every base reads from that netmail's header and kludges, wherever it keeps them.
inline void ExpectKludgedPacketRead(const Message& work) {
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
}

// A crashmail node 2:5020/1042 with one link, 2:5020/100, whose netmail area is a *.MSG
// directory ("MSG") or a JAM base ("JAM") at netmail_. Skips the test when crashmail is
// not installed.
class CrashmailFixture : public ::testing::Test {
 protected:
  explicit CrashmailFixture(std::string netmailFormat) : format_(std::move(netmailFormat)) {}

  void SetUp() override {
    if (!ToolOnPath("crashmail") || !ToolOnPath("crashwrite"))
      GTEST_SKIP() << "crashmail is not installed (Debian package crashmail, which "
                      "scripts/setup.sh installs when it can): the real-peer tests are skipped";
    inbound_ = scratch_.MakeDir("inb");
    outbound_ = scratch_.MakeDir("outb");
    netmail_ = format_ == "MSG" ? scratch_.MakeDir("netmail") : scratch_ / "netmail";
    scratch_.MakeDir("tmp");
    const std::string t = scratch_.path();
    prefs_ = scratch_ / "crashmail.prefs";
    testing::WriteRaw(prefs_,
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
                      "NETMAIL \"NETMAIL\" 2:5020/1042.0 " + format_ + " \"" + netmail_ + "\"\n"
                      "AREA \"BAD\" 2:5020/1042.0 MSG \"" + scratch_.MakeDir("bad") + "\"\n");
  }

  // Runs a crashmail tool with the arguments; its output goes to a log in the scratch.
  void RunTool(const std::string& tool, const std::string& args) {
    const std::string cmd = "cd " + Quote(scratch_.path()) + " && " + tool + " " + args +
                            " >>" + Quote(scratch_ / "tool.out") + " 2>&1 </dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << testing::ReadRaw(scratch_ / "tool.out");
  }
  void Crashmail(const std::string& what) { RunTool("crashmail", "SETTINGS " + Quote(prefs_) + " " + what); }

  // A netmail from John Doe at 2:5020/100.7 to KTB at 2:5020/1042, subject "secret", with
  // the text's lines, written into the inbound as a packet by crashwrite.
  void CrashwriteNetmail(const std::string& text = "Hello there\nSecond line\n") {
    testing::WriteRaw(scratch_ / "text.txt", text);
    RunTool("crashwrite", "DIR " + Quote(inbound_) +
                              " FROMNAME 'John Doe' FROMADDR 2:5020/100.7 TONAME KTB"
                              " TOADDR 2:5020/1042 SUBJECT secret TEXT " +
                              Quote(scratch_ / "text.txt"));
  }

  // The packets crashmail wrote into the outbound.
  std::vector<std::string> OutboundPackets() const {
    std::vector<std::string> packets;
    for (const std::string& name : testing::Entries(outbound_)) {
      if (name.size() > 4 && name.substr(name.size() - 4) == ".out") packets.push_back(outbound_ + "/" + name);
    }
    return packets;
  }
  std::string ToolOutput() const { return testing::ReadRaw(scratch_ / "tool.out"); }

  testing::ScratchDir scratch_;
  std::string format_;
  std::string inbound_, outbound_, netmail_, prefs_;
};

}  // namespace ktb::msgtest

// The Hudson base against files built by hand from the published layout
// (tests/support/hudson_bytes.h): what it reads from them, and the bytes it writes into
// them. No program available here reads Hudson bases, so the layout is the peer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log/log.h"
#include "msgbase/attributes.h"
#include "msgbase/kludges.h"
#include "msgbase/message_base.h"
#include "tests/support/hudson_bytes.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::HudsonExportListOf;
using testing::HudsonFixture;
using testing::HudsonHdr;
using testing::HudsonIndexOf;
using testing::HudsonTextOf;
using testing::PascalField;
using testing::ReadRaw;
using testing::U16At;
using testing::WriteRaw;
using Index = std::vector<std::pair<uint16_t, uint8_t>>;

constexpr uint8_t kNetmail = testing::kHudsonMsgNetmail;
constexpr uint8_t kNetUnsent = testing::kHudsonMsgNetUnsent;
constexpr uint8_t kPrivate = testing::kHudsonMsgPrivate;
constexpr uint8_t kLocal = testing::kHudsonMsgLocal;
constexpr uint8_t kDeleted = testing::kHudsonMsgDeleted;
constexpr uint8_t kReceived = testing::kHudsonMsgReceived;

// A header on a board with the subject given, from a remote sender to the robot.
HudsonHdr Hdr(uint16_t number, uint8_t board, const std::string& subject, uint8_t msgAttr = kNetmail) {
  HudsonHdr h;
  h.number = number;
  h.board = board;
  h.subject = subject;
  h.from = "Bob Remote";
  h.to = "KTB";
  h.origZone = 2;
  h.origNet = 5020;
  h.origNode = 42;
  h.destZone = 2;
  h.destNet = 332;
  h.destNode = 100;
  h.msgAttr = msgAttr;
  return h;
}

class HudsonBase : public ::testing::Test {
 protected:
  // dir_ can be built from scratch_ here only because scratch_ is declared before dir_, and
  // members are initialized in declaration order.
  HudsonBase() : dir_(scratch_.MakeDir("hudson")) { SetLogPath(scratch_ / "KTB.LOG"); }
  ~HudsonBase() override { SetLogPath(""); }

  bool Open(int board, uint8_t kind = kKindNet, uint16_t capacity = kBaseCapacity) {
    return Open(base_, board, kind, capacity);
  }
  bool Open(MessageBase& base, int board, uint8_t kind, uint16_t capacity = kBaseCapacity) {
    // Every base in these tests sits under letter 'Q' in dir_. work_ is the message that
    // ReadCurrent fills and that RewriteCurrent writes back.
    BaseLocation where;
    where.letter = 'Q';
    where.path = dir_;
    where.board = board;
    return base.Open(where, work_, kind, capacity);
  }

  // A base of these messages, each with its subject as its one text line.
  HudsonFixture WriteBase(std::initializer_list<HudsonHdr> headers) const {
    // Each message's text is its subject plus one carriage return, so "first" is stored as
    // "first\r".
    HudsonFixture f;
    for (const HudsonHdr& h : headers) f.Add(h, h.subject + "\r");
    f.WriteTo(dir_);
    return f;
  }

  // File returns the whole file as raw bytes and Put replaces it whole, so tests can patch single
  // bytes in between.
  std::string File(const std::string& name) const { return ReadRaw(dir_ + "/" + name); }
  void Put(const std::string& name, const std::string& bytes) const { WriteRaw(dir_ + "/" + name, bytes); }
  // record is the position of the 187-byte record in MSGHDR.BBS, counted from 0, not the message
  // number.
  HudsonHdr Header(size_t record) const { return HudsonHdr::At(File("MSGHDR.BBS"), record); }
  std::string Log() const { return ReadRaw(scratch_ / "KTB.LOG"); }
  // What another program changes shows in the index file's time.
  void TouchIndex() const { testing::SetMTime(dir_ + "/MSGIDX.BBS", testing::MTimeOf(dir_ + "/MSGIDX.BBS") - 100); }

  // A netmail from the node to a user, with two text lines.
  static Message Netmail(const std::string& subject) {
    // These fields come back in the header as time "09:05" and date "12-13-26", so the seconds are
    // dropped. The addresses become "INTL 2:332/200 2:332/100", destination first.
    Message m;
    m.from = "KTB";
    m.to = "Ann Example";
    m.subject = subject;
    m.date.year = 2026;
    m.date.month = 12;
    m.date.day = 13;
    m.date.hour = 9;
    m.date.minute = 5;
    m.date.second = 30;
    m.orig = {2, 332, 100, 0, ""};
    m.dest = {2, 332, 200, 0, ""};
    m.attributes = kMsgPrivate | kMsgLocal;
    m.tearLine = "KTB V3.10";
    AddLine(m, "Status");
    AddLine(m, "Done!");
    return m;
  }
  // A local message whose text is stored exactly as given (no control lines).
  static Message Local(const std::string& subject, const std::string& text) {
    Message m(20000);
    m.from = "Sysop";
    m.to = "All";
    m.subject = subject;
    // The message carries only the local bit and no tear line or origin, so the stored text can be
    // compared byte for byte.
    m.attributes = kMsgLocal;
    m.text = text;
    return m;
  }

  // Declaration order matters: dir_ needs scratch_, and base_, declared after work_, is destroyed
  // before the message it reads into.
  testing::ScratchDir scratch_;
  std::string dir_;
  Message work_;
  MessageBase base_;
};

// MSGINFO.BBS takes 406 bytes: three 16-bit words (low, high, active) plus one 16-bit count for
// each of 200 boards, 6 + 400. LASTREAD.BBS takes 400 bytes, one 16-bit word per board.
TEST_F(HudsonBase, ANewDirectoryGetsAnEmptyFileSet) {
  ASSERT_TRUE(Open(1));
  EXPECT_EQ(testing::Entries(dir_), (std::vector<std::string>{"LASTREAD.BBS", "MSGHDR.BBS", "MSGIDX.BBS",
                                                              "MSGINFO.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS"}));
  EXPECT_EQ(File("MSGINFO.BBS"), std::string(406, '\0'));
  EXPECT_EQ(File("LASTREAD.BBS"), std::string(400, '\0'));
  for (const char* name : {"MSGHDR.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS"}) EXPECT_EQ(File(name), "") << name;
  EXPECT_EQ(base_.count(), 0);
}

TEST_F(HudsonBase, ABaseIsNeverCreatedOverMessagesWithoutItsInfoFile) {
  struct Case {
    const char* name;
    std::string bytes;
    bool opens;
  };
  // A non-empty header or text file without MSGINFO.BBS makes Open fail and leaves the file
  // untouched. An empty one lets the base be created.
  const Case cases[] = {
      {"MSGHDR.BBS", Hdr(1, 1, "kept").Bytes(), false},
      {"MSGTXT.BBS", std::string(256, 'x'), false},
      {"MSGHDR.BBS", "", true},  // empty: nothing to lose
  };
  for (const Case& c : cases) {
    testing::ScratchDir other;
    // Each case uses a fresh directory. Reassigning dir_ points File, Put and Open at it, and the
    // Close at the end of the loop lets base_ open again.
    dir_ = other.MakeDir("hudson");
    Put(c.name, c.bytes);
    EXPECT_EQ(Open(1), c.opens) << c.name << " of " << c.bytes.size() << " bytes";
    EXPECT_EQ(File(c.name), c.bytes) << c.name;
    EXPECT_EQ(testing::ExistsRaw(dir_ + "/MSGINFO.BBS"), c.opens) << c.name;
    base_.Close();
  }
}

// Only boards 1 through 200 exist, the same 200 that MSGINFO.BBS and LASTREAD.BBS hold counts for.
TEST_F(HudsonBase, BoardsOutsideOneTo200DoNotOpen) {
  EXPECT_FALSE(Open(0));
  EXPECT_FALSE(Open(201));
  EXPECT_TRUE(Open(200));
}

TEST_F(HudsonBase, ReadsAHandBuiltBase) {
  HudsonFixture f;
  // Board 2: a received netmail from a remote node (two blocks, a line across the block
  // boundary), a message of board 3 between, and a local netmail already sent.
  HudsonHdr first = Hdr(10, 2, "Secret");
  first.time = " 9:05";
  first.date = "05-01-94";
  first.nextReply = 12;
  first.msgAttr = kNetmail | kPrivate;
  // The MSGID line is 27 characters and "Status\r" is 7. With the 281 characters of this line the
  // text comes to 315, so it takes two 255-character blocks and this line crosses from the first
  // into the second.
  const std::string longLine(280, 'L');
  f.Add(first, "\x01MSGID: 2:5020/42 12345678\rStatus\r" + longLine + "\r");
  f.Add(Hdr(11, 3, "other board"), "elsewhere\r");
  HudsonHdr second = Hdr(12, 2, "Answer", kNetmail | kLocal);
  second.netAttr = testing::kHudsonNetSent;
  second.prevReply = 10;
  second.date = "12-13-26";
  second.time = "19:20";
  f.Add(second, "Thanks\r");
  f.WriteTo(dir_);
  std::string lastread(400, '\0');
  // Board 2's lastread word sits at bytes 2 and 3.
  lastread[2] = 11;  // board 2: lastread 11, between the two messages
  Put("LASTREAD.BBS", lastread);

  ASSERT_TRUE(Open(2));
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{10, 12}));
  // Positions are counted from 1, so position 1 is message 10 and GoTo(2) later reaches message
  // 12.
  EXPECT_EQ(base_.current(), 1);
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.from, "Bob Remote");
  EXPECT_EQ(work_.to, "KTB");
  EXPECT_EQ(work_.subject, "Secret");
  EXPECT_EQ(work_.date.year, 1994);
  EXPECT_EQ(work_.date.month, 5);
  EXPECT_EQ(work_.date.day, 1);
  EXPECT_EQ(work_.date.hour, 9);
  EXPECT_EQ(work_.date.minute, 5);
  EXPECT_EQ(FormatAddress(work_.orig), "2:5020/42");
  EXPECT_EQ(FormatAddress(work_.dest), "2:332/100");
  EXPECT_EQ(work_.attributes, kMsgPrivate);  // received from elsewhere: not sent by us
  // Reply links are turned from message numbers into positions: nextReply 12 becomes firstReply 2,
  // and prevReply 10 becomes replyTo 1.
  EXPECT_EQ(work_.firstReply, 2);
  EXPECT_EQ(work_.msgId.seq, 0x12345678u);
  EXPECT_EQ(work_.text, "\x01MSGID: 2:5020/42 12345678\rStatus\r" + longLine + "\r");

  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.ReadCurrent());
  // Two-digit years below 80 fall in the 2000s, so "26" reads as 2026 and "94" as 1994.
  EXPECT_EQ(work_.date.year, 2026);  // not 1926
  EXPECT_EQ(work_.date.hour, 19);
  EXPECT_EQ(work_.replyTo, 1);
  EXPECT_EQ(work_.attributes, kMsgLocal | kMsgSent);
  EXPECT_EQ(work_.text, "Thanks\r");

  // Echomail and local messages take no origin from the header.
  base_.Close();
  // The same header read as echomail gives orig.net 0 but keeps the destination.
  ASSERT_TRUE(Open(2, kKindEcho));
  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.orig.net, 0);
  EXPECT_EQ(FormatAddress(work_.dest), "2:332/100");
}

TEST_F(HudsonBase, FindsTheFilesInAnyLetterCase) {
  WriteBase({Hdr(1, 1, "lower case")});
  for (const char* name : {"MSGINFO.BBS", "MSGIDX.BBS", "MSGHDR.BBS", "MSGTXT.BBS", "MSGTOIDX.BBS"}) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::filesystem::rename(dir_ + "/" + name, dir_ + "/" + lower);
  }
  ASSERT_TRUE(Open(1));
  MessageSummary s;
  ASSERT_TRUE(base_.ReadSummary(1, s));
  EXPECT_EQ(s.subject, "lower case");
  // Open neither renames the lower-case files nor creates upper-case copies beside them.
  EXPECT_EQ(testing::Entries(dir_), (std::vector<std::string>{"LASTREAD.BBS", "msghdr.bbs", "msgidx.bbs",
                                                              "msginfo.bbs", "msgtoidx.bbs", "msgtxt.bbs"}));
}

TEST_F(HudsonBase, ANetmailIsStoredByTheLayout) {
  // Message 1 already sits on board 3, so the new message gets number 2 and the next header
  // record, text block and index entry.
  WriteBase({Hdr(1, 3, "on board 3")});
  ASSERT_TRUE(Open(5));
  Message m = Netmail("KTB report message. (1/0)");
  ASSERT_TRUE(base_.AppendMessage(m));
  EXPECT_EQ(base_.numbers(), std::vector<uint32_t>{2});

  const std::string info = File("MSGINFO.BBS");
  // MSGINFO.BBS holds low, high and active at offsets 0, 2 and 4, then board n's count at 6 + 2 *
  // (n - 1).
  EXPECT_EQ(U16At(info, 0), 1);                // low
  EXPECT_EQ(U16At(info, 2), 2);                // high
  EXPECT_EQ(U16At(info, 4), 2);                // active
  EXPECT_EQ(U16At(info, 6 + 2 * 2), 1);        // board 3
  EXPECT_EQ(U16At(info, 6 + 4 * 2), 1);        // board 5
  EXPECT_EQ(HudsonIndexOf(File("MSGIDX.BBS")), (Index{{1, 3}, {2, 5}}));
  // MSGTOIDX.BBS holds one 36-byte record per header (a length byte and 35 characters). The new
  // message's record is the second one.
  EXPECT_EQ(File("MSGTOIDX.BBS").substr(36), PascalField("Ann Example", 36));
  // NETMAIL.BBS lists header record positions, not message numbers, and record 1 is the new
  // header.
  EXPECT_EQ(HudsonExportListOf(File("NETMAIL.BBS")), std::vector<uint16_t>{1});
  EXPECT_FALSE(testing::ExistsRaw(dir_ + "/ECHOMAIL.BBS"));

  const HudsonHdr h = Header(1);
  EXPECT_EQ(h.number, 2);
  EXPECT_EQ(h.prevReply, 0);
  EXPECT_EQ(h.nextReply, 0);
  // Message 1 filled block 0, so the new text starts at block 1.
  EXPECT_EQ(h.startBlock, 1);
  EXPECT_EQ(h.destZone, 2);
  EXPECT_EQ(h.destNet, 332);
  EXPECT_EQ(h.destNode, 200);
  EXPECT_EQ(h.origZone, 2);
  EXPECT_EQ(h.origNet, 332);
  EXPECT_EQ(h.origNode, 100);
  EXPECT_EQ(h.cost, 0);
  EXPECT_EQ(h.msgAttr, kNetUnsent | kNetmail | kPrivate | kLocal);  // waiting for export
  EXPECT_EQ(h.netAttr, 0);
  EXPECT_EQ(h.board, 5);
  EXPECT_EQ(h.time, "09:05");
  EXPECT_EQ(h.date, "12-13-26");
  EXPECT_EQ(h.to, "Ann Example");
  EXPECT_EQ(h.from, "KTB");
  EXPECT_EQ(h.subject, "KTB report message. (1/0)");
  const std::string text = HudsonTextOf(File("MSGTXT.BBS"), h);
  EXPECT_EQ(text.rfind("\x01INTL 2:332/200 2:332/100\r", 0), 0u) << text;
  EXPECT_NE(text.find("\rStatus\rDone!\r"), std::string::npos) << text;
  EXPECT_NE(text.find("\r--- KTB V3.10"), std::string::npos) << text;
  // Each 256-byte block holds a length byte and up to 255 characters, so the block count is the
  // text length divided by 255, rounded up.
  EXPECT_EQ(h.blockCount, (text.size() + 254) / 255);
  // The file holds message 1's single block plus the new message's blocks.
  EXPECT_EQ(File("MSGTXT.BBS").size(), (1u + h.blockCount) * 256);

  // Marking it received changes its attribute bytes only; a rewrite lists it for export
  // again (the tosser skips what is not waiting).
  ASSERT_TRUE(base_.GoTo(1));
  ASSERT_TRUE(base_.ReadCurrent());
  // Changing only the attribute bits keeps NETMAIL.BBS as it was.
  ASSERT_TRUE(base_.SetAttributes(1, work_.attributes | kMsgReceived, 0));
  EXPECT_EQ(Header(1).msgAttr, kNetUnsent | kNetmail | kPrivate | kLocal | kReceived);
  EXPECT_EQ(HudsonExportListOf(File("NETMAIL.BBS")), std::vector<uint16_t>{1});
  ASSERT_TRUE(base_.ReadCurrent());
  // A rewrite adds the same header record to the export list a second time.
  ASSERT_TRUE(base_.RewriteCurrent());
  EXPECT_EQ(HudsonExportListOf(File("NETMAIL.BBS")), (std::vector<uint16_t>{1, 1}));
}

TEST_F(HudsonBase, EchomailGoesOnTheEchomailListAndLocalMessagesOnNone) {
  ASSERT_TRUE(Open(1, kKindEcho));
  Message echo = Netmail("echo");
  echo.originText = "Test node";
  ASSERT_TRUE(base_.AppendMessage(echo));
  // On an echo board the pending bit is the echomail one rather than kNetUnsent, and the header
  // goes onto ECHOMAIL.BBS.
  EXPECT_EQ(Header(0).msgAttr, testing::kHudsonMsgEchoUnsent | kPrivate | kLocal);
  EXPECT_EQ(HudsonExportListOf(File("ECHOMAIL.BBS")), std::vector<uint16_t>{0});
  base_.Close();
  ASSERT_TRUE(Open(2, kKindLocal));
  Message local = Local("local", "hello\r");
  ASSERT_TRUE(base_.AppendMessage(local));
  // The local board's message adds nothing to ECHOMAIL.BBS and creates no NETMAIL.BBS.
  EXPECT_EQ(HudsonExportListOf(File("ECHOMAIL.BBS")), std::vector<uint16_t>{0});
  EXPECT_FALSE(testing::ExistsRaw(dir_ + "/NETMAIL.BBS"));
}

TEST_F(HudsonBase, A600CharacterTextTakesThreeBlocks) {
  ASSERT_TRUE(Open(1, kKindLocal));
  std::string text;
  // Six lines of 99 letters and a carriage return make 600 characters, which split into blocks of
  // 255, 255 and 90.
  for (int i = 0; i < 6; ++i) text += std::string(99, static_cast<char>('a' + i)) + "\r";
  ASSERT_EQ(text.size(), 600u);
  Message m = Local("long", text);
  ASSERT_TRUE(base_.AppendMessage(m));
  const std::string blocks = File("MSGTXT.BBS");
  ASSERT_EQ(blocks.size(), 768u);
  EXPECT_EQ(static_cast<unsigned char>(blocks[0]), 255);
  EXPECT_EQ(static_cast<unsigned char>(blocks[256]), 255);
  EXPECT_EQ(static_cast<unsigned char>(blocks[512]), 90);
  // The text ends at byte 603, one length byte and 90 characters into the third block. The
  // remaining 165 bytes of the 768 are zero.
  EXPECT_EQ(blocks.substr(603), std::string(165, '\0'));
  EXPECT_EQ(Header(0).startBlock, 0);
  EXPECT_EQ(Header(0).blockCount, 3);
  EXPECT_EQ(HudsonTextOf(blocks, Header(0)), text);
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.text, text);
}

TEST_F(HudsonBase, AMessageDeletedByAnotherProgramDropsOutAtTheFirstRead) {
  WriteBase({Hdr(1, 4, "one"), Hdr(2, 4, "two"), Hdr(3, 4, "three")});
  const std::string info = File("MSGINFO.BBS");
  ASSERT_TRUE(Open(4));
  // Another program sets the deleted bit of "two" and leaves the index as it was.
  std::string headers = File("MSGHDR.BBS");
  // The message attribute byte sits at offset 24 of a 187-byte header record, so this byte belongs
  // to the second record.
  headers[187 + 24] = static_cast<char>(kNetmail | kDeleted);
  Put("MSGHDR.BBS", headers);

  MessageSummary s;
  // The first read finds the deleted bit and reports failure. The base then drops the message from
  // its list, so position 2 now means "three".
  EXPECT_FALSE(base_.ReadSummary(2, s));
  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.subject, "three");
  EXPECT_EQ(base_.current(), 2);
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{1, 3}));
  // The base marks the index entry's board 0xFF but leaves MSGINFO.BBS alone, because the counts
  // already left the message out.
  EXPECT_EQ(HudsonIndexOf(File("MSGIDX.BBS")), (Index{{1, 4}, {2, 0xFF}, {3, 4}}));
  EXPECT_EQ(File("MSGINFO.BBS"), info);  // the other program counted its deletion
  base_.Close();
  ASSERT_TRUE(Open(4));
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{1, 3}));
}

TEST_F(HudsonBase, AnIndexEntryMarkedByAnotherProgramIsNotListed) {
  WriteBase({Hdr(1, 4, "one"), Hdr(2, 4, "two")});
  std::string index = File("MSGIDX.BBS");
  // Index entries are 3 bytes (a little-endian number, then a board), so bytes 3 and 4 are the
  // second entry's number.
  index[3] = index[4] = static_cast<char>(0xFF);  // number 0xFFFF: deleted
  Put("MSGIDX.BBS", index);
  ASSERT_TRUE(Open(4));
  EXPECT_EQ(base_.numbers(), std::vector<uint32_t>{1});
}

TEST_F(HudsonBase, ARewriteThatGrowsPastItsBlocksMovesToTheEnd) {
  WriteBase({Hdr(1, 1, "short"), Hdr(2, 1, "second")});
  const std::string before = File("MSGTXT.BBS");
  ASSERT_TRUE(Open(1, kKindLocal));
  ASSERT_TRUE(base_.ReadCurrent());
  // The new text is 6 + 300 + 1 = 307 characters and needs two blocks. Block 0 has room for one
  // and message 2 follows it, so the text goes to new blocks 2 and 3.
  const std::string longer = "short\r" + std::string(300, 'g') + "\r";
  work_.text = longer;
  ASSERT_TRUE(base_.RewriteCurrent());
  EXPECT_EQ(Header(0).startBlock, 2);
  EXPECT_EQ(Header(0).blockCount, 2);
  EXPECT_EQ(File("MSGTXT.BBS").substr(0, 512), before);  // the old blocks and the next message stay
  EXPECT_EQ(HudsonTextOf(File("MSGTXT.BBS"), Header(0)), longer);
  EXPECT_EQ(HudsonTextOf(File("MSGTXT.BBS"), Header(1)), "second\r");

  // A text that fits stays where it is.
  ASSERT_TRUE(base_.ReadCurrent());
  work_.text = "tiny\r";
  ASSERT_TRUE(base_.RewriteCurrent());
  EXPECT_EQ(Header(0).startBlock, 2);
  EXPECT_EQ(Header(0).blockCount, 1);
  // "tiny\r" fits in the two blocks the message already holds, so it stays at block 2 and the file
  // stays 4 blocks long.
  EXPECT_EQ(File("MSGTXT.BBS").size(), 4u * 256);
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.text, "tiny\r");
}

TEST_F(HudsonBase, AttributeChangesKeepTheBitsOnlyHudsonHas) {
  struct Case {
    const char* what;
    uint8_t msgAttr, netAttr;
    uint16_t add;             // added to the attributes read
    uint8_t wantMsg, wantNet;
  };
  const Case cases[] = {
      // A command message that came in: marking it received must not queue it for export.
      {"received netmail", kNetmail | kPrivate, 0, kMsgReceived, kNetmail | kPrivate | kReceived, 0},
      {"bits nobody maps", kNetmail | 0x80, 0x80, kMsgReceived, kNetmail | 0x80 | kReceived, 0x80},
      // A message marked sent is no longer waiting.
      {"local netmail sent", kNetmail | kNetUnsent | kLocal, 0, kMsgSent, kNetmail | kLocal,
       testing::kHudsonNetSent},
  };
  for (const Case& c : cases) {
    HudsonFixture f;
    HudsonHdr h = Hdr(1, 1, c.what, c.msgAttr);
    h.netAttr = c.netAttr;
    f.Add(h, "text\r");
    f.WriteTo(dir_);
    for (bool rewrite : {false, true}) {
      ASSERT_TRUE(Open(1));
      ASSERT_TRUE(base_.ReadCurrent()) << c.what;
      work_.attributes |= c.add;
      // Each case is run through both SetAttributes and RewriteCurrent, on the same starting
      // header.
      ASSERT_TRUE(rewrite ? base_.RewriteCurrent() : base_.SetAttributes(1, work_.attributes, 0)) << c.what;
      EXPECT_EQ(Header(0).msgAttr, c.wantMsg) << c.what << (rewrite ? " (rewrite)" : "");
      EXPECT_EQ(Header(0).netAttr, c.wantNet) << c.what << (rewrite ? " (rewrite)" : "");
      base_.Close();
      // The fixture is written again so the second pass starts from the same bytes.
      f.WriteTo(dir_);
    }
  }
}

TEST_F(HudsonBase, AppendsThatWouldOverflowTheSixteenBitFieldsAreRefused) {
  struct Case {
    const char* what;
    uint64_t textSize;    // MSGTXT.BBS made this long (sparse)
    uint64_t headers;     // MSGHDR.BBS made this many records long (sparse)
    uint16_t high;        // MSGINFO's highest number
    size_t textLength;
    bool stored;
  };
  // Start blocks, message numbers and header record positions are 16-bit, so 65536 blocks of 256
  // bytes (16 MiB) is the most the text file can address.
  const uint64_t kBlocks = 65536;
  // A file of 65535 blocks leaves room for one more block: 255 characters fit in it and 256 need
  // two. The highest number 65534 is refused because the number after it would be 0xFFFF, the
  // index's deletion mark. Header record 65535 is the last position that fits in 16 bits.
  const Case cases[] = {
      {"text ends at 16 MiB", (kBlocks - 1) * 256, 1, 1, 255, true},
      {"text past 16 MiB", (kBlocks - 1) * 256, 1, 1, 256, false},
      {"text file full", kBlocks * 256, 1, 1, 10, false},
      {"last number", 256, 1, 65533, 10, true},
      {"numbers used up", 256, 1, 65534, 10, false},
      {"last header record", 256, 65535, 1, 10, true},
      {"header records used up", 256, 65536, 1, 10, false},
  };
  for (const Case& c : cases) {
    testing::ScratchDir other;
    dir_ = other.MakeDir("hudson");
    HudsonFixture f;
    f.Add(Hdr(1, 1, "first"), "x\r");
    f.high = c.high;
    f.WriteTo(dir_);
    // MakeSparse sets the file's length without writing its data, so these large files cost no
    // disk space.
    ASSERT_TRUE(testing::MakeSparse(dir_ + "/MSGTXT.BBS", static_cast<off_t>(c.textSize)));
    ASSERT_TRUE(testing::MakeSparse(dir_ + "/MSGHDR.BBS", static_cast<off_t>(c.headers * 187)));
    const std::string index = File("MSGIDX.BBS");
    ASSERT_TRUE(Open(1, kKindLocal));
    Message m = Local("new", std::string(c.textLength - 1, 'n') + "\r");
    EXPECT_EQ(base_.AppendMessage(m), c.stored) << c.what;
    EXPECT_EQ(base_.count(), c.stored ? 2 : 1) << c.what;
    // A refused append leaves the index, the text file's length and the log's "message not
    // written" line as they were. A stored one changes all three.
    EXPECT_EQ(File("MSGIDX.BBS") == index, !c.stored) << c.what;
    EXPECT_EQ(std::filesystem::file_size(dir_ + "/MSGTXT.BBS") == c.textSize, !c.stored) << c.what;
    EXPECT_EQ(Log().find("message not written") != std::string::npos, !c.stored) << c.what << "\n" << Log();
    base_.Close();
    // The log is emptied so the next case searches only its own lines.
    WriteRaw(scratch_ / "KTB.LOG", "");
  }
}

TEST_F(HudsonBase, DamagedHeadersAndTextsReadCleanly) {
  WriteBase({Hdr(1, 1, "abc")});
  std::string headers = File("MSGHDR.BBS");
  // The to and subject fields are filled to their full widths, 35 and 72 characters.
  headers.replace(43, 35, std::string(35, 'T'));
  headers.replace(115, 72, std::string(72, 'S'));
  // These are the length bytes of the time, to and subject fields, all set to 255.
  headers[27] = headers[42] = headers[114] = static_cast<char>(0xFF);  // time, to, subject lengths
  headers[10] = headers[11] = static_cast<char>(0xFF);                  // 65535 blocks
  Put("MSGHDR.BBS", headers);
  std::string text = File("MSGTXT.BBS");
  // The first block's length byte claims 255 characters, but only "abc\r" was written there. The
  // rest of the block is whatever follows.
  text[0] = static_cast<char>(0xFF);  // a length byte past the block's text
  Put("MSGTXT.BBS", text);
  ASSERT_TRUE(Open(1));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.to.size(), 35u);
  // The header field holds 72 characters, but the message's subject keeps 71.
  EXPECT_EQ(work_.subject.size(), 71u);  // the field of the message holds 71
  EXPECT_EQ(work_.text.substr(0, 4), "abc\r");
}

TEST_F(HudsonBase, CountsStayExactOnAppendAndDelete) {
  WriteBase({Hdr(1, 5, "a"), Hdr(2, 6, "b"), Hdr(3, 5, "c")});
  auto counts = [this] {
    const std::string info = File("MSGINFO.BBS");
    // The counts read are high, active, and the counts of boards 5 and 6.
    return std::vector<uint16_t>{U16At(info, 2), U16At(info, 4), U16At(info, 6 + 4 * 2), U16At(info, 6 + 5 * 2)};
  };
  EXPECT_EQ(counts(), (std::vector<uint16_t>{3, 3, 2, 1}));  // high, active, board 5, board 6
  ASSERT_TRUE(Open(5));
  // Meanwhile another program counts a message of board 6 in MSGINFO.BBS.
  std::string info = File("MSGINFO.BBS");
  // The other program adds one to board 6 and one to active, and leaves high at 3.
  info[6 + 5 * 2] = 2;
  info[4] = 4;
  Put("MSGINFO.BBS", info);
  Message m = Netmail("new");
  ASSERT_TRUE(base_.AppendMessage(m));
  // The append reads MSGINFO.BBS again under its lock, so it adds to the other program's counts:
  // high 4, active 5, board 5 goes from 2 to 3.
  EXPECT_EQ(counts(), (std::vector<uint16_t>{4, 5, 3, 2}));
  ASSERT_TRUE(base_.GoTo(1));
  ASSERT_TRUE(base_.DeleteCurrent());
  // Deleting message 1 of board 5 takes one from active and from board 5, and leaves high
  // unchanged.
  EXPECT_EQ(counts(), (std::vector<uint16_t>{4, 4, 2, 2}));
  EXPECT_EQ(Header(0).msgAttr, kNetmail | kDeleted);
  EXPECT_EQ(HudsonIndexOf(File("MSGIDX.BBS"))[0], (std::pair<uint16_t, uint8_t>{1, 0xFF}));

  // A message another program deleted meanwhile is not counted twice.
  std::string headers = File("MSGHDR.BBS");
  // This is record 2, message 3, which is now at position 1 of board 5.
  headers[2 * 187 + 24] = static_cast<char>(kNetmail | kDeleted);
  Put("MSGHDR.BBS", headers);
  ASSERT_TRUE(base_.GoTo(1));
  ASSERT_TRUE(base_.DeleteCurrent());
  // The header already carries the deleted bit, so the delete changes no counts but still drops
  // the message from the list.
  EXPECT_EQ(counts(), (std::vector<uint16_t>{4, 4, 2, 2}));
  EXPECT_EQ(base_.numbers(), std::vector<uint32_t>{4});
}

TEST_F(HudsonBase, ANewMessageTakesTheNumberAfterTheHighestInUse) {
  HudsonFixture f;
  f.Add(Hdr(7, 9, "other board"), "x\r");
  // MSGINFO.BBS says 3, but the index holds 7, so the new number comes from the index: 8.
  f.high = 3;  // behind the index: never reuse a number
  f.WriteTo(dir_);
  ASSERT_TRUE(Open(1));
  Message m = Netmail("new");
  ASSERT_TRUE(base_.AppendMessage(m));
  EXPECT_EQ(base_.numbers(), std::vector<uint32_t>{8});
  EXPECT_EQ(U16At(File("MSGINFO.BBS"), 2), 8);
}

TEST_F(HudsonBase, ChangesOfAnotherProgramAreSeenAtTheNextLock) {
  HudsonFixture f = WriteBase({Hdr(1, 1, "one")});
  ASSERT_TRUE(Open(1));
  // Another program appends message 2 to the board.
  f.Add(Hdr(2, 1, "two"), "2\r");
  f.WriteTo(dir_);
  // The index file's time is moved back 100 seconds so the base sees that the index changed.
  TouchIndex();
  // Without a lock the base keeps its old list of one message.
  EXPECT_EQ(base_.count(), 1);
  Message m = Netmail("three");
  // The append takes the lock, reads the other program's message 2, and numbers its own message 3.
  ASSERT_TRUE(base_.AppendMessage(m));
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{1, 2, 3}));
  MessageSummary s;
  ASSERT_TRUE(base_.ReadSummary(2, s));
  EXPECT_EQ(s.subject, "two");
  EXPECT_EQ(HudsonIndexOf(File("MSGIDX.BBS")), (Index{{1, 1}, {2, 1}, {3, 1}}));
}

TEST_F(HudsonBase, OnlyTheFirstCapacityMessagesAreListedAndTheCutIsLogged) {
  WriteBase({Hdr(1, 1, "m"), Hdr(2, 1, "m"), Hdr(3, 1, "m"), Hdr(4, 1, "m"), Hdr(5, 1, "m")});
  ASSERT_TRUE(Open(1, kKindNet, 3));
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{1, 2, 3}));
  // Messages past the capacity are not listed, and the log names the message count found and the
  // capacity kept.
  EXPECT_NE(Log().find("holds 5 messages: only the first 3 are seen"), std::string::npos) << Log();
}

// A write lock of byte 0, the base lock.
struct flock ByteZero() {
  // A write lock on the first byte only.
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  return fl;
}

// The lock another open file description of MSGINFO.BBS (another program) finds on byte 0.
int LockedBy(const std::string& path) {
  // F_OFD_GETLK reports a lock held elsewhere that would conflict with this write lock, or F_UNLCK
  // if there is none. The function returns -1 if the call fails.
  const int fd = open(path.c_str(), O_RDWR);
  struct flock fl = ByteZero();
  const int r = fcntl(fd, F_OFD_GETLK, &fl);
  close(fd);
  return r == 0 ? fl.l_type : -1;
}

TEST_F(HudsonBase, TheLockIsByteZeroOfTheInfoFile) {
  ASSERT_TRUE(Open(1));
  const std::string info = dir_ + "/MSGINFO.BBS";
  EXPECT_EQ(LockedBy(info), F_UNLCK);
  ASSERT_TRUE(base_.Lock());
  EXPECT_EQ(LockedBy(info), F_WRLCK);
  base_.Unlock();
  EXPECT_EQ(LockedBy(info), F_UNLCK);
}

TEST_F(HudsonBase, AChangeWaitsForAnotherProgramsLockThenFails) {
  ASSERT_TRUE(Open(1));
  const int other = open((dir_ + "/MSGINFO.BBS").c_str(), O_RDWR);
  struct flock fl = ByteZero();
  // The lock is taken on a separate open file description, so the base's own process meets it as
  // another holder's lock.
  ASSERT_EQ(fcntl(other, F_OFD_SETLK, &fl), 0);
  Message m = Netmail("waits");
  EXPECT_FALSE(base_.AppendMessage(m));  // after ten tries, one second apart
  // The failed append writes nothing to the index.
  EXPECT_EQ(File("MSGIDX.BBS"), "");
  close(other);
  // Closing the descriptor releases its lock, and the same message can then be appended.
  EXPECT_TRUE(base_.AppendMessage(m));
}

TEST_F(HudsonBase, BoardsOfOneDirectoryShareItsFiles) {
  MessageBase echo;
  ASSERT_TRUE(Open(1));
  BaseLocation where;
  where.letter = 'Q';
  where.path = scratch_ / "HUDSON";  // another spelling of the same directory
  where.board = 2;
  Message echoWork;
  ASSERT_TRUE(echo.Open(where, echoWork, kKindEcho));
  // While the netmail board holds the lock, the echo board of the same process goes on.
  ASSERT_TRUE(base_.Lock());
  Message e = Netmail("echo");
  ASSERT_TRUE(echo.AppendMessage(e));
  base_.Unlock();
  Message n = Netmail("net");
  ASSERT_TRUE(base_.AppendMessage(n));
  EXPECT_EQ(echo.numbers(), std::vector<uint32_t>{1});
  // Message numbers are shared by all boards of the directory: the echo message takes 1 and the
  // netmail takes 2.
  EXPECT_EQ(base_.numbers(), std::vector<uint32_t>{2});
  const std::string info = File("MSGINFO.BBS");
  EXPECT_EQ(U16At(info, 2), 2);
  EXPECT_EQ(U16At(info, 4), 2);
  // Boards 1 and 2 each count one message, at offsets 6 and 8.
  EXPECT_EQ(U16At(info, 6), 1);
  EXPECT_EQ(U16At(info, 8), 1);
  base_.Close();
  Message e2 = Netmail("echo 2");
  ASSERT_TRUE(echo.AppendMessage(e2));
  // With the other base closed, the echo base numbers its next message after the highest in use,
  // 3.
  EXPECT_EQ(echo.numbers(), (std::vector<uint32_t>{1, 3}));
}

}  // namespace
}  // namespace ktb

// The Squish base against bases built byte by byte from the published layout (there is no
// Squish peer to test against): what a new base, an append, a delete, a rewrite and an
// attribute change write, what the reader makes of a base another program wrote, and the
// numbering, trimming and frame-reuse rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "msgbase/attributes.h"
#include "msgbase/base_format.h"
#include "msgbase/kludges.h"
#include "msgbase/message.h"
#include "msgbase/message_base.h"
#include "msgbase/squish.h"
#include "msgbase/tests/support/foreign_lock.h"
#include "tests/support/scratch.h"
#include "tests/support/squish_bytes.h"

namespace ktb {
namespace {

using testing::BuildSquishBase;
using testing::Entries;
using testing::PokeU32;
using testing::ReadRaw;
using testing::ScratchDir;
using testing::SqFiles;
using testing::SqFrameAt;
using testing::SqFrameHeader;
using testing::SqFrameHeaderBytes;
using testing::SqHeader;
using testing::SqHeaderBytes;
using testing::SqHeaderOf;
using testing::SqMessageAt;
using testing::SqMessagesOf;
using testing::SqMsg;
using testing::SqRecordBytes;
using testing::SqRecordsOf;
using testing::SqXmsgBytes;
using testing::WriteRaw;
using testing::WriteSquishBase;

// 13 Dec 2026 12:00:30 as the XMSG stores it: DOS date in the low word (day + month * 32 +
// (year - 1980) * 512), DOS time in the high word (seconds / 2 + minute * 32 + hour * 2048).
constexpr uint32_t kDosDate = 13 + 12 * 32 + (2026 - 1980) * 512;
constexpr uint32_t kDosTime = 30 / 2 + 0 * 32 + 12 * 2048;
constexpr uint32_t kWritten = kDosDate | (kDosTime << 16);

// A message as a tosser stores it: numbered uid, to the robot.
SqMsg Stored(uint32_t uid, std::string subject, std::string text = "Status\r", uint32_t slack = 0) {
  SqMsg m;
  m.uid = uid;
  m.from = "Ann Example";
  m.to = "KTB";
  m.subject = std::move(subject);
  m.orig = {2, 332, 200, 0};
  m.dest = {2, 332, 100, 0};
  m.written = kWritten;
  m.ftsDate = "13 Dec 26  12:00:30";
  m.control = std::string("\x01INTL 2:332/100 2:332/200\x01MSGID: 2:332/200 0000abc") + std::to_string(uid) + '\0';
  m.text = std::move(text) + '\0';
  m.slack = slack;
  return m;
}

class SquishBase : public ::testing::Test {
 protected:
  bool Open(uint8_t kind = kKindNet, uint16_t capacity = kBaseCapacity) {
    BaseLocation where;
    where.letter = 'S';
    where.path = stem_;
    return base_.Open(where, work_, kind, capacity);
  }
  std::string Sqd() const { return ReadRaw(stem_ + ".sqd"); }
  std::string Sqi() const { return ReadRaw(stem_ + ".sqi"); }
  void Put(const SqFiles& f) const { WriteSquishBase(stem_, f); }

  // A local message (no kludges of its own but the PID and FDN lines, no tear line).
  static Message Local(std::string_view subject, std::string_view line) {
    Message m;
    m.from = "KTB";
    m.to = "Ann Example";
    m.subject = std::string(subject);
    m.date = {30, 0, 12, 13, 12, 2026};
    m.orig = {2, 332, 100, 0, ""};
    m.dest = {2, 332, 200, 0, ""};
    m.attributes = kMsgPrivate | kMsgLocal;
    m.pid = "KTB 3.10";
    m.fdn = "FILES";
    AddLine(m, line);
    return m;
  }

  ScratchDir dir_;
  std::string stem_ = dir_ / "netmail";
  Message work_;
  MessageBase base_;
};

TEST_F(SquishBase, ANewBaseIsTheBareHeaderAndAnEmptyIndexWithLowerCaseNames) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(base_.count(), 0);
  EXPECT_EQ(base_.path(), stem_);
  SqHeader h;
  h.name = stem_;
  EXPECT_EQ(Sqd(), SqHeaderBytes(h));  // length 256, next UMSGID 1, end 256, frame header 28
  EXPECT_EQ(Sqi(), "");
  EXPECT_EQ(Entries(dir_.path()), (std::vector<std::string>{"netmail.sqd", "netmail.sqi"}));
}

TEST_F(SquishBase, TheFirstMessageIsFramedAt256ByteForByte) {
  ASSERT_TRUE(Open(kKindLocal));
  Message m = Local("Report", "line one");
  ASSERT_TRUE(base_.AppendMessage(m));
  EXPECT_EQ(base_.numbers(), std::vector<uint32_t>{1});

  // The control information: the two leading kludge lines without their CRs, then a NUL.
  const std::string control = std::string("\x01PID: KTB 3.10\x01" "FDN: FILES") + '\0';
  const std::string text = std::string("line one\r") + '\0';
  SqFrameHeader f;
  f.messageLength = static_cast<uint32_t>(238 + control.size() + text.size());
  f.frameLength = f.messageLength;
  f.controlLength = static_cast<uint32_t>(control.size());
  SqMsg x;
  x.attr = kMsgPrivate | kMsgLocal;
  x.from = "KTB";
  x.to = "Ann Example";
  x.subject = "Report";
  x.orig = {2, 332, 100, 0};
  x.dest = {2, 332, 200, 0};
  x.written = kWritten;
  x.ftsDate = "13 Dec 26  12:00:30";
  SqHeader h;
  h.name = stem_;
  h.messages = h.highest = 1;
  h.nextUid = 2;
  h.firstFrame = h.lastFrame = 256;
  h.end = 256 + 28 + f.frameLength;
  EXPECT_EQ(Sqd(), SqHeaderBytes(h) + SqFrameHeaderBytes(f) + SqXmsgBytes(x) + control + text);
  EXPECT_EQ(Sqi(), SqRecordBytes({256, 1, 0x6cf05765}));  // SquishHash("Ann Example")

  base_.Close();
  ASSERT_TRUE(Open(kKindLocal));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.pid, "KTB 3.10");
  EXPECT_EQ(work_.fdn, "FILES");
  EXPECT_EQ(work_.date.second, 30);
  EXPECT_EQ(work_.text, "\x01PID: KTB 3.10\r\x01" "FDN: FILES\rline one\r");
}

TEST_F(SquishBase, TheAddresseeHashTakesBytesUnsignedAndLettersInLowerCase) {
  EXPECT_EQ(SquishHash(""), 0u);
  EXPECT_EQ(SquishHash("KTB"), 0x72a2u);
  EXPECT_EQ(SquishHash("ktb"), 0x72a2u);
  EXPECT_EQ(SquishHash("Ann Example"), 0x6cf05765u);
  EXPECT_EQ(SquishHash("A very long addressee name here"), 0x0ffffe85u);
  EXPECT_EQ(SquishHash("J\x9crgen"), 0x07438dbeu);
}

TEST_F(SquishBase, ReadsABaseAnotherProgramWrote) {
  SqMsg first = Stored(5, "Command", "Status\r\n\x8d" "Files\r");
  first.attr = 0x00010000 | kMsgPrivate;  // another program's bit above the Fido word
  first.control = std::string("\x01INTL 2:332/100 2:332/200\x01MSGID: 2:332/200 12345678\x01" "FLAGS DIR,KFS") + '\0';
  first.replies[0] = 9;
  SqMsg second = Stored(9, "Re: Command");
  second.replyTo = 5;
  second.written = 0;  // only the text form of the date
  second.ftsDate = "01 Feb 99  23:58:10";
  Put(BuildSquishBase({first, second}));

  ASSERT_TRUE(Open());
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{5, 9}));
  ASSERT_TRUE(base_.GoTo(1));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.from, "Ann Example");
  EXPECT_EQ(work_.to, "KTB");
  EXPECT_EQ(work_.subject, "Command");
  EXPECT_TRUE(AddressEqual(work_.orig, address{2, 332, 200, 0, ""})) << FormatAddress(work_.orig);
  EXPECT_TRUE(AddressEqual(work_.dest, address{2, 332, 100, 0, ""})) << FormatAddress(work_.dest);
  EXPECT_EQ(work_.date.year, 2026);
  EXPECT_EQ(work_.date.month, 12);
  EXPECT_EQ(work_.date.day, 13);
  EXPECT_EQ(work_.date.hour, 12);
  EXPECT_EQ(work_.date.second, 30);
  EXPECT_EQ(work_.attributes, kMsgPrivate);
  EXPECT_EQ(work_.extFlags, kExtDirect | kExtKillFile);
  EXPECT_EQ(work_.msgId.seq, 0x12345678u);
  EXPECT_EQ(work_.firstReply, 2);
  EXPECT_EQ(work_.replyCount, 1);
  EXPECT_NE(work_.text.find("\x01" "FLAGS DIR,KFS\rStatus\rFiles\r"), std::string::npos) << work_.text;

  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.replyTo, 1);
  EXPECT_EQ(work_.date.year, 1999);
  EXPECT_EQ(work_.date.minute, 58);
  EXPECT_EQ(work_.date.second, 10);

  // Echomail takes no origin from the header.
  base_.Close();
  ASSERT_TRUE(Open(kKindEcho));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.orig.node, 200);  // from the MSGID kludge
  EXPECT_EQ(work_.dest.node, 100);
}

TEST_F(SquishBase, TheLastreadUmsgidSetsCurrent) {
  Put(BuildSquishBase({Stored(5, "a"), Stored(9, "b")}));
  struct Case {
    uint32_t lastread;
    uint16_t current;
  };
  for (const Case c : {Case{7, 1}, Case{4, 0}, Case{9, 2}, Case{100, 2}}) {
    std::string sql(4, '\0');
    PokeU32(sql, 0, c.lastread);
    WriteRaw(stem_ + ".SQL", sql + std::string(4, '\x7f'));  // any case; only the first value counts
    ASSERT_TRUE(Open());
    EXPECT_EQ(base_.current(), c.current) << c.lastread;
  }
  std::remove((stem_ + ".SQL").c_str());
  ASSERT_TRUE(Open());
  EXPECT_EQ(base_.current(), 0);
}

TEST_F(SquishBase, AnExistingBaseIsFoundInAnyCaseAndNoSecondOneIsMade) {
  const std::string upper = dir_ / "NETMAIL";
  WriteSquishBase(upper, BuildSquishBase({Stored(1, "a")}), ".SQD", ".SQI");
  ASSERT_TRUE(Open());
  EXPECT_EQ(base_.count(), 1);
  Message m = Local("b", "text");
  ASSERT_TRUE(base_.AppendMessage(m));
  EXPECT_EQ(Entries(dir_.path()), (std::vector<std::string>{"NETMAIL.SQD", "NETMAIL.SQI"}));
  EXPECT_EQ(SqMessagesOf(ReadRaw(upper + ".SQD"), ReadRaw(upper + ".SQI")).size(), 2u);

  // A missing index is made beside the data file in the data file's case.
  base_.Close();
  std::remove((upper + ".SQI").c_str());
  ASSERT_TRUE(Open());
  EXPECT_EQ(base_.count(), 0);
  EXPECT_EQ(Entries(dir_.path()), (std::vector<std::string>{"NETMAIL.SQD", "NETMAIL.SQI"}));
}

TEST_F(SquishBase, AnEmptyDataFileIsGivenItsHeader) {
  WriteRaw(stem_ + ".sqd", "");
  ASSERT_TRUE(Open());
  EXPECT_EQ(Sqd().size(), 256u);
  EXPECT_EQ(SqHeaderOf(Sqd()).nextUid, 1u);
}

TEST_F(SquishBase, UmsgidsAreNeverGivenTwice) {
  struct Case {
    const char* what;
    std::vector<uint32_t> uids;  // in the base
    uint32_t headerNext;         // 0: one past the last
    std::vector<int> deletes;    // indexes deleted before the append, in order
    uint32_t expected;           // UMSGID of the appended message
  };
  const std::vector<Case> cases = {
      {"after the last one was deleted", {1, 2, 3}, 0, {3}, 4},
      {"after every one was deleted", {1, 2, 3}, 0, {1, 1, 1}, 4},
      {"the header's next UMSGID", {1, 2}, 100, {}, 100},
      {"past the index when the header is behind", {5, 9}, 2, {}, 10},
  };
  for (const Case& c : cases) {
    std::vector<SqMsg> msgs;
    for (uint32_t uid : c.uids) msgs.push_back(Stored(uid, "m"));
    Put(BuildSquishBase(msgs, 0, c.headerNext));
    ASSERT_TRUE(Open()) << c.what;
    for (int index : c.deletes) {
      ASSERT_TRUE(base_.GoTo(static_cast<uint32_t>(index)));
      ASSERT_TRUE(base_.DeleteCurrent()) << c.what;
    }
    Message m = Local("new", "text");
    ASSERT_TRUE(base_.AppendMessage(m)) << c.what;
    EXPECT_EQ(base_.numbers().back(), c.expected) << c.what;
    EXPECT_EQ(SqRecordsOf(Sqi()).back().uid, c.expected) << c.what;
    EXPECT_EQ(SqHeaderOf(Sqd()).nextUid, c.expected + 1) << c.what;
    EXPECT_EQ(SqHeaderOf(Sqd()).messages, c.uids.size() - c.deletes.size() + 1) << c.what;
    base_.Close();
  }
}

TEST_F(SquishBase, AnAppendToAFullBaseDeletesTheOldestFirst) {
  Put(BuildSquishBase({Stored(1, "one"), Stored(2, "two"), Stored(3, "three")}, 3));
  const uint32_t firstFrame = 256;
  ASSERT_TRUE(Open());
  ASSERT_TRUE(base_.GoTo(3));
  Message m = Local("four", "text");
  m.replyTo = 2;  // answers "two"
  ASSERT_TRUE(base_.AppendMessage(m));
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{2, 3, 4}));
  EXPECT_EQ(base_.current(), 2);  // still "three"
  const std::string sqd = Sqd();
  const SqHeader h = SqHeaderOf(sqd);
  EXPECT_EQ(h.messages, 3u);
  EXPECT_EQ(h.highest, 3u);
  EXPECT_EQ(h.maximum, 3u);
  EXPECT_EQ(h.firstFree, firstFrame);
  EXPECT_EQ(h.lastFree, firstFrame);
  EXPECT_EQ(SqFrameAt(sqd, firstFrame).type, 1);
  const std::vector<SqMsg> seen = SqMessagesOf(sqd, Sqi());
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].subject, "two");
  EXPECT_EQ(seen[2].subject, "four");
  EXPECT_EQ(seen[2].replyTo, 2u);  // the reply link followed the list
  EXPECT_EQ(SqFrameAt(sqd, h.firstFrame).prev, 0u);
}

TEST_F(SquishBase, ADeletedFrameIsReusedByAMessageMoreThan338BytesShorter) {
  // A first message whose frame has 1000 bytes of room.
  SqMsg big = Stored(1, "big");
  const uint32_t used = static_cast<uint32_t>(238 + big.control.size() + big.text.size());
  big.slack = 1000 - used;
  struct Case {
    size_t textLength;  // the stored message's whole text (a local message: one line with its CR)
    bool reused;
  };
  for (const Case c : {Case{1000 - 339, true}, Case{1000 - 338, false}}) {
    Put(BuildSquishBase({big, Stored(2, "two")}));
    ASSERT_TRUE(Open(kKindLocal));
    ASSERT_TRUE(base_.GoTo(1));
    ASSERT_TRUE(base_.DeleteCurrent());
    Message m = Local("new", "");
    m.pid.clear();
    m.fdn.clear();
    m.text = std::string(c.textLength - 1, 'x') + "\r";
    const size_t sizeBefore = Sqd().size();
    ASSERT_TRUE(base_.AppendMessage(m));
    const std::string sqd = Sqd();
    const SqHeader h = SqHeaderOf(sqd);
    const uint32_t placed = SqRecordsOf(Sqi()).back().offset;
    if (c.reused) {
      EXPECT_EQ(placed, 256u) << c.textLength;
      EXPECT_EQ(SqFrameAt(sqd, placed).frameLength, 1000u);  // the frame keeps its length
      EXPECT_EQ(h.firstFree, 0u);
      EXPECT_EQ(h.lastFree, 0u);
      EXPECT_EQ(sqd.size(), sizeBefore);
    } else {
      EXPECT_EQ(placed, sizeBefore) << c.textLength;
      EXPECT_EQ(h.firstFree, 256u);
    }
    EXPECT_EQ(h.lastFrame, placed);
    EXPECT_EQ(SqFrameAt(sqd, h.firstFrame).next, placed);
    EXPECT_EQ(SqFrameAt(sqd, placed).prev, h.firstFrame);
    EXPECT_EQ(h.end, sqd.size());
    EXPECT_EQ(SqMessagesOf(sqd, Sqi()).back().text, m.text + '\0');
    base_.Close();
  }
}

TEST_F(SquishBase, TheShortestFittingFreeFrameIsTaken) {
  SqMsg a = Stored(1, "a"), b = Stored(2, "b"), c = Stored(3, "c");
  a.slack = 1500;
  b.slack = 1200;
  Put(BuildSquishBase({a, b, c}));
  const SqFiles layout = BuildSquishBase({a, b, c});
  ASSERT_TRUE(Open(kKindLocal));
  ASSERT_TRUE(base_.GoTo(1));
  ASSERT_TRUE(base_.DeleteCurrent());
  ASSERT_TRUE(base_.DeleteCurrent());  // current stays 1: now "b"
  Message m = Local("new", "short");
  ASSERT_TRUE(base_.AppendMessage(m));
  const std::string sqd = Sqd();
  EXPECT_EQ(SqRecordsOf(Sqi()).back().offset, layout.offsets[1]);
  const SqHeader h = SqHeaderOf(sqd);
  EXPECT_EQ(h.firstFree, layout.offsets[0]);
  EXPECT_EQ(h.lastFree, layout.offsets[0]);
  EXPECT_EQ(SqFrameAt(sqd, layout.offsets[0]).next, 0u);
  EXPECT_EQ(SqFrameAt(sqd, layout.offsets[0]).prev, 0u);
}

TEST_F(SquishBase, DeleteCompactsTheIndexAndRelinksBothChains) {
  const SqFiles layout = BuildSquishBase({Stored(1, "a"), Stored(2, "b"), Stored(3, "c")});
  Put(layout);
  const std::vector<uint32_t>& at = layout.offsets;
  ASSERT_TRUE(Open());
  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.DeleteCurrent());
  std::string sqd = Sqd();
  const std::vector<testing::SqRecord> records = SqRecordsOf(Sqi());
  ASSERT_EQ(records.size(), 2u);  // the index ends after its last record
  EXPECT_EQ(records[0].uid, 1u);
  EXPECT_EQ(records[1].uid, 3u);
  EXPECT_EQ(records[1].offset, at[2]);
  EXPECT_EQ(SqFrameAt(sqd, at[0]).next, at[2]);
  EXPECT_EQ(SqFrameAt(sqd, at[2]).prev, at[0]);
  EXPECT_EQ(SqFrameAt(sqd, at[1]).type, 1);
  SqHeader h = SqHeaderOf(sqd);
  EXPECT_EQ(h.messages, 2u);
  EXPECT_EQ(h.highest, 2u);
  EXPECT_EQ(h.firstFree, at[1]);

  // The last one: the previous frame ends the chain; the free chain grows at its end.
  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.DeleteCurrent());
  sqd = Sqd();
  h = SqHeaderOf(sqd);
  EXPECT_EQ(h.lastFrame, at[0]);
  EXPECT_EQ(SqFrameAt(sqd, at[0]).next, 0u);
  EXPECT_EQ(h.firstFree, at[1]);
  EXPECT_EQ(h.lastFree, at[2]);
  EXPECT_EQ(SqFrameAt(sqd, at[1]).next, at[2]);
  EXPECT_EQ(SqFrameAt(sqd, at[2]).prev, at[1]);
  EXPECT_EQ(Sqi(), SqRecordBytes({at[0], 1, 0}));

  // The first and only one: the base has no message frames left.
  ASSERT_TRUE(base_.GoTo(1));
  ASSERT_TRUE(base_.DeleteCurrent());
  h = SqHeaderOf(Sqd());
  EXPECT_EQ(h.firstFrame, 0u);
  EXPECT_EQ(h.lastFrame, 0u);
  EXPECT_EQ(h.messages, 0u);
  EXPECT_EQ(Sqi(), "");
}

TEST_F(SquishBase, RewriteWritesANewCopyInTheOldOnesPlaceAndFreesTheOld) {
  SqMsg middle = Stored(2, "b");
  middle.attr = 0x00010000;  // another program's bit
  const SqFiles layout = BuildSquishBase({Stored(1, "a"), middle, Stored(3, "c")});
  Put(layout);
  const std::vector<uint32_t>& at = layout.offsets;
  ASSERT_TRUE(Open());
  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.ReadCurrent());
  work_.subject = "changed";
  work_.attributes |= kMsgReceived;
  ASSERT_TRUE(base_.RewriteCurrent());
  const std::string sqd = Sqd();
  const std::vector<testing::SqRecord> records = SqRecordsOf(Sqi());
  ASSERT_EQ(records.size(), 3u);
  const uint32_t placed = records[1].offset;
  EXPECT_EQ(placed, layout.sqd.size());  // no free frame to take: the end of the file
  EXPECT_EQ(records[1].uid, 2u);
  EXPECT_EQ(records[1].hash, SquishHash("KTB") | 0x80000000u);  // received
  EXPECT_EQ(SqFrameAt(sqd, placed).prev, at[0]);
  EXPECT_EQ(SqFrameAt(sqd, placed).next, at[2]);
  EXPECT_EQ(SqFrameAt(sqd, at[0]).next, placed);
  EXPECT_EQ(SqFrameAt(sqd, at[2]).prev, placed);
  EXPECT_EQ(SqFrameAt(sqd, at[1]).type, 1);
  const SqHeader h = SqHeaderOf(sqd);
  EXPECT_EQ(h.firstFree, at[1]);
  EXPECT_EQ(h.messages, 3u);
  EXPECT_EQ(h.end, sqd.size());
  const SqMsg stored = SqMessageAt(sqd, placed);
  EXPECT_EQ(stored.subject, "changed");
  EXPECT_EQ(stored.attr, 0x00010000u | kMsgReceived);

  // The next rewrite of the first message may take the frame just freed.
  ASSERT_TRUE(base_.GoTo(1));
  ASSERT_TRUE(base_.ReadCurrent());
  work_.subject = "changed too";
  ASSERT_TRUE(base_.RewriteCurrent());
  EXPECT_EQ(SqRecordsOf(Sqi())[0].offset, sqd.size());  // at[1] has no room to spare
  EXPECT_EQ(SqHeaderOf(Sqd()).firstFrame, sqd.size());
}

TEST_F(SquishBase, SetAttributesKeepsOtherProgramsBitsAndMarksTheIndexHash) {
  SqMsg m = Stored(1, "a");
  m.attr = 0x00020000 | kMsgPrivate;
  m.hash = SquishHash("KTB");
  Put(BuildSquishBase({m}));
  ASSERT_TRUE(Open());
  ASSERT_TRUE(base_.SetAttributes(1, kMsgPrivate | kMsgReceived, 0));
  EXPECT_EQ(SqMessagesOf(Sqd(), Sqi())[0].attr, 0x00020000u | kMsgPrivate | kMsgReceived);
  EXPECT_EQ(SqRecordsOf(Sqi())[0].hash, SquishHash("KTB") | 0x80000000u);
  ASSERT_TRUE(base_.SetAttributes(1, kMsgPrivate, 0));
  EXPECT_EQ(SqMessagesOf(Sqd(), Sqi())[0].attr, 0x00020000u | kMsgPrivate);
  EXPECT_EQ(SqRecordsOf(Sqi())[0].hash, SquishHash("KTB"));
}

TEST_F(SquishBase, AnAppendBeyondTheListKeepsEveryMessageVisible) {
  std::vector<SqMsg> five;
  for (uint32_t uid = 1; uid <= 5; ++uid) five.push_back(Stored(uid, "m" + std::to_string(uid)));
  Put(BuildSquishBase(five));

  // Through the interface a full list takes nothing.
  ASSERT_TRUE(Open(kKindLocal, 3));
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{1, 2, 3}));
  Message m = Local("six", "text");
  EXPECT_FALSE(base_.AppendMessage(m));
  EXPECT_EQ(SqRecordsOf(Sqi()).size(), 5u);
  base_.Close();

  // The format itself, as with a list gone stale under another program's appends: the
  // record goes after the last one in the file and the counts grow from the header's.
  BaseState state;
  state.path = stem_;
  state.kind = kKindLocal;
  state.capacity = 3;
  std::unique_ptr<BaseFormat> format = MakeSquishFormat(state);
  int64_t lastread = 0;
  ASSERT_TRUE(format->Open(lastread));
  ASSERT_TRUE(format->Lock());
  m.text = "text\r";
  ASSERT_TRUE(format->Append(m));
  format->Unlock();
  format->Close();
  const std::vector<SqMsg> seen = SqMessagesOf(Sqd(), Sqi());
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[4].subject, "m5");
  EXPECT_EQ(seen[5].subject, "six");
  EXPECT_EQ(seen[5].uid, 6u);
  const SqHeader h = SqHeaderOf(Sqd());
  EXPECT_EQ(h.messages, 6u);
  EXPECT_EQ(h.nextUid, 7u);
  EXPECT_EQ(state.numbers, (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(SquishBase, TheListFollowsAnotherProgramsChangesUnderTheLock) {
  Put(BuildSquishBase({Stored(1, "a"), Stored(2, "b")}));
  ASSERT_TRUE(Open());
  ASSERT_TRUE(base_.GoTo(2));

  // A tosser adds a message in place (same files).
  Put(BuildSquishBase({Stored(1, "a"), Stored(2, "b"), Stored(3, "c")}));
  EXPECT_EQ(base_.count(), 2);  // no refresh without the lock
  ASSERT_TRUE(base_.Lock());
  base_.Unlock();
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(base_.current(), 2);

  // A packer puts new files in place of the open ones.
  const std::string packed = dir_ / "packed";
  WriteSquishBase(packed, BuildSquishBase({Stored(2, "b"), Stored(3, "c")}));
  ASSERT_EQ(std::rename((packed + ".sqd").c_str(), (stem_ + ".sqd").c_str()), 0);
  ASSERT_EQ(std::rename((packed + ".sqi").c_str(), (stem_ + ".sqi").c_str()), 0);
  Message m = Local("d", "text");
  ASSERT_TRUE(base_.AppendMessage(m));
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{2, 3, 4}));
  EXPECT_EQ(base_.current(), 1);  // still UMSGID 2
  EXPECT_EQ(SqMessagesOf(Sqd(), Sqi()).size(), 3u);
}

// Whether another program could take a classic fcntl write lock on byte 0 of the file now.
bool OtherProgramCanLock(const std::string& path) { return msgtest::ForeignLock(path).held(); }

TEST_F(SquishBase, TheLockIsByteZeroOfTheDataFile) {
  ASSERT_TRUE(Open());
  EXPECT_TRUE(OtherProgramCanLock(stem_ + ".sqd"));
  ASSERT_TRUE(base_.Lock());
  EXPECT_FALSE(OtherProgramCanLock(stem_ + ".sqd"));
  EXPECT_TRUE(OtherProgramCanLock(stem_ + ".sqi"));
  base_.Unlock();
  EXPECT_TRUE(OtherProgramCanLock(stem_ + ".sqd"));
}

TEST_F(SquishBase, ReadSummaryRefusesARecordThatNoLongerNamesItsMessage) {
  Put(BuildSquishBase({Stored(1, "a"), Stored(2, "b")}));
  ASSERT_TRUE(Open());
  // Another program deletes the first message; the list has not been refreshed.
  SqFiles after = BuildSquishBase({Stored(2, "b")});
  WriteRaw(stem_ + ".sqi", after.sqi);
  MessageSummary s;
  EXPECT_FALSE(base_.ReadSummary(1, s));
  EXPECT_FALSE(base_.ReadSummary(2, s));
}

}  // namespace
}  // namespace ktb

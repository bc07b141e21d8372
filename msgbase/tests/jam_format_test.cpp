// The JAM records against bytes written by hand from the published layout, the name CRC,
// the decoding of escaped text, and damaged or hostile bases that must fail cleanly (or
// be read as far as they are sound) without reading past a buffer or hanging.
#include "msgbase/jam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgbase/kludges.h"
#include "msgbase/message_base.h"
#include "tests/support/jam_bytes.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::HandJamBase;
using testing::HandJamMessage;
using testing::JamSubfieldBytes;
using testing::ReadRaw;
using testing::RecordBytes;
using testing::ScratchDir;
using testing::WriteRaw;

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(JamRecords, BaseHeaderAndMessageHeaderAtTheirOffsets) {
  RecordBytes info(1024);
  info.Text(0, std::string("JAM\0", 4)).U32(4, 11).U32(8, 12).U32(12, 13).U32(16, 14).U32(20, 15);
  JamBaseInfo i;
  ASSERT_TRUE(DecodeJamBaseInfo(Bytes(info.str()), i));
  EXPECT_EQ(i.created, 11u);
  EXPECT_EQ(i.modCounter, 12u);
  EXPECT_EQ(i.active, 13u);
  EXPECT_EQ(i.passwordCrc, 14u);
  EXPECT_EQ(i.baseNumber, 15u);
  std::string out(1024, '\x55');
  EncodeJamBaseInfo(i, reinterpret_cast<uint8_t*>(out.data()));
  EXPECT_EQ(out, info.str());
  EXPECT_FALSE(DecodeJamBaseInfo(Bytes(std::string(1024, '\0')), i));

  RecordBytes h(76);
  h.Text(0, std::string("JAM\0", 4)).U16(4, 1).U32(8, 2).U32(12, 3).U32(16, 4).U32(20, 5);
  h.U32(24, 6).U32(28, 7).U32(32, 8).U32(36, 9).U32(40, 10).U32(44, 11).U32(48, 12);
  h.U32(52, 13).U32(56, 14).U32(60, 15).U32(64, 16).U32(68, 17).U32(72, 18);
  JamHeader d;
  ASSERT_TRUE(DecodeJamHeader(Bytes(h.str()), d));
  EXPECT_EQ(d.revision, 1);
  EXPECT_EQ(d.subfieldLength, 2u);
  EXPECT_EQ(d.timesRead, 3u);
  EXPECT_EQ(d.msgIdCrc, 4u);
  EXPECT_EQ(d.replyCrc, 5u);
  EXPECT_EQ(d.replyTo, 6u);
  EXPECT_EQ(d.firstReply, 7u);
  EXPECT_EQ(d.nextReply, 8u);
  EXPECT_EQ(d.dateWritten, 9u);
  EXPECT_EQ(d.dateReceived, 10u);
  EXPECT_EQ(d.dateProcessed, 11u);
  EXPECT_EQ(d.number, 12u);
  EXPECT_EQ(d.attribute, 13u);
  EXPECT_EQ(d.attribute2, 14u);
  EXPECT_EQ(d.textOffset, 15u);
  EXPECT_EQ(d.textLength, 16u);
  EXPECT_EQ(d.passwordCrc, 17u);
  EXPECT_EQ(d.cost, 18u);
  std::string hout(76, '\x55');
  EncodeJamHeader(d, reinterpret_cast<uint8_t*>(hout.data()));
  EXPECT_EQ(hout, h.str());
}

TEST(JamRecords, IndexLastreadAndSubfields) {
  RecordBytes idx(8);
  idx.U32(0, 0x11223344).U32(4, 1024);
  const JamIndexRecord r = DecodeJamIndexRecord(Bytes(idx.str()));
  EXPECT_EQ(r.toCrc, 0x11223344u);
  EXPECT_EQ(r.headerOffset, 1024u);
  EXPECT_FALSE(r.unused());
  EXPECT_TRUE(DecodeJamIndexRecord(Bytes(std::string(8, '\xFF'))).unused());

  RecordBytes lr(16);
  lr.U32(0, 1).U32(4, 2).U32(8, 3).U32(12, 4);
  const JamLastread l = DecodeJamLastread(Bytes(lr.str()));
  EXPECT_EQ(l.nameCrc, 1u);
  EXPECT_EQ(l.user, 2u);
  EXPECT_EQ(l.lastread, 3u);
  EXPECT_EQ(l.highRead, 4u);
  std::string lout(16, '\0');
  EncodeJamLastread(l, reinterpret_cast<uint8_t*>(lout.data()));
  EXPECT_EQ(lout, lr.str());

  std::string block;
  AppendJamSubfield(block, 2, "Ann");
  AppendJamSubfield(block, 2000, "");
  EXPECT_EQ(block, JamSubfieldBytes(2, "Ann") + JamSubfieldBytes(2000, ""));
  bool intact = false;
  const std::vector<JamSubfieldView> views = SplitJamSubfields(block, intact);
  EXPECT_TRUE(intact);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].id, 2);
  EXPECT_EQ(views[0].data, "Ann");
  EXPECT_EQ(views[1].id, 2000);
  EXPECT_EQ(views[1].data, "");
}

TEST(JamRecords, SubfieldsThatRunPastTheirBlockEndTheWalk) {
  const std::string good = JamSubfieldBytes(2, "Ann");
  RecordBytes longer(8);
  longer.U16(0, 3).U32(4, 0xFFFFFFF0u);  // claims four gigabytes
  const struct {
    const char* what;
    std::string block;
    size_t taken;
  } cases[] = {
      {"length past the block", good + longer.str() + "KTB", 1},
      {"a cut subfield header", good + std::string(5, '\x03'), 1},
      {"a length one too long", good + JamSubfieldBytes(3, "KTB").substr(0, 10), 1},
      {"nothing sound", longer.str(), 0},
  };
  for (const auto& c : cases) {
    bool intact = true;
    const std::vector<JamSubfieldView> views = SplitJamSubfields(c.block, intact);
    EXPECT_FALSE(intact) << c.what;
    EXPECT_EQ(views.size(), c.taken) << c.what;
  }
}

TEST(JamRecords, NameCrcIsTheRawCrcOfTheLowerCaseText) {
  // CRC-32 of "123456789" is 0xCBF43926; without the final inversion 0x340BC6D9.
  EXPECT_EQ(JamCrc("123456789"), 0x340BC6D9u);
  EXPECT_EQ(JamCrc("KTB"), JamCrc("ktb"));
  EXPECT_EQ(JamCrc("ktb"), testing::JamTextCrc("ktb"));
  // Only A-Z fold: a byte of the node's code page stays as it is.
  EXPECT_NE(JamCrc("\x8E"), JamCrc("\x84"));
}

TEST(JamRecords, EscapedTextDecodesAcrossPieces) {
  const std::string text = "C:\\\\TEMP \\41\\5c \\zz end\\4";
  std::string whole;
  JamUnescaper one;
  one.Feed(text, whole);
  one.Finish(whole);
  EXPECT_EQ(whole, "C:\\TEMP A\\ \\zz end\\4");
  // Fed one byte at a time, the result is the same.
  std::string bytewise;
  JamUnescaper each;
  for (char c : text) each.Feed(std::string_view(&c, 1), bytewise);
  each.Finish(bytewise);
  EXPECT_EQ(bytewise, whole);
}

// A damaged base either fails to open, leaving its files as they were, or opens with the
// messages that are sound; reading never fails the process.
class JamDamaged : public ::testing::Test {
 protected:
  bool Open() {
    BaseLocation where;
    where.letter = 'J';
    where.path = stem_;
    where.lastreadName = "KTB";
    return base_.Open(where, work_, kKindNet);
  }
  // Reads every listed message and summary; true when each read succeeded.
  bool ReadAll() {
    bool ok = true;
    for (uint32_t i = 1; i <= base_.count(); ++i) {
      MessageSummary s;
      ok = base_.ReadSummary(i, s) && ok;
      ok = base_.GoTo(i) && base_.ReadCurrent() && ok;
    }
    return ok;
  }

  static HandJamMessage Sound(const char* subject) {
    HandJamMessage m;
    m.subfields = {{2, "Ann"}, {3, "KTB"}, {6, subject}};
    m.text = "Text\r";
    return m;
  }

  ScratchDir dir_;
  std::string stem_ = dir_ / "netmail";
  Message work_;
  MessageBase base_;
};

TEST_F(JamDamaged, AHeaderFileThatIsNoJamBaseIsNotOpenedAndNotTouched) {
  const struct {
    const char* what;
    std::string jhr;
  } cases[] = {
      {"empty", ""},
      {"shorter than the base header", HandJamBase().jhr.substr(0, 1000)},
      {"no signature", "JAX" + HandJamBase().jhr.substr(3)},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    stem_ = dir / "netmail";
    WriteRaw(stem_ + ".jhr", c.jhr);
    EXPECT_FALSE(Open()) << c.what;
    EXPECT_FALSE(base_.isOpen()) << c.what;
    EXPECT_EQ(ReadRaw(stem_ + ".jhr"), c.jhr) << c.what;
    EXPECT_EQ(testing::Entries(dir.path()), std::vector<std::string>{"netmail.jhr"}) << c.what;
  }
}

TEST_F(JamDamaged, IndexRecordsThatNameNoSoundHeaderAreNotListed) {
  HandJamBase b;
  b.Add(Sound("one"));
  b.AddIndex(0x1234, 10);          // inside the base header
  b.AddIndex(0x1234, 0x7FFFFFF0);  // past the end of the header file
  b.AddIndex(0x1234, 1024 + 2);    // not at a header's signature
  b.Add(Sound("five"));
  b.jdx += "\x01\x02\x03";  // a cut last record
  b.WriteTo(stem_);
  ASSERT_TRUE(Open());
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{1, 5}));
  EXPECT_TRUE(ReadAll());
  // The next number follows the last whole record.
  Message m;
  m.from = "KTB";
  m.to = "Ann";
  m.tearLine = "KTB";
  ASSERT_TRUE(base_.AppendMessage(m));
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{1, 5, 6}));
}

TEST_F(JamDamaged, HostileLengthsAreReadOnlyAsFarAsTheFilesGo) {
  HandJamBase b;
  HandJamMessage longSubfields = Sound("claims too much");
  longSubfields.fakeSubfieldLength = true;
  longSubfields.subfieldLength = 0xFFFFFF00u;
  b.Add(longSubfields);
  HandJamMessage cutSubfield = Sound("ignored");
  cutSubfield.subfields = {{2, "Ann"}, {3, "KTB"}};
  cutSubfield.fakeSubfieldLength = true;
  cutSubfield.subfieldLength = 40;  // the next header's bytes would follow
  b.Add(cutSubfield);
  HandJamMessage longText = Sound("long text");
  longText.fakeTextLength = true;
  longText.textLength = 0xFFFFFFF0u;
  b.Add(longText);
  HandJamMessage textOutside = Sound("text outside");
  b.Add(textOutside);
  b.WriteTo(stem_);
  // The last header's text offset points far past the end of the text file.
  std::string jhr = ReadRaw(stem_ + ".jhr");
  const uint32_t last = testing::U32At(ReadRaw(stem_ + ".jdx"), 3 * 8 + 4);
  HandJamBase::Put32(jhr, last + 60, 0x7FFFFFF0u);
  WriteRaw(stem_ + ".jhr", jhr);

  ASSERT_TRUE(Open());
  ASSERT_EQ(base_.count(), 4);
  EXPECT_TRUE(ReadAll());
  ASSERT_TRUE(base_.GoTo(1));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.to, "KTB");  // the subfields that are there count
  ASSERT_TRUE(base_.GoTo(3));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.subject, "long text");
  EXPECT_EQ(work_.text.substr(0, 5), "Text\r");  // and the rest of the file after it
  ASSERT_TRUE(base_.GoTo(4));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.subject, "text outside");
  EXPECT_EQ(work_.text, "");
}

TEST_F(JamDamaged, AReplyChainThatRunsInACircleEnds) {
  HandJamBase b;
  HandJamMessage a = Sound("a");
  a.firstReply = 2;
  a.nextReply = 2;
  HandJamMessage c = Sound("b");
  c.nextReply = 1;
  c.replyTo = 2;  // itself
  b.Add(a);
  b.Add(c);
  b.WriteTo(stem_);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.firstReply, 2);
  EXPECT_LE(work_.replyCount, kMaxReplies);
  EXPECT_EQ(work_.replyCount, 2);  // 2, then 1, then back at 2: the walk stops
}

TEST_F(JamDamaged, NumbersNeverPassThirtyTwoBits) {
  HandJamBase b(0xFFFFFFFEu);
  b.Add(Sound("one"));
  b.Add(Sound("two"));
  b.Add(Sound("three: number 2^32 does not exist"));
  b.WriteTo(stem_);
  ASSERT_TRUE(Open());
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{0xFFFFFFFEu, 0xFFFFFFFFu}));
  EXPECT_TRUE(ReadAll());
  Message m;
  m.tearLine = "KTB";
  EXPECT_FALSE(base_.AppendMessage(m));
  EXPECT_EQ(base_.count(), 2);
}

}  // namespace
}  // namespace ktb

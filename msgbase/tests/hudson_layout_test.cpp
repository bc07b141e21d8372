// The Hudson layout's encoders and decoders against bytes built by hand from the published
// layout (tests/support/hudson_bytes.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "msgbase/hudson.h"
#include "tests/support/hudson_bytes.h"

namespace ktb {
namespace {

using testing::HudsonHdr;
using testing::PascalField;

// Copies the string's bytes into a vector so it can be compared with what the encoders write.
std::vector<uint8_t> Raw(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(HudsonLayout, HeaderFieldsSitAtThePublishedOffsets) {
  HudsonHdr hand;
  hand.number = 0x1234;
  hand.prevReply = 7;
  hand.nextReply = 9;
  hand.timesRead = 3;
  hand.startBlock = 0xBEEF;
  hand.blockCount = 4;
  hand.destNet = 5020;
  hand.destNode = 1042;
  hand.origNet = 332;
  hand.origNode = 100;
  hand.destZone = 2;
  hand.origZone = 255;
  hand.cost = 11;
  hand.msgAttr = 0x4E;
  hand.netAttr = 0x08;
  hand.board = 200;
  hand.time = "19:20";
  hand.date = "12-13-26";
  hand.to = std::string(35, 'T');
  hand.from = "Ann Example";
  hand.subject = std::string(72, 'S');
  const std::vector<uint8_t> raw = Raw(hand.Bytes());
  ASSERT_EQ(raw.size(), kHdrSize);

  // Every field of the hand-built header gets a distinct value, so a field read from the wrong
  // offset shows up in the checks below.
  const HudsonHeader h = DecodeHudsonHeader(raw.data());
  EXPECT_EQ(h.number, 0x1234);
  EXPECT_EQ(h.prevReply, 7);
  EXPECT_EQ(h.nextReply, 9);
  EXPECT_EQ(h.timesRead, 3);
  EXPECT_EQ(h.startBlock, 0xBEEF);
  EXPECT_EQ(h.blockCount, 4);
  EXPECT_EQ(h.destNet, 5020);
  EXPECT_EQ(h.destNode, 1042);
  EXPECT_EQ(h.origNet, 332);
  EXPECT_EQ(h.origNode, 100);
  EXPECT_EQ(h.destZone, 2);
  EXPECT_EQ(h.origZone, 255);
  EXPECT_EQ(h.cost, 11);
  // The two attribute bytes are joined: message attribute 0x4E as the low byte, net attribute 0x08
  // as the high byte.
  EXPECT_EQ(h.attributes, 0x084E);  // message-attribute byte low, net-attribute byte high
  EXPECT_EQ(h.board, 200);
  EXPECT_EQ(h.time, "19:20");
  EXPECT_EQ(h.date, "12-13-26");
  EXPECT_EQ(h.to, hand.to);
  EXPECT_EQ(h.from, "Ann Example");
  EXPECT_EQ(h.subject, hand.subject);

  // The buffer starts filled with 0xAA, so any byte the encoder skipped would differ from the
  // hand-built record.
  std::vector<uint8_t> written(kHdrSize, 0xAA);
  EncodeHudsonHeader(h, written.data());
  EXPECT_EQ(written, raw);
}

TEST(HudsonLayout, PascalLengthsAreCutToTheirFields) {
  // A damaged header: every length byte 255. Nothing is read past its field (the buffer
  // is exactly one header, so a read past it would be caught).
  std::string bytes(kHdrSize, 'x');
  for (size_t at : {kHdrTimeOffset, kHdrDateOffset, kHdrToOffset, kHdrFromOffset, kHdrSubjectOffset})
    bytes[at] = static_cast<char>(0xFF);
  const std::vector<uint8_t> raw = Raw(bytes);
  const HudsonHeader h = DecodeHudsonHeader(raw.data());
  // Each length byte of 255 is cut to its field's width, and no field reads into the next one.
  EXPECT_EQ(h.time.size(), kHdrTimeChars);
  EXPECT_EQ(h.date.size(), kHdrDateChars);
  EXPECT_EQ(h.to.size(), kHdrToChars);
  EXPECT_EQ(h.from.size(), kHdrFromChars);
  EXPECT_EQ(h.subject.size(), kHdrSubjectChars);

  // Writing cuts the text and zeroes what the field does not use.
  uint8_t field[1 + kHdrToChars];
  // The 0xAA fill shows any byte that PutPascalText leaves unwritten.
  std::fill(std::begin(field), std::end(field), uint8_t{0xAA});
  // Forty characters are cut to 35, with length byte 35.
  PutPascalText(field, kHdrToChars, std::string(40, 'n'));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field), sizeof field), PascalField(std::string(35, 'n'), 36));
  // Writing "KTB" over the longer value sets length 3 and zeroes the other 32 character bytes.
  PutPascalText(field, kHdrToChars, "KTB");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field), sizeof field), PascalField("KTB", 36));
}

TEST(HudsonLayout, DatesAndTimes) {
  struct Case {
    const char* date;
    const char* time;
    int year, month, day, hour, minute;
  };
  // Years 80 to 99 fall in the 1900s and 00 to 79 in the 2000s. A date of "12" gives month 12, day
  // 0 and year 2000 from the missing "00". An empty time gives 0:00.
  const Case cases[] = {
      {"12-13-26", "19:20", 2026, 12, 13, 19, 20},  // two-digit years by the century rule
      {"05-01-94", " 9:05", 1994, 5, 1, 9, 5},      // a blank before the hour counts as 0
      {"01-02-79", "00:00", 2079, 1, 2, 0, 0},
      {"01-02-80", "23:59", 1980, 1, 2, 23, 59},
      {"12", "", 2000, 12, 0, 0, 0},  // cut short: what is missing counts as 0
  };
  for (const Case& c : cases) {
    const DateStamp d = ParseHudsonDate(c.date, c.time);
    EXPECT_EQ(d.year, c.year) << c.date;
    EXPECT_EQ(d.month, c.month) << c.date;
    EXPECT_EQ(d.day, c.day) << c.date;
    EXPECT_EQ(d.hour, c.hour) << c.time;
    EXPECT_EQ(d.minute, c.minute) << c.time;
    // Hudson dates carry no seconds, so every parse gives 0.
    EXPECT_EQ(d.second, 0);
  }
  DateStamp d;
  d.year = 2005;
  d.month = 1;
  d.day = 2;
  d.hour = 3;
  d.minute = 4;
  d.second = 59;
  EXPECT_EQ(FormatHudsonDate(d), "01-02-05");
  // Seconds are dropped, and each part is written as two digits with a leading zero.
  EXPECT_EQ(FormatHudsonTime(d), "03:04");
}

TEST(HudsonLayout, TextBlocks) {
  const std::string text = std::string(600, 'a');
  const std::string blocks = EncodeHudsonText(text);
  // The 600 characters take blocks of 255, 255 and 90, each a length byte and then its characters.
  ASSERT_EQ(blocks.size(), 3 * kTextBlockSize);
  EXPECT_EQ(static_cast<unsigned char>(blocks[0]), 255);
  EXPECT_EQ(static_cast<unsigned char>(blocks[256]), 255);
  EXPECT_EQ(static_cast<unsigned char>(blocks[512]), 90);
  EXPECT_EQ(blocks.substr(513, 90), std::string(90, 'a'));
  // The third block ends at byte 513 + 90 = 603, and its remaining 165 bytes are zero.
  EXPECT_EQ(blocks.substr(603), std::string(165, '\0'));
  EXPECT_EQ(HudsonBlockCount(600), 3u);
  EXPECT_EQ(HudsonBlockCount(255), 1u);
  // An empty text takes no blocks and encodes to an empty string.
  EXPECT_EQ(HudsonBlockCount(0), 0u);
  EXPECT_EQ(EncodeHudsonText(""), "");
  EXPECT_EQ(EncodeHudsonText(std::string(255, 'b')).size(), kTextBlockSize);

  // A length byte larger than what is left of the file is cut to it.
  const std::vector<uint8_t> shortBlock = {200, 'h', 'i'};
  // The length byte asks for 200 characters but only 2 follow, so the decode returns those 2. A
  // size of 0 gives an empty string.
  EXPECT_EQ(DecodeHudsonBlock(shortBlock.data(), shortBlock.size()), "hi");
  EXPECT_EQ(DecodeHudsonBlock(shortBlock.data(), 0), "");
}

TEST(HudsonLayout, InfoAndIndex) {
  testing::HudsonFixture f;
  f.low = 3;
  f.high = 65000;
  f.active = 12;
  // The fixture counts boards from 1, and the decoded array counts them from 0, so board 1 is
  // index 0 and board 200 is index 199.
  f.boardCount[1] = 5;
  f.boardCount[200] = 7;
  const std::vector<uint8_t> raw = Raw(f.Info());
  ASSERT_EQ(raw.size(), kInfoSize);
  const HudsonInfo info = DecodeHudsonInfo(raw.data());
  EXPECT_EQ(info.low, 3);
  EXPECT_EQ(info.high, 65000);
  EXPECT_EQ(info.active, 12);
  EXPECT_EQ(info.boardCount[0], 5);
  EXPECT_EQ(info.boardCount[199], 7);
  std::vector<uint8_t> written(kInfoSize, 0xAA);
  EncodeHudsonInfo(info, written.data());
  EXPECT_EQ(written, raw);

  // Index entries store the number little-endian, low byte first, and then the board.
  const std::vector<uint8_t> entry = {0x34, 0x12, 9};
  const HudsonIndexEntry e = DecodeHudsonIndexEntry(entry.data());
  EXPECT_EQ(e.number, 0x1234);
  EXPECT_EQ(e.board, 9);
  EXPECT_TRUE(IndexEntryLists(e, 9));
  EXPECT_FALSE(IndexEntryLists(e, 8));
  // An entry is listed only for its own board, and never when its number is 0 or
  // kIndexDeletedNumber.
  EXPECT_FALSE(IndexEntryLists({0, 9}, 9));
  EXPECT_FALSE(IndexEntryLists({kIndexDeletedNumber, 9}, 9));  // another program's deletion mark
}

}  // namespace
}  // namespace ktb

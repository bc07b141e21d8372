/*
 * Pins the Fido message-header codec and its date and file-name rules to fixed bytes and values.
 * EncodeMsgHeader must match a header assembled field by field through HandHeaderBytes.
 * DecodeMsgHeader must cut each text field at its first NUL or at the field's end. ParseMsgDate
 * and FormatMsgDate must agree on the two-digit-year text. MsgNumberFromName must accept only a
 * decimal number with a MSG extension, in any letter case.
 */
#include "msgbase/msg_fido.h"

#include <gtest/gtest.h>

#include "msgbase/tests/support/msg_test_util.h"

namespace ktb {
namespace {

using msgtest::HandHeader;
using msgtest::HandHeaderBytes;

// Every field gets its own nonzero value, so a swapped or misplaced field changes the bytes. The
// 0xEE prefill makes any byte the encoder skips show up as a mismatch.
TEST(MsgHeaderLayout, EncodeMatchesAHandBuiltHeader) {
  HandHeader hand;
  hand.from = "Sysop Name";
  hand.to = "KTB";
  hand.subject = "Subject line";
  hand.date = "05 Mar 26  07:08:09";
  hand.timesRead = 3;
  hand.destNode = 1042;
  hand.origNode = 100;
  hand.cost = 9;
  hand.origNet = 5020;
  hand.destNet = 40000;
  hand.replyTo = 12;
  hand.attribute = 0x0181;
  hand.nextReply = 14;

  MsgHeader h;
  h.from = hand.from;
  h.to = hand.to;
  h.subject = hand.subject;
  h.dateText = hand.date;
  h.timesRead = 3;
  h.destNode = 1042;
  h.origNode = 100;
  h.cost = 9;
  h.origNet = 5020;
  h.destNet = 40000;
  h.replyTo = 12;
  h.attribute = 0x0181;
  h.nextReply = 14;
  uint8_t raw[kMsgHeaderSize];
  std::fill(std::begin(raw), std::end(raw), uint8_t{0xEE});
  EncodeMsgHeader(h, raw);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), sizeof raw), HandHeaderBytes(hand));
}

// Here from holds a name, a NUL and more bytes after it, and only the part before the NUL may come
// back. The to field fills all 36 bytes with no NUL, so the decoder must bound the read by the
// field width.
TEST(MsgHeaderLayout, DecodeReadsAHandBuiltHeaderWithGarbageAfterTheNuls) {
  HandHeader hand;
  hand.from = std::string("John Doe\0\xE8U\xD2\xFD\x7F", 14);
  hand.to = std::string(36, 'T');  // a full field without a terminator
  hand.subject = "secret";
  hand.destNode = 1042;
  hand.origNode = 100;
  hand.origNet = 5020;
  hand.destNet = 5021;
  hand.attribute = 0x0009;
  std::string bytes = HandHeaderBytes(hand);
  for (size_t i = 176; i < 184; ++i) bytes[i] = '\x55';  // fill bytes: never read
  const MsgHeader h = DecodeMsgHeader(reinterpret_cast<const uint8_t*>(bytes.data()));
  EXPECT_EQ(h.from, "John Doe");
  EXPECT_EQ(h.to, std::string(36, 'T'));
  EXPECT_EQ(h.subject, "secret");
  // This test never sets hand.date, so this is the date text HandHeader starts with.
  EXPECT_EQ(h.dateText, "01 Jan 94  12:34:56");
  EXPECT_EQ(h.destNode, 1042);
  EXPECT_EQ(h.origNode, 100);
  EXPECT_EQ(h.origNet, 5020);
  EXPECT_EQ(h.destNet, 5021);
  EXPECT_EQ(h.attribute, 0x0009);
}

// Four spare bytes past the header are prefilled with 0xEE to catch an overrun. from spans bytes
// 0..35, so a 50-character name keeps 35 'f's with a NUL at 35. subject ends at 143 and the date
// at 163, and each is cut the same way.
TEST(MsgHeaderLayout, LongTextsAreCutInsideTheirFields) {
  MsgHeader h;
  h.from = std::string(50, 'f');
  h.subject = std::string(100, 's');
  h.dateText = std::string(30, 'd');
  uint8_t raw[kMsgHeaderSize + 4];
  std::fill(std::begin(raw), std::end(raw), uint8_t{0xEE});
  EncodeMsgHeader(h, raw);
  EXPECT_EQ(raw[35], 0);
  EXPECT_EQ(raw[34], 'f');
  EXPECT_EQ(raw[143], 0);
  EXPECT_EQ(raw[163], 0);
  EXPECT_EQ(raw[kMsgHeaderSize], 0xEE);  // nothing written past the header
}

struct DateCase {
  const char* text;
  int year, month, day, hour, minute, second;
};

// Two-digit years below 80 map to 20xx and 80 upward to 19xx: 79 gives 2079 and 80 gives 1980.
// Text the parser cannot read leaves year 2000, month 1 and zero in every other field.
TEST(MsgDate, ReadsBothFormsWithTheCenturyRule) {
  const DateCase cases[] = {
      {"01 Jan 94  12:34:56", 1994, 1, 1, 12, 34, 56},
      {"Mon  1 Jan 94 12:34", 1994, 1, 1, 12, 34, 0},
      {"Tue 21 Dec 99 23:59", 1999, 12, 21, 23, 59, 0},
      {" 7 Feb 05  08:09:10", 2005, 2, 7, 8, 9, 10},
      {"13 Dec 26  15:17:50", 2026, 12, 13, 15, 17, 50},
      {"01 Xyz 79  01:02:03", 2079, 1, 1, 1, 2, 3},   // an unknown month gives January
      {"01 jan 80  01:02:03", 1980, 1, 1, 1, 2, 3},   // month names are case-sensitive
      {"01 Jan 94   9:05:00", 1994, 1, 1, 9, 5, 0},   // a blank in the hour counts as 0
      {"01 Jan 94  12:34", 1994, 1, 1, 12, 34, 0},    // no seconds
      {"", 2000, 1, 0, 0, 0, 0},
      {"Mon", 2000, 1, 0, 0, 0, 0},
      {"xx Yyy zz  aa:bb:cc", 2000, 1, 0, 0, 0, 0},
  };
  for (const DateCase& c : cases) {
    const DateStamp d = ParseMsgDate(c.text);
    EXPECT_EQ(d.year, c.year) << c.text;
    EXPECT_EQ(d.month, c.month) << c.text;
    EXPECT_EQ(d.day, c.day) << c.text;
    EXPECT_EQ(d.hour, c.hour) << c.text;
    EXPECT_EQ(d.minute, c.minute) << c.text;
    EXPECT_EQ(d.second, c.second) << c.text;
  }
}

// The 20-byte field has a NUL after the minutes, so the seconds after it must be ignored and
// second stays 0.
TEST(MsgDate, StopsAtTheNulOfTheField) {
  const std::string field("01 Jan 94  12:34\0:56", 20);
  EXPECT_EQ(ParseMsgDate(field).second, 0);
}

// The date is written as day, month and time with leading zeros and two blanks before the time.
// Reading it back turns 05 into 2005 by the century rule.
TEST(MsgDate, WritesTwoYearDigitsAndReadsThemBack) {
  DateStamp d;
  d.year = 2005;
  d.month = 3;
  d.day = 7;
  d.hour = 8;
  d.minute = 9;
  d.second = 10;
  EXPECT_EQ(FormatMsgDate(d), "07 Mar 05  08:09:10");
  const DateStamp back = ParseMsgDate(FormatMsgDate(d));
  EXPECT_EQ(back.year, 2005);
  EXPECT_EQ(back.month, 3);
  EXPECT_EQ(back.second, 10);
  d.year = 1994;
  d.month = 12;
  EXPECT_EQ(FormatMsgDate(d), "07 Dec 94  08:09:10");
  d.month = 0;  // no such month: written as January rather than past the table
  EXPECT_EQ(FormatMsgDate(d).substr(3, 3), "Jan");
}

// 99999999999 overflows uint32_t and is refused, while 4294967295, the largest uint32_t, is
// accepted. Leading zeros are allowed, as in 007.
TEST(MsgFileName, OnlyDigitsAndTheMsgExtension) {
  struct Case {
    const char* name;
    bool ok;
    uint32_t number;
  };
  const Case cases[] = {
      {"1.MSG", true, 1},        {"12.msg", true, 12},       {"0.MSG", true, 0},
      {"007.Msg", true, 7},      {"README.MSG", false, 0},   {"1A.MSG", false, 0},
      {".MSG", false, 0},        {"1.2.MSG", false, 0},      {"1.MSGX", false, 0},
      {"1.TXT", false, 0},       {"99999999999.MSG", false, 0}, {"4294967295.MSG", true, 4294967295u},
  };
  for (const Case& c : cases) {
    uint32_t n = 0;
    EXPECT_EQ(MsgNumberFromName(c.name, n), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(n, c.number) << c.name;
    }
  }
}

}  // namespace
}  // namespace ktb

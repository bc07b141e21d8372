/*
 * Tests the functions that fill and write a Message's text and the fields kept beside it. AddLine
 * stores each line with a CR, as far as the text capacity allows, and picks up address, MSGID,
 * value, tear and origin lines into fields. The charset functions turn the text between its stored
 * form and the export form named by the CHRS kludge. WriteKludges adds control lines around the
 * body, either all of them or none. MessageTextReader turns stored text into such lines. Every
 * writer shares one limit: the message's text capacity, one character of which is kept for the
 * terminator.
 */
#include "msgbase/kludges.h"

#include <gtest/gtest.h>

#include <string>

#include "msgbase/attributes.h"
#include "msgbase/charset.h"
#include "msgbase/text_reader.h"

namespace ktb {
namespace {

// Each part goes through int16_t, so a part above 32767 (40000 or 50000 here) is held as a
// negative value, the same way the message's 16-bit fields hold it.
address Addr(int zone, int net, int node, int point = 0) {
  address a;
  a.zone = static_cast<int16_t>(zone);
  a.net = static_cast<int16_t>(net);
  a.node = static_cast<int16_t>(node);
  a.point = static_cast<int16_t>(point);
  return a;
}

// Kludge lines starting with \x01 are kept in the text as well as parsed, and even an empty line
// gets its own CR.
TEST(AddLine, StoresEveryLineWithACarriageReturn) {
  Message m;
  AddLine(m, "Hello");
  AddLine(m, "\x01MSGID: 2:5020/1 12345678");
  AddLine(m, "");
  EXPECT_EQ(m.text, "Hello\r\x01MSGID: 2:5020/1 12345678\r\r");
}

// INTL names the destination first and then the origin. TOPT sets only the destination point and
// FMPT only the origin point. 65535 is held as -1 in the signed field, so the check at the end
// reads it back unsigned.
TEST(AddLine, RecognisesAddressKludges) {
  Message m;
  AddLine(m, "\x01INTL 2:5020/1042 1:234/5");
  AddLine(m, "\x01TOPT 7");
  // The literal is split because "\x01FMPT" would read the F as part of the hex escape; the same
  // split appears wherever a kludge name starts with a hex digit.
  AddLine(m, "\x01" "FMPT 65535");
  EXPECT_EQ(m.dest.zone, 2);
  EXPECT_EQ(m.dest.net, 5020);
  EXPECT_EQ(m.dest.node, 1042);
  EXPECT_EQ(m.dest.point, 7);
  EXPECT_EQ(m.orig.zone, 1);
  EXPECT_EQ(m.orig.net, 234);
  EXPECT_EQ(m.orig.node, 5);
  EXPECT_EQ(static_cast<uint16_t>(m.orig.point), 65535);
}

// Runs of blanks between words are accepted. The ".9" point in the destination word is ignored,
// and the unreadable "junk" word leaves the origin as it was.
TEST(AddLine, IntlLeavesPointsAndIgnoresBadWords) {
  Message m;
  m.dest = Addr(0, 0, 0, 3);
  m.orig = Addr(9, 9, 9, 4);
  AddLine(m, "\x01INTL    2:5020/1042.9   junk");
  EXPECT_EQ(m.dest.zone, 2);
  EXPECT_EQ(m.dest.point, 3);  // points come from TOPT and FMPT only
  EXPECT_EQ(m.orig.net, 9);    // an unreadable word changes nothing
  EXPECT_EQ(m.orig.point, 4);
}

// An overflowing value, a negative value, a missing value and a non-number are each rejected, so
// the point set before stays 5.
TEST(AddLine, PointNumbersOutOfRangeChangeNothing) {
  Message m;
  m.dest.point = 5;
  AddLine(m, "\x01TOPT 99999999999999999999");
  AddLine(m, "\x01TOPT -3");
  AddLine(m, "\x01TOPT");
  AddLine(m, "\x01TOPT x");
  EXPECT_EQ(m.dest.point, 5);
}

// The sequence is read as hex: "abcd1234" gives 0xabcd1234. The echo message has no origin yet, so
// the MSGID address, including its point and @domain, becomes the origin.
TEST(AddLine, MsgidSetsTheOriginOnlyWhenItIsStillEmpty) {
  Message echo;
  AddLine(echo, "\x01MSGID: 2:50/1042.3@fidonet abcd1234");
  EXPECT_EQ(echo.msgId.seq, 0xabcd1234u);
  EXPECT_EQ(echo.orig.net, 50);
  EXPECT_EQ(echo.orig.point, 3);
  EXPECT_EQ(echo.orig.domain, "fidonet");

  // Here the origin already has net 100, so the MSGID sets only its sequence number.
  Message net;
  net.orig = Addr(0, 100, 1);
  AddLine(net, "\x01msgid: 2:5020/1042 00000001");  // keywords ignore case
  EXPECT_EQ(net.msgId.seq, 1u);
  EXPECT_EQ(net.orig.net, 100);
}

// The PID value is cut from 60 to 50 characters and the FDN value from 20 to 15. The FLAGS words
// DIR and KFS each set their own extended bit.
TEST(AddLine, TakesTheOtherValueKludgesWithinTheirWidths) {
  Message m;
  AddLine(m, "\x01REPLY: 1:2/3 0000abcd");
  AddLine(m, "\x01PID: " + std::string(60, 'p'));
  AddLine(m, "\x01" "FDN: " + std::string(20, 'f'));
  AddLine(m, "\x01" "FLAGS DIR,KFS");
  EXPECT_EQ(m.replyId.seq, 0xabcdu);
  EXPECT_EQ(m.replyId.addr.net, 2);
  EXPECT_EQ(m.pid, std::string(50, 'p'));
  EXPECT_EQ(m.fdn, std::string(15, 'f'));
  EXPECT_EQ(m.extFlags, kExtDirect | kExtKillFile);
}

// A tear line is "--- " followed by text, which is kept only up to 42 characters. The origin text
// is everything before the last "(", trailing blank included. The address inside that last pair of
// parentheses fills an empty origin.
TEST(AddLine, TearAndOriginLines) {
  Message m;
  AddLine(m, "--- " + std::string(50, 't'));
  AddLine(m, " * Origin: My (nice) BBS (2:5020/1042.5@fidonet)");
  EXPECT_EQ(m.tearLine, std::string(42, 't'));
  EXPECT_EQ(m.originText, "My (nice) BBS ");
  EXPECT_EQ(m.orig.zone, 2);
  EXPECT_EQ(m.orig.net, 5020);
  EXPECT_EQ(m.orig.node, 1042);
  EXPECT_EQ(m.orig.point, 5);

  // An origin that is already set is kept, but the origin text is still taken.
  Message known;
  known.orig = Addr(1, 1, 1);
  AddLine(known, " * Origin: Somewhere (3:33/3)");
  EXPECT_EQ(known.orig.net, 1);
  EXPECT_EQ(known.originText, "Somewhere ");

  // The third argument supplies the zone when the origin address has none.
  Message noZone;
  AddLine(noZone, " * Origin: x (5020/1042)", 2);
  EXPECT_EQ(noZone.orig.zone, 2);

  // Without the blank after "---", or with the origin not at the start of the line, neither line
  // is recognised.
  Message notTear;
  AddLine(notTear, "---no blank");
  AddLine(notTear, "* Origin: not at the start (1:2/3)");
  EXPECT_TRUE(notTear.tearLine.empty());
  EXPECT_TRUE(notTear.originText.empty());
  EXPECT_EQ(notTear.orig.net, 0);
}

// A capacity of 10 leaves 9 characters: "abcdefgh" (8) plus its CR. Lines are not cut when they
// fit, so the next line ("x" and CR, 2 characters) is dropped whole once the room is 0.
TEST(AddLine, NeverGrowsPastTheCapacity) {
  Message m(10);  // nine characters and the terminator
  AddLine(m, "abcdefghijkl");
  EXPECT_EQ(m.text, "abcdefgh\r");  // cut so that the CR still fits
  AddLine(m, "x");
  EXPECT_EQ(m.text, "abcdefgh\r");
  EXPECT_EQ(m.TextRoom(), 0u);

  Message one(1);
  AddLine(one, "abc");
  EXPECT_EQ(one.text, "");
}

// With a capacity of 4 the 11-character line cannot be stored, yet its kludge is still parsed.
TEST(AddLine, KludgesOfLinesThatDoNotFitStillCount) {
  Message m(4);
  AddLine(m, "\x01PID: Tool");
  EXPECT_EQ(m.pid, "Tool");
  EXPECT_LE(m.text.size(), 3u);
}

// The 1500 characters are cut to one piece of kMaxAppendPiece, and whatever follows a NUL is not
// appended.
TEST(AppendText, CutsPiecesToAThousandCharacters) {
  Message m(5000);
  AppendText(m, std::string(1500, 'a'));
  EXPECT_EQ(m.text.size(), kMaxAppendPiece);
  AppendText(m, std::string("b\0c", 3));
  EXPECT_EQ(m.text.back(), 'b');  // a NUL ends the piece
}

// Names and levels must match exactly: lower case, a known name at the wrong level, or an unknown
// name all set level none and index 0. Every accepted kludge clears textInExportForm.
TEST(Charset, ParseSetsLevelAndIndex) {
  struct Case {
    const char* kludge;
    uint8_t level;
    uint16_t index;
  };
  const Case cases[] = {
      {"CHRS: GERMAN 1", kCharsetNational, 4},  {"CHARSET: LATIN-1 2", kCharsetEightBit, 3},
      {"CHRS:    SWISS    1", kCharsetNational, 10}, {"CHRS: IBMPC 2", kCharsetEightBit, 1},
      {"CHRS: CP437 2", kCharsetNone, 0},       {"CHRS: german 1", kCharsetNone, 0},
      {"CHRS: GERMAN 2", kCharsetNone, 0},
  };
  for (const Case& c : cases) {
    Message m;
    m.charsetLevel = kCharsetNational;
    m.charsetIndex = 7;
    m.textInExportForm = true;
    ParseCharset(m, c.kludge);
    EXPECT_EQ(m.charsetLevel, c.level) << c.kludge;
    EXPECT_EQ(m.charsetIndex, c.index) << c.kludge;
    EXPECT_FALSE(m.textInExportForm);
  }
  // A level that is neither 1 nor 2 leaves both the level and the index as they were.
  Message keep;
  keep.charsetLevel = kCharsetNational;
  keep.charsetIndex = 4;
  ParseCharset(keep, "CHRS: UTF-8 4");  // another level leaves the charset alone
  EXPECT_EQ(keep.charsetLevel, kCharsetNational);
  EXPECT_EQ(keep.charsetIndex, 4);
}

// A message without a charset gets no line. Level-2 imports other than ASCII are written as IBMPC
// 2, the form their text is held in after import.
TEST(Charset, FormatNamesTheSetTheTextIsIn) {
  Message m;
  EXPECT_EQ(FormatCharset(m), "");
  ParseCharset(m, "CHRS: GERMAN 1");
  EXPECT_EQ(FormatCharset(m), "CHRS: GERMAN 1");
  ParseCharset(m, "CHRS: ASCII 2");
  EXPECT_EQ(FormatCharset(m), "CHRS: ASCII 2");
  ParseCharset(m, "CHRS: LATIN-1 2");
  EXPECT_EQ(FormatCharset(m), "CHRS: IBMPC 2");
  ParseCharset(m, "CHRS: MAC 2");
  EXPECT_EQ(FormatCharset(m), "CHRS: IBMPC 2");
}

// At level 1 the bytes "[", "~" and "{" become 0x8E, 0xE1 and 0x84 when the line is stored.
// ToExportForm maps them back only once, guarded by the flag, and FromExportForm undoes it.
TEST(Charset, GermanRoundTrip) {
  Message m;
  AddLine(m, "\x01" "CHRS: GERMAN 1");
  AddLine(m, "Gr[~e {ber");
  EXPECT_EQ(m.text, "\x01" "CHRS: GERMAN 1\rGr\x8E\xE1" "e \x84" "ber\r");
  ToExportForm(m);
  EXPECT_TRUE(m.textInExportForm);
  EXPECT_EQ(m.text, "\x01" "CHRS: GERMAN 1\rGr[~e {ber\r");
  ToExportForm(m);  // already in export form: nothing changes
  EXPECT_EQ(m.text, "\x01" "CHRS: GERMAN 1\rGr[~e {ber\r");
  FromExportForm(m);
  EXPECT_FALSE(m.textInExportForm);
  EXPECT_EQ(m.text, "\x01" "CHRS: GERMAN 1\rGr\x8E\xE1" "e \x84" "ber\r");
}

// Byte 0xE4 becomes one byte, 0x84, while 0xC0 becomes the two characters "A`", so a line can
// grow. Exporting leaves the level-2 text in its IBM PC form.
TEST(Charset, Level2ImportMayWidenAndStaysInIbmPcForm) {
  Message m;
  AddLine(m, "\x01" "CHRS: LATIN-1 2");
  AddLine(m, "\xE4\xC0");
  EXPECT_EQ(m.text, "\x01" "CHRS: LATIN-1 2\r\x84" "A`\r");
  ToExportForm(m);
  EXPECT_EQ(m.text, "\x01" "CHRS: LATIN-1 2\r\x84" "A`\r");
}

// With no charset the high byte is replaced by "a" on export, and it cannot be restored on import.
TEST(Charset, Level0TextGoesTo7BitsForGood) {
  Message m;
  AddLine(m, "B\x84r");
  ToExportForm(m);
  EXPECT_EQ(m.text, "Bar\r");
  FromExportForm(m);
  EXPECT_EQ(m.text, "Bar\r");
}

// Removed: every \x01 line, "--- tear", a bare "---", an origin line at the line start, and
// SEEN-BY. Kept: "----", "--", an origin phrase in the middle of a line, and a final "---" with no
// CR after it.
TEST(StripControlLines, RemovesKludgesTearOriginAndSeenBy) {
  Message m;
  m.text =
      "\x01MSGID: 1:2/3 1\rKeep me\r--- tear\r---\r * Origin: x (1:2/3)\rSEEN-BY: 1/2\r"
      "\x01PATH: 1/2\r----\r--\rkeep * Origin: too\r---";
  StripControlLines(m);
  EXPECT_EQ(m.text, "Keep me\r----\r--\rkeep * Origin: too\r---");
}

// Capacity 10 leaves 9: "abc\r" (4) plus "xyz\r" (4) is 8 and fits. Adding "q\r" would make 10 and
// fails, leaving the text unchanged. A line index past the last line appends at the end.
TEST(InsertLine, InsertsOnlyWhatFitsWithItsCarriageReturn) {
  Message m(10);
  m.text = "abc\r";
  EXPECT_TRUE(InsertLine(m, "xyz", 0));  // 4 + 4 = 8 characters, and the terminator
  EXPECT_EQ(m.text, "xyz\rabc\r");
  EXPECT_FALSE(InsertLine(m, "q", 100));  // would make 10 characters
  EXPECT_EQ(m.text, "xyz\rabc\r");
  Message n(10);
  n.text = "abc\r";
  EXPECT_TRUE(InsertLine(n, "12", 100));
  EXPECT_EQ(n.text, "abc\r12\r");
}

// Both addresses have points, so TOPT and FMPT are needed. The attributes carry the PVT and CRA
// flags along with local, and a PID is set for the echo test.
Message Netmail() {
  Message m;
  m.orig = Addr(2, 5020, 1042, 3);
  m.dest = Addr(1, 234, 5, 6);
  m.attributes = kMsgPrivate | kMsgCrash | kMsgLocal;
  m.extFlags = kExtDirect;
  m.msgId.addr = m.orig;
  m.msgId.seq = 0x12ab;
  m.replyId.addr = Addr(1, 234, 5, 6);
  m.replyId.seq = 0xfedcba98;
  m.pid = "KTB 3";
  m.fdn = "FILES";
  m.tearLine = "KTB V3.10";
  m.text = "Body\r";
  return m;
}

// The sequence is printed as 8 hex digits (0x12ab gives 000012ab). Only PVT, CRA and DIR appear in
// FLAGS, and this netmail gets no PID line, although the echo message at 606 gets one.
TEST(WriteKludges, NetmailOrderAndContents) {
  Message m = Netmail();
  ParseCharset(m, "CHRS: GERMAN 1");
  ASSERT_TRUE(WriteKludges(m, kKindNet, false));
  EXPECT_EQ(m.text,
            "\x01INTL 1:234/5 2:5020/1042\r"
            "\x01TOPT 6\r"
            "\x01" "FMPT 3\r"
            "\x01" "FLAGS PVT,CRA,DIR\r"
            "\x01MSGID: 2:5020/1042.3 000012ab\r"
            "\x01REPLY: 1:234/5.6 fedcba98\r"
            "\x01" "FDN: FILES\r"
            "\x01" "CHRS: GERMAN 1\r"
            "Body\r\r--- KTB V3.10\r");
}

// With no points there are no TOPT or FMPT lines, yet FLAGS is still written with no words, and
// the empty tear line is still written as "--- ".
TEST(WriteKludges, NetmailWithoutFlagsOrPointsStillGetsIntlAndFlags) {
  Message m;
  m.orig = Addr(2, 5020, 1);
  m.dest = Addr(2, 5020, 2);
  m.text = "Hi\r";
  ASSERT_TRUE(WriteKludges(m, kKindNet, false));
  EXPECT_EQ(m.text, "\x01INTL 2:5020/2 2:5020/1\r\x01" "FLAGS \rHi\r\r--- \r");
}

// The 16-bit fields print unsigned: net 40000 and point 50000 appear as they were set, not as
// negative values.
TEST(WriteKludges, NumbersAboveSignedRangePrintUnsigned) {
  Message m;
  m.orig = Addr(2, 40000, 1);
  m.dest = Addr(2, 5020, 2, 50000);
  ASSERT_TRUE(WriteKludges(m, kKindNet, false));
  EXPECT_NE(m.text.find("\x01INTL 2:5020/2 2:40000/1\r"), std::string::npos) << m.text;
  EXPECT_NE(m.text.find("\x01TOPT 50000\r"), std::string::npos) << m.text;
}

// Echo output has no INTL, TOPT, FMPT or FLAGS lines. The origin line follows the tear line and
// carries the full origin address, point included.
TEST(WriteKludges, EchomailHasNoNetmailKludgesAndEndsWithTheOrigin) {
  Message m = Netmail();
  m.originText = "My BBS";
  ASSERT_TRUE(WriteKludges(m, kKindEcho, false));
  EXPECT_EQ(m.text,
            "\x01MSGID: 2:5020/1042.3 000012ab\r"
            "\x01REPLY: 1:234/5.6 fedcba98\r"
            "\x01PID: KTB 3\r"
            "\x01" "FDN: FILES\r"
            "Body\r\r--- KTB V3.10\r * Origin: My BBS (2:5020/1042.3)\r");
}

// A local message gets its kludges in front, but its body, trailing blanks and empty line
// included, is left as it was, with no tear line.
TEST(WriteKludges, LocalMessagesGetKludgesOnly) {
  Message m = Netmail();
  m.text = "Body  \r\r";
  ASSERT_TRUE(WriteKludges(m, kKindLocal, false));
  EXPECT_EQ(m.text.substr(m.text.find("Body")), "Body  \r\r");
}

// With inSubfields set the kludge values live outside the text, so only the tear line (and, for
// echo, the origin line) is added.
TEST(WriteKludges, SubfieldFormatsGetOnlyTearAndOrigin) {
  Message m = Netmail();
  ASSERT_TRUE(WriteKludges(m, kKindNet, true));
  EXPECT_EQ(m.text, "Body\r\r--- KTB V3.10\r");
}

// Trailing empty lines and lines of blanks collapse into exactly one empty line before the tear
// line.
TEST(WriteKludges, ExactlyOneEmptyLineBeforeTheTear) {
  Message m;
  m.text = "Last line\r\r\r   \r \r";
  m.tearLine = "x";
  ASSERT_TRUE(WriteKludges(m, kKindNet, true));
  EXPECT_EQ(m.text, "Last line\r\r--- x\r");
}

// " * Origin: " (11 characters) plus " (2:5020/10)" (12 characters) leaves 79 - 23 = 56 of the 70
// characters of origin text.
TEST(WriteKludges, OriginLineIsCutTo79Characters) {
  Message m;
  m.orig = Addr(2, 5020, 1);  // "2:5020/1": 8 characters
  m.orig.node = 10;           // "2:5020/10": 9 characters
  m.originText = std::string(70, 'o');
  m.text = "x\r";
  ASSERT_TRUE(WriteKludges(m, kKindEcho, true));
  const size_t start = m.text.find(" * Origin: ");
  ASSERT_NE(start, std::string::npos);
  // The length minus one leaves out the line's closing CR.
  const std::string line = m.text.substr(start, m.text.size() - start - 1);
  EXPECT_EQ(line, " * Origin: " + std::string(56, 'o') + " (2:5020/10)");
  EXPECT_EQ(line.size(), 79u);
}

// At level 2 the CHRS line is written only when the text holds a byte above 0x7F.
TEST(WriteKludges, Level2CharsetLineOnlyWithHighCharacters) {
  Message plain;
  ParseCharset(plain, "CHRS: IBMPC 2");
  plain.text = "abc\r";
  ASSERT_TRUE(WriteKludges(plain, kKindLocal, false));
  EXPECT_EQ(plain.text, "abc\r");
  Message high;
  ParseCharset(high, "CHRS: IBMPC 2");
  high.text = "\x84\r";
  ASSERT_TRUE(WriteKludges(high, kKindLocal, false));
  EXPECT_EQ(high.text, "\x01" "CHRS: IBMPC 2\r\x84\r");
}

TEST(WriteKludges, AllControlLinesOrNoneAndTheTextUnchanged) {
  struct Case {
    uint8_t kind;
    bool inSubfields;
    std::string written;
  } cases[] = {
      {kKindLocal, false, "\x01MSGID: 2:5020/1042 000012ab\rBody\r"},
      {kKindNet, true, "Body\r\r--- KTB V3.10\r"},
      {kKindEcho, true, "Body\r\r--- KTB V3.10\r * Origin: BBS (2:5020/1042)\r"},
      {kKindNet, false,
       "\x01INTL 2:5020/2 2:5020/1042\r\x01" "FLAGS \r\x01MSGID: 2:5020/1042 000012ab\r"
       "Body\r\r--- KTB V3.10\r"},
  };
  for (const Case& c : cases) {
    // Exactly the written text and its terminator fit; one character less fits nothing.
    const auto exact = static_cast<uint32_t>(c.written.size() + 1);
    // At exact - 1 the call must fail and leave the body "Body\r" untouched; no partial set of
    // control lines is kept.
    for (uint32_t capacity : {exact - 1, exact}) {
      Message m(capacity);
      m.orig = Addr(2, 5020, 1042);
      m.dest = Addr(2, 5020, 2);
      m.msgId.addr = m.orig;
      m.msgId.seq = 0x12ab;
      m.tearLine = "KTB V3.10";
      m.originText = "BBS";
      m.text = "Body\r";
      const bool fits = capacity == exact;
      ASSERT_EQ(WriteKludges(m, c.kind, c.inSubfields), fits) << c.written;
      EXPECT_EQ(m.text, fits ? c.written : "Body\r");
    }
  }
}

// Feeds the whole stored text in one call and then closes it, so any last line without a CR is
// ended.
std::string ReadThrough(std::string_view stored, Message& m) {
  MessageTextReader r(m);
  r.Feed(stored);
  r.Finish();
  return m.text;
}

// The LF after each CR is dropped, as is the soft return byte 0x8D inside "Wor\x8Dld". A last line
// with no CR gets one.
TEST(TextReader, SplitsLinesDropsLineFeedsAndSoftReturns) {
  Message m;
  EXPECT_EQ(ReadThrough("Hello\r\nWor\x8Dld\r\n", m), "Hello\rWorld\r");
  Message noEnd;
  EXPECT_EQ(ReadThrough("a\rb", noEnd), "a\rb\r");
}

// Everything from a NUL to the next CR is dropped. A NUL after the last CR opens an empty line,
// which Finish ends with its own CR.
TEST(TextReader, NulEndsTheTextOfItsLine) {
  Message m;
  EXPECT_EQ(ReadThrough(std::string("Hello\0junk\rWorld\r", 17), m), "Hello\rWorld\r");
  Message trailing;
  EXPECT_EQ(ReadThrough(std::string("Hello\r\0", 7), trailing), "Hello\r\r");
}

TEST(TextReader, LongLinesGoInPiecesOfAHundred) {
  // A 250-character line: two 100-character pieces without kludge parsing, then the
  // last 50 characters as a line of their own for recognition.
  std::string line = "\x01PID: " + std::string(94, 'a');  // first piece: a kludge look-alike
  line += std::string(100, 'b');
  // "--- " plus 46 characters makes the last 50; as a line of its own it is read as a tear line
  // and kept only to 42 characters.
  line += "--- " + std::string(46, 'c');
  ASSERT_EQ(line.size(), 250u);
  Message m;
  EXPECT_EQ(ReadThrough(line + "\r", m), line + "\r");
  EXPECT_TRUE(m.pid.empty());
  EXPECT_EQ(m.tearLine, std::string(42, 'c'));
}

// Fed one byte at a time, the reader must give the same text and the same parsed MSGID and tear
// line as when it is fed the whole text.
TEST(TextReader, FeedsInChunksLikeAWhole) {
  const std::string stored = "\x01MSGID: 1:2/3 4\r\nline one\r\nline two\r\n--- t\r\n";
  Message whole;
  ReadThrough(stored, whole);
  Message chunked;
  MessageTextReader r(chunked);
  for (char c : stored) r.Feed(std::string_view(&c, 1));
  r.Finish();
  EXPECT_EQ(chunked.text, whole.text);
  EXPECT_EQ(chunked.msgId.seq, 4u);
  EXPECT_EQ(chunked.tearLine, "t");
}

}  // namespace
}  // namespace ktb

// The JAM base against bases built byte by byte from the published layout: a new base and
// a first message byte for byte, the subfields written for netmail and echomail, what a
// rewrite, a delete and a change of attributes do to the files, lastread by name CRC,
// backslashes, refresh after another program's change, and the lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "config/datestamp.h"
#include "msgbase/attributes.h"
#include "msgbase/charset.h"
#include "msgbase/kludges.h"
#include "msgbase/message_base.h"
#include "msgbase/tests/support/foreign_lock.h"
#include "platform/clock.h"
#include "tests/support/jam_bytes.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::Entries;
using testing::HandJamBase;
using testing::HandJamMessage;
using testing::JamHeaderAt;
using testing::JamHeaders;
using testing::JamMessages;
using testing::JamTextCrc;
using testing::ReadRaw;
using testing::ScopedTimeZone;
using testing::ScratchDir;
using testing::StoredJamHeader;
using testing::U32At;
using Ids = std::vector<uint16_t>;

// 2026-12-13 19:20:30 UTC.
constexpr std::time_t kNow = 1797189630;
// Installed by SetUp as the clock, so every time the base reads is kNow and the dates written to
// the files can be compared byte for byte.
std::time_t FixedNow() { return kNow; }

class JamBase : public ::testing::Test {
 protected:
  void SetUp() override { SetClock(&FixedNow); }
  void TearDown() override { SetClock(nullptr); }

  // Every test reaches the base through here: a 'J' location on stem_, with the lastread name the
  // base looks up in the .jlr. work_ is the Message that ReadCurrent fills, so the tests read
  // their results from it. Tests that switch stem_ to another directory call base_.Close first,
  // because base_ is reused.
  bool Open(uint8_t kind = kKindNet, const std::string& lastreadName = "KTB",
            uint16_t capacity = kBaseCapacity) {
    BaseLocation where;
    where.letter = 'J';
    where.path = stem_;
    where.lastreadName = lastreadName;
    return base_.Open(where, work_, kind, capacity);
  }

  // Returns the whole file stem_.ext as raw bytes, so an empty string means an empty file.
  std::string File(const char* ext) const { return ReadRaw(stem_ + "." + ext); }

  // A netmail from 2:5020/1042.3 to 2:5020/100.7.
  static Message Netmail(std::string_view subject) {
    Message m;
    m.from = "Ann Example";
    m.to = "KTB";
    m.subject = std::string(subject);
    m.date = DateStampFromTime(kNow);
    m.orig = {2, 5020, 1042, 3, ""};
    m.dest = {2, 5020, 100, 7, ""};
    m.attributes = kMsgPrivate | kMsgLocal;
    m.msgId.addr = m.orig;
    // Written as eight upper-case hex digits after the address in the MSGID subfield, as
    // "2:5020/1042.3 0BADCAFE" below.
    m.msgId.seq = 0x0badcafe;
    m.tearLine = "KTB V3.10";
    AddLine(m, "Files $FILES");
    return m;
  }

  ScratchDir dir_;
  std::string stem_ = dir_ / "netmail";
  // Declared before base_, so it is destroyed after base_.
  Message work_;
  MessageBase base_;
};

TEST_F(JamBase, ANewBaseAndItsFirstMessageByteForByte) {
  ScopedTimeZone tz("CET-1");  // local time one hour ahead: JAM stores local time
  ASSERT_TRUE(Open());
  EXPECT_EQ(Entries(dir_.path()),
            (std::vector<std::string>{"netmail.jdt", "netmail.jdx", "netmail.jhr", "netmail.jlr"}));
  // The creation time is kNow plus one hour: 19:20:30 UTC is stored as the local 20:20:30 of the
  // CET-1 zone set above.
  HandJamBase expected(1, 0, static_cast<uint32_t>(kNow + 3600));
  EXPECT_EQ(File("jhr"), expected.jhr);
  // A new base has bytes only in its header file; text, index and lastread files start empty.
  EXPECT_EQ(File("jdt"), "");
  EXPECT_EQ(File("jdx"), "");
  EXPECT_EQ(File("jlr"), "");

  Message m = Netmail("first");
  m.replyId.addr = m.dest;
  m.replyId.seq = 0x42;
  ASSERT_TRUE(base_.AppendMessage(m));
  EXPECT_EQ(base_.numbers(), std::vector<uint32_t>{1});

  HandJamMessage e;
  e.attribute = testing::kJamAttrPrivate | testing::kJamAttrLocal | testing::kJamAttrTypeNet;
  // Unlike the base's creation time, the message date comes from m.date and is stored with no
  // shift for the zone.
  e.dateWritten = static_cast<uint32_t>(kNow);
  // Each CRC is taken over the same text as the matching subfield: the address, a space, then the
  // sequence as eight upper-case hex digits, so 0x42 becomes 00000042.
  e.msgIdCrc = JamTextCrc("2:5020/1042.3 0BADCAFE");
  e.replyCrc = JamTextCrc("2:5020/100.7 00000042");
  // Ids 0 to 6 hold origin address, destination address, sender, receiver, MSGID, REPLY and
  // subject, in this order.
  e.subfields = {{0, "2:5020/1042.3"}, {1, "2:5020/100.7"}, {2, "Ann Example"}, {3, "KTB"},
                 {4, "2:5020/1042.3 0BADCAFE"}, {5, "2:5020/100.7 00000042"}, {6, "first"}};
  // The text as it stands, the kludges gone to the subfields, no escaping.
  e.text = "Files $FILES\r\r--- KTB V3.10\r";
  expected.Add(e);
  // The hand-built base expects the modification counter at offset 8 to be 1 after one append.
  HandJamBase::Put32(expected.jhr, 8, 1);  // the modification counter
  EXPECT_EQ(File("jhr"), expected.jhr);
  EXPECT_EQ(File("jdt"), expected.jdt);
  EXPECT_EQ(File("jdx"), expected.jdx);
  // The index record holds the CRC of the lower-cased receiver "KTB" and then the header's offset,
  // so the first header starts at byte 1024 of the .jhr.
  EXPECT_EQ(U32At(File("jdx"), 0), JamTextCrc("ktb"));
  EXPECT_EQ(U32At(File("jdx"), 4), 1024u);
}

TEST_F(JamBase, SubfieldsInTheirOrderForEachKindOfMessage) {
  struct Case {
    const char* what;
    uint8_t kind;
    uint16_t attributes;
    bool extras;  // PID, CHRS, FDN, XMA and a REPLY
    Ids ids;
  };
  // Each case lists the subfield ids in their expected order. Echomail and local drop the two
  // address ids, 0 and 1. A REPLY (5) and PID (7) appear only with the extras, followed by two
  // 2000 ids (CHRS, FDN) and a 2003 (XMA). A file attach writes 9 in place of the subject 6, and a
  // file request writes 11.
  const Case cases[] = {
      {"netmail", kKindNet, kMsgPrivate, false, {0, 1, 2, 3, 4, 6}},
      {"netmail with every field", kKindNet, kMsgPrivate, true, {0, 1, 2, 3, 4, 5, 6, 7, 2000, 2000, 2003}},
      {"echomail", kKindEcho, 0, false, {2, 3, 4, 6}},
      {"echomail with every field", kKindEcho, 0, true, {2, 3, 4, 5, 6, 7, 2000, 2000, 2003}},
      {"local", kKindLocal, 0, false, {2, 3, 4, 6}},
      {"file attach", kKindNet, kMsgFileAttached, false, {0, 1, 2, 3, 4, 9}},
      {"file request", kKindNet, kMsgFileRequest, false, {0, 1, 2, 3, 4, 11}},
  };
  for (const Case& c : cases) {
    // A fresh directory per case, so each append is the only message in its base.
    ScratchDir dir;
    stem_ = dir / "area";
    base_.Close();
    ASSERT_TRUE(Open(c.kind)) << c.what;
    Message m = Netmail("subject");
    m.attributes = c.attributes;
    m.originText = "Test node";
    if (c.extras) {
      m.replyId.addr = m.dest;
      m.replyId.seq = 7;
      m.pid = "KTB 3.10";
      m.fdn = "FILEDN";
      m.extFlags = kExtXma;
      m.charsetLevel = kCharsetNational;
      // The national level together with this index is what makes the "CHRS: GERMAN 1" text
      // checked below.
      m.charsetIndex = static_cast<uint16_t>(FindLevel1Set("GERMAN"));
    }
    ASSERT_TRUE(base_.AppendMessage(m)) << c.what;
    const std::vector<StoredJamHeader> headers = JamHeaders(File("jhr"));
    ASSERT_EQ(headers.size(), 1u) << c.what;
    const StoredJamHeader& h = headers[0];
    EXPECT_EQ(h.Ids(), c.ids) << c.what;
    if (c.extras) {
      // The last three subfields come in the order CHRS, FDN, XMA.
      EXPECT_EQ(h.subfields[h.subfields.size() - 3].second, "CHRS: GERMAN 1") << c.what;
      EXPECT_EQ(h.subfields[h.subfields.size() - 2].second, "FDN: FILEDN") << c.what;
      EXPECT_EQ(h.subfields.back().second, "XMA") << c.what;
      EXPECT_EQ(h.Subfield(7), "KTB 3.10") << c.what;
    }
    const uint32_t type = c.kind == kKindNet    ? testing::kJamAttrTypeNet
                          : c.kind == kKindEcho ? testing::kJamAttrTypeEcho
                                                : testing::kJamAttrTypeLocal;
    // Only the bits under this mask are compared, and they must equal the one type constant chosen
    // for the kind.
    EXPECT_EQ(h.attribute & 0x03800000u, type) << c.what;
    // No kludge line in the text; echomail ends with its origin line.
    const std::string text = File("jdt");
    EXPECT_EQ(text.find('\x01'), std::string::npos) << c.what;
    // The origin line names the origin address, with its point, only for echomail.
    EXPECT_EQ(text.find(" * Origin: Test node (2:5020/1042.3)\r") != std::string::npos, c.kind == kKindEcho)
        << c.what << "\n" << text;

    // And everything reads back.
    base_.Close();
    ASSERT_TRUE(Open(c.kind)) << c.what;
    ASSERT_TRUE(base_.ReadCurrent()) << c.what;
    EXPECT_EQ(work_.subject, "subject") << c.what;
    EXPECT_EQ(work_.msgId.seq, 0x0badcafeu) << c.what;
    // Only netmail has a destination subfield to read back, as the echomail test below also shows.
    if (c.kind == kKindNet) {
      EXPECT_TRUE(AddressEqual(work_.dest, m.dest)) << c.what;
    }
    if (c.extras) {
      EXPECT_EQ(work_.pid, "KTB 3.10") << c.what;
      EXPECT_EQ(work_.fdn, "FILEDN") << c.what;
      EXPECT_EQ(work_.extFlags & kExtXma, kExtXma) << c.what;
      EXPECT_EQ(work_.charsetLevel, kCharsetNational) << c.what;
      EXPECT_EQ(work_.replyId.seq, 7u) << c.what;
    }
  }
}

TEST_F(JamBase, AHandBuiltMessageReadsWithEverySubfield) {
  HandJamBase b;
  HandJamMessage first;
  first.subfields = {{2, "First"}, {3, "KTB"}, {6, "first"}};
  // Number 3 is the reply added further down; number 2 is the unused index record.
  first.firstReply = 3;
  b.Add(first);
  b.AddUnusedIndex();  // number 2: no message
  HandJamMessage m;
  m.attribute = testing::kJamAttrTypeNet | testing::kJamAttrPrivate | testing::kJamAttrCrash |
                testing::kJamAttrDirect | testing::kJamAttrRead;
  m.dateWritten = static_cast<uint32_t>(kNow);
  m.replyTo = 1;
  m.nextReply = 4;
  // This list exercises the reader: a sender over 35 characters, trailing spaces that are trimmed,
  // an unknown id 8 that is skipped, an INTL kludge that does not override ids 0 and 1, and a
  // second sender subfield that wins but is cut at its NUL.
  m.subfields = {{2, "A sender whose name is longer than thirty-five characters"},
                 {3, "KTB   "},
                 {6, "Secret   "},
                 {0, "2:5020/100.7"},
                 {1, "2:5020/1042"},
                 {4, "2:5020/100.7 abcd1234"},
                 {5, "2:5020/1042 00000042"},
                 {7, "TestPid 1.0  "},
                 {8, "2:5020/1 1234 56789"},  // unknown to this system: passed over
                 {2000, "CHRS: GERMAN 1"},
                 {2000, "FDN: FILEDN"},
                 {2000, "INTL 2:5020/1042 2:5020/100"},
                 {2003, "DIR XMA"},
                 {2, std::string("Cut\0 after the NUL", 18)}};
  // The reader turns "\r\n" into "\r" and drops the 0x8D soft return, as the expected text below
  // shows.
  m.text = "Line [one]\r\nsoft\x8Dreturn\r--- Handmade\r";
  b.Add(m);
  HandJamMessage reply;
  reply.subfields = {{2, "Other"}, {3, "KTB"}, {6, "Re: first"}};
  reply.replyTo = 1;
  b.Add(reply);
  b.WriteTo(stem_);

  ASSERT_TRUE(Open());
  // Numbers come from the index records that hold a message, so the unused record 2 is skipped.
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{1, 3, 4}));
  // GoTo takes a position in the list, not a message number: position 2 is number 3.
  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.from, "Cut");  // the last sender subfield, up to its NUL
  EXPECT_EQ(work_.to, "KTB");
  EXPECT_EQ(work_.subject, "Secret");
  EXPECT_EQ(FormatAddress(work_.orig), "2:5020/100.7");
  EXPECT_EQ(FormatAddress(work_.dest), "2:5020/1042");
  EXPECT_EQ(work_.msgId.seq, 0xabcd1234u);
  EXPECT_EQ(work_.replyId.seq, 0x42u);
  EXPECT_EQ(work_.pid, "TestPid 1.0");
  EXPECT_EQ(work_.fdn, "FILEDN");
  EXPECT_EQ(work_.charsetLevel, kCharsetNational);
  EXPECT_EQ(work_.charsetIndex, FindLevel1Set("GERMAN"));
  // The read bit reads as kMsgReceived, the crash bit as kMsgCrash, and the direct bit goes to the
  // extended flags.
  EXPECT_EQ(work_.attributes, kMsgPrivate | kMsgCrash | kMsgReceived);
  EXPECT_EQ(work_.extFlags, kExtDirect | kExtXma);
  // No time zone is set here, so the stored kNow reads back as 19 o'clock.
  EXPECT_EQ(work_.date.year, 2026);
  EXPECT_EQ(work_.date.hour, 19);
  EXPECT_EQ(work_.replyTo, 1);                   // number 1 is index 1
  EXPECT_EQ(work_.firstReply, 0);                // no first reply of its own
  EXPECT_EQ(work_.tearLine, "Handmade");
  // GERMAN: [ and ] read as the IBM PC letters.
  EXPECT_EQ(work_.text, "Line \x8E" "one\x9A\rsoftreturn\r--- Handmade\r");

  ASSERT_TRUE(base_.GoTo(1));
  ASSERT_TRUE(base_.ReadCurrent());
  // Message 1's first reply, number 3, is given as its position 2. The reply chain then follows
  // nextReply to number 4, at position 3.
  EXPECT_EQ(work_.firstReply, 2);  // number 3
  EXPECT_EQ(work_.replyCount, 2);  // and its next reply, number 4
  EXPECT_EQ(work_.replies[1], 3);

  MessageSummary s;
  // ReadSummary also takes a position: 3 is number 4, the reply.
  ASSERT_TRUE(base_.ReadSummary(3, s));
  EXPECT_EQ(s.from, "Other");
  EXPECT_EQ(s.subject, "Re: first");
}

TEST_F(JamBase, EchomailTakesItsOriginFromTheMsgIdNotFromAddressSubfields) {
  HandJamBase b;
  HandJamMessage m;
  m.attribute = testing::kJamAttrTypeEcho;
  m.subfields = {{0, "2:5020/999"}, {1, "2:5020/998"}, {2, "Ann"}, {3, "All"}, {6, "Hello"},
                 {4, "2:5020/100.7 00000001"}};
  m.text = "Hello all\r";
  b.Add(m);
  b.WriteTo(stem_);
  ASSERT_TRUE(Open(kKindEcho));
  ASSERT_TRUE(base_.ReadCurrent());
  // The origin address comes from the MSGID subfield; the 0 and 1 address subfields are ignored
  // for echomail, so dest stays empty.
  EXPECT_EQ(FormatAddress(work_.orig), "2:5020/100.7");
  EXPECT_TRUE(work_.dest.empty());
}

TEST_F(JamBase, FileAttachSubjectsComeFromTheirFileSubfields) {
  HandJamBase b;
  HandJamMessage m;
  m.attribute = testing::kJamAttrTypeNet | testing::kJamAttrFileAttach;
  m.subfields = {{2, "Ann"}, {3, "KTB"}, {6, "ignored"}, {9, "/out/A.ZIP"}, {9, "/out/B.ZIP"}};
  b.Add(m);
  b.WriteTo(stem_);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(base_.ReadCurrent());
  // The subject is built from the 9 subfields, joined with a space, and subfield 6 is passed over.
  EXPECT_EQ(work_.subject, "/out/A.ZIP /out/B.ZIP");
  EXPECT_TRUE(work_.attributes & kMsgFileAttached);
}

TEST_F(JamBase, BackslashesAreStoredAsTheyAreAndDecodedOnlyWhenMarkedEscaped) {
  // Our text goes out raw, with the escaped bit clear.
  ASSERT_TRUE(Open());
  Message m = Netmail("paths");
  AddLine(m, "Copy C:\\TEMP\\A.ZIP $FILES\\");
  ASSERT_TRUE(base_.AppendMessage(m));
  // The backslashes are stored exactly as they stand in the line, including the trailing one.
  EXPECT_NE(File("jdt").find("Copy C:\\TEMP\\A.ZIP $FILES\\\r"), std::string::npos);
  EXPECT_EQ(JamHeaders(File("jhr"))[0].attribute & testing::kJamAttrEscaped, 0u);

  // Another program's escaped text: \\ is one backslash, \xx a byte in hex; anything else
  // after a backslash stays. Unmarked text keeps every backslash.
  HandJamBase b;
  HandJamMessage escaped;
  escaped.attribute = testing::kJamAttrTypeNet | testing::kJamAttrEscaped;
  escaped.subfields = {{2, "Ann"}, {3, "KTB"}, {6, "x"}};
  // Traced: two backslashes become one; \5C gives a backslash byte; \41\42 gives "AB"; \q keeps
  // its backslash; \4 keeps its backslash, since only one hex digit follows; the final lone
  // backslash stays. The reader adds the closing "\r".
  escaped.text = "C:\\\\TEMP \\5C \\41\\42 \\q \\4 end\\";
  b.Add(escaped);
  HandJamMessage plain = escaped;
  plain.attribute = testing::kJamAttrTypeNet;
  plain.text = "C:\\\\TEMP \\41";
  b.Add(plain);
  // A separate directory, because dir_ already holds the base appended to above.
  ScratchDir other;
  stem_ = other / "paths";
  b.WriteTo(stem_);
  base_.Close();
  ASSERT_TRUE(Open());
  ASSERT_TRUE(base_.GoTo(1));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.text, "C:\\TEMP \\ AB \\q \\4 end\\\r");
  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.text, "C:\\\\TEMP \\41\r");
}

TEST_F(JamBase, DeleteMarksTheHeaderAndKeepsTheIndexRecord) {
  ASSERT_TRUE(Open());
  for (const char* s : {"one", "two", "three"}) {
    Message m = Netmail(s);
    ASSERT_TRUE(base_.AppendMessage(m));
  }
  const std::string jdx = File("jdx");
  // The counter at offset 8 counts the three appends; offset 12 holds the active messages.
  EXPECT_EQ(U32At(File("jhr"), 8), 3u);   // counter
  EXPECT_EQ(U32At(File("jhr"), 12), 3u);  // active
  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.DeleteCurrent());
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{1, 3}));
  // A delete leaves the .jdx untouched byte for byte.
  EXPECT_EQ(File("jdx"), jdx);
  // The delete raised the counter to 4 and lowered the active count to 2.
  EXPECT_EQ(U32At(File("jhr"), 8), 4u);
  EXPECT_EQ(U32At(File("jhr"), 12), 2u);
  const std::vector<StoredJamHeader> headers = JamHeaders(File("jhr"));
  ASSERT_EQ(headers.size(), 3u);
  // All three headers stay in the file; only the middle one carries the deleted bit.
  EXPECT_EQ(headers[1].attribute & testing::kJamAttrDeleted, testing::kJamAttrDeleted);
  EXPECT_EQ(headers[0].attribute & testing::kJamAttrDeleted, 0u);

  base_.Close();
  ASSERT_TRUE(Open());
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{1, 3}));
  // The number of a deleted last message is never given again: numbers come from the
  // index, not from the list.
  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.DeleteCurrent());
  Message m = Netmail("four");
  ASSERT_TRUE(base_.AppendMessage(m));
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{1, 4}));
  // Active count: 3, minus 2 deleted, plus 1 new, makes 2.
  EXPECT_EQ(U32At(File("jhr"), 12), 2u);
}

TEST_F(JamBase, RewriteMarksTheOldCopyDeletedWithoutText) {
  ASSERT_TRUE(Open());
  for (const char* s : {"one", "two"}) {
    Message m = Netmail(s);
    ASSERT_TRUE(base_.AppendMessage(m));
  }
  ASSERT_TRUE(base_.GoTo(1));
  ASSERT_TRUE(base_.ReadCurrent());
  work_.subject = "one, changed";
  // A rewrite appends a new header rather than changing the old one in place.
  ASSERT_TRUE(base_.RewriteCurrent());

  const std::vector<StoredJamHeader> headers = JamHeaders(File("jhr"));
  ASSERT_EQ(headers.size(), 3u);
  // The old copy is flagged deleted and its text length cleared.
  EXPECT_EQ(headers[0].attribute & testing::kJamAttrDeleted, testing::kJamAttrDeleted);
  EXPECT_EQ(headers[0].textLength, 0u);
  EXPECT_EQ(headers[2].number, 1u);
  EXPECT_EQ(headers[2].Subfield(6), "one, changed");
  EXPECT_EQ(U32At(File("jdx"), 4), headers[2].offset);  // the index names the new copy
  EXPECT_EQ(U32At(File("jhr"), 12), 2u);                // active count unchanged
  // Counter 3 means one step per append and one for the rewrite.
  EXPECT_EQ(U32At(File("jhr"), 8), 3u);

  base_.Close();
  ASSERT_TRUE(Open());
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{1, 2}));
  MessageSummary s;
  ASSERT_TRUE(base_.ReadSummary(1, s));
  EXPECT_EQ(s.subject, "one, changed");
}

TEST_F(JamBase, SetAttributesKeepsTheBitsItHasNoNameFor) {
  HandJamBase b;
  HandJamMessage m;
  // The unnamed high bit and the escaped bit must both survive a change of attributes.
  m.attribute = testing::kJamAttrTypeNet | testing::kJamAttrEscaped | testing::kJamAttrPrivate | 0x20000000u;
  m.subfields = {{2, "Ann"}, {3, "KTB"}, {6, "x"}};
  b.Add(m);
  b.WriteTo(stem_);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(base_.ReadCurrent());
  ASSERT_TRUE(base_.SetAttributes(1, work_.attributes | kMsgReceived, work_.extFlags));
  const StoredJamHeader h = JamHeaders(File("jhr"))[0];
  // The only change is the read bit for kMsgReceived.
  EXPECT_EQ(h.attribute, m.attribute | testing::kJamAttrRead);
  EXPECT_EQ(U32At(File("jhr"), 8), 1u);  // the counter tells other programs
}

TEST_F(JamBase, LastreadIsFoundByTheCrcOfTheLowerCaseName) {
  struct Case {
    const char* what;
    uint32_t lastread;
    uint16_t current;
  };
  // The hand base holds numbers 1, 3 and 5. Lastread 3 lands on number 3, position 2. Lastread 4
  // falls back to number 3. Lastread 0 gives position 0. Lastread 99 gives the last, position 3.
  const Case cases[] = {{"on a message", 3, 2}, {"between two messages", 4, 2},
                        {"below the first", 0, 0}, {"past the last", 99, 3}};
  for (const Case& c : cases) {
    ScratchDir dir;
    stem_ = dir / "netmail";
    HandJamBase b;
    HandJamMessage m;
    m.subfields = {{2, "Ann"}, {3, "KTB"}, {6, "x"}};
    b.Add(m);
    b.AddUnusedIndex();
    b.Add(m);
    b.AddUnusedIndex();
    b.Add(m);  // numbers 1, 3, 5
    // A record for another name comes first, so the base must pick its record by CRC and not by
    // place in the file.
    b.AddLastread(JamTextCrc("sysop"), 1, 1, 1);
    b.AddLastread(JamTextCrc("ktb"), 7, c.lastread, c.lastread);
    b.WriteTo(stem_);
    base_.Close();
    ASSERT_TRUE(Open(kKindNet, "KTB")) << c.what;
    EXPECT_EQ(base_.current(), c.current) << c.what;
    base_.Close();
    // A name with no lastread record gives position 0.
    ASSERT_TRUE(Open(kKindNet, "Nobody")) << c.what;
    EXPECT_EQ(base_.current(), 0) << c.what;
    // Opening never writes the .jlr.
    EXPECT_EQ(ReadRaw(stem_ + ".jlr"), b.jlr) << c.what;  // only ever read
  }
  EXPECT_EQ(JamTextCrc("KTB"), JamTextCrc("ktb"));
}

TEST_F(JamBase, FilesAreFoundInAnyCaseAndNoSecondBaseIsMade) {
  HandJamBase b;
  HandJamMessage m;
  m.subfields = {{2, "Ann"}, {3, "KTB"}, {6, "upper"}};
  b.Add(m);
  // The files are written with upper-case names, as the listing below shows, yet the lower-case
  // stem_ opens them.
  b.WriteTo(dir_ / "NETMAIL", true);
  ASSERT_TRUE(Open());
  EXPECT_EQ(base_.count(), 1);
  Message n = Netmail("second");
  ASSERT_TRUE(base_.AppendMessage(n));
  // The append went into the upper-case files and made no lower-case set.
  EXPECT_EQ(Entries(dir_.path()),
            (std::vector<std::string>{"NETMAIL.JDT", "NETMAIL.JDX", "NETMAIL.JHR", "NETMAIL.JLR"}));
  EXPECT_EQ(JamHeaders(ReadRaw(dir_ / "NETMAIL.JHR")).size(), 2u);

  // A base missing its text and index files gets them in the case of its header.
  ScratchDir other;
  // Only the header file exists. The missing files take the stem "Echo" and the upper-case
  // extensions of that header.
  testing::WriteRaw(other / "Echo.JHR", HandJamBase().jhr);
  stem_ = other / "echo";
  base_.Close();
  ASSERT_TRUE(Open(kKindEcho));
  EXPECT_EQ(Entries(other.path()), (std::vector<std::string>{"Echo.JDT", "Echo.JDX", "Echo.JHR", "Echo.JLR"}));
}

TEST_F(JamBase, AnotherProgramsChangeIsSeenAtTheNextLock) {
  ASSERT_TRUE(Open());
  Message m = Netmail("ours");
  ASSERT_TRUE(base_.AppendMessage(m));
  ASSERT_TRUE(base_.GoTo(1));

  // Another program appends a message by hand and raises the counter.
  std::string jhr = File("jhr");
  std::string jdt = File("jdt");
  std::string jdx = File("jdx");
  HandJamBase theirs;
  HandJamMessage t;
  t.subfields = {{2, "Tosser"}, {3, "KTB"}, {6, "theirs"}};
  t.text = "From afar\r";
  // Seeding with our current bytes makes Add append their message after ours, as the other program
  // would.
  theirs.jhr = jhr;
  theirs.jdt = jdt;
  theirs.jdx = jdx;
  theirs.Add(t);
  // The raised counter is what tells the base that the files changed.
  HandJamBase::Put32(theirs.jhr, 8, U32At(jhr, 8) + 1);
  testing::WriteRaw(stem_ + ".jhr", theirs.jhr);
  testing::WriteRaw(stem_ + ".jdt", theirs.jdt);
  testing::WriteRaw(stem_ + ".jdx", theirs.jdx);

  // Before a lock the base has not looked at the files again, so it still sees one message.
  EXPECT_EQ(base_.count(), 1);
  ASSERT_TRUE(base_.Lock());
  base_.Unlock();
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{1, 2}));
  // The reread keeps the current position on our message.
  EXPECT_EQ(base_.current(), 1);
  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.subject, "theirs");
  EXPECT_EQ(work_.text, "From afar\r");
}

// Whether another program can take a write lock on byte 0 of the file now.
bool ByteZeroFree(const std::string& path) { return msgtest::ForeignLock(path).held(); }

TEST_F(JamBase, TheLockIsByteZeroOfTheHeaderFile) {
  ASSERT_TRUE(Open());
  // With the base open but unlocked, byte 0 of the header file is free.
  EXPECT_TRUE(ByteZeroFree(stem_ + ".jhr"));
  ASSERT_TRUE(base_.Lock());
  EXPECT_FALSE(ByteZeroFree(stem_ + ".jhr"));
  // Only the header file is locked; the text file stays free.
  EXPECT_TRUE(ByteZeroFree(stem_ + ".jdt"));
  base_.Unlock();
  EXPECT_TRUE(ByteZeroFree(stem_ + ".jhr"));
}

TEST_F(JamBase, AnAppendWaitsWhileATosserHoldsTheLock) {
  ASSERT_TRUE(Open());
  msgtest::ForeignLock tosser(stem_ + ".jhr");
  ASSERT_TRUE(tosser.held());
  std::atomic<bool> released{false};
  // The flag is set before Release, so a true flag after the append shows the append returned only
  // once the release was under way.
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    released = true;
    tosser.Release();
  });
  Message m = Netmail("after the tosser");
  const bool appended = base_.AppendMessage(m);
  // Read right after the append returns. If the append had not waited for the lock, this would
  // still be false, 1.5 seconds early.
  const bool waited = released;
  letGo.join();
  EXPECT_TRUE(appended);
  EXPECT_TRUE(waited);
  // Exactly one message: the waiting append wrote once.
  EXPECT_EQ(JamMessages(stem_).size(), 1u);
}

TEST_F(JamBase, AFullListShowsTheFirstMessagesAndNumbersStillComeFromTheIndex) {
  HandJamBase b;
  HandJamMessage m;
  m.subfields = {{2, "Ann"}, {3, "KTB"}, {6, "x"}};
  for (int i = 0; i < 5; ++i) b.Add(m);
  b.WriteTo(stem_);
  // A capacity of 3 lets the list hold only the first three of the five messages.
  ASSERT_TRUE(Open(kKindNet, "KTB", 3));
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{1, 2, 3}));
  ASSERT_TRUE(base_.GoTo(3));
  ASSERT_TRUE(base_.DeleteCurrent());
  Message n = Netmail("new");
  ASSERT_TRUE(base_.AppendMessage(n));
  // The new message gets number 6, one past the five index records, although the list held only up
  // to 3.
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{1, 2, 6}));
  EXPECT_EQ(U32At(File("jhr"), 12), 5u);  // 5 - 1 deleted + 1 new
  // Six headers: the deleted one stays in the file beside the new one.
  EXPECT_EQ(JamMessages(stem_).size(), 6u);
}

}  // namespace
}  // namespace ktb

// The behaviour every message-base format shares, run against each format this program
// has: one row per format in kFormats. The tests use only the base interface; what a
// format writes on disk is tested against hand-built bytes in that format's own tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgbase/attributes.h"
#include "msgbase/kludges.h"
#include "msgbase/message.h"
#include "msgbase/message_base.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::ScratchDir;

// One message-base format: the letter that selects it in a BaseLocation, the board number passed
// along with it, and the function that readies the scratch directory.
struct FormatRow {
  const char* name;
  char letter;
  int board;
  // The location of a new, empty base in the scratch directory (what the format needs
  // made beforehand is made here).
  std::string (*prepare)(const ScratchDir& dir);
};

// Only Hudson uses a non-zero board. The Jam and Squish paths name the base itself inside a
// directory rather than a directory of its own, and Jam needs nothing made beforehand.
const FormatRow kFormats[] = {
    {"Msg", 'M', 0, [](const ScratchDir& d) { return d.MakeDir("netmail"); }},
    {"Hudson", 'Q', 7, [](const ScratchDir& d) { return d.MakeDir("hudson"); }},
    {"Jam", 'J', 0, [](const ScratchDir& d) { return d / "netmail"; }},
    {"Squish", 'S', 0, [](const ScratchDir& d) { return d.MakeDir("squish") + "/netmail"; }},
};

class BaseBehaviour : public ::testing::TestWithParam<FormatRow> {
 protected:
  // Only the path is stored here; Open adds the letter and board. Each test gets its own fixture,
  // so it runs on a new, empty base in its own scratch directory.
  void SetUp() override { where_.path = GetParam().prepare(dir_); }

  // work_ is passed as the message that ReadCurrent fills. capacity defaults to kBaseCapacity and
  // is lowered only by AFullListTakesNoMoreMessages.
  bool Open(uint8_t kind = kKindNet, uint16_t capacity = kBaseCapacity) {
    BaseLocation where = where_;
    where.letter = GetParam().letter;
    where.board = GetParam().board;
    return base_.Open(where, work_, kind, capacity);
  }

  // A netmail from 2:5020/1042.3 to 2:5020/100.7 with a MSGID and two lines.
  static Message Netmail(std::string_view subject) {
    Message m;
    m.from = "Ann Example";
    m.to = "KTB";
    m.subject = std::string(subject);
    m.date.year = 2026;
    m.date.month = 12;
    m.date.day = 13;
    m.date.hour = 19;
    m.date.minute = 20;
    m.date.second = 30;
    m.orig = {2, 5020, 1042, 3, ""};
    m.dest = {2, 5020, 100, 7, ""};
    m.attributes = kMsgPrivate | kMsgLocal;
    // The MSGID reuses the origin address, point included, and the readback test compares
    // fingerprints of this message and the one read back.
    m.msgId.addr = m.orig;
    m.msgId.seq = 0x0badcafe;
    m.tearLine = "KTB V3.10";
    AddLine(m, "Files $FILES");
    AddLine(m, "Status");
    return m;
  }

  // Appends messages with the subjects given; the base must be open.
  void AppendSubjects(std::initializer_list<const char*> subjects) {
    // An ASSERT failure inside this helper returns only from the helper. The calling test carries
    // on, but the failure is still recorded.
    for (const char* s : subjects) {
      Message m = Netmail(s);
      ASSERT_TRUE(base_.AppendMessage(m)) << s;
    }
  }

  // Summaries are read by index from 1 to count, so the list gives subjects in index order, not by
  // message number.
  std::vector<std::string> Subjects() {
    std::vector<std::string> out;
    for (uint32_t i = 1; i <= base_.count(); ++i) {
      MessageSummary s;
      EXPECT_TRUE(base_.ReadSummary(i, s)) << i;
      out.push_back(s.subject);
    }
    return out;
  }

  ScratchDir dir_;
  BaseLocation where_;
  // The base reads into work_ without being handed it again, so work_ must outlive base_. Because
  // base_ is declared after it, base_ is destroyed first.
  Message work_;
  MessageBase base_;
};

// With no messages, current is 0, and ReadCurrent fails without moving it.
TEST_P(BaseBehaviour, AnEmptyBaseOpensWithNothingToRead) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(base_.count(), 0);
  EXPECT_EQ(base_.current(), 0);
  EXPECT_FALSE(base_.ReadCurrent());
  EXPECT_EQ(base_.current(), 0);
  EXPECT_EQ(base_.CurrentNumber(), 0u);
  EXPECT_EQ(base_.format(), MsgFormatFromLetter(GetParam().letter));
}

// Closing and reopening before the read makes the checks go through what is on disk rather than
// state kept in memory.
TEST_P(BaseBehaviour, ANetmailReadsBackWithItsHeaderKludgesAndText) {
  ASSERT_TRUE(Open());
  Message m = Netmail("first");
  ASSERT_TRUE(base_.AppendMessage(m));
  ASSERT_EQ(base_.count(), 1);
  base_.Close();
  ASSERT_TRUE(Open());
  ASSERT_TRUE(base_.GoTo(1));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.from, "Ann Example");
  EXPECT_EQ(work_.to, "KTB");
  EXPECT_EQ(work_.subject, "first");
  EXPECT_EQ(work_.date.day, 13);
  EXPECT_EQ(work_.date.month, 12);
  EXPECT_EQ(work_.date.year, 2026);
  EXPECT_EQ(work_.date.hour, 19);
  EXPECT_EQ(work_.date.minute, 20);
  EXPECT_TRUE(AddressEqual(work_.orig, m.orig)) << FormatAddress(work_.orig);
  EXPECT_TRUE(AddressEqual(work_.dest, m.dest)) << FormatAddress(work_.dest);
  EXPECT_EQ(work_.attributes & (kMsgPrivate | kMsgLocal), kMsgPrivate | kMsgLocal);
  EXPECT_EQ(work_.msgId.seq, 0x0badcafeu);
  EXPECT_EQ(work_.tearLine, "KTB V3.10");
  // Lines end in carriage returns. find is used because the text may hold more than the two lines
  // added.
  EXPECT_NE(work_.text.find("Files $FILES\rStatus\r"), std::string::npos) << work_.text;
  EXPECT_EQ(MessageFingerprint(work_), MessageFingerprint(m));
}

// Message numbers only have to rise, not be 1, 2, 3. They must be the same after reopening.
TEST_P(BaseBehaviour, MessagesAreListedInAscendingOrderAcrossOpens) {
  ASSERT_TRUE(Open());
  AppendSubjects({"one", "two", "three"});
  const std::vector<uint32_t> numbers = base_.numbers();
  ASSERT_EQ(numbers.size(), 3u);
  EXPECT_LT(numbers[0], numbers[1]);
  EXPECT_LT(numbers[1], numbers[2]);
  base_.Close();
  ASSERT_TRUE(Open());
  EXPECT_EQ(base_.numbers(), numbers);
  EXPECT_EQ(Subjects(), (std::vector<std::string>{"one", "two", "three"}));
}

// current stays at 1 and work_ keeps its marker subject, so a summary read goes around the work
// message. Index 0 and indexes past count fail.
TEST_P(BaseBehaviour, ReadSummaryTouchesNeitherCurrentNorTheWorkMessage) {
  ASSERT_TRUE(Open());
  AppendSubjects({"one", "two"});
  ASSERT_TRUE(base_.GoTo(1));
  work_.subject = "untouched";
  MessageSummary s;
  ASSERT_TRUE(base_.ReadSummary(2, s));
  EXPECT_EQ(s.from, "Ann Example");
  EXPECT_EQ(s.to, "KTB");
  EXPECT_EQ(s.subject, "two");
  EXPECT_EQ(s.attributes & (kMsgPrivate | kMsgLocal), kMsgPrivate | kMsgLocal);
  EXPECT_EQ(base_.current(), 1);
  EXPECT_EQ(work_.subject, "untouched");
  EXPECT_FALSE(base_.ReadSummary(0, s));
  EXPECT_FALSE(base_.ReadSummary(3, s));
}

// Only message 2 changes. Message 1 must still be unreceived and keep its subject, and an index
// past count fails.
TEST_P(BaseBehaviour, SetAttributesAddsReceivedAndKeepsTheOthers) {
  ASSERT_TRUE(Open());
  AppendSubjects({"one", "two"});
  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.ReadCurrent());
  const uint16_t before = work_.attributes;
  ASSERT_TRUE(base_.SetAttributes(2, before | kMsgReceived, work_.extFlags));
  base_.Close();
  ASSERT_TRUE(Open());
  MessageSummary s;
  ASSERT_TRUE(base_.ReadSummary(2, s));
  EXPECT_EQ(s.attributes, before | kMsgReceived);
  ASSERT_TRUE(base_.ReadSummary(1, s));
  EXPECT_EQ(s.attributes & kMsgReceived, 0);
  EXPECT_EQ(s.subject, "one");
  EXPECT_FALSE(base_.SetAttributes(3, 0, 0));
}

// The added line makes the message longer than before, yet the number list must not change, either
// in memory or after reopening. With current at 0, RewriteCurrent fails.
TEST_P(BaseBehaviour, RewriteCurrentKeepsTheNumberAndChangesTheMessage) {
  ASSERT_TRUE(Open());
  AppendSubjects({"one", "two", "three"});
  const std::vector<uint32_t> numbers = base_.numbers();
  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.ReadCurrent());
  work_.subject = "changed";
  work_.attributes |= kMsgReceived;
  AddLine(work_, "one more line, longer than the message had before it was rewritten");
  ASSERT_TRUE(base_.RewriteCurrent());
  EXPECT_EQ(base_.numbers(), numbers);
  base_.Close();
  ASSERT_TRUE(Open());
  EXPECT_EQ(base_.numbers(), numbers);
  EXPECT_EQ(Subjects(), (std::vector<std::string>{"one", "changed", "three"}));
  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_NE(work_.attributes & kMsgReceived, 0);
  EXPECT_NE(work_.text.find("one more line"), std::string::npos);
  ASSERT_TRUE(base_.GoTo(0));
  EXPECT_FALSE(base_.RewriteCurrent());
}

// Deleting index 3 of 3 leaves current at the new count. Deleting index 1 then moves the remaining
// message to index 1, so only the second number is left. With current at 0, DeleteCurrent fails.
TEST_P(BaseBehaviour, DeleteCurrentClosesTheGapAndCutsCurrent) {
  ASSERT_TRUE(Open());
  AppendSubjects({"one", "two", "three"});
  const std::vector<uint32_t> numbers = base_.numbers();
  ASSERT_TRUE(base_.GoTo(3));
  ASSERT_TRUE(base_.DeleteCurrent());
  EXPECT_EQ(base_.count(), 2);
  EXPECT_EQ(base_.current(), 2);  // the last index was deleted: current is the new count
  ASSERT_TRUE(base_.GoTo(1));
  ASSERT_TRUE(base_.DeleteCurrent());
  EXPECT_EQ(base_.numbers(), std::vector<uint32_t>{numbers[1]});
  EXPECT_EQ(base_.current(), 1);
  ASSERT_TRUE(base_.GoTo(0));
  EXPECT_FALSE(base_.DeleteCurrent());
  base_.Close();
  ASSERT_TRUE(Open());
  EXPECT_EQ(Subjects(), std::vector<std::string>{"two"});
}

// Indexes past count, large ones included, are refused and leave current unchanged. GoTo(0)
// succeeds, and a ReadCurrent from 0 reads index 1 and moves current there.
TEST_P(BaseBehaviour, GoToStaysWithinTheList) {
  ASSERT_TRUE(Open());
  AppendSubjects({"one", "two"});
  EXPECT_TRUE(base_.GoTo(2));
  EXPECT_EQ(base_.CurrentNumber(), base_.numbers()[1]);
  EXPECT_FALSE(base_.GoTo(3));
  EXPECT_FALSE(base_.GoTo(65501));
  EXPECT_EQ(base_.current(), 2);
  EXPECT_TRUE(base_.GoTo(0));
  ASSERT_TRUE(base_.ReadCurrent());  // index 0 reads the first message
  EXPECT_EQ(base_.current(), 1);
  EXPECT_EQ(work_.subject, "one");
}

// Opened with capacity 3, the fourth append fails and count stays at 3.
TEST_P(BaseBehaviour, AFullListTakesNoMoreMessages) {
  ASSERT_TRUE(Open(kKindNet, 3));
  AppendSubjects({"one", "two", "three"});
  Message m = Netmail("four");
  EXPECT_FALSE(base_.AppendMessage(m));
  EXPECT_EQ(base_.count(), 3);
}

// m is filled with 20-character lines until TextRoom reaches 0. The append must then fail, leave
// m.text as given and add nothing to the base, which is checked again after reopening.
TEST_P(BaseBehaviour, AMessageWithoutRoomForItsControlLinesIsNotWritten) {
  ASSERT_TRUE(Open());
  AppendSubjects({"one"});
  Message m(200);
  m.orig = {2, 5020, 1042, 0, ""};
  m.dest = {2, 5020, 100, 0, ""};
  m.tearLine = "KTB V3.10";
  while (m.TextRoom() > 0) AddLine(m, std::string(20, 'x'));
  const std::string given = m.text;
  EXPECT_FALSE(base_.AppendMessage(m));
  EXPECT_EQ(m.text, given);
  EXPECT_EQ(base_.count(), 1);
  base_.Close();
  ASSERT_TRUE(Open());
  EXPECT_EQ(base_.count(), 1);
}

// ReadCurrent right after opening reads index 1 because current is 0. SetDefaultZone is called
// first so the read has a zone to use in the echomail addresses it takes from control lines.
TEST_P(BaseBehaviour, EchomailTakesItsAddressesFromItsControlLines) {
  ASSERT_TRUE(Open(kKindEcho));
  Message m = Netmail("echo");
  m.originText = "Test node";
  ASSERT_TRUE(base_.AppendMessage(m));
  base_.Close();
  ASSERT_TRUE(Open(kKindEcho));
  base_.SetDefaultZone(2);
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.orig.net, 5020);
  EXPECT_EQ(work_.orig.node, 1042);
  EXPECT_EQ(work_.orig.zone, 2);
  EXPECT_EQ(work_.originText, "Test node ");  // everything up to the "(" of the address
}

// Every operation fails before Open. After Close, the base reports not open, count 0 and format
// kNone, so nothing from the previous open is visible.
TEST_P(BaseBehaviour, AClosedBaseRefusesEverything) {
  MessageSummary s;
  Message m;
  EXPECT_FALSE(base_.GoTo(0));
  EXPECT_FALSE(base_.ReadCurrent());
  EXPECT_FALSE(base_.ReadSummary(1, s));
  EXPECT_FALSE(base_.AppendMessage(m));
  EXPECT_FALSE(base_.RewriteCurrent());
  EXPECT_FALSE(base_.DeleteCurrent());
  EXPECT_FALSE(base_.SetAttributes(1, 0, 0));
  EXPECT_FALSE(base_.Lock());
  ASSERT_TRUE(Open());
  AppendSubjects({"one"});
  base_.Close();
  EXPECT_FALSE(base_.isOpen());
  EXPECT_EQ(base_.count(), 0);
  EXPECT_EQ(base_.format(), MsgFormat::kNone);
  EXPECT_FALSE(base_.ReadCurrent());
}

// Lock needs an open base, as AClosedBaseRefusesEverything shows, and Unlock clears locked().
TEST_P(BaseBehaviour, LockAndUnlock) {
  ASSERT_TRUE(Open());
  EXPECT_TRUE(base_.Lock());
  EXPECT_TRUE(base_.locked());
  base_.Unlock();
  EXPECT_FALSE(base_.locked());
}

// Each test runs once per kFormats row, and the test name uses the row's name.
INSTANTIATE_TEST_SUITE_P(Formats, BaseBehaviour, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatRow>& info) { return info.param.name; });

// A letter outside kFormats opens nothing. Adding 32 turns each upper-case letter in kFormats into
// its lower-case form, which HasFormat must also accept.
TEST(BaseFormats, ALetterWithoutAFormatOpensNothing) {
  ScratchDir dir;
  Message work;
  MessageBase base;
  BaseLocation where;
  where.letter = 'X';
  where.path = dir.path();
  EXPECT_FALSE(MessageBase::HasFormat('X'));
  EXPECT_FALSE(base.Open(where, work, kKindNet));
  EXPECT_FALSE(base.isOpen());
  for (const FormatRow& f : kFormats) {
    EXPECT_TRUE(MessageBase::HasFormat(f.letter)) << f.name;
    EXPECT_TRUE(MessageBase::HasFormat(static_cast<char>(f.letter + 32))) << f.name;  // either case
  }
}

}  // namespace
}  // namespace ktb

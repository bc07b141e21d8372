// The *.MSG format under the base interface: hand-built files in, exact bytes out.
#include "msgbase/message_base.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "msgbase/attributes.h"
#include "msgbase/kludges.h"
#include "msgbase/tests/support/msg_test_util.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using msgtest::HandHeader;
using msgtest::HandHeaderBytes;
using testing::Entries;
using testing::ExistsRaw;
using testing::ReadRaw;
using testing::ScratchDir;
using testing::WriteRaw;

// A stored message whose subject names its file, so a read shows which file it came from.
void PutMessage(const std::string& dir, const std::string& name, std::string_view text = "Text\r\n") {
  HandHeader h;
  h.subject = name;
  WriteRaw(dir + "/" + name, HandHeaderBytes(h) + std::string(text));
}

std::vector<uint32_t> Numbers(std::initializer_list<uint32_t> n) { return n; }

class MsgBaseTest : public ::testing::Test {
 protected:
  std::string Dir() const { return scratch_.path(); }
  std::string File(std::string_view name) const { return scratch_ / name; }
  bool Open(uint8_t kind = kKindNet, uint16_t capacity = kBaseCapacity) {
    return base_.OpenMsg(Dir(), work_, kind, capacity);
  }

  ScratchDir scratch_;
  Message work_;
  MessageBase base_;
};

TEST_F(MsgBaseTest, OpenFailsWithoutADirectory) {
  EXPECT_FALSE(base_.OpenMsg(File("missing"), work_, kKindNet));
  WriteRaw(File("plain"), "x");
  EXPECT_FALSE(base_.OpenMsg(File("plain"), work_, kKindNet));
  EXPECT_FALSE(base_.isOpen());
  EXPECT_EQ(base_.format(), MsgFormat::kNone);
}

TEST_F(MsgBaseTest, OpenFindsTheDirectoryWithoutRegardToCaseAndBothSeparators) {
  scratch_.MakeDir("NetMail");
  PutMessage(File("NetMail"), "3.msg");
  EXPECT_TRUE(base_.OpenMsg(Dir() + "\\netmail\\", work_, kKindNet));
  EXPECT_EQ(base_.count(), 1);
  EXPECT_EQ(base_.path().back(), '/');
}

TEST_F(MsgBaseTest, ListsNumberedFilesInOrderAndIgnoresOthers) {
  for (const char* n : {"12.MSG", "1.MSG", "5.MSG", "7.msg", "README.MSG", "1A.MSG", "0.MSG",
                        "2000.MSG", "1999.MSG", "3.TXT", "LASTREAD"})
    PutMessage(Dir(), n);
  scratch_.MakeDir("4.MSG");  // a directory is no message
  ASSERT_TRUE(Open());
  EXPECT_EQ(base_.numbers(), Numbers({1, 5, 7, 12, 1999}));
  EXPECT_EQ(base_.count(), 5);
}

TEST_F(MsgBaseTest, FirstMessageOfAnEmptyBaseIsNumberTwo) {
  ASSERT_TRUE(Open());
  Message m;
  m.subject = "first";
  ASSERT_TRUE(base_.AppendMessage(m));
  EXPECT_EQ(base_.numbers(), Numbers({2}));
  // Linux tossers look for lower-case names.
  EXPECT_EQ(Entries(Dir()), std::vector<std::string>({"2.msg"}));
}

TEST_F(MsgBaseTest, AppendFollowsTheLastNumberAndTheNameCaseInUse) {
  for (const char* n : {"1.MSG", "5.MSG", "12.MSG"}) PutMessage(Dir(), n);
  ASSERT_TRUE(Open());
  Message m;
  ASSERT_TRUE(base_.AppendMessage(m));
  EXPECT_EQ(base_.numbers(), Numbers({1, 5, 12, 13}));
  EXPECT_TRUE(ExistsRaw(File("13.MSG")));
}

TEST_F(MsgBaseTest, AppendNeverReplacesAFileAnotherProgramWrote) {
  PutMessage(Dir(), "2.msg");
  ASSERT_TRUE(Open());
  PutMessage(Dir(), "3.msg");  // a tosser wrote it after the listing
  PutMessage(Dir(), "4.MSG");  // and this one in the other case
  const std::string tossed = ReadRaw(File("3.msg"));
  Message m;
  m.subject = "ours";
  ASSERT_TRUE(base_.AppendMessage(m));
  EXPECT_EQ(base_.numbers(), Numbers({2, 5}));
  EXPECT_EQ(ReadRaw(File("3.msg")), tossed);
  EXPECT_FALSE(ExistsRaw(File("4.msg")));
  EXPECT_TRUE(ExistsRaw(File("5.msg")));
}

// Whatever holds a number (a run of messages written after the listing, in either case, a
// directory, a dangling link) makes the append move on to the next free number.
TEST_F(MsgBaseTest, AppendMovesOnPastEveryTakenNumber) {
  PutMessage(Dir(), "2.msg");
  ASSERT_TRUE(Open());
  for (int n = 3; n <= 40; ++n) PutMessage(Dir(), std::to_string(n) + (n % 2 ? ".msg" : ".MSG"));
  ASSERT_EQ(symlink((Dir() + "/gone").c_str(), File("41.msg").c_str()), 0);
  scratch_.MakeDir("42.msg");
  PutMessage(Dir(), "44.msg");
  const std::string tossed = ReadRaw(File("40.MSG"));
  Message m;
  ASSERT_TRUE(base_.AppendMessage(m));
  EXPECT_EQ(base_.numbers(), Numbers({2, 43}));
  ASSERT_TRUE(base_.AppendMessage(m));
  EXPECT_EQ(base_.numbers(), Numbers({2, 43, 45}));
  EXPECT_EQ(ReadRaw(File("40.MSG")), tossed);
  EXPECT_TRUE(ExistsRaw(File("43.msg")));
  EXPECT_TRUE(ExistsRaw(File("45.msg")));
  EXPECT_FALSE(ExistsRaw(File("40.msg")));
}

// A few taken numbers are passed over one create at a time, a longer run through one
// listing; either way every kind of holder counts and the next free number is taken.
TEST(MsgBaseAppend, PassesOverShortAndLongRunsOfTakenNumbers) {
  enum Holder { kFile, kLink, kDir };
  struct Taken {
    const char* name;
    Holder holder;
  };
  struct {
    std::vector<Taken> taken;
    uint32_t expected;
  } cases[] = {
      {{{"3.MSG", kFile}}, 4},
      {{{"3.mSg", kFile}}, 4},
      {{{"3.Msg", kLink}}, 4},
      {{{"3.MSG", kDir}}, 4},
      {{{"3.msg", kFile}, {"4.MSG", kLink}, {"5.mSG", kDir}, {"6.msg", kFile}}, 7},
      {{{"3.msg", kFile}, {"4.MSG", kFile}, {"5.msg", kFile}, {"6.Msg", kFile}, {"7.MSG", kLink},
        {"9.msg", kFile}},
       8},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    PutMessage(dir.path(), "2.msg");
    Message work;
    MessageBase base;
    ASSERT_TRUE(base.OpenMsg(dir.path(), work, kKindNet));
    // Written after the listing, as another program would.
    for (const Taken& t : c.taken) {
      const std::string path = dir / t.name;
      switch (t.holder) {
        case kFile: PutMessage(dir.path(), t.name); break;
        case kLink: ASSERT_EQ(symlink((dir / "gone").c_str(), path.c_str()), 0); break;
        case kDir: dir.MakeDir(t.name); break;
      }
    }
    std::vector<std::string> entries = Entries(dir.path());
    std::vector<std::string> contents;
    for (const Taken& t : c.taken) contents.push_back(t.holder == kFile ? ReadRaw(dir / t.name) : "");
    Message m;
    ASSERT_TRUE(base.AppendMessage(m)) << c.expected;
    EXPECT_EQ(base.numbers(), Numbers({2, c.expected}));
    // One new name, and every holder as it was.
    entries.push_back(std::to_string(c.expected) + ".msg");
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(Entries(dir.path()), entries) << c.expected;
    for (size_t i = 0; i < c.taken.size(); ++i) {
      if (c.taken[i].holder == kFile) {
        EXPECT_EQ(ReadRaw(dir / c.taken[i].name), contents[i]);
      }
    }
  }
}

TEST_F(MsgBaseTest, UnlistedHighNumbersArePassedOver) {
  // With a list of 10, numbers 1 to 9 are seen; 10.msg exists but is not listed.
  PutMessage(Dir(), "9.msg");
  PutMessage(Dir(), "10.msg");
  ASSERT_TRUE(Open(kKindNet, 10));
  EXPECT_EQ(base_.numbers(), Numbers({9}));
  const std::string before = ReadRaw(File("10.msg"));
  Message m;
  ASSERT_TRUE(base_.AppendMessage(m));
  EXPECT_EQ(base_.numbers(), Numbers({9, 11}));
  EXPECT_EQ(ReadRaw(File("10.msg")), before);
  base_.Close();
  ASSERT_TRUE(Open(kKindNet, 10));
  EXPECT_EQ(base_.numbers(), Numbers({9}));  // 11 is beyond the list again
}

TEST_F(MsgBaseTest, ListIsCutAtItsCapacityAndAFullListTakesNoMore) {
  for (int i = 1; i <= 8; ++i) PutMessage(Dir(), std::to_string(i) + ".msg");
  ASSERT_TRUE(Open(kKindNet, 5));
  EXPECT_EQ(base_.numbers(), Numbers({1, 2, 3, 4}));
  Message m;
  ASSERT_TRUE(base_.AppendMessage(m));  // 5 exists: the next free number is 9
  EXPECT_EQ(base_.numbers(), Numbers({1, 2, 3, 4, 9}));
  EXPECT_FALSE(base_.AppendMessage(m));
  EXPECT_EQ(base_.count(), 5);
}

TEST_F(MsgBaseTest, LastreadPutsCurrentOnTheMessageAtOrBelowIt) {
  for (const char* n : {"3.msg", "7.msg", "9.msg"}) PutMessage(Dir(), n);
  struct Case {
    std::string bytes;
    uint16_t current;
  };
  const Case cases[] = {
      {std::string("\x05\x00", 2), 1},  // between 3 and 7
      {std::string("\x07\x00", 2), 2},
      {std::string("\x02\x00", 2), 0},  // below the first
      {std::string("\x10\x00", 2), 3},  // above the last
      {std::string("\xFF\xFF", 2), 0},  // -1 when taken as a signed word
      {std::string("\x09", 1), 0},      // too short
  };
  for (const Case& c : cases) {
    WriteRaw(File("lastread"), c.bytes);  // found without regard to case
    ASSERT_TRUE(Open());
    EXPECT_EQ(base_.current(), c.current) << int(c.bytes[0]);
  }
  std::remove(File("lastread").c_str());
  ASSERT_TRUE(Open());
  EXPECT_EQ(base_.current(), 0);
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(base_.current(), 1);
  EXPECT_EQ(work_.subject, "3.msg");
}

TEST_F(MsgBaseTest, GoTo) {
  for (const char* n : {"3.msg", "7.msg"}) PutMessage(Dir(), n);
  ASSERT_TRUE(Open());
  EXPECT_TRUE(base_.GoTo(2));
  EXPECT_EQ(base_.CurrentNumber(), 7u);
  EXPECT_FALSE(base_.GoTo(65501));
  EXPECT_FALSE(base_.GoTo(3));
  EXPECT_EQ(base_.current(), 2);
  EXPECT_TRUE(base_.GoTo(0));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(base_.current(), 1);
}

TEST_F(MsgBaseTest, ReadsAHandBuiltNetmail) {
  HandHeader h;
  h.from = std::string("John Doe\0\x3F\xF7\xBD", 12);
  h.to = "KTB";
  h.subject = std::string("Password here\0\0\0bR\xB7", 19);
  h.date = "01 Feb 05  10:11:12";
  h.timesRead = 2;
  h.destNode = 1042;
  h.origNode = 100;
  h.cost = 7;
  h.origNet = 5020;
  h.destNet = 5021;
  h.replyTo = 3;
  h.attribute = kMsgPrivate | kMsgLocal | kMsgCrash;
  h.nextReply = 9;
  std::string bytes = HandHeaderBytes(h);
  bytes[176] = '\x02';  // zones and points some tossers keep in the fill bytes
  bytes[178] = '\x02';
  bytes += "\x01INTL 2:5021/1042 2:5020/100\r\x01" "FMPT 7\r\x01MSGID: 2:5020/100.7 abcd1234\r"
           "\x01" "FLAGS DIR\rLine one\r\nLine two\r\n--- Tosser 1.0\r";
  WriteRaw(File("5.msg"), bytes);
  PutMessage(Dir(), "3.msg");
  PutMessage(Dir(), "9.msg");
  ASSERT_TRUE(Open());
  base_.SetDefaultZone(1);
  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.from, "John Doe");
  EXPECT_EQ(work_.to, "KTB");
  EXPECT_EQ(work_.subject, "Password here");
  EXPECT_EQ(work_.date.year, 2005);
  EXPECT_EQ(work_.date.month, 2);
  EXPECT_EQ(work_.date.second, 12);
  EXPECT_EQ(work_.timesRead, 2);
  EXPECT_EQ(work_.cost, 7);
  EXPECT_EQ(work_.orig.zone, 2);
  EXPECT_EQ(work_.orig.net, 5020);
  EXPECT_EQ(work_.orig.node, 100);
  EXPECT_EQ(work_.orig.point, 7);
  EXPECT_EQ(work_.dest.zone, 2);
  EXPECT_EQ(work_.dest.net, 5021);
  EXPECT_EQ(work_.dest.node, 1042);
  EXPECT_EQ(work_.attributes, kMsgPrivate | kMsgLocal | kMsgCrash);
  EXPECT_EQ(work_.extFlags, kExtDirect);
  EXPECT_EQ(work_.msgId.seq, 0xabcd1234u);
  EXPECT_EQ(work_.tearLine, "Tosser 1.0");
  EXPECT_EQ(work_.replyTo, 1);  // number 3 is index 1
  EXPECT_EQ(work_.firstReply, 3);
  EXPECT_EQ(work_.replyCount, 1);
  EXPECT_NE(work_.text.find("\rLine one\rLine two\r--- Tosser 1.0\r"), std::string::npos);
  EXPECT_EQ(work_.text.find('\n'), std::string::npos);
}

TEST_F(MsgBaseTest, EchomailTakesAddressesOnlyFromKludgesAndDefaultZone) {
  HandHeader h;
  h.origNet = 5020;
  h.origNode = 100;
  h.destNet = 1;
  h.destNode = 2;
  WriteRaw(File("2.msg"), HandHeaderBytes(h) + "Hello\r * Origin: Somewhere (3:33/44)\r");
  ASSERT_TRUE(Open(kKindEcho));
  base_.SetDefaultZone(2);
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.orig.zone, 3);
  EXPECT_EQ(work_.orig.net, 33);
  EXPECT_EQ(work_.orig.node, 44);
  EXPECT_EQ(work_.dest.net, 0);
  EXPECT_EQ(work_.dest.zone, 2);  // still empty: the default zone
  EXPECT_EQ(work_.originText, "Somewhere ");
}

TEST_F(MsgBaseTest, ReadPassesOverVanishedFilesAndReportsWhereItLanded) {
  for (int i = 1; i <= 4; ++i) PutMessage(Dir(), std::to_string(i) + ".msg");
  ASSERT_TRUE(Open());
  std::remove(File("2.msg").c_str());
  std::remove(File("3.msg").c_str());
  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(base_.current(), 4);
  EXPECT_EQ(work_.subject, "4.msg");
  // At the end the walk turns round.
  std::remove(File("4.msg").c_str());
  ASSERT_TRUE(base_.GoTo(4));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(base_.current(), 1);
  EXPECT_EQ(work_.subject, "1.msg");
}

TEST_F(MsgBaseTest, ReadFailsAfterOneFullCircleFromAnyStart) {
  for (int i = 1; i <= 4; ++i) PutMessage(Dir(), std::to_string(i) + ".msg");
  WriteRaw(File("5.msg"), "short header");
  ASSERT_TRUE(Open());
  for (int i = 1; i <= 4; ++i) std::remove(File(std::to_string(i) + ".msg").c_str());
  for (uint32_t start = 1; start <= 5; ++start) {
    ASSERT_TRUE(base_.GoTo(start));
    EXPECT_FALSE(base_.ReadCurrent()) << start;
    // ... and again with the direction the last walk left behind.
    ASSERT_TRUE(base_.GoTo(start));
    EXPECT_FALSE(base_.ReadCurrent()) << start;
  }
}

TEST_F(MsgBaseTest, ABaseWithoutDirectionDoesNotWalk) {
  MessageBase still(0);
  PutMessage(Dir(), "1.msg");
  PutMessage(Dir(), "2.msg");
  ASSERT_TRUE(still.OpenMsg(Dir(), work_, kKindNet));
  std::remove(File("1.msg").c_str());
  EXPECT_FALSE(still.ReadCurrent());
  EXPECT_EQ(still.current(), 1);
}

TEST_F(MsgBaseTest, ReadSummaryTouchesNeitherCurrentNorTheWorkMessage) {
  HandHeader h;
  h.from = "From";
  h.to = "To";
  h.subject = "Subj";
  h.attribute = 0x1234;
  WriteRaw(File("4.msg"), HandHeaderBytes(h));
  PutMessage(Dir(), "8.msg");
  ASSERT_TRUE(Open());
  work_.subject = "untouched";
  MessageSummary s;
  ASSERT_TRUE(base_.ReadSummary(1, s));
  EXPECT_EQ(s.from, "From");
  EXPECT_EQ(s.to, "To");
  EXPECT_EQ(s.subject, "Subj");
  EXPECT_EQ(s.attributes, 0x1234);
  EXPECT_EQ(s.extFlags, 0);
  EXPECT_EQ(base_.current(), 0);
  EXPECT_EQ(work_.subject, "untouched");
  EXPECT_FALSE(base_.ReadSummary(0, s));
  EXPECT_FALSE(base_.ReadSummary(3, s));
  std::remove(File("8.msg").c_str());
  EXPECT_FALSE(base_.ReadSummary(2, s));
}

TEST_F(MsgBaseTest, SetAttributesChangesOnlyTheAttributeWord) {
  HandHeader h;
  h.from = std::string("Name\0garbage", 12);
  h.attribute = kMsgPrivate | kMsgLocal | 0x8000;
  std::string bytes = HandHeaderBytes(h) + "Body\r";
  bytes[180] = '\x07';
  WriteRaw(File("2.msg"), bytes);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(base_.ReadCurrent());
  ASSERT_TRUE(base_.SetAttributes(1, work_.attributes | kMsgReceived, kExtDirect));
  std::string expected = bytes;
  expected[186] = static_cast<char>((kMsgPrivate | kMsgReceived) & 0xFF);
  expected[187] = static_cast<char>((kMsgLocal | 0x8000) >> 8);
  EXPECT_EQ(ReadRaw(File("2.msg")), expected);
  std::remove(File("2.msg").c_str());
  EXPECT_FALSE(base_.SetAttributes(1, 0, 0));
  EXPECT_FALSE(base_.SetAttributes(2, 0, 0));
}

TEST_F(MsgBaseTest, DeleteCurrent) {
  for (const char* n : {"2.msg", "4.msg", "6.msg"}) PutMessage(Dir(), n);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(base_.GoTo(3));
  ASSERT_TRUE(base_.DeleteCurrent());
  EXPECT_EQ(base_.numbers(), Numbers({2, 4}));
  EXPECT_EQ(base_.current(), 2);  // cut to the new count
  EXPECT_FALSE(ExistsRaw(File("6.msg")));
  ASSERT_TRUE(base_.GoTo(1));
  ASSERT_TRUE(base_.DeleteCurrent());
  EXPECT_EQ(base_.numbers(), Numbers({4}));
  EXPECT_EQ(base_.current(), 1);
  std::remove(File("4.msg").c_str());
  EXPECT_FALSE(base_.DeleteCurrent());  // a vanished file: the list stays
  EXPECT_EQ(base_.count(), 1);
  ASSERT_TRUE(base_.GoTo(0));
  EXPECT_FALSE(base_.DeleteCurrent());
}

TEST_F(MsgBaseTest, WrittenFileIsTheHeaderAndTheTextWithCrLf) {
  ASSERT_TRUE(Open(kKindLocal));
  Message m;
  m.from = "KTB";
  m.to = "Sysop";
  m.subject = "Report";
  m.date.year = 2026;
  m.date.month = 3;
  m.date.day = 5;
  m.date.hour = 7;
  m.date.minute = 8;
  m.date.second = 9;
  m.timesRead = 1;
  m.cost = 4;
  m.orig.net = 5020;
  m.orig.node = 1042;
  m.dest.net = static_cast<int16_t>(40000);
  m.dest.node = 100;
  m.attributes = kMsgLocal | kMsgPrivate;
  m.text = "Hello\rWorld\r";
  ASSERT_TRUE(base_.AppendMessage(m));

  HandHeader h;
  h.from = "KTB";
  h.to = "Sysop";
  h.subject = "Report";
  h.date = "05 Mar 26  07:08:09";
  h.timesRead = 1;
  h.cost = 4;
  h.origNet = 5020;
  h.origNode = 1042;
  h.destNet = 40000;
  h.destNode = 100;
  h.attribute = kMsgLocal | kMsgPrivate;
  EXPECT_EQ(ReadRaw(File("2.msg")), HandHeaderBytes(h) + "Hello\r\nWorld\r\n");
}

TEST_F(MsgBaseTest, NetmailIsWrittenWithItsKludgesAndReadsBackTheSame) {
  PutMessage(Dir(), "2.msg");
  ASSERT_TRUE(Open());
  Message m;
  m.from = "KTB";
  m.to = "John Doe";
  m.subject = "KTB report message. (1/1)";
  m.date.year = 2005;
  m.date.month = 11;
  m.date.day = 30;
  m.orig.zone = 2;
  m.orig.net = 5020;
  m.orig.node = 1042;
  m.dest.zone = 2;
  m.dest.net = 5020;
  m.dest.node = 100;
  m.dest.point = 7;
  m.attributes = kMsgPrivate | kMsgLocal;
  m.msgId.addr = m.orig;
  m.msgId.seq = 0x01020304;
  m.tearLine = "KTB V3.10";
  m.replyTo = 1;
  m.text = "\x01" "FLAGS OLD\rSEEN-BY: 1/1\rAnswer\r";
  ASSERT_TRUE(base_.AppendMessage(m));
  const std::string file = ReadRaw(File("3.msg"));
  ASSERT_GE(file.size(), 190u);
  EXPECT_EQ(file.substr(184, 2), std::string("\x02\x00", 2));  // reply-to: number of index 1
  EXPECT_EQ(file.substr(190),
            "\x01INTL 2:5020/100 2:5020/1042\r\n\x01TOPT 7\r\n\x01" "FLAGS PVT\r\n"
            "\x01MSGID: 2:5020/1042 01020304\r\nAnswer\r\n\r\n--- KTB V3.10\r\n");

  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.ReadCurrent());
  EXPECT_EQ(work_.to, "John Doe");
  EXPECT_EQ(work_.date.year, 2005);
  EXPECT_EQ(work_.dest.point, 7);
  EXPECT_EQ(work_.orig.node, 1042);
  EXPECT_EQ(work_.msgId.seq, 0x01020304u);
  EXPECT_EQ(work_.replyTo, 1);
  EXPECT_EQ(MessageFingerprint(work_), MessageFingerprint(m));
}

// A netmail of two plain lines, or one filled to its capacity with them.
Message NetmailOfLines(uint32_t capacity, bool fill) {
  Message m(capacity);
  m.orig.zone = m.dest.zone = 2;
  m.orig.net = m.dest.net = 5020;
  m.orig.node = 1042;
  m.dest.node = 100;
  m.attributes = kMsgPrivate;
  m.msgId.addr = m.orig;
  m.msgId.seq = 0x01020304;
  m.tearLine = "KTB V3.10";
  for (int i = 0; fill ? m.TextRoom() > 0 : i < 2; ++i) AddLine(m, std::string(70, 'x'));
  return m;
}

TEST_F(MsgBaseTest, AFullMessageGoesOutWithEveryKludgeAndItsTearLineOrNotAtAll) {
  const std::string kludges =
      "\x01INTL 2:5020/100 2:5020/1042\r\n\x01" "FLAGS PVT\r\n\x01MSGID: 2:5020/1042 01020304\r\n";
  const std::string lines = std::string(70, 'x') + "\r\n" + std::string(70, 'x');
  const std::string tear = "\r\n\r\n--- KTB V3.10\r\n";
  // The text of the written message: in memory each line ends in CR alone.
  const auto needed = static_cast<uint32_t>(kludges.size() - 3 + lines.size() - 1 + tear.size() - 3);
  struct Case {
    uint32_t capacity;
    bool fill;
    bool written;
  } cases[] = {
      {200, true, false},            // filled: no room left for anything
      {needed, false, false},        // one character short
      {needed + 1, false, true},     // exactly the text and its terminator
      {needed + 1, true, false},     // the same room, filled
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    MessageBase base;
    Message work;
    ASSERT_TRUE(base.OpenMsg(dir.path(), work, kKindNet));
    Message m = NetmailOfLines(c.capacity, c.fill);
    const std::string given = m.text;
    EXPECT_EQ(base.AppendMessage(m), c.written) << c.capacity;
    if (!c.written) {
      EXPECT_EQ(m.text, given) << c.capacity;
      EXPECT_TRUE(Entries(dir.path()).empty()) << c.capacity;
      EXPECT_EQ(base.count(), 0) << c.capacity;
      continue;
    }
    const std::string file = ReadRaw(dir / "2.msg");
    ASSERT_GE(file.size(), 190u);
    EXPECT_EQ(file.substr(190), kludges + lines + tear) << c.capacity;
  }
}

TEST_F(MsgBaseTest, RewriteCurrentReplacesTheMessageUnderItsNumber) {
  PutMessage(Dir(), "2.msg");
  PutMessage(Dir(), "3.msg");
  ASSERT_TRUE(Open(kKindLocal));
  ASSERT_TRUE(base_.GoTo(2));
  ASSERT_TRUE(base_.ReadCurrent());
  work_.subject = "changed";
  ASSERT_TRUE(base_.RewriteCurrent());
  EXPECT_EQ(base_.numbers(), Numbers({2, 3}));
  EXPECT_EQ(Entries(Dir()), std::vector<std::string>({"2.msg", "3.msg"}));
  MessageSummary s;
  ASSERT_TRUE(base_.ReadSummary(2, s));
  EXPECT_EQ(s.subject, "changed");
  ASSERT_TRUE(base_.GoTo(0));
  EXPECT_FALSE(base_.RewriteCurrent());
}

// Writes fail once a file would grow past this many bytes, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit r = old_;
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int);
};

TEST_F(MsgBaseTest, AFailedWriteLeavesNoHalfMessage) {
  PutMessage(Dir(), "2.msg");
  ASSERT_TRUE(Open(kKindLocal));
  Message m;
  AddLine(m, "\x01" "CHRS: GERMAN 1");
  AddLine(m, std::string(300, '['));
  const std::string before = m.text;
  for (rlim_t limit : {rlim_t{100}, rlim_t{250}}) {  // inside the header, inside the text
    bool ok = true;
    {
      FileSizeLimit full(limit);
      ok = base_.AppendMessage(m);
    }
    EXPECT_FALSE(ok) << limit;
    EXPECT_EQ(base_.numbers(), Numbers({2})) << limit;
    EXPECT_EQ(Entries(Dir()), std::vector<std::string>({"2.msg"})) << limit;
    EXPECT_EQ(m.text.substr(m.text.size() - before.size()), before);  // converted back
  }
  // A rewrite that fails keeps the old message whole.
  ASSERT_TRUE(base_.GoTo(1));
  ASSERT_TRUE(base_.ReadCurrent());
  const std::string old = ReadRaw(File("2.msg"));
  work_.text = std::string(500, 'x');
  {
    FileSizeLimit full(300);
    EXPECT_FALSE(base_.RewriteCurrent());
  }
  EXPECT_EQ(ReadRaw(File("2.msg")), old);
  EXPECT_EQ(Entries(Dir()), std::vector<std::string>({"2.msg"}));
}

}  // namespace
}  // namespace ktb

namespace ktb {
namespace {

// A program killed in the middle of writing a new message (here by the file-size signal,
// which ends it at the write like a kill would) never leaves a numbered message behind:
// the message is written before it gets its name.
TEST(MsgBaseKilledWriter, LeavesNoHalfMessage) {
  ScratchDir dir;
  PutMessage(dir.path(), "2.msg");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit r{};
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &r);
    Message work;
    MessageBase base;
    if (!base.OpenMsg(dir.path(), work, kKindNet)) _exit(2);
    Message m;
    m.subject = "half";
    AddLine(m, std::string(300, 'x'));
    base.AppendMessage(m);
    _exit(0);  // not reached: the write past the limit ends the process
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  // Nothing but (where the file system has no unnamed files) a hidden temporary.
  for (const std::string& name : Entries(dir.path())) {
    if (name != "2.msg") {
      EXPECT_EQ(name.front(), '.') << name;
    }
  }
  Message work;
  MessageBase base;
  ASSERT_TRUE(base.OpenMsg(dir.path(), work, kKindNet));
  EXPECT_EQ(base.numbers(), Numbers({2}));
}

// A temporary file that a killed program left in the base's directory is removed by the
// next open once it is a minute old; a fresh one may be another writer's and stays.
TEST(MsgBaseLeftovers, OldTemporariesGoAwayAtOpen) {
  ScratchDir dir;
  PutMessage(dir.path(), "2.msg");
  WriteRaw(dir / ".ktbnew.Ab3dE9.tmp", std::string(100, 'x'));
  WriteRaw(dir / ".3.msg.zzzzzz.tmp", "");
  WriteRaw(dir / ".ktbnew.fresh1.tmp", "");
  WriteRaw(dir / ".hidden.msg", "not ours");
  testing::SetMTime(dir / ".ktbnew.Ab3dE9.tmp", std::time(nullptr) - 3600);
  testing::SetMTime(dir / ".3.msg.zzzzzz.tmp", std::time(nullptr) - 61);
  testing::SetMTime(dir / ".hidden.msg", std::time(nullptr) - 3600);
  Message work;
  MessageBase base;
  ASSERT_TRUE(base.OpenMsg(dir.path(), work, kKindNet));
  EXPECT_EQ(Entries(dir.path()),
            (std::vector<std::string>{".hidden.msg", ".ktbnew.fresh1.tmp", "2.msg"}));
}

// A message another program is still writing (no closing NUL yet, changed a moment ago)
// says so in its summary; a finished one, or one that has rested, does not.
TEST(MsgBaseSummary, TellsAMessageStillBeingWritten) {
  ScratchDir dir;
  HandHeader h;
  const std::string header = HandHeaderBytes(h);
  const struct {
    const char* name;
    std::string bytes;
    bool old;
    bool stillWritten;
  } cases[] = {
      {"2.msg", header + std::string("Status\r\0", 8), false, false},
      {"3.msg", header + "Sta", false, true},
      {"4.msg", header, false, true},
      {"5.msg", header + "Sta", true, false},
      {"6.msg", header + "Status\r\n", true, false},
  };
  for (const auto& c : cases) {
    WriteRaw(dir / c.name, c.bytes);
    if (c.old) testing::SetMTime(dir / c.name, std::time(nullptr) - 60);
  }
  Message work;
  MessageBase base;
  ASSERT_TRUE(base.OpenMsg(dir.path(), work, kKindNet));
  ASSERT_EQ(base.count(), 5);
  for (uint32_t i = 1; i <= 5; ++i) {
    MessageSummary s;
    ASSERT_TRUE(base.ReadSummary(i, s));
    EXPECT_EQ(s.stillWritten, cases[i - 1].stillWritten) << cases[i - 1].name;
  }
}

}  // namespace
}  // namespace ktb

namespace ktb {
namespace {

// When the directory watch loses track (more names were added than its queue holds),
// each spelling of a number is looked for instead: a number another program took after
// the listing, in another case, is still passed over.
TEST(MsgBaseAppend, AWatchThatLostTrackFallsBackToLooking) {
  std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
  long limit = 0;
  if (!(limitFile >> limit) || limit > 100000) GTEST_SKIP() << "inotify queue limit unknown or large";
  ScratchDir dir;
  PutMessage(dir.path(), "2.msg");
  Message work;
  MessageBase base;
  ASSERT_TRUE(base.OpenMsg(dir.path(), work, kKindNet));
  for (long i = 0; i <= limit; ++i) WriteRaw(dir / ("flood" + std::to_string(i)), "");
  PutMessage(dir.path(), "3.mSg");  // after the listing, in another spelling
  PutMessage(dir.path(), "4.MSG");
  Message m;
  ASSERT_TRUE(base.AppendMessage(m));
  EXPECT_EQ(base.numbers(), Numbers({2, 5}));
  EXPECT_TRUE(ExistsRaw(dir / "5.msg"));
  EXPECT_FALSE(ExistsRaw(dir / "3.msg"));
}

}  // namespace
}  // namespace ktb

/*
 * Tests MessageFingerprint, which prints four 16-bit address fields unsigned and a 32-bit value as
 * 24 lower-case hex digits. It takes them from the MSGID when one is set, or else from the origin
 * and the DOS-packed date and time. It also tests Message::Clear and SetField.
 */
#include "msgbase/message.h"

#include <gtest/gtest.h>

namespace ktb {
namespace {

TEST(Fingerprint, UsesTheMsgidWhenThereIsOne) {
  Message m;
  m.msgId.addr.zone = 2;
  m.msgId.addr.net = 5020;
  m.msgId.addr.node = 1042;
  m.msgId.addr.point = 0;
  m.msgId.seq = 0x1234abcd;
  m.orig.net = 1;  // ignored when there is a MSGID
  // 2, 5020, 1042 and 0 print as 0002, 139c, 0412 and 0000, followed by the sequence 1234abcd.
  EXPECT_EQ(MessageFingerprint(m), "0002139c041200001234abcd");
}

TEST(Fingerprint, PrintsSixteenBitFieldsUnsignedAlwaysTwentyFourCharacters) {
  struct Case {
    int zone, net, node, point;
    const char* expected;
  };
  const Case cases[] = {
      {32767, 32768, 40000, 65535, "7fff80009c40ffff00000001"},
      {-1, -32768, 1, 0, "ffff8000000100000000000" "1"},
  };
  for (const Case& c : cases) {
    Message m;
    m.msgId.addr.zone = static_cast<int16_t>(c.zone);
    m.msgId.addr.net = static_cast<int16_t>(c.net);
    m.msgId.addr.node = static_cast<int16_t>(c.node);
    m.msgId.addr.point = static_cast<int16_t>(c.point);
    m.msgId.seq = 1;
    const std::string f = MessageFingerprint(m);
    EXPECT_EQ(f, c.expected);
    EXPECT_EQ(f.size(), kFingerprintLength);
  }
}

TEST(Fingerprint, WithoutMsgidUsesTheOriginAndThePackedDate) {
  Message m;
  m.orig.zone = 2;
  m.orig.net = -1;  // 65535
  m.orig.node = 3;
  m.orig.point = 4;
  m.date.year = 1994;
  m.date.month = 1;
  m.date.day = 1;
  m.date.hour = 12;
  m.date.minute = 34;
  m.date.second = 56;
  // DOS date: 1 + 1*32 + 14*512 = 0x1C21; time: 28 + 34*32 + 12*2048 = 0x645C.
  EXPECT_EQ(MessageFingerprint(m), "0002ffff000300041c21645c");
  EXPECT_EQ(m.date.second, 56);  // the message's own date is not normalised
}

TEST(Message, ClearEmptiesEverythingButKeepsTheCapacity) {
  // TextRoom is the capacity less one for the terminator: 3000 gives 2999, and Clear does not
  // change it.
  Message m(3000);
  m.from = "a";
  m.text = "text\r";
  m.replies[3] = 7;
  m.replyCount = 4;
  m.charsetLevel = kCharsetNational;
  m.textInExportForm = true;
  m.msgId.seq = 9;
  m.orig.domain = "fidonet";
  m.Clear();
  EXPECT_TRUE(m.from.empty());
  EXPECT_TRUE(m.text.empty());
  EXPECT_EQ(m.replies[3], 0);
  EXPECT_EQ(m.replyCount, 0);
  EXPECT_EQ(m.charsetLevel, kCharsetNone);
  EXPECT_FALSE(m.textInExportForm);
  EXPECT_EQ(m.msgId.seq, 0u);
  EXPECT_TRUE(m.orig.domain.empty());
  EXPECT_EQ(m.textCapacity, 3000u);
  EXPECT_EQ(m.TextRoom(), 2999u);
}

TEST(Message, SetFieldCutsAtTheWidthAndAtNul) {
  std::string f;
  SetField(f, std::string(40, 'x'), kFromSize);
  // With kFromSize, 40 characters are cut to 35. In the second call the text stops at the NUL, so
  // "cd" is never stored.
  EXPECT_EQ(f.size(), 35u);
  SetField(f, std::string("ab\0cd", 5), kFromSize);
  EXPECT_EQ(f, "ab");
}

}  // namespace
}  // namespace ktb

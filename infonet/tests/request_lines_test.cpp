// Which echomail messages are requests, and the command lines their words give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "infonet/day_number.h"
#include "infonet/request_lines.h"

namespace ktb {
namespace {

using Lines = std::vector<std::string>;

TEST(RequestKinds, ZirozeByToAndSearchBySubjectInAnyCase) {
  struct Case {
    const char* to;
    const char* subject;
    RequestKind kind;
  };
  const Case cases[] = {
      {"ziroze", "*.ZIP", RequestKind::kZiroze},  {"ZIROZE", "search", RequestKind::kZiroze},
      {"All", "search", RequestKind::kSearch},    {"All", "SeArCh", RequestKind::kSearch},
      {"All", "SEARCH files", RequestKind::kNone}, {"ZIROZE2", "hello", RequestKind::kNone},
      {"All", "", RequestKind::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyRequest(c.to, c.subject), c.kind) << c.to << " / " << c.subject;
}

TEST(RequestLines, LineRules) {
  const std::string word31(31, 'W');
  const std::string word30(30, 'V');
  struct Case {
    std::string text;
    Lines commands;
  };
  const Case cases[] = {
      // Trimmed, one word per line; a slash asks for a description search.
      {"  NODELIST \t\r", {}},  // a leading blank: quoted or indented text
      {"NODELIST \t\r", {"Search NODELIST"}},
      {"\tNODELIST\r", {"Search NODELIST"}},
      {"/modem\r*.ZIP\r", {"SSearch modem", "Search *.ZIP"}},
      // Skipped: two words, too long, empty, a lone slash.
      {"two words\r" + word31 + "\r\r/\r" + word30 + "\r", {"Search " + word30}},
      // The last line needs no CR; CR LF leaves nothing behind.
      {"A.ZIP\r\nB.ZIP", {"Search A.ZIP", "Search B.ZIP"}},
      // A line of any length is measured, not copied.
      {std::string(5000, 'x') + "\rOK\r", {"Search OK"}},
      {std::string(100000, ' ') + "X\r", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(RequestCommandLines(c.text), c.commands) << c.text.substr(0, 60);
}

TEST(RequestLines, ZirozeSubjectWordsBecomeLines) {
  EXPECT_EQ(ZirozeRequestText("  *.ZIP  /modem "), "*.ZIP\r/modem\r");
  EXPECT_EQ(RequestCommandLines(ZirozeRequestText("*.ZIP /modem")), (Lines{"Search *.ZIP", "SSearch modem"}));
  // Thirty words at most; the rest are ignored.
  std::string subject;
  for (int i = 0; i < 35; ++i) subject += "W" + std::to_string(i) + " ";
  const Lines commands = RequestCommandLines(ZirozeRequestText(subject));
  ASSERT_EQ(commands.size(), kMaxZirozeWords);
  EXPECT_EQ(commands.back(), "Search W29");
}

TEST(DayNumbers, ComputedAndComparedIn16Bits) {
  // 13 + 30 * 12 + 365 * 2026 = 739863, modulo 65536.
  EXPECT_EQ(DayNumber(DateStamp{0, 0, 0, 13, 12, 2026}), 739863 % 65536);
  // The end of January and the first of February share a number.
  EXPECT_EQ(DayNumber(DateStamp{0, 0, 0, 31, 1, 1994}), DayNumber(DateStamp{0, 0, 0, 1, 2, 1994}));
  struct Case {
    unsigned today, last;
    int days;
    bool due;
  };
  const Case cases[] = {
      {100, 99, 1, true}, {100, 100, 1, false}, {100, 95, 5, true},   {100, 96, 5, false},
      {100, 0, 0, false}, {3, 65534, 5, true},  {3, 65535, 5, false}, {0, 65535, 1, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnnouncementDue(static_cast<uint16_t>(c.today), static_cast<uint16_t>(c.last), c.days), c.due)
        << c.today << " " << c.last << " " << c.days;
  }
}

}  // namespace
}  // namespace ktb

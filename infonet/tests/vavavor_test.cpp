// New-file announcements: the message against a hand-written one, splitting with the
// templates repeated, grouping by InfoNet area, the announce day, and a failed write that
// keeps the queue.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/announcements.h"
#include "config/infonet_areas.h"
#include "fileecho/announce.h"
#include "infonet/day_number.h"
#include "infonet/infonet_scan.h"
#include "infonet/tests/info_node.h"
#include "infonet/vavavor.h"
#include "msgbase/message_base.h"

namespace ktb::testing {
namespace {

// Today in the node of info_node.h: 13 Dec 2026.
const uint16_t kToday = DayNumber(DateStamp{0, 0, 12, 13, 12, 2026});

class VavaVor : public ::testing::Test {
 protected:
  VavaVor() {
    node.Areas({AreaBytes("FILES", "files", "Files for all", 0, 'A')});
    node.Put("files/NODELIST.ZIP", std::string(3000, 'n'));
    node.Put("files/FILES.BBS", "NODELIST.ZIP  The nodelist of the week\r\n");
    node.Put("NEWS.HDR", "Hello from the header\r\nSecond header line\r\n");
    node.Put("news.ftr", "-- footer --\r\n");
    InfoNetBytes echo;
    echo.days = 1;
    echo.groups = "A";
    echo.announceTemplate = "NEWS";
    InfoNetBytes other = echo;
    other.name = "OTHER";
    other.path = "other";
    node.MakeDir("other");
    node.InfoNetAreas({echo, other});
  }

  // Announces ECHO with its base open, as InfoNet does.
  bool Announce(const std::string& name = "ECHO", const std::string& dir = "echo") {
    Message work;
    MessageBase base;
    EXPECT_TRUE(base.OpenMsg(node / dir, work, kKindEcho));
    const bool posted = AnnounceArea(node.config(), node.settings, node.mail, base, name);
    base.Close();
    return posted;
  }

  std::string States() {
    AnnounceList& queue = node.config().announcements();
    std::string states;
    for (int i = 0; i < queue.RecordCount(); ++i) {
      queue.ReadRecord(i);
      states += queue.record().state;
    }
    return states;
  }

  InfoNode node;
};

TEST_F(VavaVor, MessageWithTemplatesAsWrittenByHand) {
  node.Queue({AnnounceBytes("NODELIST.ZIP", "FILES", "echo"), AnnounceBytes("GONE.ZIP", "FILES", "ECHO"),
              AnnounceBytes("OTHER.ZIP", "FILES", "OTHER"), AnnounceBytes("ORPHAN.ZIP", "FILES", "REMOVED"),
              AnnounceBytes("OLD.ZIP", "FILES", "ECHO", 'D')});
  node.Open();
  EXPECT_TRUE(Announce());

  const auto posted = node.Echo();
  ASSERT_EQ(posted.size(), 1u) << node.Log();
  const StoredMsg& m = posted.begin()->second;
  EXPECT_EQ(m.from, "Test Sysop");
  EXPECT_EQ(m.to, "All");
  EXPECT_EQ(m.subject, "New files on TestNode");
  EXPECT_EQ(m.attributes, kAttrLocal);
  EXPECT_EQ(m.Lines(), (Lines{"Hello from the header",
                              "Second header line",
                              "",
                              "File: NODELIST.ZIP      2Kb Area: FILES",
                              "The nodelist of the week",
                              "",
                              "File: GONE.ZIP          0Kb Area: FILES",
                              "-- footer --",
                              "",
                              "--- KTB V3.10",
                              " * Origin: KTB V3.10 working on TestNode (2:332/100)"}));
  EXPECT_EQ(m.Kludge("PID"), "KTB 3");
  EXPECT_EQ(m.Kludge("MSGID").rfind("2:332/100 ", 0), 0u) << m.text;
  // Announced entries and those of a removed InfoNet area are done; OTHER's waits.
  EXPECT_EQ(States(), "DDNDD");
  EXPECT_TRUE(node.LogHas("VavaVor: Announcing 2 new files")) << node.Log();
  EXPECT_TRUE(node.mail.messageWritten);
}

TEST_F(VavaVor, NothingQueuedPostsNothing) {
  node.Queue({AnnounceBytes("OTHER.ZIP", "FILES", "OTHER")});
  node.Open();
  EXPECT_FALSE(Announce());
  EXPECT_TRUE(node.Echo().empty());
  EXPECT_EQ(States(), "N");
}

// Forty files with long descriptions: several messages, each with header and footer,
// each logging its own count; no file loses a line to a full buffer.
TEST_F(VavaVor, LongQueuesAreSplitWithTheTemplatesRepeated) {
  std::string list;
  std::vector<std::string> queue;
  const std::string description(230, 'd');
  for (int i = 0; i < 40; ++i) {
    const std::string name = "F" + std::to_string(i) + ".ZIP";
    list += name + std::string(14 - name.size(), ' ') + description + " " + std::to_string(i) + "\r\n";
    queue.push_back(AnnounceBytes(name, "FILES", "ECHO"));
  }
  node.Put("files/FILES.BBS", list);
  node.Queue(queue);
  node.Open();
  EXPECT_TRUE(Announce());

  const auto posted = node.Echo();
  ASSERT_GE(posted.size(), 2u);
  int files = 0;
  for (const auto& [n, m] : posted) {
    const Lines lines = m.Lines();
    EXPECT_EQ(lines.front(), "Hello from the header");
    EXPECT_EQ(lines.at(lines.size() - 4), "-- footer --") << n;
    for (const std::string& line : lines) files += line.rfind("File: ", 0) == 0 ? 1 : 0;
    EXPECT_LT(m.text.size(), 8000u + 512u);
  }
  EXPECT_EQ(files, 40);
  EXPECT_EQ(States(), std::string(40, 'D'));
  const std::string log = node.Log();
  int logged = 0;
  for (size_t at = 0; (at = log.find("VavaVor: Announcing ", at)) != std::string::npos; ++at) {
    logged += std::stoi(log.substr(at + 20));
  }
  EXPECT_EQ(logged, 40);
}

// A header longer than the buffer fills it until fewer than 200 characters are left; the
// first file then passes 7500 and the message is posted right away, whole.
TEST_F(VavaVor, OverlongHeaderStopsShortOfTheEnd) {
  std::string header;
  for (int i = 0; i < 100; ++i) header += std::string(99, 'h') + "\r\n";
  node.Put("NEWS.HDR", header);
  node.Queue({AnnounceBytes("NODELIST.ZIP", "FILES", "ECHO"), AnnounceBytes("GONE.ZIP", "FILES", "ECHO")});
  node.Open();
  EXPECT_TRUE(Announce());
  const auto posted = node.Echo();
  ASSERT_EQ(posted.size(), 2u) << node.Log();
  const Lines first = posted.begin()->second.Lines();
  EXPECT_EQ(std::count(first.begin(), first.end(), std::string(99, 'h')), 79);
  EXPECT_EQ(first.at(first.size() - 5), "The nodelist of the week");
  EXPECT_EQ(first.at(first.size() - 4), "-- footer --");
  EXPECT_EQ(States(), "DD");
}

TEST_F(VavaVor, FailedWriteKeepsTheQueueForTheNextRun) {
  node.Queue({AnnounceBytes("NODELIST.ZIP", "FILES", "ECHO")});
  node.Open();
  Message work;
  MessageBase base;
  ASSERT_TRUE(base.OpenMsg(node / "echo", work, kKindEcho));
  std::filesystem::remove_all(node / "echo");
  EXPECT_FALSE(AnnounceArea(node.config(), node.settings, node.mail, base, "ECHO"));
  base.Close();
  EXPECT_EQ(States(), "N");
  EXPECT_TRUE(node.LogHas("  !!! VavaVor: can't write the message, 1 files stay queued")) << node.Log();

  node.MakeDir("echo");
  EXPECT_TRUE(Announce());
  EXPECT_EQ(States(), "D");
  EXPECT_EQ(node.Echo().size(), 1u);
}

// Files queued by the FileRouter's producer land in the InfoNet areas whose groups hold
// their area's group, case included; the scan announces each area's own files and notes
// the day only when something was posted.
TEST_F(VavaVor, GroupsDecideTheAreaAndTheDayIsNotedWhenPosted) {
  node.Areas({AreaBytes("FILES", "files", "Files for all", 0, 'A'), AreaBytes("BEES", "files", "Bees", 0, 'B'),
              AreaBytes("SMALL", "files", "Small", 0, 'a')});
  InfoNetBytes echo;
  echo.days = 1;
  echo.groups = "AB";
  echo.lastDay = kToday - 1;
  InfoNetBytes small = echo;
  small.name = "SMALLECHO";
  small.path = "other";
  small.groups = "a";
  InfoNetBytes idle = echo;
  idle.name = "IDLE";
  idle.path = "idle";
  idle.groups = "Z";
  node.MakeDir("other");
  node.MakeDir("idle");
  node.InfoNetAreas({echo, small, idle});
  NetmailRun& run = node.Open();
  AddAnnouncements(node.config(), "NODELIST.ZIP", "FILES", 'A');
  AddAnnouncements(node.config(), "B.ZIP", "BEES", 'B');
  AddAnnouncements(node.config(), "S.ZIP", "SMALL", 'a');
  for (int i = 0; i < 3; ++i) ScanInfoNetArea(run, i);

  const auto echoMsgs = node.Echo();
  ASSERT_EQ(echoMsgs.size(), 1u) << node.Log();
  const std::string& text = echoMsgs.begin()->second.text;
  EXPECT_NE(text.find("File: NODELIST.ZIP"), std::string::npos);
  EXPECT_NE(text.find("File: B.ZIP"), std::string::npos);
  EXPECT_EQ(text.find("S.ZIP"), std::string::npos);
  const auto smallMsgs = node.Echo("other");
  ASSERT_EQ(smallMsgs.size(), 1u);
  EXPECT_NE(smallMsgs.begin()->second.text.find("File: S.ZIP"), std::string::npos);
  EXPECT_TRUE(node.Echo("idle").empty());

  InfoNetList& list = node.config().infoNet();
  const uint16_t expected[] = {kToday, kToday, static_cast<uint16_t>(kToday - 1)};
  for (int i = 0; i < 3; ++i) {
    ASSERT_GE(list.ReadRecord(i), 0);
    EXPECT_EQ(list.record().lastAnnounceDay, expected[i]) << i;
  }
  // Once a day: a file queued now waits for tomorrow.
  AddAnnouncements(node.config(), "LATE.ZIP", "FILES", 'A');
  ScanInfoNetArea(run, 0);
  EXPECT_EQ(node.Echo().size(), 1u);
}

}  // namespace
}  // namespace ktb::testing

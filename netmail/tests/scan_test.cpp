// The netmail scan inside one process: the attach list, and a marker that waits for the
// end of the message loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "config/address_list.h"
#include "config/config_files.h"
#include "config/general_config.h"
#include "netmail/netmail_scan.h"
#include "netmail/tests/robot_node.h"
#include "platform/ascii.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "log/console.h"

namespace ktb::testing {
namespace {

constexpr size_t kLastScanNumberOffset = 34 + 1153;

StoredMsg Command(const std::string& from, uint16_t attributes = 0) {
  StoredMsg m = NetmailToNode(from, "KTB", "SECRET", 332, 200);
  m.attributes = attributes;
  m.text += "Zork\r";
  return m;
}

class Scan : public ::testing::Test {
 protected:
  void SetUp() override {
    node.Users({Ann()});
  }
  uint32_t StoredScanNumber() const { return U32At(node.Get("GENERAL.KTB"), kLastScanNumberOffset); }
  RobotNode node;
};

TEST_F(Scan, TheMarkerIsWrittenOnlyAfterTheMessageLoop) {
  WriteMsg(node / "netmail", 4, Command("Ann Example"));
  WriteMsg(node / "netmail", 9, Command("Somebody", kAttrReceived));
  NetmailRun& run = node.Open();
  EXPECT_EQ(NetmailScan(run), 1);
  EXPECT_EQ(node.messageList, (std::vector<uint16_t>{1}));
  EXPECT_TRUE(run.marker.pending);
  EXPECT_EQ(run.marker.number, 9u);
  EXPECT_EQ(StoredScanNumber(), 0u);  // a run that dies now finds message 4 again
  MessageLoop(run);
  EXPECT_FALSE(run.marker.pending);
  EXPECT_EQ(StoredScanNumber(), 9u);
  EXPECT_EQ(run.config.general().record().LastScanMark.size(), 24u);
}

TEST_F(Scan, TheNodeDirectoryIsCurrentAgainAfterEachExecutedMessage) {
  WriteMsg(node / "netmail", 1, Command("Ann Example"));
  node.MakeDir("elsewhere");
  NetmailRun& run = node.Open();
  ASSERT_EQ(NetmailScan(run), 1);
  // Whatever a command did to the current directory, the next one works in the node's.
  ASSERT_TRUE(ChangeDirectory(node / "elsewhere"));
  MessageLoop(run);
  EXPECT_TRUE(std::filesystem::equivalent(CurrentDirectory(), node.path()));
}

TEST_F(Scan, AnEmptyBaseLeavesTheMarkerAlone) {
  NetmailRun& run = node.Open();
  EXPECT_EQ(NetmailScan(run), 0);
  EXPECT_FALSE(run.marker.pending);
  MessageLoop(run);
  EXPECT_EQ(StoredScanNumber(), 0u);
}

TEST_F(Scan, TheLastProgressLineShowsTheFinalPercentage) {
  struct Case {
    int messages;
    int marker;  // the message the last scan marked, 0 for none
    const char* line;
  } cases[] = {
      {0, 0, "Scanning NetMail:   0%"},
      {3, 3, "Scanning NetMail:  75%"},  // nothing new since the last scan
      {99, 0, "Scanning NetMail:  99%"},
  };
  for (const Case& c : cases) {
    RobotNode fresh;
    fresh.Users({Ann()});
    for (int n = 1; n <= c.messages; ++n) WriteMsg(fresh / "netmail", n, Command("Somebody", kAttrReceived));
    NetmailRun& run = fresh.Open();
    if (c.marker) {
      ASSERT_EQ(NetmailScan(run), 0);
      WriteScanMarker(run);
      fresh.messageList.clear();
    }
    auto owned = std::make_unique<MemoryScreen>();
    MemoryScreen* screen = owned.get();
    OpenConsole(std::move(owned), 12, 30);
    NetmailScan(run);
    std::string shown;
    for (int row = 1; row <= kScreenRows; ++row) {
      const std::string text = screen->RowText(row);
      const size_t at = text.find("Scanning NetMail:");
      if (at != std::string::npos) shown = text.substr(at, 22);
    }
    CloseConsole(false);
    EXPECT_EQ(shown, c.line) << c.messages << " messages";
  }
}

TEST_F(Scan, FileAttachesOfOtherProgramsGoIntoTheAttachList) {
  node.Put("big.zip", std::string(3000, 'b'));
  StoredMsg attach = Command("Mailer");
  attach.to = "KTB";  // even when addressed to the robot, an attach is no command
  attach.attributes = kAttrFile;
  attach.subject = "  " + (node / "big.zip") + " " + (node / "other.zip");
  WriteMsg(node / "netmail", 2, attach);
  attach.subject = node / "missing.zip";
  attach.destNode = 300;
  attach.text = IntlKludge("2:332/300", "2:332/100");
  WriteMsg(node / "netmail", 3, attach);
  StoredMsg own = attach;
  own.from = "KTB";  // the robot's own attaches are counted when they are made
  own.subject = node / "big.zip";
  WriteMsg(node / "netmail", 5, own);
  NetmailRun& run = node.Open();
  EXPECT_EQ(NetmailScan(run), 0);
  ASSERT_EQ(run.mail.attaches.items.size(), 2u);
  EXPECT_EQ(run.mail.attaches.items[0].addr.node, 100);
  EXPECT_EQ(run.mail.attaches.items[0].kilobytes, 2);
  EXPECT_TRUE(EqualsNoCase(run.mail.attaches.items[0].name, node / "big.zip"));
  EXPECT_EQ(run.mail.attaches.items[1].addr.node, 300);
  EXPECT_EQ(run.mail.attaches.items[1].kilobytes, 0);
}

// A tosser or editor that writes a message in pieces: when the scan finds it without its
// closing NUL and changed a moment ago, it is neither executed nor marked received, and
// the resume point stays before it; the next run takes it whole.
TEST_F(Scan, AMessageStillBeingWrittenIsLeftWholeForTheNextRun) {
  WriteMsg(node / "netmail", 4, Command("Ann Example"));
  StoredMsg status = NetmailToNode("Ann Example", "KTB", "SECRET", 332, 200);
  status.text += "Status\rEND\r";
  const std::string whole = status.Bytes();
  const size_t pause = whole.find("Stat") + 4;  // the writer pauses halfway through ">Status"
  node.Put("netmail/5.MSG", whole.substr(0, pause));
  WriteMsg(node / "netmail", 6, Command("Ann Example"));
  {
    NetmailRun& run = node.Open();
    EXPECT_EQ(NetmailScan(run), 2);
    EXPECT_EQ(node.messageList, (std::vector<uint16_t>{1, 3}));
    EXPECT_EQ(run.marker.number, 4u);
    MessageLoop(run);
  }
  EXPECT_EQ(StoredMsg::Parse(node.Get("netmail/5.MSG")).attributes & kAttrReceived, 0);
  EXPECT_EQ(StoredScanNumber(), 4u);
  for (const auto& [number, m] : node.Messages())
    for (const std::string& line : m.Lines()) EXPECT_NE(line, ">Stat") << number;

  // The writer finishes; the next run answers the whole message once.
  node.Put("netmail/5.MSG", whole);
  node.messageList.clear();
  NetmailRun& run = node.Open();  // the next run
  EXPECT_EQ(NetmailScan(run), 1);
  MessageLoop(run);
  EXPECT_NE(StoredMsg::Parse(node.Get("netmail/5.MSG")).attributes & kAttrReceived, 0);
  int answered = 0;
  for (const auto& [number, m] : node.Messages()) {
    const std::vector<std::string> lines = m.Lines();
    if (std::find(lines.begin(), lines.end(), ">Status") != lines.end()) ++answered;
  }
  EXPECT_EQ(answered, 1);
}

TEST_F(Scan, OwnAddressesAreTheMainAddressAndTheAliases) {
  NetmailRun& run = node.Open();
  run.config.general().record().Alias = {"332/101", "", "not an address", "3:1/1", ""};
  const std::vector<address> own = OwnAddresses(run);
  ASSERT_EQ(own.size(), 3u);
  EXPECT_EQ(FormatAddress(own[0]), "2:332/100");
  EXPECT_EQ(FormatAddress(own[1]), "2:332/101");
  EXPECT_EQ(FormatAddress(own[2]), "3:1/1");
}

}  // namespace
}  // namespace ktb::testing

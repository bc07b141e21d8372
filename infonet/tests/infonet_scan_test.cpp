// Requests found in an InfoNet area and answered by netmail: both kinds, once only, the
// pseudo user's rights, hostile search words, and the requests that get no answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "infonet/infonet_scan.h"
#include "infonet/tests/info_node.h"

namespace ktb::testing {
namespace {

class InfoNetScan : public ::testing::Test {
 protected:
  InfoNetScan() {
    node.Areas({AreaBytes("FILES", "files", "Files for all", 0), AreaBytes("HIGH", "high", "Sysop files", 200)});
    node.MakeDir("high");
    node.Put("files/NODELIST.ZIP", std::string(3000, 'n'));
    node.Put("files/MODEM.TXT", "init strings");
    node.Put("files/FILES.BBS", "NODELIST.ZIP  The nodelist of the week\r\nMODEM.TXT     Modem init strings\r\n");
    node.Put("high/SECRET.ZIP", "s");
    node.Put("high/FILES.BBS", "SECRET.ZIP    Not for everybody\r\n");
    node.InfoNetAreas({InfoNetBytes{}});
  }

  void Post(int number, const StoredMsg& m) { WriteMsg(node / "echo", number, m); }
  NetmailRun& Scan(int pleaseClvl = 50, int pleaseAlvl = 10) {
    NetmailRun& run = node.Open(pleaseClvl, pleaseAlvl);
    ScanInfoNetArea(run, 0);
    return run;
  }

  InfoNode node;
};

// A report's lines without the kludges, its title and its tear line.
Lines Body(const StoredMsg& m) {
  Lines lines = m.Lines();
  if (!lines.empty()) lines.erase(lines.begin());  // the title
  while (!lines.empty() && (lines.back().empty() || lines.back().rfind("--- ", 0) == 0)) lines.pop_back();
  return lines;
}

TEST_F(InfoNetScan, ZirozeRequestIsAnsweredByNetmailToThePoster) {
  Post(1, EchoRequest("Bob Poster", "ziroze", "*.ZIP /modem", "Please\r"));
  NetmailRun& run = Scan();
  EXPECT_FALSE(run.infoNetMode);

  const auto answers = node.Netmail();
  ASSERT_EQ(answers.size(), 1u) << node.Log();
  const StoredMsg& m = answers.begin()->second;
  EXPECT_EQ(m.from, "KTB");
  EXPECT_EQ(m.to, "Bob Poster");
  EXPECT_EQ(m.subject, "KTB report message. (1/0)");
  EXPECT_EQ(m.origNet, 332);
  EXPECT_EQ(m.origNode, 100);
  EXPECT_EQ(m.destNet, 5020);
  EXPECT_EQ(m.destNode, 7);
  const Lines body = Body(m);
  // No echo of the command lines, no "Done!", only the areas with hits.
  ASSERT_GE(body.size(), 4u) << m.text;
  EXPECT_EQ(body.back(), ">>EndReport");
  EXPECT_EQ(std::count(body.begin(), body.end(), "Found 1 in area: Files for all"), 2) << m.text;
  for (const std::string& line : body) {
    EXPECT_NE(line.rfind(">", 0) == 0 && line != ">>EndReport", true) << line;
    EXPECT_EQ(line.find("SECRET"), std::string::npos);
  }

  // The request carries RCV; the log tells the story.
  EXPECT_EQ(node.Echo().at(1).attributes & kAttrReceived, kAttrReceived);
  EXPECT_TRUE(node.LogHas("Infonet: working on area ECHO")) << node.Log();
  EXPECT_TRUE(node.LogHas("InfoNet: Scanning 1 msgs"));
  EXPECT_TRUE(node.LogHas("InfoNet: msg from Bob Poster (2:5020/7)"));
  EXPECT_TRUE(node.LogHas("= Type: P - Alvl: 10 - Clvl: 50 - MaxMsg: 3 - MaxKb: 100"));
}

TEST_F(InfoNetScan, SearchRequestTakesItsWordsFromTheTextWithoutControlLines) {
  Post(1, EchoRequest("Carl", "All", "search",
                      "NODELIST.*\rtwo words\r quoted.zip\r" + std::string(31, 'W') + "\r\r/init\r"));
  Scan();
  const auto answers = node.Netmail();
  ASSERT_EQ(answers.size(), 1u) << node.Log();
  const Lines body = Body(answers.begin()->second);
  EXPECT_EQ(std::count(body.begin(), body.end(), "Found 1 in area: Files for all"), 2) << answers.begin()->second.text;
  // Tear line, origin and SEEN-BY were no search words: "--- SomeEditor" would be refused
  // as an unknown command if it had been run.
  for (const std::string& line : body) EXPECT_EQ(line.find("Unknown"), std::string::npos) << line;
}

TEST_F(InfoNetScan, EachRequestIsAnsweredOnceAlsoAfterTheAreaWasRenumbered) {
  Post(1, EchoRequest("Bob Poster", "All", "SEARCH", "*.ZIP\r"));
  Post(2, EchoRequest("Dora", "All", "Chat", "Hello\r"));
  Scan();
  ASSERT_EQ(node.Netmail().size(), 1u);
  // A renumbering tosser moves the messages; the RCV mark goes with them.
  std::filesystem::rename(node / "echo/1.MSG", node / "echo/7.MSG");
  std::filesystem::rename(node / "echo/2.MSG", node / "echo/1.MSG");
  Scan();
  Scan();
  EXPECT_EQ(node.Netmail().size(), 1u) << node.Log();
  // Only requests are marked: other messages stay as they were.
  EXPECT_EQ(node.Echo().at(1).attributes & kAttrReceived, 0);
}

TEST_F(InfoNetScan, RequestsThatGetNoAnswer) {
  struct Case {
    const char* what;
    StoredMsg request;
    const char* logged;  // "" when nothing particular is logged
  };
  StoredMsg own = EchoRequest("Test Sysop", "All", "SEARCH", "*.ZIP\r", 332, 100);
  StoredMsg noNet = EchoRequest("Nobody", "All", "SEARCH", "*.ZIP\r", 0, 0);
  noNet.text = "*.ZIP\r";
  const Case cases[] = {
      {"own address", own, ""},
      {"no net", noNet, ""},
      {"nothing found", EchoRequest("Eve", "All", "SEARCH", "*.ARJ\r/nothing_like_it\r"), ""},
      {"no usable word", EchoRequest("Eve", "ZIROZE", "words_that_are_far_too_long_to_search_for", ""),
       "InfoNet: Empty msg, skipping !"},
  };
  int number = 0;
  for (const Case& c : cases) Post(++number, c.request);
  Scan();
  EXPECT_TRUE(node.Netmail().empty()) << node.Log();
  // Every one of them is marked received all the same.
  for (const auto& [n, m] : node.Echo()) EXPECT_EQ(m.attributes & kAttrReceived, kAttrReceived) << cases[n - 1].what;
  for (const Case& c : cases) {
    if (*c.logged) {
      EXPECT_TRUE(node.LogHas(c.logged)) << c.what;
    }
  }
}

// The pseudo user has the KINDLY levels and nothing more: an area above its Alvl is not
// searched, and with Clvl below the commands' level nothing runs at all.
TEST_F(InfoNetScan, PseudoUserHasTheKindlyLevels) {
  Post(1, EchoRequest("Bob Poster", "All", "SEARCH", "SECRET.ZIP\r/everybody\r"));
  Scan(50, 199);
  EXPECT_TRUE(node.Netmail().empty()) << node.Log();

  Post(2, EchoRequest("Bob Poster", "All", "SEARCH", "SECRET.ZIP\r"));
  Scan(50, 200);
  ASSERT_EQ(node.Netmail().size(), 1u) << node.Log();
  EXPECT_NE(node.Netmail().begin()->second.text.find("Found 1 in area: Sysop files"), std::string::npos);

  Post(3, EchoRequest("Bob Poster", "All", "SEARCH", "*.ZIP\r/nodelist\r"));
  Scan(49, 200);
  EXPECT_EQ(node.Netmail().size(), 1u) << node.Log();
}

// Search words come from anybody who can post in the echo: whatever they are, only the
// areas' own files are listed.
TEST_F(InfoNetScan, HostileSearchWordsStayInsideTheAreas) {
  node.Put("FILES.BBS", "KTB.LOG       The node directory's own list\r\n");
  node.Put("KTB.LOG", "x");
  const char* words[] = {"..",        "../*",       "..\\*.*",      "../FILES.BBS", "\\*.*",
                         "/etc",      "//etc",      "files/../*.*", "*/*",          "C:*.*",
                         "..*",       "./*.*",      ".",            "*\\..\\*"};
  int number = 0;
  for (const char* w : words) Post(++number, EchoRequest("Mallory", "All", "SEARCH", std::string(w) + "\r"));
  Scan(50, 255);
  for (const auto& [n, m] : node.Netmail()) {
    EXPECT_EQ(m.text.find("KTB.LOG"), std::string::npos) << m.text;
    EXPECT_EQ(m.text.find("node directory"), std::string::npos) << m.text;
  }
}

TEST_F(InfoNetScan, AreaFaultsAreLogged) {
  InfoNetBytes bad;
  bad.base = 'X';
  InfoNetBytes gone;
  gone.base = 'J';
  gone.path = "nowhere/base";
  node.InfoNetAreas({bad, gone});
  NetmailRun& run = node.Open();
  ScanInfoNetArea(run, 0);
  ScanInfoNetArea(run, 1);
  EXPECT_TRUE(node.LogHas("  !!! Error in InfoNet cfg !!!")) << node.Log();
  EXPECT_TRUE(node.LogHas("  !!! Can't open InfoNet msg area !!!")) << node.Log();
}

}  // namespace
}  // namespace ktb::testing

// The utility command line with its output captured.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/config_files.h"
#include "log/log.h"
#include "run/run_state.h"
#include "tests/support/scratch.h"
#include "run/utility.h"

namespace ktb {
namespace {

// out collects console text into one string and each log message as its own element, so tests can
// compare exact output.
class UtilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.config = std::make_unique<ConfigFiles>();
    SetLogPath(dir.path() + "/KTB.LOG");
    out.console = [this](std::string_view t) { console += t; };
    out.log = [this](std::string_view t) { logged.emplace_back(t); };
  }
  void TearDown() override { SetLogPath(""); }

  // words defaults to empty, so TRACK, RELEASE and ROUTE are unavailable unless a test provides
  // them.
  void Run(std::vector<std::string> args, const UtilityWords& words = {}) {
    UtilityCommandLine(state, args, words, out);
  }
  std::string Log() { return testing::ReadRaw(dir.path() + "/KTB.LOG"); }
  std::string Usage(const UtilityWords& words = {}) {
    std::string text;
    for (const std::string& l : UsageLines(words)) text += l + "\n";
    return text;
  }

  testing::ScratchCwd dir;
  RunState state;
  ScriptOutput out;
  std::string console;
  std::vector<std::string> logged;
};

// The first 21 characters of the log line are skipped; the rest must be the command line joined
// with spaces.
TEST_F(UtilityTest, CommandLineIsLoggedFirst) {
  Run({"EXPORT", "my", "cfg"});
  const std::string log = Log();
  ASSERT_GE(log.size(), 21u);
  EXPECT_EQ(log.substr(21, log.find('\n') - 21), "KTB UTIL: EXPORT my cfg");
}

TEST_F(UtilityTest, UsageForQuestionMarkLowerCaseAndUnknownWords) {
  // Each word here ends in the usage: a leading '?', lower case, fewer than three matching
  // letters, or a word whose provider is not set.
  for (const char* word : {"?", "?x", "cmds", "XYZ", "CM", "TRACK", "RELEASE", "ROUTE"}) {
    console.clear();
    Run({word});
    EXPECT_EQ(console, Usage()) << word;
  }
  EXPECT_EQ(Usage(),
            "Usage:\nKTB\nKTB /Q\nKTB CMDS\nKTB COMPRESS\nKTB IMPORT <cfgfile>\n"
            "KTB EXPORT <cfgfile>\n");
}

TEST_F(UtilityTest, ProvidedWordsJoinTheUsageAndMatchOnThreeLetters) {
  UtilityWords words;
  int tracked = 0;
  std::vector<std::string> routed;
  words.track = [&](RunState&, const ScriptOutput&) { ++tracked; };
  words.release = [&](RunState&, const ScriptOutput&) {};
  words.route = [&](RunState&, const std::vector<std::string>& a, const ScriptOutput&) {
    routed = a;
  };
  // Only the first three letters count, so "TRACKING" runs track, while lower-case "track" does
  // not.
  Run({"TRACKING"}, words);
  EXPECT_EQ(tracked, 1);
  Run({"track"}, words);
  EXPECT_EQ(tracked, 1);
  // route receives the whole argument list, the ROUTE word included.
  Run({"ROUTE", "$FILES\\A.ZIP", "/dNew", "file"}, words);
  EXPECT_EQ(routed, (std::vector<std::string>{"ROUTE", "$FILES\\A.ZIP", "/dNew", "file"}));
  console.clear();
  Run({"?"}, words);
  // Provided words add their usage lines: TRACK and RELEASE after CMDS, and ROUTE at the end.
  EXPECT_EQ(console,
            "Usage:\nKTB\nKTB /Q\nKTB CMDS\nKTB TRACK\nKTB RELEASE\nKTB COMPRESS\n"
            "KTB IMPORT <cfgfile>\nKTB EXPORT <cfgfile>\n"
            "KTB ROUTE $<area>\\<file> [/r<release date dd-mm-yy>] [/s<replaces>] "
            "[/d<description>]\n");
}

TEST_F(UtilityTest, CmdsListsTheWholeTable) {
  Run({"CMDS"});
  size_t lines = 0;
  // Counts the newline characters in the listing.
  for (char c : console) lines += c == '\n';
  EXPECT_EQ(lines, 54u);
  EXPECT_EQ(console.substr(0, 7), "  0 - C");
}

// The missing file name is announced to the console with a line end and to the log without one.
TEST_F(UtilityTest, ImportAndExportWithoutAFileName) {
  for (const char* word : {"IMPORT", "EXPORT"}) {
    console.clear();
    logged.clear();
    Run({word});
    EXPECT_EQ(console, "Too few args !\n") << word;
    EXPECT_EQ(logged, std::vector<std::string>{"Too few args !"}) << word;
  }
}

// Sysop is changed after the export, so the import must bring back the exported value.
// ReadRecord(0) reloads the record before the check.
TEST_F(UtilityTest, ExportThenImportKeepsTheSettings) {
  state.config->general().ApplySettingLine("Sysop Ann Example");
  Run({"EXPORT", "node.cfg"});
  ASSERT_TRUE(std::filesystem::exists(dir / "node.cfg"));
  state.config->general().ApplySettingLine("Sysop Someone Else");
  Run({"IMPORT", "node.cfg"});
  state.config->general().ReadRecord(0);
  EXPECT_EQ(state.config->general().record().Sysop, "Ann Example");
}

// VER and BAN each write a file into the current directory, which here is the scratch directory.
TEST_F(UtilityTest, VersionAndBannerFiles) {
  Run({"VER"});
  EXPECT_EQ(testing::ReadRaw(dir / "KTB.VER").substr(0, 4), "3.10");
  Run({"BAN"});
  const std::string banner = testing::ReadRaw(dir / "BANNER.TXT");
  EXPECT_NE(banner.find("        Version 3.10 - Released on Dec 24 1994"), std::string::npos);
}

}  // namespace
}  // namespace ktb

// The values start-up derives for a run.
#include <gtest/gtest.h>

#include <filesystem>

#include "run/cycle.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

namespace fs = std::filesystem;

// Only exactly one argument, "/Q" or "/q", means quiet. An empty string, "/QQ", "Q", or "/Q" with
// more arguments are all utility runs.
TEST(SelectMode, ArgumentsDecideTheMode) {
  const struct {
    std::vector<std::string> args;
    RunMode mode;
  } cases[] = {
      {{}, RunMode::kNormal},
      {{"/Q"}, RunMode::kQuiet},
      {{"/q"}, RunMode::kQuiet},
      {{"/Q", "X"}, RunMode::kUtility},
      {{"/QQ"}, RunMode::kUtility},
      {{"Q"}, RunMode::kUtility},
      {{""}, RunMode::kUtility},
      {{"CMDS"}, RunMode::kUtility},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SelectMode(c.args), c.mode) << (c.args.empty() ? "(none)" : c.args[0]);
}

// Empty, "*", a bare root or a drive root becomes TMP under the node directory. Any other value
// only has its backslashes turned into slashes, and trailing separators are kept.
TEST(WorkDisk, EmptyStarOrRootIsReplacedByTheNodesTmp) {
  const struct {
    const char* workDisk;
    const char* expected;
  } cases[] = {
      {"", "/node/TMP"},        {"*", "/node/TMP"},       {"/", "/node/TMP"},
      {"//", "/node/TMP"},      {"\\", "/node/TMP"},      {"C:\\", "/node/TMP"},
      {"c:", "/node/TMP"},      {"/tmp", "/tmp"},         {"wd", "wd"},
      {"D:\\TMP", "D:/TMP"},    {"/var/ktb/", "/var/ktb/"}, {"\\srv\\w", "/srv/w"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseWorkDisk(c.workDisk, "/node/"), c.expected) << c.workDisk;
}

// Any number of trailing separators collapse before "#KTB/" is appended.
TEST(WorkDisk, WorkDirectoryIsHashKtbWithOneTrailingSeparator) {
  EXPECT_EQ(WorkDirectoryOf("/node/TMP"), "/node/TMP/#KTB/");
  EXPECT_EQ(WorkDirectoryOf("/var/ktb//"), "/var/ktb/#KTB/");
  EXPECT_EQ(WorkDirectoryOf("/tmp"), "/tmp/#KTB/");
}

// Clearing removes plain files only, so the subdirectory and its file survive. Once the
// subdirectory is gone, clearing also removes the work directory itself.
TEST(WorkDisk, ClearingRemovesOnlyFilesOfTheWorkDirectory) {
  testing::ScratchDir dir;
  const std::string work = dir / "#KTB";
  fs::create_directories(work + "/sub");
  testing::WriteRaw(work + "/A.TMP", "x");
  testing::WriteRaw(work + "/sub/B.TMP", "x");
  testing::WriteRaw(dir / "C.TMP", "x");
  // A directory that is not a work directory is never cleared.
  ClearWorkDirectory(dir.path() + "/");
  EXPECT_TRUE(fs::exists(dir / "C.TMP"));
  ClearWorkDirectory(work + "/");
  EXPECT_FALSE(fs::exists(work + "/A.TMP"));
  EXPECT_TRUE(fs::exists(work + "/sub/B.TMP"));
  EXPECT_TRUE(fs::exists(dir / "C.TMP"));
  fs::remove_all(work + "/sub");
  ClearWorkDirectory(work + "/");
  EXPECT_FALSE(fs::exists(work));
}

TEST(WorkDisk, AWorkDirectoryThatIsALinkElsewhereIsNeverCleared) {
  // A shared WorkDisk such as /tmp: anyone may plant "#KTB" there as a link to a
  // directory full of files that are not the run's.
  testing::ScratchDir dir;
  fs::create_directories(dir / "shared");
  fs::create_directories(dir / "node");
  testing::WriteRaw(dir / "node/GENERAL.KTB", "x");
  // shared/#KTB is a symbolic link to the node directory. Clearing through it must leave both the
  // link and GENERAL.KTB in place.
  fs::create_directory_symlink(dir / "node", dir / "shared/#KTB");
  ClearWorkDirectory(dir / "shared/#KTB/");
  EXPECT_TRUE(fs::exists(dir / "node/GENERAL.KTB"));
  EXPECT_TRUE(fs::is_symlink(dir / "shared/#KTB"));
  // A relative work directory of its own is still cleared.
  testing::ScratchCwd cwd;
  fs::create_directories("wd/#KTB");
  testing::WriteRaw("wd/#KTB/A.TMP", "x");
  // A real relative #KTB directory that holds only files is cleared and removed.
  ClearWorkDirectory("wd/#KTB/");
  EXPECT_FALSE(fs::exists("wd/#KTB"));
}

// A name without a directory is placed in the node directory, and one with a directory part keeps
// it, with slashes. An empty name stays empty.
TEST(LogPath, BareNamesGoToTheNodeDirectory) {
  EXPECT_EQ(LogPathOf("KTB.LOG", "/node/"), "/node/KTB.LOG");
  EXPECT_EQ(LogPathOf("/var/log/ktb.log", "/node/"), "/var/log/ktb.log");
  EXPECT_EQ(LogPathOf("LOG\\KTB.LOG", "/node/"), "LOG/KTB.LOG");
  EXPECT_EQ(LogPathOf("", "/node/"), "");
}

TEST(OutboundKind, DBridgeWinsAndShortSettingsAreNotUsed) {
  const struct {
    const char* binkley;
    const char* dbridge;
    char kind;
    const char* path;
  } cases[] = {
      {"*", "*", 'N', ""},
      {"", "", 'N', ""},
      {"ab", "*", 'N', ""},
      {"/fido/out", "*", 'B', "/fido/out"},
      {"*", "/db/queue", 'D', "/db/queue"},
      {"/fido/out", "/db/queue", 'D', "/db/queue"},
      {"c:\\bt\\out", "", 'B', "c:/bt/out"},
  };
  for (const auto& c : cases) {
    // Starting from "stale" shows that the path is cleared when no outbound is chosen.
    std::string path = "stale";
    EXPECT_EQ(OutboundKindOf(c.binkley, c.dbridge, path), c.kind) << c.binkley << c.dbridge;
    EXPECT_EQ(path, c.path) << c.binkley << c.dbridge;
  }
}

// Only day, month and year are compared. Hours 0 and 23 of one date are the same day, and a
// default DateStamp counts as a different day from 5-3-2024.
TEST(NewDay, DayMonthOrYearDiffer) {
  auto stamp = [](int d, int m, int y, int hour) {
    DateStamp s;
    s.day = static_cast<uint8_t>(d);
    s.month = static_cast<uint8_t>(m);
    s.year = static_cast<int16_t>(y);
    s.hour = static_cast<uint8_t>(hour);
    return s;
  };
  EXPECT_FALSE(IsNewDay(stamp(5, 3, 2024, 0), stamp(5, 3, 2024, 23)));
  EXPECT_TRUE(IsNewDay(stamp(5, 3, 2024, 23), stamp(6, 3, 2024, 0)));
  EXPECT_TRUE(IsNewDay(stamp(5, 3, 2024, 1), stamp(5, 4, 2024, 1)));
  EXPECT_TRUE(IsNewDay(stamp(5, 3, 2023, 1), stamp(5, 3, 2024, 1)));
  EXPECT_TRUE(IsNewDay(DateStamp{}, stamp(5, 3, 2024, 1)));
}

}  // namespace
}  // namespace ktb

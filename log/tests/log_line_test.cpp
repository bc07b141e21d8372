/*
 * Tests LogLine, the stamp, sanitizing, the verbose level, the echo into the log window and
 * FatalError, with the clock pinned by SetClock so every line has the same stamp. The log settings
 * and console are process-wide, so the fixture sets a scratch path before each test and clears
 * clock, path, level and console afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/clock.h"
#include "platform/dostime.h"
#include "platform/screen.h"
#include "log/console.h"
#include "log/log.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::ReadRaw;
using testing::ScratchDir;

std::time_t FixedTime() {
  std::tm tm{};
  tm.tm_mday = 5;
  // tm_mon counts from 0, so 2 is March; tm_isdst -1 lets mktime pick daylight saving so the local
  // time reads back as 07:08.09.
  tm.tm_mon = 2;  // March
  tm.tm_year = 2024 - 1900;
  tm.tm_hour = 7;
  tm.tm_min = 8;
  tm.tm_sec = 9;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

class LogLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClock(&FixedTime);
    SetLogLevel('N');
    SetLogPath(dir.path() + "/KTB.LOG");
  }
  void TearDown() override {
    CloseConsole(false);
    SetClock(nullptr);
    SetLogPath("");
    SetLogLevel('N');
  }
  std::string Log() { return ReadRaw(dir.path() + "/KTB.LOG"); }
  ScratchDir dir;
};

TEST_F(LogLineTest, StampIsDayMonthYearHourMinuteSecondAndTwoBlanks) {
  // Day comes first: 5 March 2024 at 7:08:09 gives "05/03/2024 07:08.09  ".
  EXPECT_EQ(FormatLogStamp(LocalTime(FixedTime())), "05/03/2024 07:08.09  ");
  LogLine("Daily reindexing...");
  EXPECT_EQ(Log(), "05/03/2024 07:08.09  Daily reindexing...\n");
}

TEST_F(LogLineTest, PlusLineStartsAfterAnEmptyLineAndLinesAppend) {
  LogLine("first");
  LogLine("+ KTB V3.10 activity start (100Kb available memory)");
  LogLine("- Done!");
  EXPECT_EQ(Log(),
            "05/03/2024 07:08.09  first\n"
            "\n05/03/2024 07:08.09  + KTB V3.10 activity start (100Kb available memory)\n"
            "05/03/2024 07:08.09  - Done!\n");
}

TEST_F(LogLineTest, ControlCharactersBecomeBlanksButTabStays) {
  LogLine("subject\r\n01/01/2024 00:00.00  forged\x1b[2J\tend\x7f");
  // CR and LF each become a blank, so no second stamped line can start; ESC and DEL (127) become
  // blanks and the tab stays.
  EXPECT_EQ(Log(), "05/03/2024 07:08.09  subject  01/01/2024 00:00.00  forged [2J\tend \n");
}

TEST_F(LogLineTest, HighBytesPassThrough) {
  // Only bytes below 32 and 127 are replaced; bytes of 128 and up are written unchanged.
  LogLine("caf\x82 \xc4\xc4");
  EXPECT_EQ(Log(), "05/03/2024 07:08.09  caf\x82 \xc4\xc4\n");
}

TEST_F(LogLineTest, EmptyTextAndEmptyPathWriteNothing) {
  LogLine("");
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/KTB.LOG"));
  SetLogPath("");
  LogLine("lost");
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/KTB.LOG"));
}

TEST_F(LogLineTest, UnopenableLogLosesTheLineSilently) {
  SetLogPath(dir.path() + "/missing/KTB.LOG");
  LogLine("lost");
  // An unopenable log makes no directory and raises nothing; LogLine just returns.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/missing"));
}

TEST_F(LogLineTest, AnotherWritersLinesKeepTheirPlace) {
  // Another writer appending between two lines keeps its place: nothing is buffered.
  LogLine("one");
  // The file is opened for appending, so LogLine's next write lands after the other writer's line.
  testing::WriteRaw(dir.path() + "/KTB.LOG", Log() + "other\n");
  LogLine("two");
  EXPECT_EQ(Log(), "05/03/2024 07:08.09  one\nother\n05/03/2024 07:08.09  two\n");
}

TEST_F(LogLineTest, ALogMovedOrDeletedByAnotherProgramIsStartedAgainByName) {
  // A rotation renames the log; the next line goes to a new file of the log's name.
  LogLine("one");
  // After the rename the open file no longer matches the log's name, so the next line opens a new
  // KTB.LOG and the old file keeps only "one".
  std::filesystem::rename(dir.path() + "/KTB.LOG", dir.path() + "/KTB.OLD");
  LogLine("two");
  EXPECT_EQ(testing::ReadRaw(dir.path() + "/KTB.OLD"), "05/03/2024 07:08.09  one\n");
  EXPECT_EQ(Log(), "05/03/2024 07:08.09  two\n");
  std::filesystem::remove(dir.path() + "/KTB.LOG");
  LogLine("three");
  EXPECT_EQ(Log(), "05/03/2024 07:08.09  three\n");
}

TEST_F(LogLineTest, VerboseLinesOnlyAtLevelV) {
  LogVerbose("hidden");
  EXPECT_FALSE(LogVerboseOn());
  SetLogLevel('V');
  EXPECT_TRUE(LogVerboseOn());
  LogVerbose("shown");
  EXPECT_EQ(Log(), "05/03/2024 07:08.09  shown\n");
}

TEST_F(LogLineTest, LogLinesAreEchoedIntoTheLogWindowCutToItsWidth) {
  auto owned = std::make_unique<MemoryScreen>();
  MemoryScreen* screen = owned.get();
  OpenConsole(std::move(owned), 12, 30);
  const std::string longText(100, 'x');
  LogLine(longText);
  ConsoleWindows* console = ActiveConsole();
  ASSERT_NE(console, nullptr);
  const Rect log = console->window(kConsoleLog);
  // The window shows only as many characters as it is wide, while the file gets all 100.
  EXPECT_EQ(screen->RowText(log.bottom).substr(log.left - 1, log.width()),
            std::string(log.width(), 'x'));
  // The file gets the whole text.
  EXPECT_EQ(Log(), "05/03/2024 07:08.09  " + longText + "\n");
}

TEST(FatalErrorText, KindsAndTheirTexts) {
  EXPECT_STREQ(FatalErrorText(0), "Out of memory!");
  EXPECT_STREQ(FatalErrorText(1), "Internal error!");
  EXPECT_STREQ(FatalErrorText(2), "Not-existent MsgArea!");
  EXPECT_STREQ(FatalErrorText(3), "Error reading msg !");
  // A kind outside 0..3 falls back to kind 1's text.
  EXPECT_STREQ(FatalErrorText(9), "Internal error!");
}

class FatalErrorExit : public ::testing::TestWithParam<int> {};

TEST_P(FatalErrorExit, LogsTheLineAndExitsWithTheKind) {
  ScratchDir dir;
  const int kind = GetParam();
  const std::string log = dir.path() + "/KTB.LOG";
  // EXPECT_EXIT runs the block in a child process, so its clock and path do not touch this
  // process; the log it wrote is read afterwards.
  EXPECT_EXIT(
      {
        SetClock(&FixedTime);
        SetLogPath(log);
        FatalError(kind, 13);
      },
      ::testing::ExitedWithCode(kind == 0 ? 4 : kind), "");
  // The stamp's two blanks plus the message's two leading blanks make four blanks before "!!!".
  EXPECT_EQ(ReadRaw(log), std::string("05/03/2024 07:08.09    !!! Unrecoverable error: ") +
                               FatalErrorText(kind) + " Number: 13\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, FatalErrorExit, ::testing::Values(0, 1, 2, 3));

}  // namespace
}  // namespace ktb

// The ktb program on a scratch node directory: modes, log lines, new day, work directory,
// Rescan semaphore, fatal errors and one run per node directory.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/ktb_process.h"

namespace ktb::e2e {
namespace {

namespace fs = std::filesystem;

// GENERAL.KTB: 34-byte header, then the one settings record.
constexpr size_t kGeneralRecord = 34;
// Absolute file offsets are the 34-byte header plus the field's position in the record. LastRun
// takes 7 bytes from here.
constexpr size_t kLastRunOffset = kGeneralRecord + 1043;
constexpr size_t kWorkDiskOffset = kGeneralRecord + 1092;
constexpr size_t kMailPathOffset = kGeneralRecord + 260;

// Regex for the stamp that prefixes each log line. It matches 10 + 1 + 8 + 2 = 21 characters,
// which is why utility lines are read from substr(21).
const std::string kStamp = R"(\d\d/\d\d/\d{4} \d\d:\d\d\.\d\d  )";

// A node with a main address, a netmail directory and whatever settings the test adds.
void MakeNode(const Scratch& s, const std::vector<std::string>& settings = {}) {
  // A fatal ASSERT here returns only from MakeNode, so the calling test goes on and fails on its
  // own checks.
  const KtbResult r = ImportNode(s, settings);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
}

// Splits the log on '\n'. A last fragment without a newline is dropped, and the empty line before
// each run's first line becomes an empty entry.
std::vector<std::string> LogLines(const Scratch& s) {
  std::vector<std::string> lines;
  std::string text = Log(s), line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

struct Day {
  int day, month, year;
};

// Writes the leading bytes 0, 0, 12, then day, month and the year low byte first. For example,
// 2001 = 0x07D1 gives bytes 0xD1 and 0x07.
void SetLastRun(const Scratch& s, Day d) {
  std::string g = ReadRaw(s / "GENERAL.KTB");
  // Without this check, the writes below would go past the end of a short file.
  ASSERT_GE(g.size(), kLastRunOffset + 7);
  const uint8_t bytes[7] = {0, 0, 12, static_cast<uint8_t>(d.day), static_cast<uint8_t>(d.month),
                            static_cast<uint8_t>(d.year & 0xFF),
                            static_cast<uint8_t>(d.year >> 8)};
  for (size_t i = 0; i < 7; ++i) g[kLastRunOffset + i] = static_cast<char>(bytes[i]);
  WriteRaw(s / "GENERAL.KTB", g);
}

// Reads back only day, month and year. at() throws if the file is shorter than the field.
Day LastRun(const Scratch& s) {
  const std::string g = ReadRaw(s / "GENERAL.KTB");
  auto b = [&](size_t i) { return static_cast<uint8_t>(g.at(kLastRunOffset + i)); };
  return Day{b(3), b(4), b(5) | (b(6) << 8)};
}

// Local calendar day. tm_mon counts from 0 and tm_year from 1900, hence the corrections.
Day Today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Day{tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
}

// A NUL-terminated field read from the offset. c_str() bounds the read at the end of the file if
// the field has no NUL.
std::string FieldAt(const Scratch& s, size_t offset) {
  const std::string g = ReadRaw(s / "GENERAL.KTB");
  return std::string(g.c_str() + offset);
}

TEST(KtbRun, NormalRunLogsStartExecutedAndDone) {
  Scratch s;
  MakeNode(s);
  const KtbResult r = RunKtb(s, {});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\n<Done>"), std::string::npos);
  EXPECT_NE(r.out.find("KTB (Test Sysop) working on TestNode (2:332/100)"), std::string::npos);
  EXPECT_NE(r.out.find("        Version 3.10 - Released on Dec 24 1994"), std::string::npos);
  const std::string log = Log(s);
  // The run's first line begins with '+' after an empty line, and is followed by the run.
  const std::regex run("\n\n" + kStamp + R"(\+ KTB V3\.10 activity start \(\d+Kb available memory\)\n)" +
                       kStamp + "Executed 0 msgs\n" + kStamp + "- Done!\n$");
  EXPECT_TRUE(std::regex_search(log, run)) << log;
}

// /Q in either case is a quiet run with no Executed line. Extra arguments or other words switch to
// the utility, which logs 'KTB UTIL:' and the arguments joined by spaces.
TEST(KtbRun, ModeSelection) {
  struct Case {
    std::vector<std::string> args;
    bool executedLine;   // normal run only
    std::string utilLine;  // utility mode only
  } cases[] = {
      {{}, true, ""},
      {{"/Q"}, false, ""},
      {{"/q"}, false, ""},
      {{"/Q", "X"}, false, "KTB UTIL: /Q X"},
      {{"-q"}, false, "KTB UTIL: -q"},
      {{"track"}, false, "KTB UTIL: track"},
  };
  for (const Case& c : cases) {
    Scratch s;
    MakeNode(s);
    // Removing the log makes lines[1] this run's first line and lines[2] its second, after the
    // leading empty line.
    fs::remove(s / "KTB.LOG");
    const KtbResult r = RunKtb(s, c.args);
    const std::string label = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.exitCode, 0) << label;
    EXPECT_EQ(LogHas(s, "Executed 0 msgs"), c.executedLine) << label;
    if (c.utilLine.empty()) {
      EXPECT_TRUE(LogHas(s, "- Done!")) << label;
      EXPECT_EQ(Log(s).find("KTB UTIL:"), std::string::npos) << label;
    } else {
      // The utility logs its command line first and prints the usage for these words.
      const std::vector<std::string> lines = LogLines(s);
      ASSERT_GE(lines.size(), 3u) << label;
      EXPECT_NE(lines[1].find("+ KTB V3.10 activity start"), std::string::npos) << label;
      EXPECT_EQ(lines[2].substr(21), c.utilLine) << label;
      EXPECT_NE(r.out.find("Usage:\nKTB\nKTB /Q\nKTB CMDS\n"), std::string::npos) << label;
      EXPECT_FALSE(LogHas(s, "- Done!")) << label;
    }
  }
}

// TRACK, TRACKING and RELEASE in capitals run silently on empty lists, while lower-case 'track'
// gets the usage text. ROUTE needs arguments.
TEST(KtbRun, TrackReleaseAndRouteAreKnownByTheirFirstThreeCapitals) {
  Scratch s;
  MakeNode(s);
  // Empty lists print nothing; TRACKING is TRACK.
  for (const char* word : {"TRACK", "TRACKING", "RELEASE"}) {
    const KtbResult r = RunKtb(s, {word});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.find("Usage:\n"), std::string::npos) << word << r.out;
  }
  KtbResult r = RunKtb(s, {"track"});
  EXPECT_NE(r.out.find("Usage:\nKTB\nKTB /Q\nKTB CMDS\nKTB TRACK\nKTB RELEASE\n"), std::string::npos) << r.out;
  r = RunKtb(s, {"ROUTE"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("Too few args !\n"), std::string::npos) << r.out;
}

TEST(KtbRun, UtilityCmdsVersionAndBanner) {
  Scratch s;
  MakeNode(s);
  KtbResult r = RunKtb(s, {"CMDS"});
  EXPECT_NE(r.out.find("  0 - Config               S 255"), std::string::npos) << r.out;
  r = RunKtb(s, {"VERSION"});
  // VERSION and BANNER are judged by the files they write, not by their output.
  EXPECT_EQ(ReadRaw(s / "KTB.VER").substr(0, 4), "3.10");
  r = RunKtb(s, {"BANNER"});
  EXPECT_NE(ReadRaw(s / "BANNER.TXT").find("Version 3.10 - Released on Dec 24 1994"),
            std::string::npos);
  r = RunKtb(s, {"IMPORT"});
  EXPECT_NE(r.out.find("Too few args !"), std::string::npos);
  EXPECT_TRUE(LogHas(s, "Too few args !"));
}

// A LastRun years in the past makes this a new day, so even a /Q run reindexes and stores today's
// date.
TEST(KtbRun, QuietRunOnANewDayReindexesAndWritesLastRun) {
  Scratch s;
  MakeNode(s);
  SetLastRun(s, {1, 1, 2001});
  const KtbResult r = RunKtb(s, {"/Q"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(LogHas(s, "Daily reindexing...")) << Log(s);
  EXPECT_FALSE(LogHas(s, "Executed 0 msgs"));
  const Day last = LastRun(s), today = Today();
  EXPECT_EQ(last.day, today.day);
  EXPECT_EQ(last.month, today.month);
  EXPECT_EQ(last.year, today.year);
  // The same day again: no reindexing.
  fs::remove(s / "KTB.LOG");
  // The second run falls on the stored day, so no reindexing happens.
  RunKtb(s, {"/Q"});
  EXPECT_FALSE(LogHas(s, "Daily reindexing..."));
}

// A utility run leaves LastRun as it was, so the next normal run still sees the new day.
TEST(KtbRun, UtilityRunDoesNotUseUpTheNewDay) {
  Scratch s;
  MakeNode(s);
  SetLastRun(s, {1, 1, 2001});
  EXPECT_EQ(RunKtb(s, {"CMDS"}).exitCode, 0);
  const Day last = LastRun(s);
  EXPECT_EQ(last.day, 1);
  EXPECT_EQ(last.month, 1);
  EXPECT_EQ(last.year, 2001);
  RunKtb(s, {});
  EXPECT_TRUE(LogHas(s, "Daily reindexing..."));
}

// Each of these values makes the run use the node's TMP and remove its #KTB. Setting LastRun
// forces the record to be rewritten, which shows that WorkDisk and MailPath come back unchanged.
TEST(KtbRun, WorkDiskEmptyOrRootBecomesTheNodesTmpAndIsNeverWrittenBack) {
  for (const char* workDisk : {"", "/", "\\"}) {
    Scratch s;
    fs::create_directory(s / "mail");
    MakeNode(s, {std::string("WorkDisk ") + workDisk, "MailPath mail/"});
    const std::string configured = FieldAt(s, kWorkDiskOffset);
    SetLastRun(s, {1, 1, 2001});  // LastRun is written back in this run
    const KtbResult r = RunKtb(s, {}, {"KTB_TEST_SEAM=hold=0"});
    EXPECT_EQ(r.exitCode, 0) << workDisk;
    EXPECT_TRUE(fs::is_directory(s / "TMP")) << workDisk;
    EXPECT_FALSE(fs::exists(s / "TMP/#KTB")) << workDisk;
    EXPECT_EQ(FieldAt(s, kWorkDiskOffset), configured) << workDisk;
    EXPECT_EQ(FieldAt(s, kMailPathOffset), "mail/") << workDisk;
  }
}

// Only plain files directly in wd/#KTB are deleted, dot files included. The subdirectory, its file
// and wd's own files stay, and no TMP appears.
TEST(KtbRun, ShortWorkDiskIsUsedAndOnlyItsWorkFilesAreCleared) {
  Scratch s;
  fs::create_directories(s / "wd/#KTB/sub");
  WriteRaw(s / "wd/#KTB/JUNK.TMP", "x");
  WriteRaw(s / "wd/#KTB/.hidden", "x");
  WriteRaw(s / "wd/#KTB/sub/KEEP.TXT", "x");
  WriteRaw(s / "wd/OTHER.TXT", "x");
  MakeNode(s, {"WorkDisk wd"});  // four characters and less: used as it is
  fs::remove_all(s / "TMP");       // made by the import, before WorkDisk was set
  const KtbResult r = RunKtb(s, {});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(fs::exists(s / "wd/#KTB/JUNK.TMP"));
  EXPECT_FALSE(fs::exists(s / "wd/#KTB/.hidden"));
  EXPECT_TRUE(fs::exists(s / "wd/#KTB/sub/KEEP.TXT"));
  EXPECT_TRUE(fs::exists(s / "wd/OTHER.TXT"));
  EXPECT_FALSE(fs::exists(s / "TMP"));
}

// A WorkDisk that is a file or a missing path still lets the run finish. The file keeps its
// contents and no missing parent is created.
TEST(KtbRun, WorkDiskThatIsAFileOrMissingLeavesTheRunWithoutAWorkDirectory) {
  for (const char* workDisk : {"wdfile", "missing/wd"}) {
    Scratch s;
    MakeNode(s, {std::string("WorkDisk ") + workDisk});
    WriteRaw(s / "wdfile", "mine");
    const KtbResult r = RunKtb(s, {});
    EXPECT_EQ(r.exitCode, 0) << workDisk;
    EXPECT_TRUE(LogHas(s, "- Done!")) << workDisk;
    EXPECT_EQ(ReadRaw(s / "wdfile"), "mine") << workDisk;
    EXPECT_FALSE(fs::exists(s / "missing")) << workDisk;  // a configured WorkDisk is not made
  }
}

// A leftover #KTB is removed with its contents, but TMP itself is kept.
TEST(KtbRun, WorkDirectoryIsRemovedAtTheEnd) {
  Scratch s;
  MakeNode(s);
  fs::create_directories(s / "TMP/#KTB");
  WriteRaw(s / "TMP/#KTB/LEFTOVER.$$$", "x");
  EXPECT_EQ(RunKtb(s, {"/Q"}).exitCode, 0);
  EXPECT_TRUE(fs::is_directory(s / "TMP"));
  EXPECT_FALSE(fs::exists(s / "TMP/#KTB"));
}

// Without the message-written seam no message is written, so no semaphore appears. With it, the
// file holds exactly this comment line.
TEST(KtbRun, RescanSemaphoreOnlyWhenAMessageWasWritten) {
  Scratch s;
  MakeNode(s, {"Rescan RESCAN.SEM"});
  RunKtb(s, {});
  EXPECT_FALSE(fs::exists(s / "RESCAN.SEM"));
  RunKtb(s, {}, {"KTB_TEST_SEAM=message-written"});
  EXPECT_EQ(ReadRaw(s / "RESCAN.SEM"), "    ; File automatically created by KTB\r\n");
}

// An existing semaphore keeps both its contents and its modification time.
TEST(KtbRun, ExistingRescanSemaphoreIsNotTouched) {
  Scratch s;
  MakeNode(s, {"Rescan RESCAN.SEM"});
  WriteRaw(s / "RESCAN.SEM", "mine");
  const auto before = fs::last_write_time(s / "RESCAN.SEM");
  RunKtb(s, {}, {"KTB_TEST_SEAM=message-written"});
  EXPECT_EQ(ReadRaw(s / "RESCAN.SEM"), "mine");
  EXPECT_EQ(fs::last_write_time(s / "RESCAN.SEM"), before);
  // A directory of that name is left alone as well.
  fs::remove(s / "RESCAN.SEM");
  fs::create_directory(s / "RESCAN.SEM");
  RunKtb(s, {}, {"KTB_TEST_SEAM=message-written"});
  EXPECT_TRUE(fs::is_directory(s / "RESCAN.SEM"));
}

// Each kind maps to its own exit code and log text, and Number repeats the value after ':'. Kind 0
// exits 4, not 0.
TEST(KtbRun, FatalErrorExitsWithItsKind) {
  const struct {
    int kind;
    const char* text;
    int exitCode;
  } cases[] = {{0, "Out of memory!", 4},  // a failure, never reported as success
               {1, "Internal error!", 1},
               {2, "Not-existent MsgArea!", 2},
               {3, "Error reading msg !", 3}};
  for (const auto& c : cases) {
    Scratch s;
    MakeNode(s);
    const std::string seam = "KTB_TEST_SEAM=fatal=" + std::to_string(c.kind) + ":13";
    const KtbResult r = RunKtb(s, {}, {seam});
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_TRUE(LogHas(s, std::string("  !!! Unrecoverable error: ") + c.text + " Number: 13"))
        << Log(s);
    EXPECT_NE(r.out.find(std::string("!!! Unrecoverable error: ") + c.text), std::string::npos);
    EXPECT_FALSE(LogHas(s, "- Done!"));
  }
}

// The shipped binary ignores the seam variable, so this /Q run ends normally with no fatal line.
TEST(KtbRun, TheShippedProgramHasNoTestHooks) {
  Scratch s;
  MakeNode(s);
  const KtbResult r =
      KtbProcess(s.node(), {"/Q"}, {"KTB_TEST_SEAM=fatal=3:13"}, s.root(), KTB_SHIPPED_BINARY).Wait();
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_FALSE(LogHas(s, "  !!! Unrecoverable error: Error reading msg ! Number: 13")) << Log(s);
  EXPECT_TRUE(LogHas(s, "- Done!")) << Log(s);
  // Not even the name of the hooks' variable is in the program.
  EXPECT_EQ(ReadRaw(KTB_SHIPPED_BINARY).find("KTB_TEST_SEAM"), std::string::npos);
}

// A thrown fault ends with exit 1 and the Internal error text with Number 0.
TEST(KtbRun, AFaultOfTheProgramEndsAsAnInternalError) {
  Scratch s;
  MakeNode(s);
  const KtbResult r = RunKtb(s, {}, {"KTB_TEST_SEAM=throw"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(LogHas(s, "  !!! Unrecoverable error: Internal error! Number: 0")) << Log(s);
}

// Started elsewhere, ktb works in KTB_HOME and writes nothing in its working directory. A KTB_HOME
// that does not exist exits 5 with a message on stderr.
TEST(KtbRun, NodeDirectoryFromKtbHome) {
  Scratch s;
  MakeNode(s);
  fs::create_directory(s.root() + "/elsewhere");
  const KtbResult r =
      KtbProcess(s.root() + "/elsewhere", {"/Q"}, {"KTB_HOME=" + s.node()}, s.root()).Wait();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(LogHas(s, "- Done!"));
  EXPECT_FALSE(fs::exists(s.root() + "/elsewhere/GENERAL.KTB"));
  const KtbResult missing =
      KtbProcess(s.root(), {}, {"KTB_HOME=" + s.root() + "/nothing"}, s.root()).Wait();
  EXPECT_EQ(missing.exitCode, 5);
  EXPECT_NE(missing.err.find("node directory"), std::string::npos);
}

// The first run holds the lock while the second waits 1 and exits 6, and the third waits up to 30
// and runs after the first.
TEST(KtbRun, SecondRunInTheSameNodeDirectoryWaitsThenGivesUp) {
  Scratch s;
  MakeNode(s);
  fs::remove(s / "KTB.LOG");
  KtbProcess first(s.node(), {"/Q"}, {"KTB_TEST_SEAM=hold=4"}, s.root());
  // Its first log line is written under the lock: from then on it holds the directory.
  ASSERT_TRUE(WaitForLog(s, "activity start"));
  const KtbResult second = RunKtb(s, {"/Q"}, {"KTB_TEST_SEAM=lockwait=1"});
  EXPECT_EQ(second.exitCode, 6);
  EXPECT_NE(second.err.find("another KTB run"), std::string::npos) << second.err;
  // A run that waits long enough gets the directory once the first one ends.
  const KtbResult third = RunKtb(s, {"/Q"}, {"KTB_TEST_SEAM=lockwait=30"});
  EXPECT_EQ(third.exitCode, 0);
  EXPECT_EQ(first.Wait().exitCode, 0);
  // Exactly two runs finished, the one that gave up logged nothing.
  const std::string log = Log(s);
  // Counts every occurrence of Done!, which should be the first run's and the third run's.
  size_t done = 0;
  for (size_t at = log.find("- Done!"); at != std::string::npos; at = log.find("- Done!", at + 1))
    ++done;
  EXPECT_EQ(done, 2u);
}

// KTB.BSY made a directory so it cannot be opened. The run exits 5 before writing any log.
TEST(KtbRun, NodeLockThatCannotBeOpenedStopsTheRun) {
  // Going on unlocked would let every later run overlap with the next one.
  Scratch s;
  MakeNode(s);
  fs::remove(s / "KTB.BSY");
  fs::create_directory(s / "KTB.BSY");
  fs::remove(s / "KTB.LOG");
  const KtbResult r = RunKtb(s, {"/Q"});
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_NE(r.err.find("KTB.BSY cannot be opened"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(s / "KTB.LOG"));
}

// A normal run of the node on a pseudo-terminal of that size: what ktb wrote to it, and
// its exit code.
struct TerminalRun {
  // Raw bytes from the terminal, escape sequences included.
  std::string screen;
  // Stays -1 if forkpty fails or the child does not exit normally.
  int exitCode = -1;
};

// Runs ktb in the node directory on a terminal of the given size with TERM=xterm. The child exits
// 127 if chdir or exec fails.
TerminalRun RunOnTerminal(const Scratch& s, unsigned short columns, unsigned short rows) {
  TerminalRun run;
  int master = -1;
  // winsize lists rows before columns.
  winsize ws{rows, columns, 0, 0};
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return run;
  if (pid == 0) {
    if (chdir(s.node().c_str()) != 0) _exit(127);
    setenv("TERM", "xterm", 1);
    ClearKtbEnvironment();
    execl(KTB_BINARY, KTB_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  char buf[4096];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    // Reading stops after 10 seconds of silence, at end of output or on a read error, and then the
    // child is reaped.
    if (poll(&p, 1, 10000) <= 0) break;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    run.screen.append(buf, static_cast<size_t>(n));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

// An 80x25 terminal is large enough for the title, report, log and memory windows.
TEST(KtbRun, ConsoleOnATerminalShowsTheThreeWindows) {
  Scratch s;
  MakeNode(s);
  const TerminalRun run = RunOnTerminal(s, 80, 25);
  EXPECT_EQ(run.exitCode, 0);
  for (const char* title : {" KTB V3.10 ", " Report window ", " Log window ", "Kb free "})
    EXPECT_NE(run.screen.find(title), std::string::npos) << title;
  EXPECT_NE(run.screen.find("Sysop: Test Sysop"), std::string::npos);
  EXPECT_NE(run.screen.find("<Done>"), std::string::npos);
  EXPECT_TRUE(LogHas(s, "- Done!"));
}

// At 60x20 no window is drawn, yet the run still completes and prints <Done>.
TEST(KtbRun, ConsoleStaysClosedOnATerminalTooSmallForItsWindows) {
  Scratch s;
  MakeNode(s);
  const TerminalRun run = RunOnTerminal(s, 60, 20);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.screen.find(" Report window "), std::string::npos);
  EXPECT_NE(run.screen.find("<Done>"), std::string::npos);
  EXPECT_TRUE(LogHas(s, "- Done!"));
}

}  // namespace
}  // namespace ktb::e2e

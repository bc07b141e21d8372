/*
 * Checks the character-cell screen layer in two ways: a MemoryScreen is driven directly and its
 * cells, cursor, window and key queue are read back, while the terminal screen runs in a child
 * process on a pseudo-terminal created by forkpty. The parent talks to that child only through the
 * terminal, a pipe and its exit status. Screen coordinates are 1-based, with columns 1 to 80 and
 * rows 1 to 25, and a Rect gives left, top, right and bottom, all inclusive. Each forked child
 * calls _exit with a distinct code for each step that can fail.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <string>

#include "platform/system.h"

namespace ktb {
namespace {

// A non-default attribute, so cells that were written can be told apart from blank ones.
constexpr uint8_t kYellowOnBlue = MakeAttr(kYellow, kBlue);

TEST(ScreenAttr, BackgroundTimesSixteenPlusForeground) {
  // 0x4F is 4 * 16 + 15, so these three checks together also fix kRed as 4 and kWhite as 15.
  EXPECT_EQ(MakeAttr(kWhite, kRed), 0x4F);
  EXPECT_EQ(AttrFore(0x4F), kWhite);
  EXPECT_EQ(AttrBack(0x4F), kRed);
}

// Column 0, column 81 and row 26 lie just outside the 80 by 25 screen, so those writes are
// dropped; (80, 25) is the last cell that takes a write.
TEST(ScreenCells, OutsideTheScreenIsIgnoredAndReadsBlank) {
  MemoryScreen s;
  s.Put(0, 1, Cell{'x', 1});
  s.Put(81, 1, Cell{'x', 1});
  s.Put(1, 26, Cell{'x', 1});
  EXPECT_EQ(s.At(0, 1), Cell{});
  EXPECT_EQ(s.RowText(1), std::string(80, ' '));
  s.Put(80, 25, Cell{'z', kYellowOnBlue});
  EXPECT_EQ(s.At(80, 25), (Cell{'z', kYellowOnBlue}));
}

TEST(ScreenCells, PutTextStopsAtTheEndOfTheRow) {
  MemoryScreen s;
  // Columns 78 to 80 take "abc" and "def" is dropped rather than wrapped; substr(77) starts at
  // column 78 because string index 0 is column 1.
  s.PutText(78, 3, "abcdef", kYellowOnBlue);
  EXPECT_EQ(s.RowText(3).substr(77), "abc");
  EXPECT_EQ(s.RowText(4), std::string(80, ' '));
}

TEST(ScreenCells, SaveAndRestoreARectangle) {
  MemoryScreen s;
  s.PutText(10, 5, "hello", kYellowOnBlue);
  // Columns 10 to 14 and rows 5 to 6, inclusive: 5 * 2 = 10 cells.
  const Rect r{10, 5, 14, 6};
  const std::vector<Cell> saved = s.Save(r);
  ASSERT_EQ(saved.size(), 10u);
  s.Fill(r, Cell{'#', 0x07});
  EXPECT_EQ(s.RowText(5).substr(9, 5), "#####");
  s.Restore(r, saved);
  // Restore puts back the attribute as well as the character, and the saved blank row 6 comes back
  // blank.
  EXPECT_EQ(s.RowText(5).substr(9, 5), "hello");
  EXPECT_EQ(s.At(10, 5).attr, kYellowOnBlue);
  EXPECT_EQ(s.RowText(6).substr(9, 5), "     ");
}

TEST(ScreenCells, ScrollUpMovesRowsAndBlanksTheLast) {
  MemoryScreen s;
  // Three rows, 5 to 4 + 1 - 2 = 3; ScrollUp moves rows 3 and 4 up by one and blanks row 4 in the
  // given attribute.
  const Rect r{2, 2, 4, 4};
  s.PutText(2, 2, "aaa", 7);
  s.PutText(2, 3, "bbb", 7);
  s.PutText(2, 4, "ccc", 7);
  s.PutText(1, 3, "X", 7);  // outside the rectangle: stays
  s.ScrollUp(r, kYellowOnBlue);
  EXPECT_EQ(s.RowText(2).substr(0, 5), " bbb ");
  EXPECT_EQ(s.RowText(3).substr(0, 5), "Xccc ");
  EXPECT_EQ(s.RowText(4).substr(0, 5), "     ");
  EXPECT_EQ(s.At(3, 4).attr, kYellowOnBlue);
}

TEST(ScreenWindow, WriteTextWrapsAndScrollsInsideTheWindow) {
  MemoryScreen s;
  // The window is 4 columns by 2 rows, so "abcdef" wraps after "abcd" and leaves the cursor at
  // window column 3, row 2.
  s.SetWindow(Rect{5, 5, 8, 6});
  s.SetTextAttr(kYellowOnBlue);
  s.WriteText("abcdef");
  EXPECT_EQ(s.RowText(5).substr(4, 4), "abcd");
  EXPECT_EQ(s.RowText(6).substr(4, 4), "ef  ");
  EXPECT_EQ(s.WhereX(), 3);
  EXPECT_EQ(s.WhereY(), 2);
  // The line feed on the window's last row scrolls only the window, which is why rows 4 and 7 stay
  // blank.
  s.WriteText("\r\nxy");  // at the bottom: the window scrolls
  EXPECT_EQ(s.RowText(5).substr(4, 4), "ef  ");
  EXPECT_EQ(s.RowText(6).substr(4, 4), "xy  ");
  EXPECT_EQ(s.RowText(4), std::string(80, ' '));
  EXPECT_EQ(s.RowText(7), std::string(80, ' '));
}

TEST(ScreenWindow, WithoutScrollingTheCursorStaysOnTheLastRow) {
  MemoryScreen s;
  s.SetWindow(Rect{1, 1, 3, 2});
  s.SetAutoScroll(false);
  // Without scrolling, the cursor returns to column 1 of the last row after "def", so "g"
  // overwrites the 'd'.
  s.WriteText("abc");
  s.WriteText("def");
  s.WriteText("g");
  EXPECT_EQ(s.RowText(1).substr(0, 3), "abc");
  EXPECT_EQ(s.RowText(2).substr(0, 3), "gef");
}

TEST(ScreenWindow, GotoOutsideAndEmptyWindowsChangeNothing) {
  MemoryScreen s;
  s.SetWindow(Rect{10, 10, 20, 12});
  // GotoXY is relative to the window: (3, 2) in a window at (10, 10) is screen column 12, row 11.
  s.GotoXY(3, 2);
  EXPECT_EQ(s.cursorColumn(), 12);
  EXPECT_EQ(s.cursorRow(), 11);
  // The window is 11 columns wide, so column 12 is outside it and the cursor stays where it was.
  s.GotoXY(12, 1);
  EXPECT_EQ(s.cursorColumn(), 12);
  // A window with left 30 greater than right 20 is refused and the previous window is kept.
  s.SetWindow(Rect{30, 5, 20, 5});
  EXPECT_EQ(s.window(), (Rect{10, 10, 20, 12}));
  s.SetWindow(Rect{-5, 0, 200, 99});
  EXPECT_EQ(s.window(), kWholeScreen);
}

TEST(ScreenWindow, ClearFillsTheWindowInTheTextAttribute) {
  MemoryScreen s;
  s.SetWindow(Rect{2, 2, 3, 3});
  s.SetTextAttr(kYellowOnBlue);
  s.ClearWindow();
  EXPECT_EQ(s.At(2, 2).attr, kYellowOnBlue);
  EXPECT_EQ(s.At(3, 3).attr, kYellowOnBlue);
  // (4, 3) is outside the window, so it keeps the default attribute.
  EXPECT_EQ(s.At(4, 3).attr, Cell{}.attr);
}

TEST(MemoryScreenKeys, QueuedKeysComeBackInOrder) {
  MemoryScreen s;
  EXPECT_FALSE(s.KeyWaiting());
  // An empty queue gives kKeyNone at once instead of blocking.
  EXPECT_EQ(s.ReadKey(), kKeyNone);
  s.PushText("a\xe9");
  s.PushKey(kKeyPgDn);
  EXPECT_TRUE(s.KeyWaiting());
  EXPECT_EQ(s.ReadKey(), 'a');
  // Each byte of PushText comes back as its unsigned value, so 0xe9 is not negative.
  EXPECT_EQ(s.ReadKey(), 0xe9);
  EXPECT_EQ(s.ReadKey(), kKeyExtended + 81);
  EXPECT_FALSE(s.KeyWaiting());
}

TEST(ScreenBox, DrawBoxAlongTheEdges) {
  MemoryScreen s;
  // The border covers columns 2 to 5 and rows 2 to 4 in the given attribute, and the interior
  // stays blank.
  DrawBox(s, Rect{2, 2, 5, 4}, kYellowOnBlue);
  EXPECT_EQ(s.RowText(2).substr(1, 4), "\xDA\xC4\xC4\xBF");
  EXPECT_EQ(s.RowText(3).substr(1, 4), "\xB3  \xB3");
  EXPECT_EQ(s.RowText(4).substr(1, 4), "\xC0\xC4\xC4\xD9");
  EXPECT_EQ(s.At(2, 3).attr, kYellowOnBlue);
}

TEST(ScreenBox, UncoverPutsTheSavedScreenBackFromTheEdgesInward) {
  MemoryScreen s;
  s.Fill(kWholeScreen, Cell{'s', 0x07});
  const std::vector<Cell> saved = s.Save(kWholeScreen);
  s.Fill(kWholeScreen, Cell{'x', kYellowOnBlue});
  const int before = s.refreshes();
  UncoverScreen(s, saved, 0x0F, 0);
  EXPECT_EQ(s.refreshes() - before, 41);  // the first box and one per step
  // Only the last, innermost box is left: columns 40 and 41 of rows 12 to 14.
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenColumns; ++col) {
      const bool lastBox = row >= 12 && row <= 14 && (col == 40 || col == 41);
      if (lastBox) {
        EXPECT_EQ(s.At(col, row).attr, 0x0F) << col << "," << row;
      } else {
        // ASSERT here stops at the first wrong cell instead of reporting up to 2000 failures.
        ASSERT_EQ(s.At(col, row), (Cell{'s', 0x07})) << col << "," << row;
      }
    }
  }
}

TEST(TerminalStyle, ColoursTheTerminalLacksBecomeBoldOrReverse) {
  struct Case {
    uint8_t attr;
    int colours;
    TerminalStyle style;
  };
  const Case cases[] = {
      {MakeAttr(kYellow, kMagenta), 16, {kYellow, kMagenta, false, false}},
      {MakeAttr(kWhite, kDarkGray), 16, {kWhite, kDarkGray, false, false}},
      {MakeAttr(kYellow, kMagenta), 8, {kBrown, kMagenta, true, false}},
      // The monochrome highlight on an 8-colour terminal: reverse video, not invisible.
      {MakeAttr(kWhite, kDarkGray), 8, {kLightGray, kBlack, true, true}},
      {0x08, 8, {kBlack, kBlack, true, false}},  // the shadow
      {MakeAttr(kWhite, kBlack), 0, {kLightGray, kBlack, true, false}},
      {MakeAttr(kLightGray, kBlack), 0, {kLightGray, kBlack, false, false}},
      {MakeAttr(kWhite, kDarkGray), 0, {kLightGray, kBlack, true, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TerminalStyleOf(c.attr, c.colours), c.style)
        << static_cast<int>(c.attr) << " with " << c.colours;
  }
}

TEST(StopSignals, ARequestIsRecordedAndEndsTheProcessByItsSignal) {
  // A child process is used so that the caught signals and the final signal death never touch the
  // test runner.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (StopSignal() != 0) _exit(2);
    CatchStopSignals();
    raise(SIGTERM);  // recorded, not fatal
    raise(SIGINT);   // the first request is the one kept
    if (StopSignal() != SIGTERM) _exit(3);
    // Reaching _exit(4) means EndByStopSignal returned, and the parent then sees a normal exit
    // instead of SIGTERM.
    EndByStopSignal();
    _exit(4);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST(TerminalScreen, NoneWithoutATerminal) {
  // Only when standard output is not a terminal can a null result be expected.
  if (isatty(STDOUT_FILENO)) GTEST_SKIP() << "standard output is a terminal";
  EXPECT_EQ(OpenTerminalScreen(), nullptr);
}

// Reads what the child writes to the pseudo-terminal until it ends, or until the output
// holds `until` when that is given.
std::string DrainPty(int fd, const std::string& until = "") {
  std::string out;
  char buf[4096];
  for (;;) {
    // The output is checked before each read, so the function returns as soon as the text has
    // arrived.
    if (!until.empty() && out.find(until) != std::string::npos) break;
    pollfd p{fd, POLLIN, 0};
    // It gives up after 5 seconds of silence, on a poll error, or when read reports the end of the
    // child's terminal.
    if (poll(&p, 1, 5000) <= 0) break;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

TEST(TerminalScreen, DrawsTextAndReadsKeysOnAPseudoTerminal) {
  int master = -1;
  winsize ws{25, 80, 0, 0};
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A fixed TERM, so the screen picks known terminal capabilities whatever the runner's
    // environment.
    setenv("TERM", "xterm", 1);
    std::unique_ptr<Screen> s = OpenTerminalScreen();
    if (!s) _exit(3);
    if (OpenTerminalScreen() != nullptr) _exit(4);  // one terminal screen at a time
    s->PutText(3, 2, "KTB-SCREEN", MakeAttr(kYellow, kBlue));
    s->Put(1, 1, Cell{cp437::kTopLeft, MakeAttr(kWhite, kBlue)});
    s->Refresh();
    const int key = s->ReadKey();
    // Resetting before _exit matters because _exit runs no destructors, and the screen's own
    // cleanup would otherwise be skipped.
    s.reset();
    _exit(key == kKeyUp ? 0 : 5);
  }
  // This gives the child time to open its screen before the key arrives.
  usleep(300000);
  ASSERT_EQ(write(master, "\x1bOA", 3), 3);  // cursor up in keypad mode
  const std::string out = DrainPty(master);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(out.find("KTB-SCREEN"), std::string::npos);
}

// The keys of a PC keyboard as an xterm sends them come back as PC key codes.
TEST(TerminalScreen, KeysOfTheTerminalBecomePcKeyCodes) {
  struct Case {
    const char* bytes;
    int key;
  };
  const Case cases[] = {
      {"\x1bOA", kKeyUp},      {"\x1bOB", kKeyDown},      {"\x1bOC", kKeyRight},
      {"\x1bOD", kKeyLeft},    {"\x1bOH", kKeyHome},      {"\x1bOF", kKeyEnd},
      {"\x1b[5~", kKeyPgUp},   {"\x1b[6~", kKeyPgDn},     {"\x1b[2~", kKeyIns},
      {"\x1b[3~", kKeyDel},    {"\x1bOP", kKeyF1},        {"\x1b[21~", kKeyF1 + 9},
      {"\x1b[Z", kKeyShiftTab}, {"\r", kKeyEnter},        {"\t", kKeyTab},
      {"\x7f", kKeyBackspace}, {"\x1b", kKeyEsc},         {"a", 'a'},
      {"\xe9", 0xe9},
  };
  // The decoded key codes travel back through a pipe because the pseudo-terminal carries the
  // child's screen output.
  int codes[2];
  ASSERT_EQ(pipe(codes), 0);
  int master = -1;
  winsize ws{25, 80, 0, 0};
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(codes[0]);
    setenv("TERM", "xterm", 1);
    std::unique_ptr<Screen> s = OpenTerminalScreen();
    if (!s) _exit(3);
    s->PutText(1, 1, "READY", 0x07);
    s->Refresh();
    std::string out;
    for (size_t i = 0; i < std::size(cases); ++i) out += std::to_string(s->ReadKey()) + " ";
    s.reset();
    if (write(codes[1], out.data(), out.size()) != static_cast<ssize_t>(out.size())) _exit(4);
    _exit(0);
  }
  // Closing the parent's write end lets the read loop below reach end-of-file once the child
  // exits.
  close(codes[1]);
  // Keys are sent only after "READY" shows that the child has opened its screen and drawn.
  ASSERT_NE(DrainPty(master, "READY").find("READY"), std::string::npos);
  std::string expected;
  for (const Case& c : cases) {
    ASSERT_GT(write(master, c.bytes, strlen(c.bytes)), 0);
    usleep(100000);  // longer than the wait that tells a lone Esc from a key's sequence
    expected += std::to_string(c.key) + " ";
  }
  // This reads the child's remaining output until it closes the terminal or 5 seconds pass.
  DrainPty(master);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  std::string got;
  char buf[1024];
  for (ssize_t n; (n = read(codes[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  close(codes[0]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(got, expected);
}

// A terminal screen's ReadKey ends (kKeyNone) on a stop request and on a hang-up, so an
// interactive program never waits on a terminal that is gone.
TEST(TerminalScreen, ReadKeyEndsOnAStopRequestAndOnHangUp) {
  // The first round ends the wait with SIGTERM and the second by closing the master side of the
  // terminal.
  for (const bool hangUp : {false, true}) {
    int master = -1;
    winsize ws{25, 80, 0, 0};
    const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("TERM", "xterm", 1);
      // Signals are caught before the screen opens, so SIGTERM is recorded rather than ending the
      // child.
      CatchStopSignals();
      std::unique_ptr<Screen> s = OpenTerminalScreen();
      if (!s) _exit(3);
      s->PutText(1, 1, "WAITING", 0x07);
      s->Refresh();
      const int key = s->ReadKey();
      s.reset();
      _exit(key == kKeyNone ? 0 : 5);
    }
    // Wait until the child has drawn (it is then in ReadKey or about to be).
    ASSERT_NE(DrainPty(master, "WAITING").find("WAITING"), std::string::npos);
    usleep(100000);
    if (hangUp) {
      close(master);
    } else {
      kill(pid, SIGTERM);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!hangUp) {
      DrainPty(master);
      close(master);
    }
    // A child killed by the signal would mean the stop request was not caught.
    ASSERT_TRUE(WIFEXITED(status)) << (hangUp ? "hang-up" : "stop");
    EXPECT_EQ(WEXITSTATUS(status), 0) << (hangUp ? "hang-up" : "stop");
  }
}

}  // namespace
}  // namespace ktb

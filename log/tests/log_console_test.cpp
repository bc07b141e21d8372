/*
 * Tests the console on a MemoryScreen: the frame and window layout for a given divider row and
 * column, the titles, scrolling lines, the free-memory field, closing, and the fatal box, then the
 * process-wide console reached through OpenConsole, ConsoleLine, ConsoleHandOver and CloseConsole.
 * Positions passed to At are 1-based columns and rows, while RowText returns a string indexed from
 * 0, so column c is at index c - 1. Rects are written as left, top, right, bottom.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/screen.h"
#include "log/console.h"
#include "log/log.h"

namespace ktb {
namespace {

constexpr uint8_t kFrame = MakeAttr(kWhite, kBlue);
constexpr uint8_t kText = MakeAttr(kYellow, kBlue);
constexpr uint8_t kTitle = MakeAttr(kLightGreen, kBlue);

// Takes the part of a screen row that lies inside r; left - 1 turns the 1-based column into a
// string index.
std::string Cut(const MemoryScreen& s, int row, const Rect& r) {
  return s.RowText(row).substr(static_cast<size_t>(r.left - 1), static_cast<size_t>(r.width()));
}

TEST(ConsoleWindows, FrameAndWindowsForTheRunsDivider) {
  MemoryScreen s;
  ConsoleWindows c(s);
  // Divider row 12 and column 30 split the 80x25 frame: main is left of column 30 and above row
  // 12, report is right of it, and log fills rows 13 to 24 under the divider.
  c.Open(12, 30);
  EXPECT_EQ(c.window(kConsoleMain), (Rect{2, 2, 29, 11}));
  EXPECT_EQ(c.window(kConsoleReport), (Rect{31, 2, 79, 11}));
  EXPECT_EQ(c.window(kConsoleLog), (Rect{2, 13, 79, 24}));
  struct Expect { int col, row; uint8_t ch; } cells[] = {
      {1, 1, cp437::kTopLeft},      {80, 1, cp437::kTopRight},   {30, 1, cp437::kTeeDown},
      {2, 1, cp437::kHorizontal},   {1, 25, cp437::kBottomLeft}, {80, 25, cp437::kBottomRight},
      {40, 25, cp437::kHorizontal}, {1, 5, cp437::kVertical},    {80, 20, cp437::kVertical},
      {30, 2, cp437::kVertical},    {30, 11, cp437::kVertical},  {1, 12, cp437::kTeeRight},
      {80, 12, cp437::kTeeLeft},    {30, 12, cp437::kTeeUp},     {50, 12, cp437::kHorizontal},
      {30, 13, ' '},                {40, 5, ' '},
  };
  // Every listed cell, frame line or blank inside a window, carries the frame attribute.
  for (const Expect& e : cells) {
    EXPECT_EQ(s.At(e.col, e.row).ch, e.ch) << e.col << "," << e.row;
    EXPECT_EQ(s.At(e.col, e.row).attr, kFrame) << e.col << "," << e.row;
  }
  EXPECT_EQ(s.cursorShape(), CursorShape::kHidden);
}

TEST(ConsoleWindows, OtherDividersFollowTheSameRule) {
  MemoryScreen s;
  ConsoleWindows c(s);
  c.Open(8, 40);
  // Row 8 and column 40 give main 2..39 by 2..7 and log from row 9, the same rule as the 12/30
  // layout.
  EXPECT_EQ(c.window(kConsoleMain), (Rect{2, 2, 39, 7}));
  EXPECT_EQ(c.window(kConsoleReport), (Rect{41, 2, 79, 7}));
  EXPECT_EQ(c.window(kConsoleLog), (Rect{2, 9, 79, 24}));
}

TEST(ConsoleWindows, TitlesSitOnTheFrameLineAboveEachWindow) {
  MemoryScreen s;
  ConsoleWindows c(s);
  c.Open(12, 30);
  c.SetTitle(kConsoleMain, " KTB V3.10 ");
  c.SetTitle(kConsoleReport, " Report window ");
  c.SetTitle(kConsoleLog, " Log window ");
  // Index 2 is column 3, one cell right of the window's left edge; column 2 keeps its frame line
  // and column 3 takes the title attribute.
  EXPECT_EQ(s.RowText(1).substr(2, 11), " KTB V3.10 ");
  EXPECT_EQ(s.RowText(1).substr(31, 15), " Report window ");
  EXPECT_EQ(s.RowText(12).substr(2, 12), " Log window ");
  EXPECT_EQ(s.At(3, 1).attr, kTitle);
  EXPECT_EQ(s.At(2, 1).ch, cp437::kHorizontal);
}

TEST(ConsoleWindows, LinesScrollUpFromTheBottomCutToTheWidth) {
  MemoryScreen s;
  ConsoleWindows c(s);
  c.Open(12, 30);
  const Rect main = c.window(kConsoleMain);
  c.Line(kConsoleMain, "first");
  c.Line(kConsoleMain, "second line that is far longer than the main window");
  // The main window is 28 columns wide (2..29), so the long line is cut to 28 characters and the
  // earlier line moves up one row, padded with blanks.
  EXPECT_EQ(Cut(s, main.bottom, main), "second line that is far long");
  EXPECT_EQ(Cut(s, main.bottom - 1, main), "first" + std::string(23, ' '));
  EXPECT_EQ(s.At(main.left, main.bottom).attr, kText);
  // Nothing outside the window moved: the frame is still there.
  EXPECT_EQ(s.At(30, main.bottom).ch, cp437::kVertical);
  EXPECT_EQ(s.At(31, main.bottom).ch, ' ');
}

TEST(ConsoleWindows, FreeMemoryFieldInTheTopFrameLine) {
  MemoryScreen s;
  ConsoleWindows c(s);
  c.Open(12, 30);
  c.Line(kConsoleReport, "x");
  const std::string top = s.RowText(1);
  const size_t at = top.find("Kb free ");
  ASSERT_NE(at, std::string::npos);
  // at is a 0-based index, so at + 8 <= 79 keeps the field's last character at column 79 or left
  // of it, never in column 80's corner.
  EXPECT_LE(at + 8, 79u);  // never over the corner
  EXPECT_GE(at, 50u);      // right of the report window's title
  EXPECT_EQ(s.At(80, 1).ch, cp437::kTopRight);
}

TEST(ConsoleWindows, CloseGivesBackTheScreenAndTheCursor) {
  // Both the plain and the animated close must restore the saved screen and cursor.
  for (bool animate : {false, true}) {
    MemoryScreen s;
    s.PutText(1, 1, "before", 0x07);
    s.SetCursor(7, 3);
    ConsoleWindows c(s);
    c.Open(12, 30);
    c.Line(kConsoleLog, "line");
    const int refreshes = s.refreshes();
    c.Close(animate);
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(s.RowText(1).substr(0, 6), "before");
    EXPECT_EQ(s.RowText(24), std::string(80, ' '));
    EXPECT_EQ(s.cursorColumn(), 7);
    EXPECT_EQ(s.cursorRow(), 3);
    EXPECT_EQ(s.cursorShape(), CursorShape::kNormal);
    if (animate) {
      // The animated close redraws the screen step by step, more than 40 refreshes in this test.
      EXPECT_GT(s.refreshes() - refreshes, 40);
    }
  }
}

TEST(ConsoleWindows, FatalBoxInMagenta) {
  MemoryScreen s;
  ConsoleWindows c(s);
  c.Open(12, 30);
  c.ShowFatal("  !!! Unrecoverable error: Internal error! Number: 13", "");
  // The message starts at column 12 on row 14 and is cut to 30 characters; the magenta box reaches
  // column 70 on row 20 and column 71 keeps the frame attribute.
  EXPECT_EQ(s.RowText(14).substr(11, 30), "  !!! Unrecoverable error: Int");
  EXPECT_EQ(s.At(10, 10).attr, MakeAttr(kYellow, kMagenta));
  EXPECT_EQ(s.At(70, 20).attr, MakeAttr(kYellow, kMagenta));
  EXPECT_EQ(s.At(71, 20).attr, kFrame);
}

// The console is process-wide, so each test closes it to keep the next one from inheriting it.
class ActiveConsoleTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseConsole(false); }
};

TEST_F(ActiveConsoleTest, ConsoleLineReachesOnlyWindowsZeroToTwo) {
  ConsoleLine(0, "closed: nowhere");  // no console: nothing happens
  auto owned = std::make_unique<MemoryScreen>();
  MemoryScreen* s = owned.get();
  OpenConsole(std::move(owned), 12, 30);
  ASSERT_TRUE(ConsoleIsOpen());
  std::vector<std::string> before;
  for (int row = 1; row <= kScreenRows; ++row) before.push_back(s->RowText(row));
  // Indexes 3 and -1 are outside 0..2, so every row must stay exactly as it was.
  ConsoleLine(3, "three");
  ConsoleLine(-1, "minus one");
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(s->RowText(row), before[row - 1]);
  ConsoleLine(kConsoleReport, "to report");
  // The report window's bottom row is 11 and its left column 31, index 30.
  EXPECT_EQ(s->RowText(11).substr(30, 9), "to report");
  CloseConsole(false);
  EXPECT_FALSE(ConsoleIsOpen());
  EXPECT_EQ(ActiveConsole(), nullptr);
}

TEST_F(ActiveConsoleTest, OpensOnlyOnAScreenThatShowsEveryWindow) {
  const struct {
    int columns, rows;
    bool opens;
  } cases[] = {{80, 25, true}, {80, 24, true}, {132, 50, true}, {79, 25, false}, {80, 23, false},
               {40, 12, false}};
  for (const auto& c : cases) {
    auto owned = std::make_unique<MemoryScreen>();
    owned->SetVisibleSize(c.columns, c.rows);
    OpenConsole(std::move(owned), 12, 30);
    EXPECT_EQ(ConsoleIsOpen(), c.opens) << c.columns << "x" << c.rows;
    ConsoleLine(kConsoleLog, "nowhere when closed");
    CloseConsole(false);
  }
}

// A hand-over suspends the screen for its lifetime; when it ends the screen is resumed and
// redrawn, which raises the refresh count. Without a console it does nothing.
TEST_F(ActiveConsoleTest, AHandOverLendsTheScreenAndDrawsItAgain) {
  { ConsoleHandOver nothingOpen; }  // no console: nothing to lend
  auto owned = std::make_unique<MemoryScreen>();
  MemoryScreen* s = owned.get();
  OpenConsole(std::move(owned), 12, 30);
  const int refreshes = s->refreshes();
  {
    ConsoleHandOver handOver;
    EXPECT_TRUE(s->suspended());
  }
  EXPECT_FALSE(s->suspended());
  EXPECT_GT(s->refreshes(), refreshes);
}

}  // namespace
}  // namespace ktb

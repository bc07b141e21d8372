/*
 * Tests the window layer of window.h: Frame's border and title rows, CellBuffer writes and
 * scrolling, Windows on a WindowStack over a MemoryScreen, and ColorScheme. Window tests share one
 * stack whose open windows are counted. They check opening and closing, shadows, clipping at the
 * screen edge, repainting of a covered window, and the cursor being handed to the top window and
 * back. Each check reads the memory screen cell by cell.
 */
#include "setup/window.h"

#include <gtest/gtest.h>

#include "setup/colors.h"
#include "setup/tests/screen_keys.h"

namespace ktb {
namespace {

using setup_test::Text;

// MakeAttr puts the background in the high nibble and the foreground in the low one, so white on
// red is 0x4F (pinned in ColorSchemeTest).
constexpr uint8_t kWhiteOnRed = MakeAttr(kWhite, kRed);
constexpr uint8_t kYellowOnBlue = MakeAttr(kYellow, kBlue);

// Only the characters of a row of cells, without their attributes.
std::string Chars(const std::vector<Cell>& cells) {
  std::string out;
  for (const Cell& c : cells) out += static_cast<char>(c.ch);
  return out;
}

TEST(Frame, TitlePlacesAndCut) {
  struct Case {
    TitleAlign align;
    int width;
    const char* title;
    int column;  // of the blank before the title, counted from 0; -1: no title
    const char* shown;
  };
  // The title is shown with one blank on each side. Centred in width 20, " Main " is 6 wide, so it
  // starts at (20 - 6 - 4) / 2 + 2 = 7. At the right it starts at 20 - 4 - 4 = 12 and ends at 17.
  // Width 10 cuts the title to 4 characters; widths 5 and 6 leave a bare line.
  const Case cases[] = {
      {TitleAlign::kLeft, 20, "Main", 2, " Main "},
      {TitleAlign::kCentre, 20, "Main", (20 - 6 - 4) / 2 + 2, " Main "},
      {TitleAlign::kRight, 20, "Main", 20 - 4 - 4, " Main "},
      {TitleAlign::kNone, 20, "Main", -1, ""},
      {TitleAlign::kLeft, 10, "Main Menu", 2, " Main "},  // cut to width - 6
      {TitleAlign::kCentre, 5, "Main", -1, ""},            // no room at all
      {TitleAlign::kRight, 6, "Main", -1, ""},
  };
  for (const Case& c : cases) {
    const Frame f(Border::kSingle, c.width, 4, kWhiteOnRed, c.title, c.align);
    const std::string top = Chars(f.top());
    ASSERT_EQ(top.size(), static_cast<size_t>(c.width));
    std::string bare(static_cast<size_t>(c.width), static_cast<char>(cp437::kHorizontal));
    bare.front() = static_cast<char>(cp437::kTopLeft);
    bare.back() = static_cast<char>(cp437::kTopRight);
    if (c.column < 0) {
      EXPECT_EQ(top, bare) << c.title << " " << c.width;
    } else {
      EXPECT_EQ(top.substr(static_cast<size_t>(c.column), strlen(c.shown)), c.shown)
          << c.title << " " << c.width;
    }
  }
}

// Pins the code page 437 characters for corners, horizontals and sides of both border kinds.
TEST(Frame, DoubleAndSingleBorders) {
  const Frame d(Border::kDouble, 4, 3, kWhiteOnRed, "", TitleAlign::kNone);
  EXPECT_EQ(d.top().front().ch, 201);
  EXPECT_EQ(d.top()[1].ch, 205);
  EXPECT_EQ(d.top().back().ch, 187);
  EXPECT_EQ(d.bottom().front().ch, 200);
  EXPECT_EQ(d.bottom().back().ch, 188);
  EXPECT_EQ(d.side().at(0).ch, 186);
  const Frame s(Border::kSingle, 4, 3, kWhiteOnRed, "", TitleAlign::kNone);
  EXPECT_EQ(s.top().front().ch, 218);
  EXPECT_EQ(s.top().back().ch, 191);
  EXPECT_EQ(s.bottom().front().ch, 192);
  EXPECT_EQ(s.bottom().back().ch, 217);
  EXPECT_EQ(s.top()[1].ch, 196);
  EXPECT_EQ(s.side().at(0).ch, 179);
}

// The buffer is 4 x 2. Writing 8 characters from column 3 of row 1 puts "ab" there, "cdef" on row
// 2, and drops "gh".
TEST(CellBuffer, WritesRunOnToTheNextRowAndStopAtTheEnd) {
  CellBuffer b(4, 2, kYellowOnBlue);
  b.Write(3, 1, "abcdefgh", kWhiteOnRed);
  EXPECT_EQ(b.At(3, 1).ch, 'a');
  EXPECT_EQ(b.At(1, 2).ch, 'c');
  EXPECT_EQ(b.At(4, 2).ch, 'f');
  EXPECT_EQ(b.At(1, 1), (Cell{' ', kYellowOnBlue}));
  b.Write(1, 1, "xy");  // keeps the attributes
  EXPECT_EQ(b.At(1, 1), (Cell{'x', kYellowOnBlue}));
  EXPECT_EQ(b.At(3, 1), (Cell{'a', kWhiteOnRed}));
  // Scrolling moves row 2 up and refills the freed row with blanks in the buffer's own attribute.
  b.ScrollUp(1);
  EXPECT_EQ(b.At(1, 1).ch, 'c');
  EXPECT_EQ(b.At(1, 2), (Cell{' ', kYellowOnBlue}));
}

class WindowTest : public ::testing::Test {
 protected:
  // A framed white-on-red window titled "T", with a shadow unless told otherwise.
  WindowLook Look(int width, int height, bool shadow = true) {
    WindowLook look;
    look.width = width;
    look.height = height;
    look.attr = kWhiteOnRed;
    look.title = "T";
    look.shadow = shadow;
    return look;
  }

  MemoryScreen screen_;
  WindowStack stack_{screen_};
};

// A second Open reports false and keeps the first position; Close on a closed window reports
// false. The stack counts only open windows.
TEST_F(WindowTest, OpenTwiceOrCloseClosedChangesNothing) {
  Window w(stack_, Look(10, 4));
  EXPECT_FALSE(w.Close());
  EXPECT_TRUE(w.Open(5, 5));
  EXPECT_FALSE(w.Open(20, 20));
  EXPECT_EQ(w.x(), 5);
  EXPECT_EQ(stack_.size(), 1u);
  EXPECT_TRUE(w.Close());
  EXPECT_FALSE(w.Close());
  EXPECT_TRUE(stack_.empty());
}

// Rows 5 and 8 are filled, so the shadow's cells have characters to keep.
TEST_F(WindowTest, ShadowCellsKeepTheirCharactersInDarkGrey) {
  screen_.PutText(1, 8, std::string(80, 's'), kYellowOnBlue);
  screen_.PutText(1, 5, std::string(80, 'r'), kYellowOnBlue);
  Window w(stack_, Look(10, 4));
  // The shadow spans two columns to the right, from the second row of the window to one row below
  // it, plus the row below from column 7. Cells keep their characters but take kShadowAttr until
  // Close restores them.
  w.Open(5, 4);  // rows 4..7, columns 5..14
  // Right of the window: columns 15 and 16 on rows 5 to 8; below it: row 8, columns 7 to 14.
  EXPECT_EQ(screen_.At(15, 5), (Cell{'r', kShadowAttr}));
  EXPECT_EQ(screen_.At(16, 5), (Cell{'r', kShadowAttr}));
  EXPECT_EQ(screen_.At(16, 8), (Cell{'s', kShadowAttr}));
  EXPECT_EQ(screen_.At(7, 8), (Cell{'s', kShadowAttr}));
  EXPECT_EQ(screen_.At(6, 8), (Cell{'s', kYellowOnBlue}));
  EXPECT_EQ(screen_.At(17, 5), (Cell{'r', kYellowOnBlue}));
  // 0x07 is the memory screen's untouched attribute: the top-right corner is left out of the
  // shadow.
  EXPECT_EQ(screen_.At(15, 4).attr, 0x07);  // the top row has no shadow
  w.Close();
  EXPECT_EQ(screen_.At(15, 5), (Cell{'r', kYellowOnBlue}));
  EXPECT_EQ(screen_.At(7, 8), (Cell{'s', kYellowOnBlue}));
}

TEST_F(WindowTest, ClosingAWindowUnderAnotherRepaintsFromTheBackground) {
  screen_.Fill(kWholeScreen, Cell{'.', kYellowOnBlue});
  Window lower(stack_, Look(20, 6));
  Window upper(stack_, Look(20, 6));
  // Lower covers columns 10 to 29 and rows 5 to 10, so its content row 3 is screen row 8 from
  // column 11. Upper's frame starts at column 15.
  lower.Open(10, 5);
  lower.Write(1, 1, "LOWER");
  lower.Repaint();
  upper.Open(15, 7);
  upper.Write(1, 1, "UPPER");
  upper.Repaint();
  // Writing into the covered window repaints the stack: it does not show through.
  lower.Write(1, 3, "XXXXXXXXXXXXXXXXXX");
  lower.Repaint();
  EXPECT_EQ(Text(screen_, 16, 8, 5), "UPPER");
  EXPECT_EQ(Text(screen_, 11, 8, 4), "XXXX");  // up to the upper window's frame
  EXPECT_EQ(screen_.At(16, 8).attr, kWhiteOnRed);
  lower.Close();
  EXPECT_EQ(Text(screen_, 16, 8, 5), "UPPER");
  EXPECT_EQ(Text(screen_, 10, 5, 5), ".....");
  EXPECT_EQ(screen_.At(10, 5).attr, kYellowOnBlue);
  EXPECT_EQ(Text(screen_, 11, 8, 4), "....");
  // The upper window's frame and shadow stay whole.
  EXPECT_EQ(screen_.At(15, 7).ch, cp437::kTopLeft);
  // Upper ends at column 34, so column 35 on its second row is shadow.
  EXPECT_EQ(screen_.At(35, 8).attr, kShadowAttr);
  upper.Close();
  for (int row = 1; row <= kScreenRows; ++row)
    EXPECT_EQ(screen_.RowText(row), std::string(80, '.')) << row;
}

TEST_F(WindowTest, WindowsAtTheEdgeAreClippedAndRestored) {
  screen_.Fill(kWholeScreen, Cell{'.', kYellowOnBlue});
  Window w(stack_, Look(10, 5));
  // At 75,23 a 10 x 5 window would reach column 84 and row 27; only the part on the 80 x 25 screen
  // is drawn, and Close restores just that part.
  w.Open(75, 23);
  EXPECT_EQ(screen_.At(75, 23).ch, cp437::kTopLeft);
  EXPECT_EQ(screen_.At(80, 25).ch, ' ');
  w.Close();
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(screen_.RowText(row), std::string(80, '.'));
}

TEST_F(WindowTest, ContentsWithoutFrameFillTheWholeSize) {
  // Without a frame, the content width is the whole width; without a shadow, the cell to the right
  // keeps its first attribute.
  WindowLook look = Look(6, 1, false);
  look.border = Border::kNone;
  Window w(stack_, look);
  EXPECT_EQ(w.contentWidth(), 6);
  w.Open(3, 24);
  w.Write(1, 1, "abcdef");
  w.Repaint();
  EXPECT_EQ(Text(screen_, 3, 24, 6), "abcdef");
  EXPECT_EQ(screen_.At(9, 24).attr, 0x07);  // no shadow
}

TEST_F(WindowTest, TitleClearResizeAndCursor) {
  Window w(stack_, Look(20, 5));
  w.Open(1, 1);
  w.SetTitle("New title");
  // A left title starts one horizontal after the corner, at column 3. Centred, " Centre " is 8
  // wide: (20 - 8 - 4) / 2 + 2 = 6 from 0, so column 7.
  EXPECT_EQ(Text(screen_, 3, 1, 11), " New title ");
  w.SetTitle("Centre", TitleAlign::kCentre);
  EXPECT_EQ(Text(screen_, 7, 1, 8), " Centre ");
  w.Write(1, 1, "abc");
  // Resizing keeps the written contents. The content width is the new width less the two sides: 10
  // - 2 = 8.
  w.Resize(10, 4);
  EXPECT_EQ(w.contentWidth(), 8);
  EXPECT_EQ(Text(screen_, 2, 2, 3), "abc");
  EXPECT_EQ(screen_.At(11, 1).ch, ' ');  // the old right edge is background again
  w.Clear();
  EXPECT_EQ(Text(screen_, 2, 2, 3), "   ");
  // Content coordinates (3,2) inside a frame opened at 1,1 put the screen cursor at column 4 of
  // row 3.
  w.SetCursor(3, 2, CursorShape::kBlock);
  EXPECT_EQ(screen_.cursorColumn(), 4);
  EXPECT_EQ(screen_.cursorRow(), 3);
  EXPECT_EQ(screen_.cursorShape(), CursorShape::kBlock);
  // A window opened on top takes the cursor; closing it gives it back.
  Window top(stack_, Look(10, 4));
  top.Open(40, 10);
  EXPECT_EQ(screen_.cursorShape(), CursorShape::kHidden);
  top.Close();
  EXPECT_EQ(screen_.cursorColumn(), 4);
  EXPECT_EQ(screen_.cursorShape(), CursorShape::kBlock);
}

TEST(ColorSchemeTest, MonochromeIsWhiteOnBlackWithADarkGreyBar) {
  // Monochrome maps every colour to white foreground, black background and dark grey bar; Colour
  // maps each one to itself. That is why the monochrome bar attribute for yellow on blue is 0x8F.
  const ColorScheme mono = ColorScheme::Monochrome();
  const ColorScheme colour = ColorScheme::Colour();
  for (int i = 0; i < 16; ++i) {
    const Color c = static_cast<Color>(i);
    EXPECT_EQ(mono.Fore(c), kWhite);
    EXPECT_EQ(mono.Back(c), kBlack);
    EXPECT_EQ(mono.Bar(c), kDarkGray);
    EXPECT_EQ(colour.Fore(c), i);
    EXPECT_EQ(colour.Back(c), i);
    EXPECT_EQ(colour.Bar(c), i);
  }
  EXPECT_EQ(colour.Attr(kWhite, kRed), 0x4F);
  EXPECT_EQ(mono.Attr(kYellow, kMagenta), 0x0F);
  EXPECT_EQ(mono.BarAttr(kYellow, kBlue), 0x8F);
}

}  // namespace
}  // namespace ktb

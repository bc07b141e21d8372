/*
 * Tests drive a three-title menu bar through a WatchedScreen: keys are queued with Type before
 * Run, and Run returns the chosen title and item as a Choice, or {-1, -1} when Esc leaves the bar.
 * The fixture fills the whole screen with blue dots and opens a one-row, borderless 80-column
 * window at (1, 1) for the bar. Any cell that still shows a dot was never drawn over, which is how
 * the pull-down is shown to be gone.
 */
#include "setup/menu_bar.h"

#include <gtest/gtest.h>

#include "setup/tests/screen_keys.h"

namespace ktb {
namespace {

using setup_test::Text;
using setup_test::Type;
using setup_test::WatchedScreen;

class MenuBarTest : public ::testing::Test {
 protected:
  MenuBarTest() : ui_(screen_, ColorScheme::Colour()), window_(ui_.stack(), Look()) {
    screen_.Fill(kWholeScreen, Cell{'.', MakeAttr(kWhite, kBlue)});
    window_.Open(1, 1);
  }
  static WindowLook Look() {
    WindowLook look;
    look.width = 80;
    look.height = 1;
    look.border = Border::kNone;
    look.shadow = false;
    return look;
  }
  MenuBar Make() {
    return MenuBar(ui_, window_, 1,
                   {{"File", {" Open ", " Save ", " Exit "}},
                    {"Edit", {" Copy ", " Paste "}},
                    {"Help", {" About "}}},
                   colors_);
  }

  WatchedScreen screen_;
  Ui ui_;
  Window window_;
  MenuColors colors_ = MenuColors::Of(ColorScheme::Colour(), kBlack, kLightGray, kGreen);
};

TEST_F(MenuBarTest, ChoosingAlongTheBarAndInThePullDowns) {
  struct Case {
    const char* name;
    std::initializer_list<setup_test::Key> keys;
    MenuBar::Choice choice;
  };
  // Every case starts on File, item 0. Left from File wraps to Help, whose only item is About,
  // hence {2, 0}.
  const Case cases[] = {
      {"Enter opens, Enter chooses", {kKeyEnter, kKeyEnter}, {0, 0}},
      {"Right on the bar, Down opens", {kKeyRight, kKeyDown, kKeyDown, kKeyEnter}, {1, 1}},
      {"Left wraps around the bar", {kKeyLeft, kKeyEnter, kKeyEnter}, {2, 0}},
      {"Left and Right move between open pull-downs", {kKeyEnter, kKeyRight, kKeyDown, kKeyEnter}, {1, 1}},
      {"Esc closes the pull-down, Esc on the bar ends", {kKeyEnter, kKeyEsc, kKeyEsc}, {-1, -1}},
      {"a title's hot key opens it, an item's chooses it", {'e', 'p'}, {1, 1}},
  };
  for (const Case& c : cases) {
    MenuBar bar = Make();
    Type(screen_, c.keys);
    EXPECT_EQ(bar.Run(), c.choice) << c.name;
    // Every queued key must be used up. DiscardKeys then clears the queue so one case cannot leak
    // keys into the next.
    EXPECT_FALSE(screen_.KeyWaiting()) << c.name;
    ui_.DiscardKeys();
  }
}

TEST_F(MenuBarTest, PullDownOpensUnderItsTitleAndKeepsItsSelection) {
  MenuBar bar = Make();
  bar.SetEnabled(0, 1, false);
  EXPECT_EQ(bar.TitleColumn(1), 7);  // " File " takes columns 1 to 6
  std::string bar1, drop;
  // onWait fires when Run next waits for a key, after Right and Enter have opened Edit's
  // pull-down. It captures the bar and the top of the pull-down once, unhooks itself, then moves
  // Left to File, where Down passes the disabled Save.
  screen_.onWait = [&](WatchedScreen& s) {
    bar1 = s.RowText(1).substr(0, 18);
    drop = Text(s, 7, 2, 9);
    screen_.onWait = nullptr;
    Type(s, {kKeyLeft, kKeyDown, kKeyEnter});
  };
  Type(screen_, {kKeyRight, kKeyEnter});
  // Fires onWait once, then leaves the screen's key queue empty for the second Run.
  EXPECT_EQ(bar.Run(), (MenuBar::Choice{0, 2}));  // Save is disabled: Down skips it
  EXPECT_EQ(bar1, " File  Edit  Help ");
  EXPECT_EQ(drop, "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(Text(screen_, 1, 2, 5), ".....");  // the pull-down is gone again
  Type(screen_, {kKeyEnter, kKeyEnter});
  EXPECT_EQ(bar.Run(), (MenuBar::Choice{0, 2}));  // the selection survived
}

}  // namespace
}  // namespace ktb

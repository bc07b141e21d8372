/*
 * Tests for the scrolling list menu, driven through a MemoryScreen. Keys are queued with Type,
 * then Run returns the chosen item's index, or one of the kMenu codes for an enabled ending key.
 * firstVisible, selected and count expose its state afterwards. The fixture opens a 30 by 16
 * window at (1, 1) and enables Esc, Tab, Ins, Del, Left and Right as ending keys. Make places a
 * 20-column menu at x = 2 with the given number of rows, so Row reads from screen column 3.
 */
#include "setup/menu.h"

#include <gtest/gtest.h>

#include "setup/tests/screen_keys.h"

namespace ktb {
namespace {

using setup_test::Key;
using setup_test::Text;
using setup_test::Type;

// Names the items "item 0" to "item n-1". n = 0 gives an empty list.
std::vector<std::string> Items(int n) {
  std::vector<std::string> items;
  for (int i = 0; i < n; ++i) items.push_back("item " + std::to_string(i));
  return items;
}

class MenuTest : public ::testing::Test {
 protected:
  MenuTest() : ui_(screen_, ColorScheme::Colour()), window_(ui_.stack(), Look()) {
    window_.Open(1, 1);
    keys_.esc = keys_.tab = keys_.ins = keys_.del = keys_.left = keys_.right = true;
  }
  static WindowLook Look() {
    WindowLook look;
    look.width = 30;
    look.height = 16;
    return look;
  }
  Menu Make(int items, int rows, bool polling = false) {
    return Menu(ui_, window_, MenuPlace{2, 1, 20, rows}, Items(items), keys_, colors_, polling);
  }
  // The text of the menu's row (1-based) on the screen: window at (1, 1), menu at x = 2.
  std::string Row(int row) { return Text(screen_, 3, 1 + row, 20); }

  MemoryScreen screen_;
  Ui ui_;
  Window window_;
  EnabledKeys keys_;
  MenuColors colors_ = MenuColors::Of(ColorScheme::Colour(), kYellow, kMagenta, kBlue);
};

TEST_F(MenuTest, MovementTable) {
  struct Case {
    const char* name;
    int items, rows, start;
    std::initializer_list<Key> keys;  // before the Enter
    int chosen;
    int first;  // first visible row afterwards
  };
  // PgDn from 1 with 5 rows lands on 6, and keeping 6 on screen puts item 2 at the top (items 2 to
  // 6). A start of 99 in 4 items clamps to 3, and 3 rows then show items 1 to 3.
  const Case cases[] = {
      {"Enter chooses the selection", 5, 3, 2, {}, 2, 0},
      {"Down and Up", 5, 3, 0, {kKeyDown, kKeyDown, kKeyUp}, 1, 0},
      {"Up stops at the first", 5, 3, 0, {kKeyUp}, 0, 0},
      {"Down stops at the last", 5, 3, 3, {kKeyDown, kKeyDown, kKeyDown}, 4, 2},
      {"End and Home", 20, 5, 7, {kKeyEnd}, 19, 15},
      {"Home", 20, 5, 19, {kKeyHome}, 0, 0},
      {"PgDn moves by the visible rows", 20, 5, 1, {kKeyPgDn}, 6, 2},
      {"PgUp moves by the visible rows", 20, 5, 12, {kKeyPgUp}, 7, 7},
      {"PgDn past the end stops at the last", 10, 12, 0, {kKeyPgDn}, 9, 0},
      {"a start past the end is clamped", 4, 3, 99, {}, 3, 1},
      {"other keys are ignored", 4, 3, 1, {'x', kKeyF1, kKeyBackspace}, 1, 0},
  };
  for (const Case& c : cases) {
    Menu m = Make(c.items, c.rows);
    m.Select(c.start);
    Type(screen_, c.keys);
    Type(screen_, {kKeyEnter});
    EXPECT_EQ(m.Run(), c.chosen) << c.name;
    EXPECT_EQ(m.firstVisible(), c.first) << c.name;
    // Drops any keys a case left unread, so the next case starts with an empty queue.
    ui_.DiscardKeys();
  }
}

TEST_F(MenuTest, FewerItemsThanRowsShowBlankRows) {
  Menu m = Make(10, 12);
  Type(screen_, {kKeyPgDn, kKeyEnter});
  EXPECT_EQ(m.Run(), 9);
  EXPECT_EQ(Row(1), "item 0              ");
  EXPECT_EQ(Row(11), std::string(20, ' '));
  EXPECT_EQ(Row(12), std::string(20, ' '));
  // The highlight is on the chosen row, the others in the normal colours.
  EXPECT_EQ(screen_.At(3, 11).attr, colors_.highlight);
  EXPECT_EQ(screen_.At(3, 2).attr, colors_.normal);
}

TEST_F(MenuTest, EndingKeysAndTheirCodes) {
  struct Case {
    int key;
    int code;
    bool highlightKept;
  };
  const Case cases[] = {
      {kKeyEsc, kMenuEsc, false},
      {kKeyTab, kMenuTab, false},
      {kKeyIns, kMenuIns, false},
      {kKeyDel, kMenuDel, true},
      {kKeyLeft, kMenuLeft, true},
      {kKeyRight, kMenuRight, true},
  };
  for (const Case& c : cases) {
    Menu m = Make(3, 3);
    m.Select(1);
    Type(screen_, {c.key});
    EXPECT_EQ(m.Run(), c.code) << c.key;
    EXPECT_EQ(m.selected(), 1);
    // Item 1 sits on screen row 3. Esc, Tab and Ins leave it without the highlight, while Del,
    // Left and Right keep it.
    EXPECT_EQ(screen_.At(3, 3).attr == colors_.highlight, c.highlightKept) << c.key;
  }
  // Not enabled: ignored.
  keys_ = EnabledKeys{};
  Menu m = Make(3, 3);
  Type(screen_, {kKeyEsc, kKeyTab, kKeyIns, kKeyDel, kKeyLeft, kKeyRight, kKeyEnter});
  // With every ending key ignored, only Enter ends Run, on the first item.
  EXPECT_EQ(m.Run(), 0);
}

TEST_F(MenuTest, AnEmptyMenuHasNoSelection) {
  Menu m = Make(0, 3);
  Type(screen_, {kKeyDown, kKeyEnter, kKeyEsc});
  EXPECT_EQ(m.Run(), kMenuEsc);  // Enter chooses nothing
  EXPECT_EQ(m.selected(), -1);
  EXPECT_EQ(Row(1), std::string(20, ' '));
}

TEST_F(MenuTest, ItemsAreCutToTheMenuWidthAndTheItemLimit) {
  Menu m(ui_, window_, MenuPlace{2, 1, 5, 2}, {"abcdefgh", "x"}, keys_, colors_, false);
  Type(screen_, {kKeyEsc});
  m.Run();
  EXPECT_EQ(Text(screen_, 3, 2, 6), "abcde ");
  EXPECT_EQ(Text(screen_, 3, 3, 6), "x     ");
  Menu big = Make(static_cast<int>(kMenuMaxItems) + 5, 3);
  // Items beyond kMenuMaxItems are dropped, so count stops at the limit.
  EXPECT_EQ(big.count(), static_cast<int>(kMenuMaxItems));
}

TEST_F(MenuTest, PollingReportsOnceAfterEachBurstOfKeys) {
  Menu m = Make(5, 3, true);
  EXPECT_EQ(m.Run(), kMenuIdle);  // nothing typed yet: the caller shows its help
  Type(screen_, {kKeyDown, kKeyDown});
  EXPECT_EQ(m.Run(), kMenuIdle);  // after the burst, once
  EXPECT_EQ(m.selected(), 2);
  // The next call waits for a key instead of answering idle again.
  EXPECT_THROW(m.Run(), InputEnded);
  Type(screen_, {kKeyEnter});
  EXPECT_EQ(m.Run(), 2);
  // After a choice, the next polling call reports idle again before it waits.
  EXPECT_EQ(m.Run(), kMenuIdle);
}

TEST_F(MenuTest, IdleCallbackRunsWhenNoKeyIsWaiting) {
  Menu m = Make(3, 3);
  int calls = 0;
  // The callback runs while no key waits. Its first call queues Down and Enter, so Run picks item
  // 1 and never needs it again.
  m.SetIdle([&] {
    if (++calls == 1) Type(screen_, {kKeyDown, kKeyEnter});
  });
  EXPECT_EQ(m.Run(), 1);
  EXPECT_EQ(calls, 1);
}

TEST_F(MenuTest, DisabledItemsAreSkippedAndNeverChosen) {
  Menu m = Make(6, 6);
  m.SetEnabled(1, false);
  m.SetEnabled(2, false);
  m.SetEnabled(5, false);
  Type(screen_, {kKeyDown, kKeyEnter});
  EXPECT_EQ(m.Run(), 3);  // 1 and 2 are skipped
  // Item 1, on screen row 3, is drawn in the disabled colour.
  EXPECT_EQ(screen_.At(3, 3).attr, colors_.disabled);
  Type(screen_, {kKeyEnd, kKeyEnter});
  EXPECT_EQ(m.Run(), 4);  // the last enabled one
  m.Select(5);            // put on a disabled item: moved to the nearest enabled one
  Type(screen_, {kKeyEnter});
  EXPECT_EQ(m.Run(), 4);
  // Up from 4 goes to 3. The next Up passes the disabled 2 and 1 and lands on 0.
  Type(screen_, {kKeyUp, kKeyUp, kKeyEnter});
  EXPECT_EQ(m.Run(), 0);
}

TEST_F(MenuTest, HotKeysMoveAndChooseWhenUnique) {
  Menu m(ui_, window_, MenuPlace{2, 1, 20, 5}, {" Areas ", " Users ", " Alias ", " Exit "},
         keys_, colors_, false);
  m.SetHotKeys(true);
  Type(screen_, {'e'});
  EXPECT_EQ(m.Run(), 3);  // the only E: chosen at once
  m.Select(0);
  Type(screen_, {'a', kKeyEnter});
  EXPECT_EQ(m.Run(), 2);  // two A's: the next one is highlighted, Enter chooses
  Type(screen_, {'a', 'z', kKeyEnter});
  EXPECT_EQ(m.Run(), 0);  // wraps around; Z matches nothing
  Menu plain = Make(3, 3);
  Type(screen_, {'i', kKeyEnter});
  EXPECT_EQ(plain.Run(), 0);  // without hot keys letters are ignored
}

TEST_F(MenuTest, MonochromeHighlightUsesDarkGreyBackground) {
  const MenuColors mono = MenuColors::Of(ColorScheme::Monochrome(), kYellow, kMagenta, kBlue);
  // The colour arguments match the fixture's, yet the monochrome scheme gives white on black and
  // white on dark grey.
  EXPECT_EQ(mono.normal, MakeAttr(kWhite, kBlack));
  EXPECT_EQ(mono.highlight, MakeAttr(kWhite, kDarkGray));
}

}  // namespace
}  // namespace ktb

#include "setup/dialogs.h"

#include <gtest/gtest.h>

#include "setup/tests/screen_keys.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using setup_test::Text;
using setup_test::Type;
using setup_test::WatchedScreen;

class Dialogs : public ::testing::Test {
 protected:
  Dialogs() : ui_(screen_, ColorScheme::Colour()) {
    screen_.Fill(kWholeScreen, Cell{'.', MakeAttr(kWhite, kBlue)});
    main_.zone = 2;
    main_.net = 332;
    main_.node = 100;
  }
  // Everything the dialog showed is gone again.
  void ExpectScreenRestored() {
    for (int row = 1; row <= kScreenRows; ++row) ASSERT_EQ(screen_.RowText(row), std::string(80, '.')) << row;
  }
  // Backspaces enough to empty a prompt's field.
  static std::string Erase(int n) { return std::string(static_cast<size_t>(n), '\b'); }

  WatchedScreen screen_;
  Ui ui_;
  address main_;
};

TEST_F(Dialogs, AlertDropsTypedAheadKeysAndWaitsForEsc) {
  Type(screen_, {kKeyEsc, 'x'});  // typed before the alert: dropped
  std::string title, message;
  int waits = 0;
  screen_.onWait = [&](WatchedScreen& s) {
    ++waits;
    title = Text(s, 15, 10, 50);
    message = Text(s, 16, 12, 48);
    Type(s, {kKeyEnter, 'y', kKeyEsc});
  };
  ShowAlert(ui_, "Not-existent file !");
  EXPECT_EQ(waits, 1);
  EXPECT_NE(title.find(" ALERT - Press ESC "), std::string::npos) << title;
  EXPECT_EQ(title.find(" ALERT"), static_cast<size_t>((50 - 6 - 17) / 2 + 2));  // centred
  EXPECT_EQ(message, PadTo(std::string(14, ' ') + "Not-existent file !", 48));
  ExpectScreenRestored();
}

TEST_F(Dialogs, YesNoTakesOnlyYOrN) {
  Type(screen_, {kKeyEsc, kKeyEnter, 'x', 'n'});
  EXPECT_EQ(AskYesNo(ui_, "   Delete this item ?   "), 'N');
  ExpectScreenRestored();
  std::string row;
  screen_.onWait = [&](WatchedScreen& s) {
    row = s.RowText(12);
    Type(s, {'Y'});
  };
  EXPECT_EQ(AskYesNo(ui_, "Address not defined ! Exit ?"), 'Y');
  // Window 32 wide at column (80 - 32) / 2; the message centred inside.
  EXPECT_EQ(row.substr(23, 32), "\xB3 Address not defined ! Exit ? \xB3");
  // A message too long for the screen is cut so the window fits.
  AskYesNo(ui_, std::string(100, 'm'));
  EXPECT_EQ(row.substr(0, 78), "\xB3 " + std::string(74, 'm') + " \xB3");
  ExpectScreenRestored();
}

TEST_F(Dialogs, PromptWindowPlaceAndTitle) {
  std::string top, field;
  screen_.onWait = [&](WatchedScreen& s) {
    top = s.RowText(16);
    field = Text(s, (76 - 10) / 2 + 2, 18, 10);
    Type(s, {kKeyEnter});
  };
  EXPECT_EQ(PromptText(ui_, "Name", "abc", 10), "abc");
  EXPECT_EQ(top.substr(32, 14), "\xDA\xC4 Name \xC4\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(field, "abc       ");
  ExpectScreenRestored();
}

TEST_F(Dialogs, PromptRulesTable) {
  // PromptNumber: out of range repeats showing the number read; Esc takes what is typed.
  Type(screen_, {"\b300", kKeyEnter, Erase(3).c_str(), "25", kKeyEnter});
  EXPECT_EQ(PromptNumber(ui_, "", 5, 0, 255), 25);
  EXPECT_EQ(screen_.beeps(), 1);
  Type(screen_, {"\b12x", kKeyEnter, kKeyEsc});
  EXPECT_EQ(PromptNumber(ui_, "", 5, 0, 255), 12);
  Type(screen_, {"\babc", kKeyEsc, Erase(3).c_str(), "1", kKeyEnter});
  EXPECT_EQ(PromptNumber(ui_, "", 5, 1, 200), 1);  // abc reads as 0: below the minimum

  // PromptLetter: the first character, upper-cased, from the set; empty is refused.
  Type(screen_, {"\b", kKeyEnter, "x", kKeyEnter, "\bsomething", kKeyEnter});
  EXPECT_EQ(PromptLetter(ui_, "", 'N', "NSIUD"), 'S');
  Type(screen_, {kKeyEsc});
  EXPECT_EQ(PromptLetter(ui_, "", 'D', "NSIUD"), 'D');

  // PromptLetters: every character from the set; empty is taken.
  Type(screen_, {"hc", kKeyEnter});
  EXPECT_EQ(PromptLetters(ui_, "", "", "NCHDI"), "HC");
  Type(screen_, {"hx", kKeyEnter, "\b", kKeyEnter});
  EXPECT_EQ(PromptLetters(ui_, "", "", "NCHDI"), "H");
  Type(screen_, {"\b\b", kKeyEnter});
  EXPECT_EQ(PromptLetters(ui_, "", "CH", "NCHDI"), "");

  // PromptGroups: canonical order, each once, anything else dropped.
  Type(screen_, {"b a 1 b", kKeyEnter});
  EXPECT_EQ(PromptGroups(ui_, "", ""), "1AB");
  Type(screen_, {"z-!0", kKeyEsc});
  EXPECT_EQ(PromptGroups(ui_, "", "x"), "0XZ");

  // Yes or no.
  Type(screen_, {"\by", kKeyEnter});
  EXPECT_TRUE(PromptYesNo(ui_, "", false));
  Type(screen_, {kKeyEnter});
  EXPECT_FALSE(PromptYesNo(ui_, "", false));
  ExpectScreenRestored();
}

TEST_F(Dialogs, AddressesAreCompletedFromTheMainAddress) {
  struct Case {
    const char* typed;
    const char* full;  // "" when refused
  };
  const Case cases[] = {
      {".5", "2:332/100.5"},     {"400/7", "2:400/7"},         {"1:2/3.4", "1:2/3.4"},
      {"5:1/2", "5:1/2"},        {"400/7.1", "2:400/7.1"},     {"101", ""},
      {"", ""},                  {"2:", ""},                   {"1:2/3@fido", "1:2/3"},
  };
  for (const Case& c : cases) EXPECT_EQ(CompleteAddress(c.typed, main_), c.full) << c.typed;
  Type(screen_, {"101", kKeyEnter, "\b\b\b.7", kKeyEnter});
  EXPECT_EQ(PromptAddress(ui_, "", "", main_), "2:332/100.7");
  EXPECT_EQ(screen_.beeps(), 1);
}

TEST_F(Dialogs, DatesMustBeCalendarDates) {
  struct Case {
    const char* typed;
    const char* date;
  };
  const Case cases[] = {
      {"1-2-24", "01-02-2024"}, {"29-02-2024", "29-02-2024"}, {"29-02-2023", ""},
      {"31/12/94", "31-12-1994"}, {"31-04-2024", ""},         {"0-1-2024", ""},
      {"1-13-2024", ""},        {"abc", ""},                  {"1-1-1979", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckedDate(c.typed), c.date) << c.typed;
  // In a full field the cursor rests on the last character: Home and Del empty it.
  Type(screen_, {"31-02-2024", kKeyEnter, kKeyHome});
  for (int i = 0; i < 10; ++i) screen_.PushKey(kKeyDel);
  Type(screen_, {"1-3-24", kKeyEnter});
  EXPECT_EQ(PromptDate(ui_, "", ""), "01-03-2024");
  Type(screen_, {kKeyHome});
  for (int i = 0; i < 10; ++i) screen_.PushKey(kKeyDel);
  Type(screen_, {kKeyEnter});
  EXPECT_EQ(PromptDate(ui_, "", "01-03-2024"), "");
}

TEST_F(Dialogs, PathPromptSaysWhetherItExists) {
  testing::ScratchDir dir;
  dir.MakeDir("inbound");
  dir.Put("file.txt", "x");
  Type(screen_, {(dir.path() + "/INBOUND").c_str(), kKeyEnter});
  PathAnswer a = PromptPath(ui_, "", "", PathWanted::kDirectory);
  EXPECT_TRUE(a.exists);
  EXPECT_EQ(a.path, dir.path() + "/INBOUND");  // kept as typed
  Type(screen_, {kKeyEnter});
  EXPECT_FALSE(PromptPath(ui_, "", a.path, PathWanted::kFile).exists);
  Type(screen_, {(dir.path() + "/file.txt").c_str(), kKeyEnter});
  EXPECT_TRUE(PromptPath(ui_, "", "", PathWanted::kFile).exists);
}

}  // namespace
}  // namespace ktb

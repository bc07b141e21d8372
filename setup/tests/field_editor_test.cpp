/*
 * Tests the one-line field editor by queueing keys on a memory screen and then calling EditField,
 * which reads them as if typed. A table of cases sets the start text, width, type, insert mode and
 * cursor, and checks the text, exit code and cursor after the edit. Other tests cover ending keys
 * that are switched off, the mode and cursor handed back in FieldState, scrolling and the
 * maxLength limit, a poll with no key, and running out of keys. NumberEnd, which decides where a
 * typed integer or real stops being read, is checked on its own.
 */
#include "setup/field_editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "setup/tests/screen_keys.h"

namespace ktb {
namespace {

using setup_test::Key;
using setup_test::Text;
using setup_test::Type;

// One row of the key table: how the field starts, the keys typed into it, and the text, exit code
// and cursor expected once the edit ends.
struct EditCase {
  const char* name;
  const char* initial;
  int width;
  FieldType type;
  bool insert;
  int cursor;
  // A string entry is typed one character at a time, so "XY" is two keypresses; a number is a
  // single key code.
  std::initializer_list<Key> keys;
  const char* text;  // after the edit
  int exit;
  int cursorAfter;
};

// Turns on every optional ending key. Enter is not among these flags, yet
// DisabledEndingKeysAreIgnored shows it still ends an edit when all of them are off.
EnabledKeys AllKeys() {
  EnabledKeys k;
  k.pgUp = k.pgDn = k.tab = k.up = k.down = k.esc = k.ins = k.del = true;
  return k;
}

class FieldEditor : public ::testing::Test {
 protected:
  // Every edit draws into this 40 by 5 window, opened at column 1, row 1; the screen reads below
  // depend on that place.
  FieldEditor() : ui_(screen_, ColorScheme::Colour()), window_(ui_.stack(), Look()) {
    window_.Open(1, 1);
  }
  static WindowLook Look() {
    WindowLook look;
    look.width = 40;
    look.height = 5;
    return look;
  }
  // Every field sits at x = 2, y = 2. A maxLength of 0 leaves the length unset, and the scrolling
  // test passes 10 so that a field 5 wide can hold 10 characters.
  FieldSpec Spec(int width, FieldType type, int maxLength = 0) {
    FieldSpec f;
    f.x = 2;
    f.y = 2;
    f.width = width;
    f.maxLength = maxLength;
    f.type = type;
    return f;
  }

  MemoryScreen screen_;
  Ui ui_;
  Window window_;
};

// Worked case: End on the full 5-wide "abcde" puts the cursor on column 4, the last character, not
// past it. X overwrites e, and since the cursor cannot go further Y overwrites X, giving "abcdY"
// with cursor 4. For "12x", the first Enter is refused and the cursor moves to 2, where reading
// stopped; Del then removes the x and the second Enter is taken.
TEST_F(FieldEditor, KeysTable) {
  const EditCase cases[] = {
      {"typing into an empty field", "", 5, FieldType::kText, true, 0, {"abc", kKeyEnter}, "abc", kFieldEnter, 3},
      {"insert into a full field does nothing", "abcde", 5, FieldType::kText, true, 2, {"X", kKeyEnter}, "abcde", kFieldEnter, 2},
      {"overwrite at the last column replaces it", "abcde", 5, FieldType::kText, false, 0, {kKeyEnd, "XY", kKeyEnter}, "abcdY", kFieldEnter, 4},
      {"overwrite in the middle", "abcde", 5, FieldType::kText, false, 1, {"XY", kKeyEnter}, "aXYde", kFieldEnter, 3},
      {"overwrite at the end extends the text", "ab", 5, FieldType::kText, false, 2, {"cd", kKeyEnter}, "abcd", kFieldEnter, 4},
      {"insert in the middle", "ace", 5, FieldType::kText, true, 1, {"b", kKeyRight, "d", kKeyEnter}, "abcde", kFieldEnter, 4},
      {"End stops at the end of the text", "abc", 5, FieldType::kText, true, 0, {kKeyEnd, kKeyRight, kKeyEnter}, "abc", kFieldEnter, 3},
      {"End stops at the last column", "abcde", 5, FieldType::kText, true, 0, {kKeyEnd, kKeyRight, kKeyEnter}, "abcde", kFieldEnter, 4},
      {"Home and Left stop at the start", "abc", 5, FieldType::kText, true, 2, {kKeyHome, kKeyLeft, "x", kKeyEnter}, "xabc", kFieldEnter, 1},
      {"Del under the cursor, nothing at the end", "abc", 5, FieldType::kText, true, 1, {kKeyDel, kKeyEnd, kKeyDel, kKeyEnter}, "ac", kFieldEnter, 2},
      {"Backspace before the cursor, nothing at the start", "abc", 5, FieldType::kText, true, 1, {kKeyBackspace, kKeyBackspace, kKeyEnter}, "bc", kFieldEnter, 0},
      {"Ins switches to overwrite", "abc", 5, FieldType::kText, true, 0, {kKeyIns, "X", kKeyEnter}, "Xbc", kFieldEnter, 1},
      {"control characters are ignored, high bytes are text", "", 5, FieldType::kText, true, 0, {1, 127, 0xE9, 31, kKeyF1, kKeyEnter}, "\xE9", kFieldEnter, 1},
      {"Esc keeps what was typed", "abc", 5, FieldType::kText, true, 3, {"d", kKeyEsc}, "abcd", kFieldEsc, 4},
      {"integer 12x stops at the x", "12x", 5, FieldType::kInteger, true, 0, {kKeyEnter, kKeyDel, kKeyEnter}, "12", kFieldEnter, 2},
      {"integer with a sign", "-42", 5, FieldType::kInteger, true, 3, {kKeyEnter}, "-42", kFieldEnter, 3},
      {"an empty integer is taken", "", 5, FieldType::kInteger, true, 0, {kKeyEnter}, "", kFieldEnter, 0},
      {"blanks only are no integer", "  ", 5, FieldType::kInteger, true, 2, {kKeyEnter, kKeyEsc}, "  ", kFieldEsc, 0},
      {"real with fraction and exponent", "1.5e3", 8, FieldType::kReal, true, 5, {kKeyEnter}, "1.5e3", kFieldEnter, 5},
      {"real stops at a second point", "1.5.2", 8, FieldType::kReal, true, 0, {kKeyEnter, kKeyEsc}, "1.5.2", kFieldEsc, 3},
      {"Up", "a", 5, FieldType::kText, true, 0, {kKeyUp}, "a", kFieldUp, 0},
      {"Down", "a", 5, FieldType::kText, true, 0, {kKeyDown}, "a", kFieldDown, 0},
      {"Tab", "a", 5, FieldType::kText, true, 0, {kKeyTab}, "a", kFieldTab, 0},
      {"PgUp", "a", 5, FieldType::kText, true, 0, {kKeyPgUp}, "a", kFieldPgUp, 0},
      {"PgDn", "a", 5, FieldType::kText, true, 0, {kKeyPgDn}, "a", kFieldPgDn, 0},
  };
  // Each case needs all of its keys used and none left over. The output string starts as "junk" to
  // show that the result is built from the initial text and not added to the old value, and
  // DiscardKeys clears the queue before the next case.
  for (const EditCase& c : cases) {
    Type(screen_, c.keys);
    FieldState state{c.cursor, c.insert};
    std::string text = "junk";
    const int exit =
        EditField(ui_, window_, Spec(c.width, c.type), c.initial, text, AllKeys(), state);
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(exit, c.exit) << c.name;
    EXPECT_EQ(state.cursor, c.cursorAfter) << c.name;
    EXPECT_FALSE(screen_.KeyWaiting()) << c.name;
    ui_.DiscardKeys();
  }
}

// EnabledKeys{} turns every flag off, so Up, Down, Tab, Esc, PgUp and PgDn are passed over, "x" is
// typed, and only Enter ends the edit.
TEST_F(FieldEditor, DisabledEndingKeysAreIgnored) {
  Type(screen_, {kKeyUp, kKeyDown, kKeyTab, kKeyEsc, kKeyPgUp, kKeyPgDn, "x", kKeyEnter});
  FieldState state;
  std::string text;
  EXPECT_EQ(EditField(ui_, window_, Spec(5, FieldType::kText), "", text, EnabledKeys{}, state),
            kFieldEnter);
  EXPECT_EQ(text, "x");
}

// Ins and Left are queued before the edit: Ins switches to overwrite and Left moves the cursor
// from 2 to 1. Both changes come back through state, so a caller can carry them into the next
// field.
TEST_F(FieldEditor, InsertModeAndCursorShapeComeBack) {
  Type(screen_, {kKeyIns, kKeyLeft});
  // The cursor shows while editing: a block in insert mode, underline in overwrite mode.
  FieldState state{2, true};
  std::string text;
  Type(screen_, {kKeyEsc});
  EditField(ui_, window_, Spec(5, FieldType::kText), "abc", text, AllKeys(), state);
  EXPECT_FALSE(state.insert);
  EXPECT_EQ(state.cursor, 1);
  EXPECT_EQ(screen_.cursorShape(), CursorShape::kHidden);  // hidden on exit
}

// Typing eight characters into a 5-wide field scrolls it so the cursor, after the h, stays in
// view. The second edit starts from "abcdefgh" with the cursor left at its end. Only i and j still
// fit, and Home scrolls back to the start.
TEST_F(FieldEditor, FieldIsDrawnPaddedAndScrollsWhenItHoldsMore) {
  Type(screen_, {"abcdefgh"});
  FieldState state;
  std::string text;
  Type(screen_, {kKeyEsc});
  EditField(ui_, window_, Spec(5, FieldType::kText, 10), "", text, AllKeys(), state);
  EXPECT_EQ(text, "abcdefgh");
  // Column 3 of the screen is the field's first (window at 1, frame, field at x = 2).
  EXPECT_EQ(Text(screen_, 3, 3, 5), "efgh ");
  Type(screen_, {"ijkl", kKeyHome, kKeyEsc});
  EditField(ui_, window_, Spec(5, FieldType::kText, 10), text, text, AllKeys(), state);
  EXPECT_EQ(text, "abcdefghij");  // held to maxLength
  EXPECT_EQ(Text(screen_, 3, 3, 5), "abcde");
}

// The trailing true asks for a poll. With no key queued, the field is drawn padded to its width
// and kFieldPolled comes back at once with the text unchanged.
TEST_F(FieldEditor, PollingWithoutAKeyReturnsAtOnce) {
  FieldState state;
  std::string text;
  EXPECT_EQ(EditField(ui_, window_, Spec(5, FieldType::kText), "ab", text, AllKeys(), state, true),
            kFieldPolled);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(Text(screen_, 3, 3, 5), "ab   ");
}

// With an empty queue and no polling, the editor throws InputEnded instead of waiting.
TEST_F(FieldEditor, NoMoreKeysEndsTheDialog) {
  FieldState state;
  std::string text;
  EXPECT_THROW(EditField(ui_, window_, Spec(5, FieldType::kText), "", text, AllKeys(), state),
               InputEnded);
}

// Leading blanks and a sign are read as part of a number (" +7" ends at 3), but a lone sign reads
// nothing. An integer stops at a point. A real takes digits on either side of a point but not a
// lone point, and an exponent needs digits, so "2e" stops after the 2.
TEST(NumberEnd, WhereTheReadingStops) {
  struct Case {
    const char* text;
    FieldType type;
    size_t end;
  };
  const Case cases[] = {
      {"", FieldType::kInteger, 0},    {"123", FieldType::kInteger, 3},
      {" +7", FieldType::kInteger, 3}, {"12x", FieldType::kInteger, 2},
      {"-", FieldType::kInteger, 0},   {"1.5", FieldType::kInteger, 1},
      {"1.5", FieldType::kReal, 3},    {".5", FieldType::kReal, 2},
      {"5.", FieldType::kReal, 2},     {".", FieldType::kReal, 0},
      {"2e", FieldType::kReal, 1},     {"2e-3", FieldType::kReal, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberEnd(c.text, c.type), c.end) << c.text;
}

}  // namespace
}  // namespace ktb

/*
 * Tests Form, which holds up to 255 fields in one window and edits them one at a time. Run moves
 * between fields on Enter, Tab, Down and Up. One insert mode is shared by every field, an idle
 * callback is called after each edit, and each field keeps its own cursor between visits.
 */
#include "setup/form.h"

#include <gtest/gtest.h>

#include "setup/tests/screen_keys.h"

namespace ktb {
namespace {

using setup_test::Text;
using setup_test::Type;

class FormTest : public ::testing::Test {
 protected:
  FormTest() : ui_(screen_, ColorScheme::Colour()), window_(ui_.stack(), Look()) {
    window_.Open(1, 1);
  }
  static WindowLook Look() {
    WindowLook look;
    look.width = 40;
    look.height = 8;
    return look;
  }

  MemoryScreen screen_;
  Ui ui_;
  Window window_;
};

// Trace: Up on the first field stays put and A is typed before "one". Enter moves on and B is
// typed, then Tab moves on and 9 goes before the 7, because a field's cursor starts at 0. Two
// Downs stay on the last field, Up goes back, b is typed, and Esc ends. Run returns 1 here, the
// index of the field left with Esc.
TEST_F(FormTest, FieldsAreDrawnThenEditedInTurn) {
  Form form(ui_, window_);
  const uint8_t attr = MakeAttr(kWhite, kBlue);
  const int a = form.AddField(FieldType::kText, 1, 1, 6, "one", attr);
  const int b = form.AddField(FieldType::kText, 1, 2, 6, "", attr);
  const int c = form.AddField(FieldType::kInteger, 1, 3, 4, "7", attr);
  // Enter, Tab and Down go on, Up goes back; the index stays within the fields.
  Type(screen_, {kKeyUp, "A", kKeyEnter, "B", kKeyTab, "9", kKeyDown, kKeyDown, kKeyUp, "b",
                 kKeyEsc});
  EXPECT_EQ(form.Run(), 1);
  EXPECT_EQ(form.value(a), "Aone");
  EXPECT_EQ(form.value(b), "Bb");  // back in the field, its own cursor is still after the B
  EXPECT_EQ(form.value(c), "97");
  EXPECT_EQ(Text(screen_, 2, 2, 6), "Aone  ");
  EXPECT_EQ(screen_.At(2, 4).attr, attr);
}

TEST_F(FormTest, InsertModeIsSharedByAllFields) {
  Form form(ui_, window_);
  const int a = form.AddField(FieldType::kText, 1, 1, 6, "abc", MakeAttr(kWhite, kBlue));
  const int b = form.AddField(FieldType::kText, 1, 2, 6, "xyz", MakeAttr(kWhite, kBlue));
  Type(screen_, {kKeyIns, kKeyTab, "Q", kKeyEsc});
  form.Run();
  EXPECT_EQ(form.value(a), "abc");
  EXPECT_EQ(form.value(b), "Qyz");  // overwrite mode carried to the second field
  EXPECT_FALSE(form.insertMode());
}

// Enter, Enter and Esc end three edits, so the callback runs three times, the edit ended by Esc
// included.
TEST_F(FormTest, IdleCallbackRunsAfterEachEdit) {
  Form form(ui_, window_);
  form.AddField(FieldType::kText, 1, 1, 6, "", MakeAttr(kWhite, kBlue));
  int calls = 0;
  form.SetIdle([&] { ++calls; });
  Type(screen_, {kKeyEnter, kKeyEnter, kKeyEsc});
  form.Run();
  EXPECT_EQ(calls, 3);
}

// AddField gives indexes 0 upwards, and -1 once 255 fields exist.
TEST_F(FormTest, AtMost255Fields) {
  Form form(ui_, window_);
  for (int i = 0; i < 255; ++i) ASSERT_EQ(form.AddField(FieldType::kText, 1, 1, 1, "", 0), i);
  EXPECT_EQ(form.AddField(FieldType::kText, 1, 1, 1, "", 0), -1);
}

}  // namespace
}  // namespace ktb

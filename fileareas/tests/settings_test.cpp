/*
 * Tests how counter forms, description continuation and indent, and file operation messages are
 * derived from configuration values. Each test runs a table of inputs through a Derive function or
 * FileOpMessage and compares the result with the expected text.
 */
#include "fileareas/settings.h"

#include <gtest/gtest.h>

#include "fileareas/results.h"

namespace ktb {
namespace {

struct CounterCase {
  char addCounter;
  const char* form;
  long value;
  const char* text;
};

TEST(CounterFormTest, DerivedFromDCountForm) {
  // The zero run in the form widens to fit the value: "[  0]" gives "[ 12]" for 12 and "[1000]"
  // for 1000. 'N' or an empty form gives "", while lower-case 'y' still turns the counter on.
  const CounterCase cases[] = {
      {'Y', "[  0]", 0, "[  0]"},  {'Y', "[  0]", 12, "[ 12]"},   {'Y', "[  0]", 1000, "[1000]"},
      {'Y', "[00]", 0, "[00]"},    {'Y', "[00]", 7, "[07]"},      {'Y', "[00]", 123, "[123]"},
      {'Y', "[0000]", 42, "[0042]"}, {'Y', "[0]", 0, "[0]"},      {'Y', "[0]", 31, "[31]"},
      {'Y', "(x)", 5, "(5)"},      {'Y', "<  0>", 3, "<  3>"},    {'Y', "[ 0 ]", 9, "[  9]"},
      {'N', "[  0]", 5, ""},       {'Y', "", 5, ""},              {'y', "[00]", 1, "[01]"},
  };
  for (const CounterCase& c : cases) {
    const CounterForm form = DeriveCounterForm(c.addCounter, c.form);
    // The streamed inputs show which table row failed.
    EXPECT_EQ(form.Format(c.value), c.text) << c.addCounter << " " << c.form << " " << c.value;
  }
}

TEST(CounterFormTest, ZeroTextIsANewFilesCounter) {
  EXPECT_EQ(DeriveCounterForm('Y', "[  0]").ZeroText(), "[  0]");
  EXPECT_EQ(DeriveCounterForm('N', "[  0]").ZeroText(), "");
}

TEST(DescriptionStyleTest, ContinuationCharacterAndIndent) {
  for (char c : {'>', ']', '+', '|'}) EXPECT_EQ(DeriveContinuation(c), c);
  // Only the four characters in the first loop are kept; any other character gives 0.
  for (char c : {'*', ' ', '\0', 'X'}) EXPECT_EQ(DeriveContinuation(c), 0);
  EXPECT_EQ(DeriveIndent(31), 31);
  EXPECT_EQ(DeriveIndent(1), 1);
  EXPECT_EQ(DeriveIndent(60), 60);
  // Indents from 1 to 60 are kept, and anything outside that range becomes 1.
  EXPECT_EQ(DeriveIndent(0), 1);
  EXPECT_EQ(DeriveIndent(61), 1);
  EXPECT_EQ(DeriveIndent(-5), 1);
  const DescriptionStyle s = DeriveDescriptionStyle('Y', "[00]", '>', 31);
  EXPECT_TRUE(s.counter.on);
  EXPECT_EQ(s.continuation, '>');
  EXPECT_EQ(s.indent, 31);
}

TEST(FileOpMessageTest, TextsOfEveryCode) {
  // Codes with no text of their own, such as 0, positive codes and -7, give "OK".
  const std::pair<int, const char*> cases[] = {
      {-21, " Empty or not-existent directory !"},
      {-20, " File arleady exist !"},
      {-12, " File FILES.BBS non found !"},
      {-11, " Can't find description !"},
      {-10, " Many files to single file: error !"},
      {-5, " I/O error in writing target file !"},
      {-4, " I/O error in reading source file !"},
      {-3, " Can't create destination file !"},
      {-2, " File not found !"},
      {-1, " Wildcards not allowed  !"},
      {0, "OK"},
      {1, "OK"},
      {17, "OK"},
      {-7, "OK"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(FileOpMessage(code, "FILES.BBS"), text) << code;
  // The list name passed in becomes part of the -12 text.
  EXPECT_EQ(FileOpMessage(-12, "DESCRIPT.ION"), " File DESCRIPT.ION non found !");
}

}  // namespace
}  // namespace ktb

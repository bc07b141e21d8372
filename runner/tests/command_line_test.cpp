// The text the shell is given: fixed text as written, substituted words quoted for the
// context the fixed text leaves them in, and the lines that cannot keep a word literal.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runner/command_line.h"

namespace ktb {
namespace {

TEST(ShellQuote, SingleQuotesWithEachQuoteWrittenApart) {
  EXPECT_EQ(ShellQuote(""), "''");
  EXPECT_EQ(ShellQuote("Ann"), "'Ann'");
  EXPECT_EQ(ShellQuote("a;touch x"), "'a;touch x'");
  EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
  EXPECT_EQ(ShellQuote("''"), "''\\'''\\'''");
}

TEST(ShellText, EachWordIsQuotedForTheContextItStandsIn) {
  struct Case {
    const char* before;
    const char* word;
    const char* after;
    const char* text;
  };
  const Case cases[] = {
      {"unzip ", "$(id)", " x", "unzip '$(id)' x"},
      {"mail -s \"Hi ", "$x`id`\"\\", " there\"", "mail -s \"Hi \\$x\\`id\\`\\\"\\\\ there\""},
      {"echo 'a ", "it's", " b'", "echo 'a it'\\''s b'"},
      // A sysop's expansions after the word do not matter; the word is closed by then.
      {"echo ", "a", " $(date) `x`", "echo 'a' $(date) `x`"},
      // A single quote inside double quotes opens nothing.
      {"echo \"it's ", "w", "\"", "echo \"it's w\""},
      {"echo \\\"", "w", "", "echo \\\"'w'"},
  };
  for (const Case& c : cases) {
    CommandLine line;
    line.Fixed(c.before).Substituted(c.word).Fixed(c.after);
    const std::optional<std::string> text = ShellText(line);
    ASSERT_TRUE(text.has_value()) << c.before << c.word;
    EXPECT_EQ(*text, c.text);
  }
}

TEST(ShellText, RefusesALineThatCannotKeepAWordLiteral) {
  struct Case {
    std::string_view before;
    std::string_view word;
  };
  const Case cases[] = {
      {"echo $(date) ", "w"},     // a substitution before the word: its quoting is its own
      {"echo \"$(date ", "w"},
      {"echo `date` ", "w"},
      {"echo ${A:-", "w"},
      {"echo $'", "w"},
      {"echo $", "w"},            // $'...' or $(...) would begin with the word
      {"echo \\", "w"},           // the backslash would escape the opening quote
      {"echo \"\\", "w"},
      {"echo # comment\nrm ", "w"},  // a line end lets the next line be a command
      {"echo ", "a\nid"},         // control characters in a word
      {"echo ", "a\rb"},
      {"echo ", std::string_view("a\0b", 3)},
  };
  for (const Case& c : cases) {
    CommandLine line;
    line.Fixed(c.before).Substituted(c.word);
    EXPECT_FALSE(ShellText(line).has_value()) << c.before << c.word;
  }
  CommandLine nul;
  nul.Fixed(std::string_view("echo a\0b", 8));
  EXPECT_FALSE(ShellText(nul).has_value());
}

TEST(ShellText, FixedTextAloneRunsAsWritten) {
  const char* text = "ls $(pwd) `date` ${HOME} 'a' \"b\" \\c\necho two";
  EXPECT_EQ(ShellText(CommandLine(text)), std::optional<std::string>(text));
}

TEST(ShellText, SecretWordsAreMaskedWhenAsked) {
  CommandLine line;
  line.Fixed("login ").Substituted("Ann").Fixed(" ").Substituted("SECRET", true);
  EXPECT_EQ(ShellText(line), std::optional<std::string>("login 'Ann' 'SECRET'"));
  EXPECT_EQ(ShellText(line, false), std::optional<std::string>("login 'Ann' '****'"));
}

}  // namespace
}  // namespace ktb

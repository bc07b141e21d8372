// The redirections a command line writes itself: which streams they name, what is left
// for the shell, and the lines that are refused.
#include <gtest/gtest.h>

#include <string>

#include "runner/redirections.h"

namespace ktb {
namespace {

std::string Fixed(const CommandLine& line) {
  std::string text;
  for (const CommandPiece& p : line.pieces()) text += p.substituted ? "[" + p.text + "]" : p.text;
  return text;
}

std::string Describe(const Redirection& r) {
  if (!r.set) return "-";
  return (r.append ? ">" : "") + r.name;
}

TEST(Redirections, EachOperatorTakesItsStreamAndLeavesTheRestForTheShell) {
  struct Case {
    const char* line;
    const char* left;  // the line the shell gets
    const char* in;
    const char* out;   // a leading '>' marks append
    const char* err;
  };
  const Case cases[] = {
      {"dir", "dir", "-", "-", "-"},
      {"dir >OUT.TXT", "dir ", "-", "OUT.TXT", "-"},
      {"dir > OUT.TXT", "dir ", "-", "OUT.TXT", "-"},
      {"sort <IN.TXT >>LOG.TXT", "sort  ", "IN.TXT", ">LOG.TXT", "-"},
      {"cc >&ERR.TXT x", "cc  x", "-", "-", "ERR.TXT"},
      {"cc >&>ERR.TXT", "cc ", "-", "-", ">ERR.TXT"},
      // The digit stays in the line; the sign redirects standard output.
      {"cc 2>ERR.TXT", "cc 2", "-", "ERR.TXT", "-"},
      // A vertical bar ends the name and is left for the shell.
      {"ls >a.txt|more", "ls |more", "-", "a.txt", "-"},
      // '/' separates directories here, not switches.
      {"ls >logs/today.txt", "ls ", "-", "logs/today.txt", "-"},
      {"zip -j x.zip *>NUL", "zip -j x.zip *", "-", "NUL", "-"},
      // Quoted or escaped by the sysop: a plain character for the shell.
      {"echo '>x' \"a<b\" \\>y", "echo '>x' \"a<b\" \\>y", "-", "-", "-"},
      {"echo \"it's\" >z", "echo \"it's\" ", "-", "z", "-"},
  };
  for (const Case& c : cases) {
    CommandLine line(c.line);
    Redirections r;
    ASSERT_TRUE(ParseRedirections(line, r)) << c.line;
    EXPECT_EQ(Fixed(line), c.left) << c.line;
    EXPECT_EQ(Describe(r.in), c.in) << c.line;
    EXPECT_EQ(Describe(r.out), c.out) << c.line;
    EXPECT_EQ(Describe(r.err), c.err) << c.line;
  }
}

TEST(Redirections, AnEmptyNameOrAStreamRedirectedTwiceIsRefused) {
  for (const char* text : {"dir >", "dir > ", "dir >|more", "sort <", "dir >a >b", "dir >a >>b", "x <a <b",
                           "x >&a >&>b"}) {
    CommandLine line(text);
    Redirections r;
    EXPECT_FALSE(ParseRedirections(line, r)) << text;
  }
}

TEST(Redirections, OnlyFixedTextRedirects) {
  // A word from a netmail is never a redirection, and never the name of one.
  CommandLine line;
  line.Fixed("echo ").Substituted("x>FILE").Fixed(" ").Substituted("<IN");
  Redirections r;
  ASSERT_TRUE(ParseRedirections(line, r));
  EXPECT_EQ(Fixed(line), "echo [x>FILE] [<IN]");
  EXPECT_FALSE(r.in.set || r.out.set || r.err.set);

  CommandLine named;
  named.Fixed("sort >").Substituted("OUT.TXT");
  EXPECT_FALSE(ParseRedirections(named, r));

  // The sysop's quote opened before a word still holds after it.
  CommandLine quoted;
  quoted.Fixed("echo \"").Substituted("a").Fixed(" >b\" >c");
  Redirections q;
  ASSERT_TRUE(ParseRedirections(quoted, q));
  EXPECT_EQ(Fixed(quoted), "echo \"[a] >b\" ");
  EXPECT_EQ(Describe(q.out), "c");
}

}  // namespace
}  // namespace ktb

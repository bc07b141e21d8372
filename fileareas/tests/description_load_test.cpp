// Loading and saving description lists of several BBS dialects, from fixtures written
// byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "fileareas/descriptions.h"
#include "platform/ascii.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::Dos;
using testing::ScratchDir;

std::string Spaces(size_t n) { return std::string(n, ' '); }

DescriptionStyle Style(char addCounter, const char* form, char type, int indent) {
  return DeriveDescriptionStyle(addCounter, form, type, indent);
}

struct Loaded {
  ScratchDir area;
  DescriptionList list;
  int result = 0;
  Loaded(const std::string& bytes, const DescriptionStyle& style) {
    area.Put("FILES.BBS", bytes);
    result = list.OpenDescriptions(area / "FILES.BBS", style);
  }
  std::string Saved() {
    EXPECT_TRUE(list.SaveDescriptions());
    return area.Get("FILES.BBS");
  }
};

void ExpectEntry(const DescriptionEntry& e, const char* name, long counter, std::initializer_list<std::string> lines) {
  EXPECT_EQ(e.kind, kFileEntry);
  EXPECT_EQ(e.name, name);
  EXPECT_EQ(e.counter, counter) << name;
  EXPECT_EQ(e.lines, std::vector<std::string>(lines)) << name;
}

void ExpectComment(const DescriptionEntry& e, std::initializer_list<std::string> lines) {
  EXPECT_EQ(e.kind, kCommentBlock);
  EXPECT_EQ(e.lines, std::vector<std::string>(lines));
}

// Lora style: ">" continuation at column 32, counters "[  0]", a header block, the marker
// and a trailing Ctrl-Z.
TEST(DescriptionLoadTest, ContinuationCharacterWithCountersAndHeader) {
  const std::string bytes = Dos({
                                "  ==== Utilities area ====",
                                "  uploads welcome",
                                "",
                                "ARJ250.EXE   [  5] ARJ archiver 2.50",
                                Spaces(31) + ">Second line",
                                Spaces(31) + ">>Third line, char doubled",
                                "PKZ204G.EXE  [1000] PKZip 2.04g",
                                "  a comment after an entry",
                                " @=>",
                                "NEW.ZIP      [  0] Newest upload",
                                "------------ separator",
                            }) +
                            "\x1A" + "GARBAGE AFTER EOF\r\n";
  Loaded l(bytes, Style('Y', "[  0]", '>', 31));
  ASSERT_EQ(l.result, 1);
  const auto& e = l.list.entries();
  ASSERT_EQ(e.size(), 6u);
  ExpectComment(e[0], {"  ==== Utilities area ====", "  uploads welcome", ""});
  ExpectEntry(e[1], "ARJ250.EXE", 5, {"ARJ archiver 2.50", "Second line", "Third line, char doubled"});
  ExpectEntry(e[2], "PKZ204G.EXE", 1000, {"PKZip 2.04g"});
  ExpectComment(e[3], {"  a comment after an entry", " @=>"});
  ExpectEntry(e[4], "NEW.ZIP", 0, {"Newest upload"});
  ExpectEntry(e[5], "------------", 0, {"separator"});
  EXPECT_EQ(l.list.insertionIndex(), 4u);  // right after the block holding the marker

  EXPECT_EQ(l.Saved(), Dos({
                           "  ==== Utilities area ====",
                           "  uploads welcome",
                           "",
                           "ARJ250.EXE   [  5] ARJ archiver 2.50",
                           Spaces(31) + ">Second line",
                           Spaces(31) + ">Third line, char doubled",
                           "PKZ204G.EXE  [1000] PKZip 2.04g",
                           "  a comment after an entry",
                           " @=>",
                           "NEW.ZIP      [  0] Newest upload",
                           "------------ [  0] separator",
                       }));
}

// Plain vanilla ("*"): any indented line after an entry continues it, kept with its own
// indentation; an empty line is a comment.
TEST(DescriptionLoadTest, PlainContinuationKeepsIndentation) {
  const std::string bytes = Dos({
      "FILE1.ZIP     First line",
      "             indented continuation",
      "\tTabbed continuation",
      "",
      "FILE2.ZIP",
      "LOWER.zip     lower-case name",
  });
  Loaded l(bytes, Style('N', "[  0]", '*', 13));
  ASSERT_EQ(l.result, 1);
  const auto& e = l.list.entries();
  ASSERT_EQ(e.size(), 4u);
  ExpectEntry(e[0], "FILE1.ZIP", 0, {"First line", "             indented continuation", "\tTabbed continuation"});
  ExpectComment(e[1], {""});
  ExpectEntry(e[2], "FILE2.ZIP", 0, {""});
  ExpectEntry(e[3], "LOWER.ZIP", 0, {"lower-case name"});
  EXPECT_EQ(l.Saved(), Dos({
                           "FILE1.ZIP     First line",
                           "             indented continuation",
                           "\tTabbed continuation",
                           "",
                           "FILE2.ZIP     ",
                           "LOWER.ZIP     lower-case name",
                       }));
}

// Loading drops one leading '>' or ']' of a continuation text, so saving writes such a
// text with the character twice: the text survives any number of saves (found by fuzzing:
// each save lost one character).
TEST(DescriptionLoadTest, ContinuationTextsStartingWithADroppedCharacterSurviveSaves) {
  for (char c : {'|', '>'}) {
    const std::string bytes = Dos({"A.ZIP         one", Spaces(2) + c + "]]x", Spaces(2) + c + ">>y"});
    Loaded l(bytes, Style('N', "", c, 2));
    ASSERT_EQ(l.list.entries().size(), 1u) << c;
    ExpectEntry(l.list.entries()[0], "A.ZIP", 0, {"one", "]x", ">y"});
    const std::string saved = l.Saved();
    EXPECT_EQ(saved, bytes) << c;
    Loaded again(saved, Style('N', "", c, 2));
    ExpectEntry(again.list.entries()[0], "A.ZIP", 0, {"one", "]x", ">y"});
  }
}

// The other continuation characters, each with its own indent; a line whose first
// non-blank is not the character is a comment.
TEST(DescriptionLoadTest, EachContinuationCharacter) {
  for (char c : {'|', '+', ']', '>'}) {
    const std::string bytes = Dos({
        "A.ZIP         one",
        Spaces(4) + c + "two",
        Spaces(2) + c + " three",
        "   not a continuation",
    });
    Loaded l(bytes, Style('N', "", c, 4));
    const auto& e = l.list.entries();
    ASSERT_EQ(e.size(), 2u) << c;
    ExpectEntry(e[0], "A.ZIP", 0, {"one", "two", " three"});
    ExpectComment(e[1], {"   not a continuation"});
    EXPECT_EQ(l.Saved(), Dos({
                             "A.ZIP         one",
                             Spaces(4) + c + "two",
                             Spaces(4) + c + " three",
                             "   not a continuation",
                         }))
        << c;
  }
}

struct CounterCase {
  const char* form;
  const char* line;
  long counter;
  const char* text;
  const char* saved;
};

// Counters of any width are recognised, so none is lost and none is added at each save.
TEST(DescriptionLoadTest, DownloadCountersOfAnyWidth) {
  const CounterCase cases[] = {
      {"[  0]", "A.ZIP        [ 12] Twelve", 12, "Twelve", "A.ZIP        [ 12] Twelve"},
      {"[  0]", "A.ZIP        [1000] Wide", 1000, "Wide", "A.ZIP        [1000] Wide"},
      {"[  0]", "A.ZIP        [123456] Wider", 123456, "Wider", "A.ZIP        [123456] Wider"},
      {"[  0]", "A.ZIP        [7] Short", 7, "Short", "A.ZIP        [  7] Short"},
      {"[00]", "A.ZIP        [05] Five", 5, "Five", "A.ZIP        [05] Five"},
      {"[00]", "A.ZIP        [250] Many", 250, "Many", "A.ZIP        [250] Many"},
      {"[0000]", "A.ZIP        [0042] Max", 42, "Max", "A.ZIP        [0042] Max"},
      {"[0]", "A.ZIP        [3] Short form", 3, "Short form", "A.ZIP        [3] Short form"},
      {"[0]", "A.ZIP        No counter yet", 0, "No counter yet", "A.ZIP        [0] No counter yet"},
      {"[  0]", "A.ZIP        [] Not a counter", 0, "[] Not a counter", "A.ZIP        [  0] [] Not a counter"},
      {"[  0]", "A.ZIP        [x1] Not a counter", 0, "[x1] Not a counter",
       "A.ZIP        [  0] [x1] Not a counter"},
      {"[  0]", "A.ZIP", 0, "", "A.ZIP        [  0] "},
  };
  for (const CounterCase& c : cases) {
    Loaded l(Dos({c.line}), Style('Y', c.form, '>', 1));
    ASSERT_EQ(l.list.entries().size(), 1u) << c.line;
    ExpectEntry(l.list.entries()[0], "A.ZIP", c.counter, {c.text});
    EXPECT_EQ(l.Saved(), Dos({c.saved})) << c.line;
    // A second load and save changes nothing more.
    DescriptionList again;
    ASSERT_EQ(again.OpenDescriptions(l.area / "FILES.BBS", Style('Y', c.form, '>', 1)), 1);
    ASSERT_TRUE(again.SaveDescriptions());
    EXPECT_EQ(l.area.Get("FILES.BBS"), Dos({c.saved})) << c.line;
  }
}

// With counters off a bracketed number is just text.
TEST(DescriptionLoadTest, CountersOffKeepBracketsAsText) {
  Loaded l(Dos({"A.ZIP        [ 12] Twelve"}), Style('N', "[  0]", '>', 1));
  ExpectEntry(l.list.entries()[0], "A.ZIP", 0, {"[ 12] Twelve"});
  EXPECT_EQ(l.Saved(), Dos({"A.ZIP         [ 12] Twelve"}));
}

// Lines of any length are read whole: a long description never turns into an entry.
TEST(DescriptionLoadTest, LongLinesStayWhole) {
  const std::string longText(300, 'a');
  const std::string longCont(700, 'b');
  const std::string bytes = Dos({"LONG.ZIP      " + longText, " >" + longCont, "NEXT.ZIP      x"});
  Loaded l(bytes, Style('N', "", '>', 1));
  const auto& e = l.list.entries();
  ASSERT_EQ(e.size(), 2u);
  ExpectEntry(e[0], "LONG.ZIP", 0, {longText, longCont});
  EXPECT_EQ(e[1].name, "NEXT.ZIP");
  EXPECT_EQ(l.Saved(), bytes);
}

// Names longer than 12 and blocks of more than 32 lines are kept; code page 437 bytes pass.
TEST(DescriptionLoadTest, LongNamesManyLinesAndHighBytes) {
  std::string bytes = Dos({"A_VERY_LONG_FILE_NAME_INDEED.TAR.GZ  Gr\x81\xE1" "e aus M\x81nchen \xC9\xCD\xBB"});
  for (int i = 0; i < 40; ++i) bytes += " >line " + std::to_string(i) + "\r\n";
  for (int i = 0; i < 40; ++i) bytes += "  comment " + std::to_string(i) + "\r\n";
  Loaded l(bytes, Style('N', "", '>', 1));
  const auto& e = l.list.entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].name, "A_VERY_LONG_FILE_NAME_INDEED.TAR.GZ");
  EXPECT_EQ(e[0].lines.size(), 41u);
  EXPECT_EQ(e[0].lines[0], "Gr\x81\xE1" "e aus M\x81nchen \xC9\xCD\xBB");
  EXPECT_EQ(e[1].lines.size(), 40u);
  EXPECT_EQ(l.Saved(), bytes);
}

// LF-only line ends and a missing final line end read the same; the save writes CR LF.
TEST(DescriptionLoadTest, UnixLineEndsAndNoFinalLineEnd) {
  Loaded l("A.ZIP         one\n >two\nB.ZIP         three", Style('N', "", '>', 1));
  const auto& e = l.list.entries();
  ASSERT_EQ(e.size(), 2u);
  ExpectEntry(e[0], "A.ZIP", 0, {"one", "two"});
  ExpectEntry(e[1], "B.ZIP", 0, {"three"});
  EXPECT_EQ(l.Saved(), Dos({"A.ZIP         one", " >two", "B.ZIP         three"}));
}

// The marker line decides where new entries go.
TEST(DescriptionLoadTest, MarkerPositions) {
  struct Case {
    std::string bytes;
    char type;
    size_t insertion;
  };
  const Case cases[] = {
      // Between two entries: after the entry before it (the marker starts a comment block).
      {Dos({"A.ZIP  a", " @=>", "B.ZIP  b"}), '>', 1},
      // Continuing a comment block: after that block.
      {Dos({"  header", " @=>", "A.ZIP  a"}), '>', 1},
      // Without a continuation character it continues the entry above: after that entry.
      {Dos({"A.ZIP  a", " @=>", "B.ZIP  b"}), '*', 1},
      // The last of several markers counts.
      {Dos({"A.ZIP  a", " @=>", "B.ZIP  b", " @=>", "C.ZIP  c"}), '>', 3},
      // No marker: at the end.
      {Dos({"A.ZIP  a", "B.ZIP  b"}), '>', 2},
      // Something else than exactly the marker is an ordinary comment.
      {Dos({"A.ZIP  a", " @=> ", "B.ZIP  b"}), '>', 3},
  };
  for (const Case& c : cases) {
    Loaded l(c.bytes, Style('N', "", c.type, 1));
    EXPECT_EQ(l.list.insertionIndex(), c.insertion) << c.bytes;
  }
}

TEST(DescriptionLoadTest, MissingFileIsCreatedEmptyAndLowerCaseNameIsFound) {
  ScratchDir area;
  {
    DescriptionList list;
    EXPECT_EQ(list.OpenDescriptions(area / "FILES.BBS", Style('N', "", '>', 1)), 1);
    EXPECT_TRUE(list.entries().empty());
    EXPECT_TRUE(area.Exists("FILES.BBS"));
    EXPECT_EQ(area.Get("FILES.BBS"), "");
  }
  ScratchDir other;
  other.Put("files.bbs", Dos({"A.ZIP         a"}));
  DescriptionList list;
  EXPECT_EQ(list.OpenDescriptions(other / "FILES.BBS", Style('N', "", '>', 1)), 1);
  EXPECT_EQ(list.entries().size(), 1u);
  EXPECT_FALSE(other.Exists("FILES.BBS"));  // no second list beside the BBS's own
  EXPECT_EQ(list.path(), other / "files.bbs");
  EXPECT_EQ(list.backupPath(), other / "files.bak");
}

TEST(DescriptionLoadTest, UnreadableListIsMarkedLoadFailed) {
  ScratchDir area;
  area.MakeDir("FILES.BBS");  // a directory where the list should be
  DescriptionList list;
  EXPECT_EQ(list.OpenDescriptions(area / "FILES.BBS", Style('N', "", '>', 1)), -1);
  EXPECT_TRUE(list.loadFailed());
  EXPECT_TRUE(list.entries().empty());
  DescriptionList nowhere;
  EXPECT_EQ(nowhere.OpenDescriptions(area / "NO/SUCH/DIR/FILES.BBS", Style('N', "", '>', 1)), -1);
  EXPECT_FALSE(area.Exists("NO"));
}

TEST(BackupPathTest, ExtensionReplacedOrAdded) {
  EXPECT_EQ(BackupPathOf("/bbs/files/FILES.BBS"), "/bbs/files/FILES.BAK");
  EXPECT_EQ(BackupPathOf("/bbs/files/DESCRIPT"), "/bbs/files/DESCRIPT.BAK");
  EXPECT_EQ(BackupPathOf("/bbs/fi.les/DESCRIPT"), "/bbs/fi.les/DESCRIPT.BAK");
  EXPECT_EQ(BackupPathOf("C:\\FILES\\FILES.BBS"), "C:\\FILES\\FILES.BAK");
  EXPECT_EQ(BackupPathOf("/bbs/files.bbs"), "/bbs/files.bak");
  EXPECT_EQ(BackupPathOf("/bbs/descript"), "/bbs/descript.bak");
  EXPECT_EQ(BackupPathOf("/bbs/A.B.LST"), "/bbs/A.B.BAK");
}

// Loading only some names must give exactly the entries a full load gives for them, in
// the same order, whatever surrounds them in the list.
TEST(DescriptionLoadTest, NamedLoadMatchesFullLoad) {
  struct Case {
    const char* what;
    std::string bytes;
    DescriptionStyle style;
    std::vector<std::string> names;
  };
  const std::vector<std::string> someNames = {"FOO", "foo.zip", "BAR.TXT", "ABSENT.ZIP", "DUP.ARJ"};
  const std::vector<Case> cases = {
      {"plain lines, CR LF, comments, lower-case names, a prefix name",
       Dos({"-- Files of the week --", "", "foo.zip  The full name", " second plain line", "   indented third",
            "FOO Only the prefix", "Foo.Zip.Old not this one", " a comment? no: continuation", "",
            " comment after a blank line", " @=>", "bar.txt\tafter a tab", "other.zip FOO.ZIP BAR.TXT in text",
            "DUP.ARJ first", "DUP.ARJ second", "  more of the second"}),
       Style('N', "", '*', 1), someNames},
      {"continuation character and counters, LF only, Ctrl-Z end",
       "FOO.ZIP [ 12] First\n" + Spaces(31) + "|second\n" + Spaces(31) + "||doubled\n" +
           "  not continued: a comment\n  |comment too\nBAR.TXT [3] Bar\n    | bar two\nBAR.TXT\n" +
           std::string(1, '\x1a') + "FOO This is past the end\r\n",
       Style('Y', "[00]", '|', 31), someNames},
      {"each other continuation character, entry at the end without line end",
       Dos({"FOO > one", "  >two", "  >>three", "  ]not this style"}) + "FOO.ZIP\r",
       Style('N', "", '>', 2), someNames},
      {"the ] and + characters with a blank after the name only",
       Dos({"FOO ", " ]a", " +b", "FOO.ZIP]no blank, other name", "foo.zip  x", " ]y"}),
       Style('N', "", ']', 1), someNames},
      {"a carriage return inside a line is part of the name",
       "FOO\rX one\r\nFOO two\r\n\r\n", Style('N', "", '*', 1), someNames},
      {"a name list that matches everything",
       Dos({"A.ZIP a", "B.ZIP b", " b2", "; comment", "C.ZIP"}), Style('N', "", '*', 1),
       {"c.zip", "A.ZIP", "B.ZIP"}},
  };
  // A few names are searched for one by one, many are matched line by line: both ways.
  std::vector<std::string> padding;
  for (int i = 0; i < 8; ++i) padding.push_back("NONE" + std::to_string(i) + ".ZIP");
  for (const Case& c : cases) {
    for (bool padded : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (padded ? ", many names" : ""));
      std::vector<std::string> names = c.names;
      if (padded) names.insert(names.end(), padding.begin(), padding.end());
      ScratchDir area;
      area.Put("FILES.BBS", c.bytes);
      DescriptionList full;
      ASSERT_EQ(full.ReadDescriptions(area / "FILES.BBS", c.style), 1);
      DescriptionList named;
      ASSERT_EQ(named.ReadDescriptions(area / "files.bbs", c.style, &names), 1);
      std::vector<const DescriptionEntry*> expected;
      for (const DescriptionEntry& e : full.entries()) {
        const bool wanted = std::any_of(c.names.begin(), c.names.end(),
                                        [&e](const std::string& n) { return EqualsNoCase(n, e.name); });
        if (e.kind == kFileEntry && wanted) expected.push_back(&e);
      }
      ASSERT_EQ(named.entries().size(), expected.size());
      EXPECT_FALSE(expected.empty());
      for (size_t i = 0; i < expected.size(); ++i) {
        const DescriptionEntry& got = named.entries()[i];
        EXPECT_EQ(got.kind, kFileEntry);
        EXPECT_EQ(got.name, expected[i]->name);
        EXPECT_EQ(got.counter, expected[i]->counter) << got.name;
        EXPECT_EQ(got.lines, expected[i]->lines) << got.name;
      }
    }
  }
}

}  // namespace
}  // namespace ktb

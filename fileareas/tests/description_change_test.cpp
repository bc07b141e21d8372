// Changing description lists: put, replace, remove, rename, the backup, and the cases
// where nothing may be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "fileareas/descriptions.h"
#include "fileareas/results.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::Dos;
using testing::ScratchDir;

// kLora: counters on in the "[  0]" form (width 3, blank-padded), '>' continuation lines after 31
// blanks. kPlain: counters off and plain continuation lines.
const DescriptionStyle kLora = DeriveDescriptionStyle('Y', "[  0]", '>', 31);
const DescriptionStyle kPlain = DeriveDescriptionStyle('N', "", '*', 1);

class DescriptionChangeTest : public ::testing::Test {
 protected:
  DescriptionList Open(const std::string& bytes, const DescriptionStyle& style) {
    area_.Put("FILES.BBS", bytes);
    DescriptionList list;
    EXPECT_EQ(list.OpenDescriptions(area_ / "FILES.BBS", style), 1);
    return list;
  }
  // Each change writes the list at once, so the tests read the file right after each call without
  // saving.
  std::string Disk() const { return area_.Get("FILES.BBS"); }
  ScratchDir area_;
};

TEST_F(DescriptionChangeTest, NewEntryGoesAfterTheMarkerBlockOrAtTheEnd) {
  DescriptionList list = Open(Dos({"A.ZIP        [  1] a", " @=>", "B.ZIP        [  2] b"}), kLora);
  // Both new entries land between A.ZIP and the marker block. The lower-case name is stored
  // upper-case, and new counters start at "[  0]".
  EXPECT_EQ(list.PutDescription("n.zip", "New file"), 1);
  EXPECT_EQ(list.PutDescription("M.ZIP", "Newer file"), 1);
  EXPECT_EQ(Disk(), Dos({"A.ZIP        [  1] a", "M.ZIP        [  0] Newer file", "N.ZIP        [  0] New file", " @=>",
                         "B.ZIP        [  2] b"}));

  DescriptionList end = Open(Dos({"A.ZIP        [  1] a"}), kLora);
  // Without a marker, a new entry goes to the end.
  EXPECT_EQ(end.PutDescription("Z.ZIP", "last"), 1);
  EXPECT_EQ(Disk(), Dos({"A.ZIP        [  1] a", "Z.ZIP        [  0] last"}));
}

// Three lines with ">" and indent 31: the name line and two continuation lines.
TEST_F(DescriptionChangeTest, MultiLineDescriptionLayout) {
  DescriptionList list = Open("", kLora);
  // '\r' separates description lines. Under kLora each continuation line is 31 blanks followed by
  // '>'.
  EXPECT_EQ(list.PutDescription("TOOL.ZIP", "Line one\rLine two\rLine three"), 1);
  const std::string indent(31, ' ');
  EXPECT_EQ(Disk(), Dos({"TOOL.ZIP     [  0] Line one", indent + ">Line two", indent + ">Line three"}));

  DescriptionList plain = Open("", kPlain);
  // In plain style a line gets one blank of indent, but a line that already starts with blanks is
  // kept as it is.
  EXPECT_EQ(plain.PutDescription("TOOL.ZIP", "Line one\rLine two\r  indented already"), 1);
  EXPECT_EQ(Disk(), Dos({"TOOL.ZIP      Line one", " Line two", "  indented already"}));
}

TEST_F(DescriptionChangeTest, ReplacingKeepsThePositionAndTakesTheNewCounter) {
  DescriptionList list = Open(Dos({"A.ZIP        [  9] old a", " >more", "B.ZIP        [  4] b"}), kLora);
  // The old continuation line goes away. A counter at the start of the new text ("[ 12]") becomes
  // the entry's counter.
  EXPECT_EQ(list.PutDescription("a.zip", "[ 12] new a"), 1);
  EXPECT_EQ(Disk(), Dos({"A.ZIP        [ 12] new a", "B.ZIP        [  4] b"}));
  // New text without a counter resets the counter to 0; the old 4 is not kept.
  EXPECT_EQ(list.PutDescription("B.ZIP", "plain b"), 1);
  EXPECT_EQ(Disk(), Dos({"A.ZIP        [ 12] new a", "B.ZIP        [  0] plain b"}));
}

TEST_F(DescriptionChangeTest, BackupIsTheListAsLoadedWrittenOncePerLoad) {
  const std::string original = Dos({"A.ZIP        [  1] a", "B.ZIP"});
  DescriptionList list = Open(original, kLora);
  EXPECT_FALSE(area_.Exists("FILES.BAK"));
  EXPECT_EQ(list.PutDescription("C.ZIP", "c"), 1);
  EXPECT_TRUE(list.backupWritten());
  // A rewrite of the list as loaded, not a byte copy.
  const std::string asLoaded = Dos({"A.ZIP        [  1] a", "B.ZIP        [  0] "});
  EXPECT_EQ(area_.Get("FILES.BAK"), asLoaded);
  EXPECT_EQ(list.RemoveDescription("A.ZIP"), 1);
  // The second change leaves the backup as it was after the first one.
  EXPECT_EQ(area_.Get("FILES.BAK"), asLoaded);
  EXPECT_EQ(Disk(), Dos({"B.ZIP        [  0] ", "C.ZIP        [  0] c"}));
}

TEST_F(DescriptionChangeTest, BackupOfAListWithoutExtension) {
  area_.Put("DESCRIPT", Dos({"A.ZIP         a"}));
  DescriptionList list;
  ASSERT_EQ(list.OpenDescriptions(area_ / "DESCRIPT", kPlain), 1);
  EXPECT_EQ(list.RemoveDescription("A.ZIP"), 1);
  // A list name without an extension gets ".BAK" appended. Removing the only entry leaves an empty
  // file.
  EXPECT_EQ(area_.Get("DESCRIPT.BAK"), Dos({"A.ZIP         a"}));
  EXPECT_EQ(area_.Get("DESCRIPT"), "");
}

TEST_F(DescriptionChangeTest, RemoveAndRename) {
  DescriptionList list = Open(Dos({"A.ZIP        [  3] a", "  note", "B.ZIP        [  1] b"}), kLora);
  // An unknown name returns 0 and writes nothing, not even a backup.
  EXPECT_EQ(list.RemoveDescription("X.ZIP"), 0);
  EXPECT_FALSE(area_.Exists("FILES.BAK"));  // nothing changed, nothing written
  EXPECT_EQ(list.RenameDescription("a.zip", "Renamed.Zip"), 1);
  EXPECT_EQ(list.RenameDescription("X.ZIP", "Y.ZIP"), 0);
  // A rename keeps the new name's case as given, and the indented comment stays under the entry.
  EXPECT_EQ(Disk(), Dos({"Renamed.Zip  [  3] a", "  note", "B.ZIP        [  1] b"}));
  EXPECT_EQ(list.RemoveDescription("B.ZIP"), 1);
  EXPECT_EQ(Disk(), Dos({"Renamed.Zip  [  3] a", "  note"}));
  // The lookup ignores case and returns the entry's index.
  EXPECT_EQ(list.FindDescription("RENAMED.ZIP"), 0);
}

TEST_F(DescriptionChangeTest, RemovingEntriesBeforeTheMarkerKeepsItsPlace) {
  DescriptionList list = Open(Dos({"A.ZIP  a", "B.ZIP  b", " @=>", "C.ZIP  c"}), kPlain);
  // Plain: the marker continues B; new files go after B.
  EXPECT_EQ(list.RemoveDescription("A.ZIP"), 1);
  EXPECT_EQ(list.PutDescription("N.ZIP", "n"), 1);
  // Once A.ZIP is gone, B.ZIP and its marker line give the insertion point, so N.ZIP follows the
  // marker.
  EXPECT_EQ(Disk(), Dos({"B.ZIP         b", " @=>", "N.ZIP         n", "C.ZIP         c"}));
}

TEST_F(DescriptionChangeTest, PutEntryCopiesNameLinesAndCounter) {
  DescriptionList list = Open("", kLora);
  DescriptionEntry e;
  e.name = "copy.zip";
  e.counter = 77;
  e.lines = {"first", "second"};
  EXPECT_EQ(list.PutDescriptionEntry(e), 1);
  // The name is upper-cased, and the given counter 77 is written instead of 0.
  EXPECT_EQ(Disk(), Dos({"COPY.ZIP     [ 77] first", std::string(31, ' ') + ">second"}));
  // A ready entry cannot forge entries either: what ends a line or the list becomes a
  // blank; other bytes are kept as the list they came from had them.
  DescriptionEntry forged;
  forged.name = "EVIL.ZIP";
  // Line feed, Ctrl-Z and NUL become blanks while the tab is kept. A '\r' inside a line becomes a
  // blank, not a line break.
  forged.lines = {std::string("one\nFORGED.ZIP fake\x1A" "cut\0x\ty", 27), "two\rthree"};
  EXPECT_EQ(list.PutDescriptionEntry(forged), 1);
  EXPECT_EQ(Disk(), Dos({"COPY.ZIP     [ 77] first", std::string(31, ' ') + ">second",
                         "EVIL.ZIP     [  0] one FORGED.ZIP fake cut x\ty",
                         std::string(31, ' ') + ">two three"}));
  DescriptionList again;
  ASSERT_EQ(again.OpenDescriptions(area_ / "FILES.BBS", kLora), 1);
  EXPECT_EQ(again.entries().size(), 2u);
  // Reading the list again finds two entries and no forged one.
  EXPECT_EQ(again.FindDescription("FORGED.ZIP"), -1);

  DescriptionEntry comment;
  comment.kind = kCommentBlock;
  comment.name = "X";
  // Comment blocks cannot be put through this call; it returns -1.
  EXPECT_EQ(list.PutDescriptionEntry(comment), -1);
}

// Text from outside cannot forge entries or end the list early for other readers.
TEST_F(DescriptionChangeTest, ControlCharactersBecomeBlanks) {
  DescriptionList list = Open(Dos({"A.ZIP         a"}), kPlain);
  // Through PutDescription the tab and DEL become blanks too, unlike in PutDescriptionEntry above.
  static constexpr char kRaw[] = "evil\nFORGED.ZIP fake\x1A" "cut\0here\tend\x7F";
  const std::string text(kRaw, sizeof kRaw - 1);
  EXPECT_EQ(list.PutDescription("B.ZIP", text), 1);
  EXPECT_EQ(Disk(), Dos({"A.ZIP         a", "B.ZIP         evil FORGED.ZIP fake cut here end "}));
  DescriptionList again;
  ASSERT_EQ(again.OpenDescriptions(area_ / "FILES.BBS", kPlain), 1);
  EXPECT_EQ(again.entries().size(), 2u);
  EXPECT_EQ(again.FindDescription("FORGED.ZIP"), -1);
}

TEST_F(DescriptionChangeTest, NamesNoLineCanHoldAreRefused) {
  DescriptionList list = Open(Dos({"A.ZIP         a"}), kPlain);
  // Names with a blank, empty names and names with a line feed are refused with -1, and nothing is
  // written.
  EXPECT_EQ(list.PutDescription("TWO WORDS.ZIP", "x"), -1);
  EXPECT_EQ(list.PutDescription("", "x"), -1);
  EXPECT_EQ(list.PutDescription(std::string("A\nB", 3), "x"), -1);
  EXPECT_EQ(list.RenameDescription("A.ZIP", "NEW NAME"), -1);
  EXPECT_FALSE(area_.Exists("FILES.BAK"));
  EXPECT_EQ(Disk(), Dos({"A.ZIP         a"}));
}

// A list that could not be read is never written: it would replace the real one.
TEST_F(DescriptionChangeTest, ListWhoseLoadFailedIsNeverWritten) {
  // The list is a symlink into a directory that does not exist, so loading fails.
  std::filesystem::create_symlink(area_ / "gone/FILES.BBS", area_ / "FILES.BBS");
  DescriptionList list;
  ASSERT_EQ(list.OpenDescriptions(area_ / "FILES.BBS", kLora), -1);
  EXPECT_EQ(list.PutDescription("A.ZIP", "a"), DescriptionList::kUnreadable);
  EXPECT_EQ(list.RemoveDescription("A.ZIP"), DescriptionList::kUnreadable);
  EXPECT_EQ(list.RenameDescription("A.ZIP", "B.ZIP"), DescriptionList::kUnreadable);
  EXPECT_FALSE(list.SaveDescriptions());
  EXPECT_TRUE(std::filesystem::is_symlink(area_ / "FILES.BBS"));
  EXPECT_FALSE(area_.Exists("FILES.BAK"));
}

TEST_F(DescriptionChangeTest, WriteFailureIsReported) {
  const std::string dir = area_.MakeDir("sub");
  area_.Put("sub/FILES.BBS", Dos({"A.ZIP         a"}));
  DescriptionList list;
  ASSERT_EQ(list.OpenDescriptions(dir + "/FILES.BBS", kPlain), 1);
  std::filesystem::remove_all(dir);
  // Once the directory is gone after loading, the write fails with kWriteFailed, and the directory
  // is not created again.
  EXPECT_EQ(list.PutDescription("B.ZIP", "b"), DescriptionList::kWriteFailed);
  EXPECT_FALSE(area_.Exists("sub"));
}

TEST_F(DescriptionChangeTest, SetDescriptionSplitsAtBarsAndReports) {
  area_.Put("TOOL.ZIP", "data");
  area_.Put("FILES.BBS", Dos({"OTHER.ZIP    [  2] other"}));
  FileAreaSettings settings;
  settings.style = kLora;
  CollectingLineSink report;
  // '|' splits the text into lines. The lower-case path finds TOOL.ZIP, and the entry takes the
  // file's own name.
  EXPECT_EQ(SetDescription(area_ / "tool.zip", "First part|Second part", 0, settings, &report), 1);
  EXPECT_EQ(Disk(), Dos({"OTHER.ZIP    [  2] other", "TOOL.ZIP     [  0] First part",
                         std::string(31, ' ') + ">Second part"}));
  EXPECT_EQ(SetDescription(area_ / "TOOL.ZIP", "Replaced", 0, settings, &report), 1);
  EXPECT_EQ(SetDescription(area_ / "TOOL.ZIP", "Quietly", kOpQuiet, settings, &report), 1);
  // The quiet call adds no progress line, so only two lines were collected.
  EXPECT_EQ(report.lines(), (std::vector<std::string>{"Adding description to 'TOOL.ZIP'...",
                                                      "Replacing description to 'TOOL.ZIP'..."}));
  EXPECT_EQ(Disk(), Dos({"OTHER.ZIP    [  2] other", "TOOL.ZIP     [  0] Quietly"}));
}

TEST_F(DescriptionChangeTest, SetDescriptionOfAMissingFileChangesNothing) {
  area_.Put("FILES.BBS", Dos({"A.ZIP         a"}));
  FileAreaSettings settings;
  CollectingLineSink report;
  EXPECT_EQ(SetDescription(area_ / "NOPE.ZIP", "x", 0, settings, &report), kFileOpNotFound);
  // A directory path counts as not found too, and no line is reported.
  EXPECT_EQ(SetDescription(area_.path(), "x", 0, settings, &report), kFileOpNotFound);
  EXPECT_TRUE(report.lines().empty());
  EXPECT_FALSE(area_.Exists("FILES.BAK"));
}

TEST_F(DescriptionChangeTest, SetDescriptionWithAnUnreadableList) {
  area_.Put("A.ZIP", "data");
  area_.MakeDir("FILES.BBS");
  FileAreaSettings settings;
  // The list's path is a directory, so the list cannot be read; a null report is accepted.
  EXPECT_EQ(SetDescription(area_ / "A.ZIP", "x", kOpQuiet, settings, nullptr), kFileOpNoDescriptionList);
}

}  // namespace
}  // namespace ktb

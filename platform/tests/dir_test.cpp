/*
 * Checks directory listing and manipulation against a real scratch tree. Names are looked up
 * without regard to case, listings are filtered by kind, hidden flag and DOS-style wildcard
 * pattern and sorted by upper-cased name, and each entry carries DOS attributes, date and time.
 * The raw listing and tree removal are checked to report links as links and never follow them. The
 * fixture lays out one directory with mixed-case regular files, a dot file, a name with a newline,
 * a subdirectory and a FIFO, so each filter has something to leave out.
 */
#include "platform/dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::ExistsRaw;
using testing::MakeDirRaw;
using testing::ScopedChdir;
using testing::ScopedTimeZone;
using testing::ScratchDir;
using testing::WriteRaw;

// Reduces a listing to its stored names, in listing order, for whole-list comparison.
std::vector<std::string> Names(const std::vector<DirEntry>& list) {
  std::vector<std::string> out;
  for (const DirEntry& e : list) out.push_back(e.name);
  return out;
}

using Strings = std::vector<std::string>;

// Area/
//   b.zip  A.ZIP  c.Txt  readme  _under.txt  .hidden  "bad\nname"  Sub/  fifo
class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDirRaw(dir_ / "Area");
    WriteRaw(dir_ / "Area/b.zip", "bb");
    WriteRaw(dir_ / "Area/A.ZIP", "a");
    WriteRaw(dir_ / "Area/c.Txt", "ccc");
    WriteRaw(dir_ / "Area/readme", "");
    WriteRaw(dir_ / "Area/_under.txt", "u");
    WriteRaw(dir_ / "Area/.hidden", "h");
    WriteRaw(dir_ / "Area/bad\nname", "x");
    MakeDirRaw(dir_ / "Area/Sub");
    // A FIFO is neither a regular file nor a directory, so it checks that listings leave other
    // kinds out.
    ASSERT_EQ(0, ::mkfifo((dir_ / "Area/fifo").c_str(), 0644));
  }
  ScratchDir dir_;
};

TEST_F(ListTest, FilesSortedByUpperName) {
  // The directory is given in the wrong case and still found; the default lists only visible
  // regular files, so .hidden, the newline name, Sub and fifo are absent.
  const auto list = ListDirectory(dir_ / "AREA");
  // '_' sorts after the letters once names are upper-cased.
  EXPECT_EQ(Names(list), (Strings{"A.ZIP", "b.zip", "c.Txt", "readme", "_under.txt"}));
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[1].upperName, "B.ZIP");
  EXPECT_EQ(list[1].size, 2u);
  EXPECT_FALSE(list[1].isDir);
  // Regular files carry the archive bit and neither the directory nor the hidden bit.
  EXPECT_EQ(list[1].attrib & kAttrArchive, kAttrArchive);
  EXPECT_EQ(list[1].attrib & (kAttrDirectory | kAttrHidden), 0);
}

TEST_F(ListTest, FlagsChooseKinds) {
  EXPECT_EQ(Names(ListDirectory(dir_ / "Area", "*.*", kListDirs)), (Strings{"Sub"}));
  const auto both = ListDirectory(dir_ / "Area", "*.*", kListFilesAndDirs);
  // Sub upper-cases to SUB, which sorts after README and before _UNDER.TXT, so it lands at index
  // 4.
  EXPECT_EQ(Names(both), (Strings{"A.ZIP", "b.zip", "c.Txt", "readme", "Sub", "_under.txt"}));
  EXPECT_TRUE(both[4].isDir);
  EXPECT_EQ(both[4].attrib & kAttrDirectory, kAttrDirectory);
  const auto hidden = ListDirectory(dir_ / "Area", "*.*", kListFiles | kListHidden);
  // '.' (46) sorts before every letter, so the dot file comes first, and it is marked hidden.
  EXPECT_EQ(Names(hidden), (Strings{".hidden", "A.ZIP", "b.zip", "c.Txt", "readme", "_under.txt"}));
  EXPECT_EQ(hidden[0].attrib & kAttrHidden, kAttrHidden);
}

TEST_F(ListTest, Patterns) {
  EXPECT_EQ(Names(ListDirectory(dir_ / "Area", "*.zip")), (Strings{"A.ZIP", "b.zip"}));
  // '*.' matches only names with no extension; the newline name is never listed, and Sub and fifo
  // are not regular files.
  EXPECT_EQ(Names(ListDirectory(dir_ / "Area", "*.")), (Strings{"readme"}));
  // A pattern without wildcards matches one name without regard to case.
  EXPECT_EQ(Names(ListDirectory(dir_ / "Area", "C.TXT")), (Strings{"c.Txt"}));
  EXPECT_TRUE(ListDirectory(dir_ / "Area", "none.*").empty());
  EXPECT_TRUE(ListDirectory(dir_ / "Missing").empty());
}

TEST_F(ListTest, MatchingSplitsDirectoryAndPattern) {
  const std::string area = dir_ / "area";
  EXPECT_EQ(Names(ListMatching(area + "/*.ZIP")), (Strings{"A.ZIP", "b.zip"}));
  // Backslashes separate components as well as slashes, and each component is found in any case.
  EXPECT_EQ(Names(ListMatching(dir_.path() + "\\AREA\\*.zip")), (Strings{"A.ZIP", "b.zip"}));
  const Strings all{"A.ZIP", "b.zip", "c.Txt", "readme", "_under.txt"};
  EXPECT_EQ(Names(ListMatching(area)), all);        // an existing directory lists everything
  EXPECT_EQ(Names(ListMatching(area + "/")), all);
  EXPECT_EQ(Names(ListMatching(area + "/README")), (Strings{"readme"}));
  EXPECT_TRUE(ListMatching(area + "/none.txt").empty());
  EXPECT_TRUE(ListMatching(dir_ / "nodir/*.*").empty());
  ScopedChdir cd(dir_ / "Area");
  // A pattern with no directory part is looked up in the current directory, and an empty argument
  // lists all of it.
  EXPECT_EQ(Names(ListMatching("*.zip")), (Strings{"A.ZIP", "b.zip"}));
  EXPECT_EQ(Names(ListMatching("")), all);
}

TEST_F(ListTest, DosDateAndTimeOfModification) {
  ScopedTimeZone tz("UTC0");
  ASSERT_TRUE(SetFileTime(dir_ / "Area/b.zip", 1689428758));  // 2023-07-15 13:45:58
  const auto list = ListDirectory(dir_ / "Area", "B.ZIP");
  ASSERT_EQ(list.size(), 1u);
  // With the zone at UTC the DOS fields equal the packed UTC time: 0x6DBD is 13*2048 + 45*32 +
  // 58/2, while mtime keeps the plain seconds.
  EXPECT_EQ(list[0].dosDate, 0x56EF);
  EXPECT_EQ(list[0].dosTime, 0x6DBD);
  EXPECT_EQ(list[0].mtime, 1689428758);
}

TEST_F(ListTest, ReadOnlyAttribute) {
  // Removing every write bit turns on the read-only attribute; b.zip keeps its default mode and
  // lacks it.
  ASSERT_EQ(0, ::chmod((dir_ / "Area/c.Txt").c_str(), 0444));
  const auto list = ListDirectory(dir_ / "Area", "c.txt");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].attrib & kAttrReadOnly, kAttrReadOnly);
  EXPECT_EQ(ListDirectory(dir_ / "Area", "b.zip")[0].attrib & kAttrReadOnly, 0);
}

TEST_F(ListTest, StatEntry) {
  DirEntry e;
  // Each component is resolved in any case, and the entry reports the name as stored.
  ASSERT_TRUE(StatEntry(dir_ / "AREA/C.TXT", e));
  EXPECT_EQ(e.name, "c.Txt");
  EXPECT_EQ(e.upperName, "C.TXT");
  EXPECT_EQ(e.size, 3u);
  // A trailing slash on a directory is accepted, and the stored name comes back.
  ASSERT_TRUE(StatEntry(dir_ / "area/sub/", e));
  EXPECT_EQ(e.name, "Sub");
  EXPECT_TRUE(e.isDir);
  EXPECT_FALSE(StatEntry(dir_ / "area/none", e));
}

// An unpacked archive's directory: every entry with its own kind, a link never followed,
// and the whole tree removed without touching what a link points at.
TEST_F(ListTest, RawEntriesAndTreeRemovalNeverFollowLinks) {
  WriteRaw(dir_ / "Outside", "keep");
  MakeDirRaw(dir_ / "OutDir");
  WriteRaw(dir_ / "OutDir/inner", "keep");
  // One link points at a file outside the tree and one, placed inside Sub, at a directory outside
  // it, so removal must not pass through either.
  ASSERT_EQ(0, ::symlink((dir_ / "Outside").c_str(), (dir_ / "Area/link.txt").c_str()));
  ASSERT_EQ(0, ::symlink((dir_ / "OutDir").c_str(), (dir_ / "Area/Sub/linkdir").c_str()));
  WriteRaw(dir_ / "Area/Sub/deep", "d");
  std::vector<std::string> seen;
  for (const RawEntry& e : ListRawEntries(dir_ / "Area")) {
    const char kind = e.kind == EntryKind::kRegular ? 'f' : e.kind == EntryKind::kDirectory ? 'd'
                      : e.kind == EntryKind::kLink  ? 'l' : 'o';
    seen.push_back(std::string(1, kind) + e.name);
  }
  // Sorted here so the check does not depend on the order the listing returns.
  std::sort(seen.begin(), seen.end());
  // Every entry appears, hidden and newline names included, with the link as 'l' and the FIFO as
  // 'o'; nothing inside Sub is listed, so the listing does not descend.
  EXPECT_EQ(seen, (Strings{"dSub", "f.hidden", "fA.ZIP", "f_under.txt", "fb.zip", "fbad\nname", "fc.Txt",
                           "freadme", "llink.txt", "ofifo"}));
  EXPECT_TRUE(RemoveTree(dir_ / "Area"));
  EXPECT_FALSE(ExistsRaw(dir_ / "Area"));
  EXPECT_TRUE(ExistsRaw(dir_ / "Outside"));
  // The linked directory's contents survive, so RemoveTree removed the link itself rather than
  // what it points at.
  EXPECT_TRUE(ExistsRaw(dir_ / "OutDir/inner"));
  EXPECT_TRUE(RemoveTree(dir_ / "Area"));  // nothing left is success
}

TEST(Directories, MakeAndRemove) {
  ScratchDir dir;
  MakeDirRaw(dir / "Out");
  EXPECT_TRUE(MakeDirectory(dir / "OUT"));  // exists already, in another case
  EXPECT_FALSE(ExistsRaw(dir / "OUT"));
  // The parent is matched in any case and a backslash separates it from the new name, which is
  // created as given.
  EXPECT_TRUE(MakeDirectory(dir / "out\\New"));
  EXPECT_TRUE(ExistsRaw(dir / "Out/New"));
  // Every missing level is made; the existing Out is reused despite the case, and the trailing
  // slash is accepted.
  EXPECT_TRUE(MakeDirectories(dir / "OUT/a/b/c/"));
  EXPECT_TRUE(ExistsRaw(dir / "Out/a/b/c"));
  EXPECT_FALSE(MakeDirectory(dir / "none/x"));
  WriteRaw(dir / "file", "");
  // A regular file of that name in another case makes creation fail, not succeed.
  EXPECT_FALSE(MakeDirectory(dir / "FILE"));
  EXPECT_FALSE(MakeDirectories(dir / "file/x/y"));
  EXPECT_FALSE(RemoveDirectory(dir / "out/a"));  // not empty
  // Only the innermost empty directory goes; a and b remain.
  EXPECT_TRUE(RemoveDirectory(dir / "OUT/A/B/C"));
  EXPECT_FALSE(ExistsRaw(dir / "Out/a/b/c"));
  EXPECT_FALSE(RemoveDirectory(dir / "none"));
}

}  // namespace
}  // namespace ktb

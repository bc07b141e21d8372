// Copy, move, delete and rename of area files with their descriptions, on scratch areas.
#include "fileareas/file_ops.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "fileareas/descriptions.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::MTimeOf;
using testing::Dos;
using testing::ScratchDir;
using testing::SetMTime;
using Lines = std::vector<std::string>;

// Each test starts with two scratch areas. Area a holds three files, one stored in lower case on
// disk, and a FILES.BBS whose ONE.ZIP entry has a '>' continuation line. Area b holds a list with
// a single entry. The style is derived from the same counter form and '>' marker the lists use.
class FileOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.style = DeriveDescriptionStyle('Y', "[  0]", '>', 1);
    a_ = root_.MakeDir("a");
    b_ = root_.MakeDir("b");
    root_.Put("a/ONE.ZIP", "one");
    root_.Put("a/two.zip", "two two");
    root_.Put("a/NOTES.TXT", "notes");
    // TWO.ZIP is listed in upper case although the file on disk is two.zip, so every lookup below
    // must ignore case.
    root_.Put("a/FILES.BBS", Dos({"ONE.ZIP      [  4] First file", " >more about one", "TWO.ZIP      [ 17] Second file",
                                 "NOTES.TXT    [  0] Notes"}));
    root_.Put("b/FILES.BBS", Dos({"OLD.ZIP      [  1] Already here"}));
  }
  // A and B build full paths inside the two areas, while Get and Exists take paths relative to the
  // scratch root.
  std::string A(std::string_view name) const { return a_ + "/" + std::string(name); }
  std::string B(std::string_view name) const { return b_ + "/" + std::string(name); }
  std::string Get(std::string_view rel) const { return root_.Get(rel); }
  bool Exists(std::string_view rel) const { return root_.Exists(rel); }

  ScratchDir root_;
  std::string a_, b_;
  FileAreaSettings settings_;
  // Every progress line an operation reports is gathered here so tests can compare them exactly; a
  // sink built with a number holds only that many lines.
  CollectingLineSink report_;
};

TEST_F(FileOpsTest, CopyFileKeepsContentsDateAndTime) {
  const std::time_t past = testing::LocalTimeOf(2001, 7, 14, 10, 20, 31);
  SetMTime(A("ONE.ZIP"), past);
  // CopyFile returns 0 on success and gives the copy the source's modification time.
  EXPECT_EQ(CopyFile(A("ONE.ZIP"), B("COPY.ZIP")), 0);
  EXPECT_EQ(Get("b/COPY.ZIP"), "one");
  EXPECT_EQ(MTimeOf(B("COPY.ZIP")), past);
  // Overwriting a longer file leaves nothing of it behind.
  root_.Put("b/LONG.ZIP", std::string(5000, 'x'));
  // The destination is cut to the source's length, so 5000 bytes shrink to 3.
  EXPECT_EQ(CopyFile(A("ONE.ZIP"), B("LONG.ZIP")), 0);
  EXPECT_EQ(Get("b/LONG.ZIP"), "one");
}

TEST_F(FileOpsTest, CopyFileOfALargeFile) {
  // The file ends 17 bytes past a whole number of mebibytes, and each byte depends on its index,
  // so a dropped, repeated or misplaced chunk changes the result.
  std::string big(3 * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
  root_.Put("a/BIG.BIN", big);
  EXPECT_EQ(CopyFile(A("BIG.BIN"), B("BIG.BIN")), 0);
  EXPECT_TRUE(Get("b/BIG.BIN") == big);
}

TEST_F(FileOpsTest, CopyFileOntoItselfChangesNothing) {
  // Sameness is judged by the file, not by its spelling: a name that differs only in case, a path
  // through .. and a hard link all give kCopySameFile, and the contents survive.
  EXPECT_EQ(CopyFile(A("ONE.ZIP"), A("ONE.ZIP")), kCopySameFile);
  EXPECT_EQ(CopyFile(A("ONE.ZIP"), A("one.zip")), kCopySameFile);   // a case variant
  EXPECT_EQ(CopyFile(A("ONE.ZIP"), a_ + "/../a/ONE.ZIP"), kCopySameFile);  // another spelling
  std::filesystem::create_hard_link(A("ONE.ZIP"), A("LINK.ZIP"));
  EXPECT_EQ(CopyFile(A("ONE.ZIP"), A("LINK.ZIP")), kCopySameFile);
  EXPECT_EQ(Get("a/ONE.ZIP"), "one");
}

TEST_F(FileOpsTest, CopyFileErrors) {
  // Wildcards are refused in either the source or the destination.
  EXPECT_EQ(CopyFile(A("*.ZIP"), B("X.ZIP")), kFileOpWildcards);
  EXPECT_EQ(CopyFile(A("ONE.ZIP"), B("X?.ZIP")), kFileOpWildcards);
  EXPECT_EQ(CopyFile(A("NONE.ZIP"), B("X.ZIP")), kFileOpNotFound);
  // A directory as the source counts as not found. A destination inside a missing folder, or a
  // directory as destination, cannot be created, and none of these cases leave X.ZIP behind.
  EXPECT_EQ(CopyFile(a_, B("X.ZIP")), kFileOpNotFound);  // a directory is no file
  EXPECT_EQ(CopyFile(A("ONE.ZIP"), root_ / "missing/X.ZIP"), kFileOpCannotCreate);
  EXPECT_EQ(CopyFile(A("ONE.ZIP"), b_), kFileOpCannotCreate);
  EXPECT_FALSE(Exists("b/X.ZIP"));
}

// A copy whose reading fails removes its partial destination and leaves the source.
TEST_F(FileOpsTest, FailedCopyRemovesTheDestination) {
  // On Linux, reading /proc/self/mem from its start fails, so the read error comes after the
  // destination has already been created.
  EXPECT_EQ(CopyFile("/proc/self/mem", B("MEM.BIN")), kFileOpReadError);
  EXPECT_FALSE(Exists("b/MEM.BIN"));
}

TEST_F(FileOpsTest, ManyFilesToOneNameCopiesNothing) {
  // Several matches going to one file name are refused as a whole, so nothing is copied or
  // reported.
  EXPECT_EQ(CopyFiles(A("*.ZIP"), B("ONE.ZIP"), 0, settings_, &report_), kFileOpManyToOne);
  EXPECT_FALSE(Exists("b/ONE.ZIP"));
  EXPECT_TRUE(report_.lines().empty());
}

TEST_F(FileOpsTest, CopyWithDescriptions) {
  // The lower-case pattern still matches ONE.ZIP and two.zip. Each file's description is reported
  // and appended to the destination list, with its continuation line, before the file itself is
  // copied. The count returned is the number of files copied.
  EXPECT_EQ(CopyFiles(A("*.zip"), b_, kOpDescription, settings_, &report_), 2);
  EXPECT_EQ(report_.lines(), (Lines{"Copy: 'ONE.ZIP' description ...", "Copy: ONE.ZIP ...",
                                    "Copy: 'TWO.ZIP' description ...", "Copy: TWO.ZIP ..."}));
  EXPECT_EQ(Get("b/ONE.ZIP"), "one");
  EXPECT_EQ(Get("b/two.zip"), "two two");  // the name on disk is kept
  EXPECT_EQ(Get("b/FILES.BBS"), Dos({"OLD.ZIP      [  1] Already here", "ONE.ZIP      [  4] First file",
                                     " >more about one", "TWO.ZIP      [ 17] Second file"}));
  EXPECT_TRUE(Exists("a/ONE.ZIP"));
}

TEST_F(FileOpsTest, MoveWithDescriptionsCarriesTheCounter) {
  // A move copies the description and the file, then deletes the source description and then the
  // source file. The entry keeps its [ 17] counter in the new area.
  EXPECT_EQ(CopyFiles(A("TWO.ZIP"), b_, kOpMove | kOpDescription, settings_, &report_), 1);
  EXPECT_EQ(report_.lines(), (Lines{"Copy: 'TWO.ZIP' description ...", "Copy: TWO.ZIP ...",
                                    "Deleting 'TWO.ZIP' description ...", "Deleting TWO.ZIP ..."}));
  EXPECT_FALSE(Exists("a/two.zip"));
  EXPECT_EQ(Get("b/two.zip"), "two two");
  EXPECT_EQ(Get("b/FILES.BBS"), Dos({"OLD.ZIP      [  1] Already here", "TWO.ZIP      [ 17] Second file"}));
  EXPECT_EQ(Get("a/FILES.BBS"), Dos({"ONE.ZIP      [  4] First file", " >more about one", "NOTES.TXT    [  0] Notes"}));
}

TEST_F(FileOpsTest, MoveToANewNameInTheSameArea) {
  // Within one area the entry is removed and added again at the end under the new name, padded to
  // the same column. kOpQuiet suppresses every report line.
  EXPECT_EQ(CopyFiles(A("ONE.ZIP"), A("RENAMED.ZIP"), kOpMove | kOpDescription | kOpQuiet, settings_, &report_), 1);
  EXPECT_TRUE(report_.lines().empty());
  EXPECT_FALSE(Exists("a/ONE.ZIP"));
  EXPECT_EQ(Get("a/RENAMED.ZIP"), "one");
  EXPECT_EQ(Get("a/FILES.BBS"), Dos({"TWO.ZIP      [ 17] Second file", "NOTES.TXT    [  0] Notes",
                                     "RENAMED.ZIP  [  4] First file", " >more about one"}));
}

// Moving files onto themselves must never lose them or their descriptions.
TEST_F(FileOpsTest, MoveOntoItselfKeepsEverything) {
  const std::string list = Get("a/FILES.BBS");
  // Each way of moving onto the source moves nothing and returns 0, so the files and the list stay
  // exactly as they were: the same directory, a case variant, or a path through .. .
  EXPECT_EQ(CopyFiles(A("*.*"), a_, kOpMove | kOpDescription, settings_, &report_), 0);
  EXPECT_EQ(CopyFiles(A("ONE.ZIP"), A("one.zip"), kOpMove | kOpDescription, settings_, &report_), 0);
  EXPECT_EQ(CopyFiles(A("TWO.ZIP"), root_ / "a/../a", kOpMove, settings_, &report_), 0);
  EXPECT_EQ(Get("a/ONE.ZIP"), "one");
  EXPECT_EQ(Get("a/two.zip"), "two two");
  EXPECT_EQ(Get("a/NOTES.TXT"), "notes");
  EXPECT_EQ(Get("a/FILES.BBS"), list);
}

// A wildcard copy never takes the description list or its backup along.
TEST_F(FileOpsTest, WildcardsLeaveTheDescriptionListsAlone) {
  root_.Put("a/FILES.BAK", "backup");
  const std::string bList = Get("b/FILES.BBS");
  // Three files are copied: FILES.BBS and FILES.BAK are skipped when matched through a wildcard or
  // a bare directory.
  EXPECT_EQ(CopyFiles(a_, b_, 0, settings_, &report_), 3);
  EXPECT_EQ(Get("b/FILES.BBS"), bList);
  EXPECT_FALSE(Exists("b/FILES.BAK"));
  EXPECT_EQ(DeleteFiles(A("*.*"), 0, settings_, &report_), 3);
  EXPECT_TRUE(Exists("a/FILES.BBS"));
  EXPECT_TRUE(Exists("a/FILES.BAK"));
  // Named in full it is an ordinary file.
  EXPECT_EQ(CopyFiles(A("FILES.BBS"), B("A.LST"), 0, settings_, &report_), 1);
}

TEST_F(FileOpsTest, CopyStopsAtAMissingDescription) {
  root_.Put("a/UNDESC.ZIP", "u");
  // When descriptions are requested, a file with no entry is not copied at all.
  EXPECT_EQ(CopyFiles(A("UNDESC.ZIP"), b_, kOpDescription, settings_, &report_), kFileOpNoDescription);
  EXPECT_FALSE(Exists("b/UNDESC.ZIP"));
  std::filesystem::remove(A("FILES.BBS"));
  // A directory in place of the list makes the list unreadable, which is a separate error from a
  // missing entry.
  root_.MakeDir("a/FILES.BBS");
  EXPECT_EQ(CopyFiles(A("ONE.ZIP"), b_, kOpDescription, settings_, &report_), kFileOpNoDescriptionList);
  EXPECT_FALSE(Exists("b/ONE.ZIP"));
}

TEST_F(FileOpsTest, CopyStopsWhenTheReportIsFull) {
  CollectingLineSink small(1);
  // The sink takes one line. NOTES.TXT comes first in the sorted order, so it is reported and
  // copied, and then the copy stops with a count of 1.
  EXPECT_EQ(CopyFiles(A("*.*"), b_, 0, settings_, &small), 1);
  EXPECT_EQ(small.lines(), Lines{"Copy: NOTES.TXT ..."});
  EXPECT_TRUE(Exists("b/NOTES.TXT"));
  EXPECT_FALSE(Exists("b/ONE.ZIP"));
}

TEST_F(FileOpsTest, DeleteFiles) {
  // A pattern with no matches reports not found rather than a count of zero.
  EXPECT_EQ(DeleteFiles(A("*.ARJ"), 0, settings_, &report_), kFileOpNotFound);
  EXPECT_EQ(DeleteFiles(A("ONE.ZIP"), kOpDescription, settings_, &report_), 1);
  EXPECT_EQ(report_.lines(), (Lines{"Deleting 'ONE.ZIP' description ...", "Deleting ONE.ZIP ..."}));
  EXPECT_FALSE(Exists("a/ONE.ZIP"));
  EXPECT_EQ(Get("a/FILES.BBS"), Dos({"TWO.ZIP      [ 17] Second file", "NOTES.TXT    [  0] Notes"}));
  root_.Put("a/UNDESC.ZIP", "u");
  // A missing description stops the delete before the file is touched.
  EXPECT_EQ(DeleteFiles(A("UNDESC.ZIP"), kOpDescription, settings_, &report_), kFileOpNoDescription);
  EXPECT_TRUE(Exists("a/UNDESC.ZIP"));
  EXPECT_EQ(DeleteFiles(A("*.zip"), 0, settings_, &report_), 2);
  EXPECT_FALSE(Exists("a/two.zip"));
}

TEST_F(FileOpsTest, RenameFileAndDescription) {
  // The source may be named in any case. The file and its list entry both take the new name, and
  // the entry stays in its place with its counter and continuation line.
  EXPECT_EQ(RenameFile(A("one.zip"), "FIRST.ZIP", kOpRenameFile | kOpDescription, settings_, &report_), 1);
  EXPECT_EQ(report_.lines(), (Lines{"Renaming 'ONE.ZIP' description ...", "Renaming ONE.ZIP ..."}));
  EXPECT_EQ(Get("a/FIRST.ZIP"), "one");
  EXPECT_FALSE(Exists("a/ONE.ZIP"));
  EXPECT_EQ(Get("a/FILES.BBS"), Dos({"FIRST.ZIP    [  4] First file", " >more about one", "TWO.ZIP      [ 17] Second file",
                                     "NOTES.TXT    [  0] Notes"}));
  // The description alone.
  EXPECT_EQ(RenameFile(A("TWO.ZIP"), "Second.Zip", kOpDescription, settings_, nullptr), 1);
  EXPECT_TRUE(Exists("a/two.zip"));
  EXPECT_NE(Get("a/FILES.BBS").find("Second.Zip   [ 17] Second file"), std::string::npos);
}

TEST_F(FileOpsTest, RenameNeverReplacesAFile) {
  const std::string list = Get("a/FILES.BBS");
  // A target name that already exists, in any case, is refused before either the list or the file
  // changes, and nothing is reported.
  EXPECT_EQ(RenameFile(A("ONE.ZIP"), "TWO.ZIP", kOpRenameFile | kOpDescription, settings_, &report_),
            kFileOpAlreadyExists);
  EXPECT_EQ(RenameFile(A("ONE.ZIP"), "notes.txt", kOpRenameFile, settings_, &report_), kFileOpAlreadyExists);
  EXPECT_EQ(Get("a/ONE.ZIP"), "one");
  EXPECT_EQ(Get("a/two.zip"), "two two");
  EXPECT_EQ(Get("a/FILES.BBS"), list);
  EXPECT_TRUE(report_.lines().empty());
}

TEST_F(FileOpsTest, RenameErrors) {
  // The new name must be a plain name in the same directory. A parent reference, a subdirectory or
  // .. is treated as not found, and nothing appears outside the area.
  EXPECT_EQ(RenameFile(A("ONE.ZIP"), "../ESCAPE.ZIP", kOpRenameFile, settings_, &report_), kFileOpNotFound);
  EXPECT_EQ(RenameFile(A("ONE.ZIP"), "sub/X.ZIP", kOpRenameFile, settings_, &report_), kFileOpNotFound);
  EXPECT_EQ(RenameFile(A("ONE.ZIP"), "..", kOpRenameFile, settings_, &report_), kFileOpNotFound);
  EXPECT_EQ(RenameFile(A("ONE.ZIP"), "*.ZIP", kOpRenameFile, settings_, &report_), kFileOpWildcards);
  // Here a missing source gives a read error, unlike CopyFile, which gives a not-found code for
  // the same case.
  EXPECT_EQ(RenameFile(A("GONE.ZIP"), "X.ZIP", kOpRenameFile, settings_, &report_), kFileOpReadError);
  root_.Put("a/UNDESC.ZIP", "u");
  EXPECT_EQ(RenameFile(A("UNDESC.ZIP"), "X.ZIP", kOpRenameFile | kOpDescription, settings_, &report_),
            kFileOpNoDescription);
  EXPECT_TRUE(Exists("a/UNDESC.ZIP"));
  EXPECT_FALSE(Exists("ESCAPE.ZIP"));
}

TEST_F(FileOpsTest, CopyAndMoveDescriptions) {
  // A description can be copied under a new name with no file behind it, and it is appended after
  // the existing entry.
  EXPECT_EQ(CopyDescription(A("ONE.ZIP"), B("NEWNAME.ZIP"), 0, settings_, &report_), 1);
  EXPECT_EQ(Get("b/FILES.BBS"), Dos({"OLD.ZIP      [  1] Already here", "NEWNAME.ZIP  [  4] First file",
                                     " >more about one"}));
  // With kOpMove the source entry is deleted after it has been appended to the destination list.
  EXPECT_EQ(CopyDescription(A("TWO.ZIP"), b_, kOpMove, settings_, &report_), 1);
  EXPECT_EQ(report_.lines(), (Lines{"Copy: 'ONE.ZIP' description ...", "Copy: 'TWO.ZIP' description ...",
                                    "Deleting 'TWO.ZIP' description ..."}));
  EXPECT_EQ(Get("a/FILES.BBS"), Dos({"ONE.ZIP      [  4] First file", " >more about one", "NOTES.TXT    [  0] Notes"}));
  EXPECT_NE(Get("b/FILES.BBS").find("TWO.ZIP      [ 17] Second file"), std::string::npos);
  // An unknown name gives kFileOpNoDescription.
  EXPECT_EQ(CopyDescription(A("NONE.ZIP"), b_, 0, settings_, &report_), kFileOpNoDescription);
}

TEST_F(FileOpsTest, MovingADescriptionOntoItselfKeepsIt) {
  const std::string list = Get("a/FILES.BBS");
  // Moving a description onto its own area or a case variant still returns 1, but the list is left
  // unchanged.
  EXPECT_EQ(CopyDescription(A("ONE.ZIP"), a_, kOpMove, settings_, &report_), 1);
  EXPECT_EQ(CopyDescription(A("ONE.ZIP"), A("one.zip"), kOpMove, settings_, &report_), 1);
  EXPECT_EQ(Get("a/FILES.BBS"), list);
}

TEST_F(FileOpsTest, DeleteDescription) {
  EXPECT_EQ(DeleteDescription(A("NOTES.TXT"), 0, settings_, &report_), 1);
  EXPECT_EQ(report_.lines(), Lines{"Deleting 'NOTES.TXT' description ..."});
  EXPECT_TRUE(Exists("a/NOTES.TXT"));
  // The entry is already gone, so a second delete fails; kOpQuiet keeps even that attempt out of
  // the report.
  EXPECT_EQ(DeleteDescription(A("NOTES.TXT"), kOpQuiet, settings_, &report_), kFileOpNoDescription);
  EXPECT_EQ(report_.lines().size(), 1u);
}

}  // namespace
}  // namespace ktb

// Area listings, description searches and area snapshots, compared character by character.
#include "fileareas/listings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "config/areas.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::LocalTimeOf;
using testing::Dos;
using testing::ScratchDir;
using testing::SetMTime;
using Lines = std::vector<std::string>;

// A wrapped description continues under the description column, 33 characters in, after the name,
// size and date columns.
const std::string kIndent(33, ' ');

// The area holds two described files with fixed times, one of them stored in lower case, and an
// undescribed EXTRA.ZIP. Its list opens with a comment line, gives ARJ.EXE a continuation line,
// and has an entry for GONE.ZIP, which does not exist.
class ListingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.style = DeriveDescriptionStyle('Y', "[  0]", '>', 1);
    dir_ = root_.MakeDir("area");
    root_.Put("area/ARJ.EXE", std::string(1234, 'a'));
    root_.Put("area/pkz.exe", std::string(99, 'p'));
    root_.Put("area/EXTRA.ZIP", "x");
    SetMTime(dir_ + "/ARJ.EXE", LocalTimeOf(2023, 5, 6, 12, 34, 57));
    SetMTime(dir_ + "/pkz.exe", LocalTimeOf(2024, 1, 15, 8, 0, 0));
    root_.Put("area/FILES.BBS",
              Dos({"  ** Archivers **", "ARJ.EXE      [  3] ARJ archiver, a very long description that needs wrapping over "
                                        "more than one line",
                   " >second line", "PKZ.EXE      [  0] PKZip", "GONE.ZIP     [  1] This file is missing"}));
  }

  ScratchDir root_;
  std::string dir_;
  FileAreaSettings settings_;
  CollectingLineSink report_;
};

TEST_F(ListingsTest, WholeDirectoryListing) {
  // The count of 3 covers the described entries, GONE.ZIP included, but not the comment; EXTRA.ZIP
  // has no entry and is not shown. Long text wraps at word boundaries with the continuation text
  // joined on, and a missing file shows <Not Found> in place of its size and date.
  EXPECT_EQ(ListDescriptions(dir_, "", settings_, &report_), 3);
  EXPECT_EQ(report_.lines(), (Lines{
                                 "  ** Archivers **",
                                 "ARJ.EXE          1234 06-05-2023 ARJ archiver, a very long description that",
                                 kIndent + "needs wrapping over more than one line second",
                                 kIndent + "line",
                                 "PKZ.EXE            99 15-01-2024 PKZip",
                                 "GONE.ZIP         <Not Found>     This file is missing",
                             }));
}

TEST_F(ListingsTest, PatternListingSkipsCommentsAndMissingFiles) {
  // With a pattern only present matching files are listed, so the comment and GONE.ZIP drop out.
  // There are four lines because ARJ.EXE wraps onto three.
  EXPECT_EQ(ListDescriptions(dir_ + "/*.exe", "", settings_, &report_), 2);
  EXPECT_EQ(report_.lines().front(), "ARJ.EXE          1234 06-05-2023 ARJ archiver, a very long description that");
  EXPECT_EQ(report_.lines().back(), "PKZ.EXE            99 15-01-2024 PKZip");
  EXPECT_EQ(report_.lines().size(), 4u);
  report_.Clear();
  EXPECT_EQ(ListDescriptions(dir_ + "/PKZ.EXE", "", settings_, &report_), 1);
  EXPECT_EQ(ListDescriptions(dir_ + "/*.arc", "", settings_, &report_), 0);
  // A path that does not exist lists nothing and is not created.
  EXPECT_EQ(ListDescriptions(root_ / "nowhere", "", settings_, &report_), 0);
  EXPECT_FALSE(root_.Exists("nowhere"));
}

TEST_F(ListingsTest, DateListsFilesOnOrAfterTheDate) {
  // The date is given as day-month-year with a two- or four-digit year, and a file dated on that
  // very day counts.
  EXPECT_EQ(ListDescriptions(dir_, "01-01-24", settings_, &report_), 1);
  EXPECT_EQ(report_.lines(), Lines{"PKZ.EXE            99 15-01-2024 PKZip"});
  EXPECT_EQ(ListDescriptions(dir_, "15-01-24", settings_, nullptr), 1);
  EXPECT_EQ(ListDescriptions(dir_, "16-01-24", settings_, nullptr), 0);
  EXPECT_EQ(ListDescriptions(dir_, "06-05-2023", settings_, nullptr), 2);
  // Month ends compare as real dates: 31 January is before 1 February.
  SetMTime(dir_ + "/pkz.exe", LocalTimeOf(2024, 1, 31, 12, 0, 0));
  EXPECT_EQ(ListDescriptions(dir_, "01-02-24", settings_, nullptr), 0);
}

TEST_F(ListingsTest, ListingStopsWhenTheReportIsFull) {
  CollectingLineSink small(2);
  // Only the comment and the first ARJ.EXE line fit, and the count returned is 1.
  EXPECT_EQ(ListDescriptions(dir_, "", settings_, &small), 1);
  EXPECT_EQ(small.lines().size(), 2u);
}

TEST_F(ListingsTest, SearchMatchesDescriptionsOfPresentFiles) {
  // The search ignores case and also looks in continuation lines, and a match prints the whole
  // entry.
  EXPECT_EQ(SearchDescriptions(dir_ + "/*.*", "SECOND", settings_, &report_), 1);
  EXPECT_EQ(report_.lines(), (Lines{
                                 "ARJ.EXE          1234 06-05-2023 ARJ archiver, a very long description that",
                                 kIndent + "needs wrapping over more than one line second",
                                 kIndent + "line",
                             }));
  report_.Clear();
  EXPECT_EQ(SearchDescriptions(dir_ + "/*.*", "pkzip", settings_, &report_), 1);
  EXPECT_EQ(report_.lines(), Lines{"PKZ.EXE            99 15-01-2024 PKZip"});
  // Entries for missing files and comment lines are never matched, and an empty text matches both
  // present files.
  EXPECT_EQ(SearchDescriptions(dir_ + "/*.*", "missing", settings_, nullptr), 0);
  EXPECT_EQ(SearchDescriptions(dir_ + "/*.*", "Archivers", settings_, nullptr), 0);
  EXPECT_EQ(SearchDescriptions(dir_ + "/*.*", "", settings_, nullptr), 2);
}

// Each test runs with the scratch root as working directory, so the relative path in the area line
// resolves inside it; TearDown restores the previous directory.
class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(root_.path());
    root_.MakeDir("area/SUB");
    root_.MakeDir("work");
    root_.Put("area/ARJ.EXE", std::string(1234, 'a'));
    root_.Put("area/a_long_file_name.zip", "");
    root_.Put("area/FILES.BBS", Dos({"ARJ.EXE       archiver"}));
    SetMTime(root_ / "area/ARJ.EXE", LocalTimeOf(2023, 5, 6, 12, 34, 57));
    SetMTime(root_ / "area/FILES.BBS", LocalTimeOf(2022, 2, 2, 2, 2, 1));
    SetMTime(root_ / "area/SUB", LocalTimeOf(2024, 1, 15, 8, 0, 0));
  }
  void TearDown() override { std::filesystem::current_path(oldCwd_); }

  static void AddFilesArea(AreaList& areas) {
    ASSERT_EQ(areas.ParseAreaLine("$FILES,area,Files,0,N"), 0);
    ASSERT_GE(areas.AddRecord(), 0);
  }

  ScratchDir root_;
  std::filesystem::path oldCwd_;
  FileAreaSettings settings_;
};

TEST_F(SnapshotTest, WritesTheListCopyAndTheDirectoryLines) {
  AreaList areas;
  AddFilesArea(areas);
  // The snapshot's files take their name from SnapshotName, and the lower- and upper-case forms of
  // the area tag give the same name.
  EXPECT_EQ(SnapshotName("files"), "F16182E9");
  EXPECT_EQ(AreaSnapshot(areas, "files", root_ / "work", settings_), "F16182E9");
  EXPECT_EQ(root_.Get("work/F16182E9.BBS"), Dos({"ARJ.EXE       archiver"}));
  // Seconds are the DOS two-second field taken as seconds (57 s -> 28).
  EXPECT_EQ(root_.Get("work/F16182E9.DIR"), "ARJ.EXE            1234 64564954\r\n"
                                            "FILES.BBS            24 61F9E618\r\n"
                                            "SUB                  -1 65A4E600\r\n");
}

TEST_F(SnapshotTest, UnknownAreaWritesNothing) {
  AreaList areas;
  // With no matching area nothing is written and the result is empty.
  EXPECT_EQ(AreaSnapshot(areas, "NOSUCH", root_ / "work", settings_), "");
  EXPECT_TRUE(std::filesystem::is_empty(root_ / "work"));
}

TEST_F(SnapshotTest, MissingListIsCreatedFirst) {
  // Without a list the area's FILES.BBS is created first, so the snapshot's copy of it is empty.
  std::filesystem::remove(root_ / "area/FILES.BBS");
  AreaList areas;
  AddFilesArea(areas);
  EXPECT_EQ(AreaSnapshot(areas, "FILES", root_ / "work", settings_), "F16182E9");
  EXPECT_TRUE(root_.Exists("area/FILES.BBS"));
  EXPECT_EQ(root_.Get("work/F16182E9.BBS"), "");
}

}  // namespace
}  // namespace ktb

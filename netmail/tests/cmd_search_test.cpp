// GNew, Search and SSearch over the areas a user may see, and their InfoNet forms: only
// areas with hits are named, and the hits are counted.
#include <gtest/gtest.h>

#include <string>

#include "netmail/command_bodies.h"
#include "netmail/tests/cmd_node.h"

namespace ktb {
namespace {

using testing::AreaBytes;
using testing::CmdNode;
using testing::Dos;
using testing::Line;
using testing::Lines;
using testing::RecordFile;

// Expected listing lines: the name padded to a column, the size right-aligned, the file date as
// DD-MM-YYYY, and the first description line.
const std::string kFile1 = "FILE1.ZIP        1234 06-05-2023 First archive";
const std::string kPkz = "PKZ.ZIP            99 15-01-2024 PKZip for DOS";
const std::string kRes = "RES.ZIP             7 01-03-2024 Reserved archive";

// Only the flag varies between searchers; Clvl 50, Alvl 10 and MaxMsg 10 stay the same for all of
// them.
UserRecord Searcher(char flag) { return testing::MakeUser("Searcher", "2:332/30", flag, 50, 10, 10); }

class SearchCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The listings below show which area flags a searcher sees: OLD shares the files directory but
    // is never walked, SYSOP only for flag S, RES for N but not for P, and EMPTY is walked
    // although it has no description list.
    node_.Put("AREAS.KTB", RecordFile("AREAS.KTB", 2936,
                                      {
                                          AreaBytes("FILES", "files", "Main file area", 0, 'N'),
                                          AreaBytes("SYSOP", "sysop", "Sysop only", 0, 'S'),
                                          AreaBytes("OLD", "files", "Deleted area", 0, 'D'),
                                          AreaBytes("RES", "res", "Reserved area", 0, 'R'),
                                          AreaBytes("EMPTY", "empty", "No list here", 0, 'N'),
                                      }));
    testing::PutFilesArea(node_);
    node_.MakeDir("sysop");
    node_.Put("sysop/SECRET.ZIP", "s");
    node_.Put("sysop/FILES.BBS", Dos({"SECRET.ZIP Sysop archive"}));
    node_.MakeDir("res");
    node_.Put("res/RES.ZIP", "reserve");
    node_.Put("res/FILES.BBS", Dos({"RES.ZIP    Reserved archive"}));
    // This date makes RES.ZIP list as 01-03-2024 and fall after the GNew date 01-01-24.
    testing::SetMTime(node_ / "res/RES.ZIP", testing::LocalTimeOf(2024, 3, 1, 9, 0, 0));
    node_.MakeDir("empty");
    node_.Put("empty/LONELY.ZIP", "l");
    // A description list outside every area: no search word may reach it.
    node_.Put("FILES.BBS", Dos({"USERS.KTB  archive of the user list"}));
    // Open comes last, after every record file and area directory is written.
    node_.Open();
  }

  // Runs the body for a user; in InfoNet mode the hits are counted into found_.
  Lines Run(bool (*body)(CommandContext&), char flag, bool infoNet, std::vector<std::string> words) {
    // The user is rebuilt and found_ reset on each call, so one test can run several searches
    // without one count leaking into the next.
    user_ = Searcher(flag);
    node_.run().infoNetMode = infoNet;
    found_ = 0;
    Line line(node_.run(), user_);
    // The second word is SSearch's D text, GNew's G date, or Search's S pattern; any further words
    // join the rest of the line.
    line.Word(words[0]).Arg(body == cmd::SSearch ? 'D' : body == cmd::GNew ? 'G' : 'S', words[1]);
    for (size_t i = 2; i < words.size(); ++i) line.More(words[i]);
    if (infoNet) line.ctx().found = &found_;
    // A body returns false when its walk finished without the report being cut.
    EXPECT_FALSE(body(line.ctx()));
    return line.Said();
  }

  CmdNode node_;
  UserRecord user_;
  int found_ = 0;
};

TEST_F(SearchCommands, SearchListsMatchingFilesAreaByArea) {
  // The lower-case pattern still matches the upper-case names; GONE.ZIP, listed in FILES.BBS but
  // absent on disk, never shows, and EMPTY's LONELY.ZIP has no entry to list.
  EXPECT_EQ(Run(cmd::Search, 'N', false, {"Search", "*.zip"}), (Lines{
                                                                    "- Searching area $FILES ...",
                                                                    kFile1,
                                                                    kPkz,
                                                                    "- Searching area $RES ...",
                                                                    kRes,
                                                                    "- Searching area $EMPTY ...",
                                                                }));
  // A searcher with flag P is not shown the R area, so RES is skipped.
  EXPECT_EQ(Run(cmd::Search, 'P', false, {"Search", "PKZ.ZIP"}), (Lines{
                                                                     "- Searching area $FILES ...",
                                                                     kPkz,
                                                                     "- Searching area $EMPTY ...",
                                                                 }));
}

TEST_F(SearchCommands, SearchInInfoNetModeNamesOnlyAreasWithHits) {
  // In InfoNet mode there are no area headers: the hits of an area are followed by its count and
  // description and a blank line, and areas without hits stay silent.
  EXPECT_EQ(Run(cmd::Search, 'N', true, {"Search", "*.ZIP"}), (Lines{
                                                                   kFile1,
                                                                   kPkz,
                                                                   "Found 2 in area: Main file area",
                                                                   "",
                                                                   kRes,
                                                                   "Found 1 in area: Reserved area",
                                                                   "",
                                                               }));
  EXPECT_EQ(found_, 3);
  EXPECT_EQ(Run(cmd::Search, 'N', true, {"Search", "*.ARJ"}), Lines{});
  EXPECT_EQ(found_, 0);
}

// The pattern is one name inside each area's directory.
TEST_F(SearchCommands, SearchPatternNeverLeavesTheArea) {
  // Each pattern tries to reach the parent, the area itself, or an absolute path; none yields a
  // hit, so the node's own FILES.BBS is never listed.
  for (const char* pattern : {"..", ".", "../FILES.BBS", "..\\*.*", "/*.*"}) {
    EXPECT_EQ(Run(cmd::Search, 'N', true, {"Search", pattern}), Lines{}) << pattern;
    EXPECT_EQ(found_, 0) << pattern;
  }
}

TEST_F(SearchCommands, SSearchLooksForTheFirstWordInDescriptions) {
  // Only the first word, ARCHIVE, is looked for, matching regardless of case, so "for DOS" does
  // not bring in PKZ.ZIP, and the missing GONE.ZIP is again left out.
  EXPECT_EQ(Run(cmd::SSearch, 'N', false, {"SSearch", "ARCHIVE", "for", "DOS"}), (Lines{
                                                                                      "- Searching area $FILES ...",
                                                                                      kFile1,
                                                                                      "- Searching area $RES ...",
                                                                                      kRes,
                                                                                      "- Searching area $EMPTY ...",
                                                                                  }));
  EXPECT_EQ(Run(cmd::SSearch, 'N', true, {"SSearch", "archive"}), (Lines{
                                                                       kFile1,
                                                                       "Found 1 in area: Main file area",
                                                                       "",
                                                                       kRes,
                                                                       "Found 1 in area: Reserved area",
                                                                       "",
                                                                   }));
  EXPECT_EQ(found_, 2);
}

TEST_F(SearchCommands, GNewListsNewFilesOfEveryArea) {
  // 01-01-24 is read as 2024: PKZ.ZIP (15-01-2024) and RES.ZIP (01-03-2024) are new, while
  // FILE1.ZIP (2023) and README.TXT (2022) are not.
  EXPECT_EQ(Run(cmd::GNew, 'N', false, {"GNew", "01-01-24"}), (Lines{
                                                                  "- Area $FILES ...",
                                                                  kPkz,
                                                                  "- Area $RES ...",
                                                                  kRes,
                                                                  "- Area $EMPTY ...",
                                                              }));
  // 79 is 2079.
  EXPECT_EQ(Run(cmd::GNew, 'S', false, {"GNew", "01-01-79"}), (Lines{
                                                                  "- Area $FILES ...",
                                                                  "- Area $SYSOP ...",
                                                                  "- Area $RES ...",
                                                                  "- Area $EMPTY ...",
                                                              }));
}

TEST_F(SearchCommands, WalksStopWhenTheReportIsCut) {
  for (auto body : {cmd::GNew, cmd::Search, cmd::SSearch}) {
    user_ = Searcher('N');
    node_.run().infoNetMode = false;
    // A sender allowed no further part, with a report filled up to the threshold, lets the first
    // new line cut the report, so each body must return true.
    Line line(node_.run(), user_, 0);
    line.Word("x").Arg('S', body == cmd::GNew ? "01-01-80" : body == cmd::Search ? "*.*" : "archive");
    line.FillReport(0);
    EXPECT_TRUE(body(line.ctx()));
  }
}

// In InfoNet mode the area whose listing was cut is still counted; later areas are not
// searched.
TEST_F(SearchCommands, InfoNetSearchCountsUpToTheCut) {
  user_ = Searcher('N');
  node_.run().infoNetMode = true;
  Line line(node_.run(), user_, 0);
  line.Word("Search").Arg('S', "*.ZIP");
  line.ctx().found = &found_;
  // Here the cut falls after the first hit in FILES: found_ is 1, and RES is never searched.
  line.FillReport(0);
  EXPECT_TRUE(cmd::Search(line.ctx()));
  EXPECT_EQ(found_, 1);
}

}  // namespace
}  // namespace ktb

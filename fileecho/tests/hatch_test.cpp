// Hatching and NewRoute: the *.KTR statements, which requests stay for the next run, the
// TIC a hatch sends to the area's links (read back from the flow file the mailer reads),
// what Replaces deletes, and what a failed hatch leaves untouched.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "config/files.h"
#include "fileareas/descriptions.h"
#include "fileecho/dupes.h"
#include "fileecho/hatch.h"
#include "fileecho/new_route.h"
#include "fileecho/tests/echo_node.h"
#include "platform/clock.h"

namespace ktb {
namespace {

using testing::Dos;
using testing::EchoNode;
using testing::Entries;
using testing::Lines;
using testing::SplitDosLines;

std::time_t FixedNow() { return 788927400; }  // Sun Jan  1 02:30:00 1995 UTC

// Area FILES (group A, dupes by name) in areas/files with one link, 2:332/300, and an
// InfoNet area that announces group A.
class Hatching : public EchoNode {
 public:
  // The zone and clock are fixed first, then the FILES area and one InfoNet record are built.
  // SetDefaults runs before the line is parsed, and a failed parse (non-zero) or append (negative)
  // shows up through EXPECT in every test.
  Hatching() : utc_("UTC0") {
    SetClock(FixedNow);
    Area("$FILES,areas/files,Files,0,N,N,A", {"@2:332/300,p3,N"});
    InfoNetList& infoNet = config().infoNet();
    infoNet.SetDefaults();
    EXPECT_EQ(infoNet.ParseInfoNetLine("?Announce,M,msg/ann,1,1,A"), 0);
    EXPECT_GE(infoNet.AppendRecord(), 0);
  }
  ~Hatching() { SetClock(nullptr); }

  // The TIC sent to 2:332/300 ("" when nothing went).
  std::string SentTic() const {
    // 014c012c.flo is the normal-flavour flow file of link 2:332/300. It must have exactly two
    // lines, the second being the TIC path after '^'.
    const Lines flow = SplitDosLines(Get("bink/014c012c.flo"));
    if (flow.size() != 2 || flow[1].empty()) return {};
    return testing::ReadRaw(flow[1].substr(1));
  }
  // Each successful hatch adds one record to the announcements list, so this count shows whether a
  // hatch was announced.
  int Announced() { return config().announcements().RecordCount(); }
  int Hatch(HatchOrder order) { return HatchFile(config(), settings, mail, order); }
  void NewRoute() { ktb::NewRoute(config(), settings, mail); }

 private:
  testing::ScopedTimeZone utc_;
};

TEST(ParseHatchRequest, StatementsCommentsBadLinesAndCuts) {
  struct Case {
    Lines lines;
    HatchRequest want;
  };
  // The want fields run area, file, replaces, release, log, description, complaints. Area, File
  // and Replaces come back in upper case, while Log and Desc keep their case. Desc has its blanks
  // collapsed and trimmed.
  const std::vector<Case> cases = {
      {{"; a comment", "Area files", "File nodelist.zip", "DESC  The   node list "},
       {"FILES", "NODELIST.ZIP", "", "", "", "The node list", {}}},
      // A later statement wins; keywords in any case.
      {{"Area ONE", "aReA two", "Log first", "LOG second"}, {"TWO", "", "", "", "second", "", {}}},
      {{"Garbage", "Area X"}, {"X", "", "", "", "", "", {"NewRoute bad line:", "Garbage"}}},
      {{"Colour red", "Area X"}, {"X", "", "", "", "", "", {"NewRoute: Unknown statement 'Colour' !"}}},
      // File and Replaces are cut to 12, Release to 10.
      {{"File averylongname.zip", "Replaces old*.zip.extra", "Release 24-12-1994 extra"},
       {"", "AVERYLONGNAM", "OLD*.ZIP.EXT", "24-12-1994", "", "", {}}},
      // Lines are read up to 99 characters.
      {{"Desc " + std::string(120, 'd')}, {"", "", "", "", "", std::string(94, 'd'), {}}},
      // Only a ';' in the first column makes a comment.
      {{";Area X", "  ; not a comment"}, {"", "", "", "", "", "", {"NewRoute: Unknown statement ';' !"}}},
  };
  for (const Case& c : cases) {
    const HatchRequest got = ParseHatchRequest(c.lines);
    // The first line of each case labels any failure.
    const std::string at = c.lines.front();
    EXPECT_EQ(got.area, c.want.area) << at;
    EXPECT_EQ(got.file, c.want.file) << at;
    EXPECT_EQ(got.replaces, c.want.replaces) << at;
    EXPECT_EQ(got.release, c.want.release) << at;
    EXPECT_EQ(got.log, c.want.log) << at;
    EXPECT_EQ(got.description, c.want.description) << at;
    EXPECT_EQ(got.complaints, c.want.complaints) << at;
  }
}

TEST(ReleaseTimeOf, TwoAndFourDigitYearsAreTheSameMidnightAndZeroIsNone) {
  testing::ScopedTimeZone zone("CET-1");
  std::tm tm{};
  tm.tm_mday = 24;
  tm.tm_mon = 11;
  tm.tm_year = 94;
  tm.tm_isdst = -1;
  // This is local midnight of 24-12-1994 in the CET-1 zone, found by mktime, with tm_isdst -1
  // letting the library decide on daylight time.
  const std::time_t midnight = std::mktime(&tm);
  EXPECT_EQ(ReleaseTimeOf("24-12-94"), midnight);
  EXPECT_EQ(ReleaseTimeOf("24-12-1994"), midnight);
  EXPECT_EQ(midnight, 788223600);  // 23:00 UTC the day before
  EXPECT_EQ(ReleaseTimeOf("0"), 0);
  EXPECT_EQ(ReleaseTimeOf(""), 0);
  // An unreadable date gives 0, the same as none; a readable but impossible date such as 31
  // February gives -1 instead.
  EXPECT_EQ(ReleaseTimeOf("x-12-94"), 0);
  EXPECT_EQ(ReleaseTimeOf("31-02-94"), -1);
}

TEST(NewRoute, KeepsRequestsForMissingAreasAndFilesAndDeletesTheOthers) {
  Hatching node;
  node.Put("areas/files/HERE.ZIP", "here");
  node.Put("areas/OUT.ZIP", "outside");
  // Every request except A0000006 fails in its own way: no area, an unknown area, a missing file,
  // a name leaving the area, or a Replaces leaving it. Each of them is kept for the next run.
  node.Put("A0000001.KTR", Dos({"; only a comment"}));
  node.Put("A0000002.KTR", Dos({"Area NOWHERE", "File HERE.ZIP"}));
  node.Put("A0000003.KTR", Dos({"Area files", "File MISSING.ZIP"}));
  // A name that leaves the area: never hatched, whatever lies there.
  node.Put("A0000004.KTR", Dos({"Area FILES", "File ../OUT.ZIP"}));
  node.Put("A0000005.KTR", Dos({"Area FILES", "File HERE.ZIP", "Replaces ../*.*"}));
  // The lower-case file name and the unknown statement Frobnicate only cost a log line; this
  // request is hatched and its .KTR deleted.
  node.Put("A0000006.KTR", Dos({"Area FILES", "File here.zip", "Desc Here it is", "Frobnicate yes"}));
  node.NewRoute();

  Lines requests;
  // Only names ending in upper-case .KTR are collected, so leftover request files can be compared
  // in directory order.
  for (const std::string& name : Entries(node.path()))
    if (name.size() > 4 && name.substr(name.size() - 4) == ".KTR") requests.push_back(name);
  EXPECT_EQ(requests,
            (Lines{"A0000001.KTR", "A0000002.KTR", "A0000003.KTR", "A0000004.KTR", "A0000005.KTR"}));
  for (const char* line :
       {"NewRoute: working on file A0000001.KTR...", "NewRoute: area '' doesn't exist !",
        "NewRoute: area 'NOWHERE' doesn't exist !", "NewRoute: can't find file 'areas/files/MISSING.ZIP' !",
        "NewRoute: can't find file 'areas/files/../OUT.ZIP' !", "NewRoute: bad Replaces '../*.*' !",
        "NewRoute: Unknown statement 'Frobnicate' !", "FileRouter new: file HERE.ZIP, area FILES"})
    EXPECT_TRUE(node.Logged(line)) << line << "\n" << node.Log();
  const std::string tic = node.SentTic();
  EXPECT_NE(tic.find("\r\nDesc Here it is\r\n"), std::string::npos) << tic;
  const Lines flow = SplitDosLines(node.Get("bink/014c012c.flo"));
  ASSERT_EQ(flow.size(), 2u);
  // The flow file lists the file as it lies in the area, HERE.ZIP, even though the request spelt
  // it here.zip.
  EXPECT_EQ(flow[0], node.path() + "/areas/files/HERE.ZIP");
}

TEST(HatchFile, TheTicCarriesTheAreaListDescriptionWrappedAndNoSizeDateOrOwnPassword) {
  Hatching node;
  node.Put("areas/files/NEW.ZIP", "123456789");
  // One entry of two lines (a plain indented continuation): joined, blanks normalised,
  // wrapped at 80 columns.
  const std::string words = "Sixty characters of text that go on and on and on and on, and";
  // The continuation line's leading blanks go, and it is joined to the first with one blank.
  node.Put("areas/files/FILES.BBS", Dos({"NEW.ZIP       " + words, "      " + words + " end."}));
  HatchOrder order;
  order.path = "areas/files/new.zip";
  order.areaTag = "files";
  order.release = 788227200;
  order.log = "Hatched by hand";
  ASSERT_EQ(node.Hatch(order), kHatched);

  const std::string desc = words + " " + words + " end.";
  // The LDesc text wraps at 80 columns, not counting "LDesc ". The first line is the 61-character
  // words plus " Sixty characters", which makes 78, and adding " of" would make 81. Release is
  // written as the number given, Pw is the link's password P3, and the seen-bys are ours plus the
  // one link.
  const std::string want = Dos({
      "Area FILES", "File NEW.ZIP", "Release 788227200", "Crc CBF43926", "Pw P3",
      "Created by KTB V3.10, the KTB file-area robot and file-echo processor", "Origin 2:332/100",
      "From 2:332/100", "Desc " + desc,
      "LDesc Sixty characters of text that go on and on and on and on, and Sixty characters",
      "LDesc of text that go on and on and on and on, and end.", "Log Hatched by hand",
      "Path 2:332/100 788927400 Sun Jan  1 02:30:00 1995 GMT+1", "Seenby 2:332/100", "Seenby 2:332/101",
      "Seenby 2:332/105", "Seenby 2:332/300"});
  EXPECT_EQ(node.SentTic(), want);
  EXPECT_EQ(SplitDosLines(node.Get("bink/014c012c.flo")).at(0), node.path() + "/areas/files/NEW.ZIP");
  // The dupes file records the name, padded with blanks, then the CRC, so a later copy of the same
  // name can be caught.
  EXPECT_EQ(node.Get(DupeFileName("FILES")), "NEW.ZIP         CBF43926\r\n");
  EXPECT_EQ(node.Announced(), 1);
  EXPECT_TRUE(node.Logged("FileRouter new: file NEW.ZIP, area FILES")) << node.Log();
}

TEST(HatchFile, DescriptionCasesOfTheAreaList) {
  struct Case {
    Lines list;
    std::string desc;  // "" none
    size_t longLines;
  };
  // An entry with no text yields the fixed " !Description not found!" text, and a file missing
  // from the list gets no Desc line at all.
  const std::vector<Case> cases = {
      {{"NEW.ZIP       "}, " !Description not found!", 0},
      {{"OTHER.ZIP     Other"}, "", 0},
      {{"NEW.ZIP       Short one"}, "Short one", 0},
      // A word longer than a line is cut at 80; the cut lines are joined by blanks.
      {{"NEW.ZIP       " + std::string(300, 'w')},
       std::string(80, 'w') + " " + std::string(80, 'w') + " " + std::string(78, 'w'), 4},
  };
  for (const Case& c : cases) {
    Hatching node;
    node.Put("areas/files/NEW.ZIP", "x");
    node.Put("areas/files/FILES.BBS", Dos(c.list));
    HatchOrder order;
    order.path = "areas/files/NEW.ZIP";
    order.areaTag = "FILES";
    ASSERT_EQ(node.Hatch(order), kHatched);
    const std::string tic = node.SentTic();
    size_t longLines = 0;
    std::string desc;
    for (const std::string& line : SplitDosLines(tic)) {
      if (line.rfind("LDesc ", 0) == 0) ++longLines;
      else if (line.rfind("Desc ", 0) == 0) desc = line.substr(5);
    }
    EXPECT_EQ(desc, c.desc) << c.list[0];
    EXPECT_EQ(longLines, c.longLines) << c.list[0];
  }
}

TEST(HatchFile, ReplacesDeletesTheOtherMatchesWithTheirEntriesButNeverTheHatchedFile) {
  Hatching node;
  // old*.zip matches OLD1.ZIP, OLD2.ZIP and OLDNEW.ZIP whatever their case, but the hatched
  // OLDNEW.ZIP must survive.
  for (const char* name : {"OLD1.ZIP", "OLD2.ZIP", "OLDNEW.ZIP", "KEEP.ZIP"}) node.Put(std::string("areas/files/") + name, name);
  node.Put("areas/files/FILES.BBS",
           Dos({"OLD1.ZIP      one", "OLD2.ZIP      two", "OLDNEW.ZIP    new", "KEEP.ZIP      keep"}));
  HatchOrder order;
  order.path = "areas/files/OLDNEW.ZIP";
  order.areaTag = "FILES";
  order.replaces = "old*.zip";
  ASSERT_EQ(node.Hatch(order), kHatched);
  // The two old files and their list entries are gone. FILES.BAK is the list as it was before the
  // edit.
  EXPECT_EQ(Entries(node / "areas/files"), (Lines{"FILES.BAK", "FILES.BBS", "KEEP.ZIP", "OLDNEW.ZIP"}));
  EXPECT_EQ(node.Get("areas/files/FILES.BBS"), Dos({"OLDNEW.ZIP    new", "KEEP.ZIP      keep"}));
  EXPECT_NE(node.SentTic().find("\r\nReplaces OLD*.ZIP\r\n"), std::string::npos) << node.SentTic();
}

TEST(HatchFile, AFailedHatchDeletesRecordsAndAnnouncesNothing) {
  Hatching node;
  node.Put("areas/files/A.ZIP", "a");
  node.Put("areas/files/B.ZIP", "b");
  node.Put("areas/PARENT.ZIP", "parent");
  struct Case {
    std::string path, replaces;
  };
  // The cases fail for different reasons: a missing file, a wildcard matching two files, a
  // directory, and a Replaces reaching outside the area. For each, the parent's file must stay and
  // no record, announcement, flow file or TIC may appear.
  for (const Case& c : std::vector<Case>{{"areas/files/NONE.ZIP", ""},
                                        {"areas/files/*.ZIP", ""},       // two files
                                        {"areas/files", ""},             // a directory
                                        {"areas/files/A.ZIP", "../*.*"}}) {  // out of the area
    HatchOrder order;
    order.path = c.path;
    order.areaTag = "FILES";
    order.replaces = c.replaces;
    EXPECT_EQ(node.Hatch(order), kHatchFailed) << c.path;
  }
  EXPECT_EQ(node.Get("areas/PARENT.ZIP"), "parent");
  EXPECT_EQ(node.Get(DupeFileName("FILES")), "");
  EXPECT_EQ(node.Announced(), 0);
  EXPECT_TRUE(Entries(node / "bink").empty());
  EXPECT_TRUE(Entries(node / "out").empty());
}

}  // namespace
}  // namespace ktb

// The FileRouter on a scratch node: the checks in their order with each rejection, the
// import with descriptions, dupes, Replaces, the pre-release branch, FilesBad, and the old
// TIC purge. Forwarding has its own test file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/releases.h"
#include "fileecho/dupes.h"
#include "fileecho/file_router.h"
#include "fileecho/tests/echo_node.h"
#include "platform/clock.h"

namespace ktb {
namespace {

using testing::Dos;
using testing::EchoNode;
using testing::Entries;
using testing::Lines;
using testing::RecordAt;
using testing::RecordBytes;

// "123456789" has the CRC-32 CBF43926.
constexpr const char* kGood = "123456789";

// A node with area FILES (no-dupe N, group A) linked to 2:332/200 (sends, password SECRET)
// and 2:332/300 (receives only, password P3).
class Router : public EchoNode {
 public:
  Router() {
    Area("$FILES,areas/files,Files,0,N,N,A", {"@2:332/200,secret,*", "@2:332/300,P3,N"});
  }

  // The TIC a good sender writes for in/GOOD.ZIP, with the lines given appended.
  static Lines GoodTic(const Lines& more = {}) {
    // Pw SECRET matches the link's "secret" regardless of case, and Crc CBF43926 is kGood's CRC,
    // so this TIC passes every check as it stands.
    Lines l = {"Area files", "File good.zip", "From 2:332/200", "Pw SECRET", "Crc CBF43926",
               "Desc The good file"};
    // The extra lines come after the good ones, and a later statement of the same keyword wins, so
    // each case overrides only what it names.
    l.insert(l.end(), more.begin(), more.end());
    return l;
  }
  void Tic(const std::string& name, const Lines& lines) const { Put("in/" + name, Dos(lines)); }
  void Run() { RunFileRouter(config(), settings, mail); }
};

TEST(FileRouter, ChecksInTheirOrderAndRejectsToFilesBad) {
  struct Case {
    std::string name;
    Lines more;  // lines that override the good TIC's (a later line wins)
    std::string log;
  };
  // The checks run in this order: name, existence in FilesIn, area, From, password, accept, CRC,
  // dupe. Each case also sets up a later failure, such as Crc 1 in the password case, yet only the
  // first failure is logged. A wrong password is logged as four stars and an empty one as empty.
  const std::vector<Case> cases = {
      // Each case also fails the checks after it: only the first is reported.
      {"name", {"File ../GOOD.ZIP", "Area NOPE"}, "FileRouter error: bad file name '../GOOD.ZIP' !"},
      {"name", {"File ..\\in\\GOOD.ZIP"}, "FileRouter error: bad file name '..\\IN\\GOOD.ZIP' !"},
      {"missing", {"File NONE.ZIP", "Area NOPE"}, "FileRouter error: file 'NONE.ZIP' doesn't exist !"},
      {"area", {"Area nope", "From 2:332/999"}, "FileRouter error: area 'NOPE' doesn't exist !"},
      {"from", {"From 2:332/999", "Pw X"}, "FileRouter error: unknown address 2:332/999 !"},
      {"from", {"From"}, "FileRouter error: unknown address  !"},
      {"password", {"Pw wrong", "Crc 1"}, "FileRouter error: bad password '****' !"},
      {"password", {"Pw"}, "FileRouter error: bad password '' !"},
      {"accept", {"From 2:332/300", "Pw p3", "Crc 1"}, "FileRouter error: can't accept files from 2:332/300 !"},
      {"crc", {"Crc 00001234"}, "FileRouter error: bad CRC, presented 1234 - computed cbf43926 !"},
      {"dupe", {}, "FileRouter error: DUPE FILE 'GOOD.ZIP' !"},
  };
  // Each case gets a fresh node, so none sees another's dupe database, FilesBad copy or log.
  for (const Case& c : cases) {
    Router node;
    // The file outside FilesIn is what "../GOOD.ZIP" would reach; its content must stay "outside".
    node.Put("GOOD.ZIP", "outside");
    node.Put("in/GOOD.ZIP", kGood);
    // The dupe case writes the database line ahead of the run, with kGood's CRC, in the padded
    // name-and-hex format that AddDupe writes.
    if (c.name == "dupe") node.Put(DupeFileName("FILES"), "GOOD.ZIP        CBF43926\r\n");
    node.Tic("REJECT.TIC", Router::GoodTic(c.more));
    // The TIC is read before the run so the FilesBad copy can be compared byte for byte.
    const std::string tic = node.Get("in/REJECT.TIC");
    node.Run();
    EXPECT_EQ(node.LogLines(), (Lines{"FileRouter: working on file REJECT.TIC", c.log})) << c.name;
    EXPECT_EQ(node.Get("bad/REJECT.TIC"), tic) << c.name;
    // Only the TIC leaves FilesIn; the data file waits for a later, valid TIC.
    EXPECT_EQ(Entries(node / "in"), (Lines{"GOOD.ZIP"})) << c.name;  // the file waits
    EXPECT_EQ(node.Get("in/GOOD.ZIP"), kGood);
    EXPECT_EQ(node.Get("GOOD.ZIP"), "outside");
    EXPECT_TRUE(Entries(node / "areas/files").empty()) << c.name;
    EXPECT_TRUE(Entries(node / "bink").empty()) << c.name;
  }
}

// The lower-case TIC name and the lower-case file name are both found. The empty TIC stays in
// FilesIn and gives no log line at all.
TEST(FileRouter, AcceptsAnyLetterCaseOfNamesAndSkipsEmptyTics) {
  Router node;
  node.Put("in/good.zip", kGood);
  node.Put("in/EMPTY.TIC", "");
  node.Tic("lower.tic", Router::GoodTic({"Pw secret"}));
  node.Run();
  EXPECT_EQ(Entries(node / "in"), (Lines{"EMPTY.TIC"}));
  // The area copy keeps the name the file had on disk, while the log shows the upper-cased name
  // from the TIC.
  EXPECT_EQ(node.Get("areas/files/good.zip"), kGood);
  EXPECT_TRUE(node.Logged("FileRouter: importing file 'GOOD.ZIP' in area 'FILES'..."));
}

TEST(FileRouter, ImportsDescribesRecordsAnnouncesAndForwards) {
  Router node;
  InfoNetList& infoNet = node.config().infoNet();
  // Announce's groups AB include group A and Other's B does not. Old would match but is deleted
  // just below, so exactly one record is queued, for Announce.
  for (const char* line : {"?Announce,M,msg/ann,1,1,AB", "?Other,M,msg/other,1,1,B", "?Old,M,msg/old,1,1,A"}) {
    infoNet.SetDefaults();
    ASSERT_EQ(infoNet.ParseInfoNetLine(line), 0);
    ASSERT_GE(infoNet.AppendRecord(), 0);
  }
  infoNet.MarkDeleted();
  ASSERT_EQ(infoNet.WriteRecord(2), 0);
  node.Put("in/GOOD.ZIP", kGood);
  // Two Log lines each give their own log line, and the Path naming 2:332/200 keeps the file from
  // going back to its sender.
  node.Tic("A.TIC", Router::GoodTic({"Log first log", "Log second log", "Path 2:332/200 1 x"}));
  node.Run();

  EXPECT_EQ(node.Get("areas/files/GOOD.ZIP"), kGood);
  EXPECT_EQ(node.Get("areas/files/FILES.BBS"), "GOOD.ZIP      The good file\r\n");
  EXPECT_EQ(node.Get(DupeFileName("FILES")), "GOOD.ZIP        CBF43926\r\n");
  EXPECT_TRUE(Entries(node / "in").empty());  // TIC and file
  AnnounceList& queue = node.config().announcements();
  ASSERT_EQ(queue.RecordCount(), 1);
  ASSERT_EQ(queue.ReadRecord(0), 0);
  EXPECT_EQ(queue.record().fileName, "GOOD.ZIP");
  EXPECT_EQ(queue.record().areaTag, "FILES");
  EXPECT_EQ(queue.record().infoNetName, "Announce");
  // 2:332/200 sent it (it stands in the Path): only 2:332/300 gets file and TIC.
  const Lines flow = testing::SplitDosLines(node.Get("bink/014c012c.flo"));
  ASSERT_EQ(flow.size(), 2u) << node.Log();
  EXPECT_EQ(flow[0], node.path() + "/areas/files/GOOD.ZIP");
  // The TIC entry begins with '^' and lies in FilesOut. Only the first node.path().size() + 9
  // characters are compared, which is 1 for '^' plus 8 for "/out/KTB", because the rest of the
  // TIC's name varies.
  EXPECT_EQ(flow[1].substr(0, node.path().size() + 9), "^" + node.path() + "/out/KTB");
  EXPECT_EQ(node.LogLines().front(), "FileRouter: working on file A.TIC");
  EXPECT_TRUE(node.Logged("FileRouter Log: first log"));
  EXPECT_TRUE(node.Logged("FileRouter Log: second log"));
  EXPECT_TRUE(node.Logged("FileRouter: routing file areas/files/GOOD.ZIP to 2:332/300..."));
}

TEST(FileRouter, DescriptionFromLDescOnlyWithUseLDesc) {
  struct Case {
    char useLDesc;
    Lines more;
    std::string list;
  };
  // With UseLDesc Y, the LDesc lines become the entry, and a second line is written as a
  // continuation starting with a blank. With Y but no LDesc, Desc is used. With N, LDesc is
  // ignored.
  const std::vector<Case> cases = {
      {'Y', {"LDesc First line", "LDesc Second line"}, "GOOD.ZIP      First line\r\n Second line\r\n"},
      {'Y', {}, "GOOD.ZIP      The good file\r\n"},
      {'N', {"LDesc First line"}, "GOOD.ZIP      The good file\r\n"},
  };
  for (const Case& c : cases) {
    Router node;
    node.general().UseLDesc = c.useLDesc;
    node.Put("in/GOOD.ZIP", kGood);
    node.Tic("A.TIC", Router::GoodTic(c.more));
    node.Run();
    EXPECT_EQ(node.Get("areas/files/FILES.BBS"), c.list) << c.useLDesc;
  }
}

// One data file is named by TICs for two areas. It is copied into both and leaves FilesIn only
// after the last TIC that names it.
TEST(FileRouter, OneFileOfTwoTicsIsImportedTwiceAndDeletedAfterTheLast) {
  Router node;
  node.Area("$DOCS,areas/docs,Docs,0,N,I,A", {"@2:332/200,SECRET,*"});
  node.MakeDir("areas/docs");
  node.Put("in/GOOD.ZIP", kGood);
  node.Tic("A.TIC", Router::GoodTic());
  node.Tic("B.TIC", Router::GoodTic({"Area DOCS"}));
  node.Run();
  EXPECT_EQ(node.Get("areas/files/GOOD.ZIP"), kGood);
  EXPECT_EQ(node.Get("areas/docs/GOOD.ZIP"), kGood);
  EXPECT_TRUE(Entries(node / "in").empty());
}

TEST(FileRouter, DuplicatesByTheAreaRule) {
  struct Case {
    char noDupe;
    std::string second;  // the content of the second arrival
    bool imported;
  };
  // With N, any second GOOD.ZIP is a dupe whatever its content. With C, only one with the same CRC
  // is a dupe. With I, nothing is ever a dupe.
  const std::vector<Case> cases = {
      {'N', kGood, false}, {'N', "other", false}, {'C', kGood, false},
      {'C', "other", true}, {'I', kGood, true},
  };
  for (const Case& c : cases) {
    Router node;
    // With CheckCRC off, the "other" content passes despite the TIC's CRC, so only the dupe rule
    // decides.
    node.general().CheckCRC = 'N';
    // FILES is record 0; its noDupe is rewritten in place before the first run.
    ASSERT_EQ(node.config().areas().FindByLookup1("FILES"), 0);
    node.config().areas().record().noDupe = c.noDupe;
    ASSERT_EQ(node.config().areas().WriteRecord(0), 0);
    node.Put("in/GOOD.ZIP", kGood);
    node.Tic("A.TIC", Router::GoodTic());
    node.Run();
    node.Put("in/GOOD.ZIP", c.second);
    // The second TIC repeats the first under another name, so only the file's content differs
    // between the runs.
    node.Tic("B.TIC", Router::GoodTic());
    node.Run();
    EXPECT_EQ(node.Get("areas/files/GOOD.ZIP"), c.imported ? c.second : kGood) << c.noDupe << c.second;
    EXPECT_EQ(node.Logged("FileRouter error: DUPE FILE 'GOOD.ZIP' !"), !c.imported) << c.noDupe;
    // Only areas that check duplicates keep a database.
    EXPECT_EQ(node.Exists(DupeFileName("FILES")), c.noDupe != 'I');
  }
}

TEST(FileRouter, CheckCrcNImportsAFileWhoseCrcDiffers) {
  Router node;
  node.general().CheckCRC = 'N';
  node.Put("in/GOOD.ZIP", "not what the TIC says");
  node.Tic("A.TIC", Router::GoodTic());
  node.Run();
  EXPECT_EQ(node.Get("areas/files/GOOD.ZIP"), "not what the TIC says");
}

TEST(FileRouter, ReplacesDeletesTheOtherMatchesOnceTheNewFileIsIn) {
  Router node;
  node.Put("areas/files/OLD1.ZIP", "1");
  node.Put("areas/files/old2.zip", "2");
  node.Put("areas/files/NEW.ZIP", "stale copy");
  node.Put("areas/files/KEEP.TXT", "k");
  node.Put("areas/files/FILES.BBS", Dos({"OLD1.ZIP      one", "OLD2.ZIP      two", "KEEP.TXT      keep"}));
  node.Put("in/NEW.ZIP", kGood);
  // The second Replaces overrides the first, so *.ZIP applies. It deletes OLD1.ZIP and old2.zip,
  // but not NEW.ZIP, the file just placed, which overwrites its stale copy.
  node.Tic("A.TIC", Router::GoodTic({"File NEW.ZIP", "Replaces new.zip", "Replaces *.ZIP"}));
  node.Run();
  EXPECT_TRUE(node.Logged("FileRouter: replaces *.ZIP..."));
  EXPECT_EQ(Entries(node / "areas/files"), (Lines{"FILES.BAK", "FILES.BBS", "KEEP.TXT", "NEW.ZIP"}));
  EXPECT_EQ(node.Get("areas/files/NEW.ZIP"), kGood);  // its own Replaces never deletes it
  // The OLD2.ZIP entry goes with old2.zip, so entries and files are matched regardless of case.
  // The new entry is appended after the kept one, and FILES.BAK is the backup taken before the
  // change.
  EXPECT_EQ(node.Get("areas/files/FILES.BBS"), Dos({"KEEP.TXT      keep", "NEW.ZIP       The good file"}));
}

TEST(FileRouter, ReplacesWithAPathDeletesNothing) {
  // Each pattern climbs out of the area, is absolute, or names a drive. Each is refused with a
  // warning, while the file itself is still imported.
  for (const std::string replaces : {"../*.*", "..\\..\\*.*", "/ETC/*", "..", "A:*.*"}) {
    Router node;
    node.Put("NODE.TXT", "n");
    node.Put("areas/OTHER.ZIP", "o");
    node.Put("areas/files/OLD.ZIP", "1");
    node.Put("in/GOOD.ZIP", kGood);
    node.Tic("A.TIC", Router::GoodTic({"Replaces " + replaces}));
    node.Run();
    EXPECT_TRUE(node.Logged("FileRouter warning: Replaces '" + replaces +
                            "' is not a plain file name, nothing replaced !"))
        << replaces << node.Log();
    EXPECT_TRUE(node.Exists("NODE.TXT"));
    EXPECT_TRUE(node.Exists("areas/OTHER.ZIP"));
    EXPECT_TRUE(node.Exists("areas/files/OLD.ZIP"));
    EXPECT_EQ(node.Get("areas/files/GOOD.ZIP"), kGood);
  }
}

TEST(FileRouter, AFailedCopyReplacesNothing) {
  Router node;
  node.Put("areas/files/OLD.ZIP", "1");
  // A directory under the target name makes the rename fail. The TIC then goes to FilesBad, and
  // the old file and the data file in FilesIn stay.
  node.MakeDir("areas/files/GOOD.ZIP");  // the new file cannot take its name
  node.Put("in/GOOD.ZIP", kGood);
  node.Tic("A.TIC", Router::GoodTic({"Replaces OLD.ZIP"}));
  node.Run();
  EXPECT_TRUE(node.Logged("FileRouter error: copy error !"));
  EXPECT_EQ(node.Get("areas/files/OLD.ZIP"), "1");
  EXPECT_EQ(Entries(node / "areas/files"), (Lines{"GOOD.ZIP", "OLD.ZIP"}));
  EXPECT_EQ(node.Get("in/GOOD.ZIP"), kGood);
  EXPECT_TRUE(node.Exists("bad/A.TIC"));
  // No dupe line is written for a failed import, so a later retry is not rejected as a dupe.
  EXPECT_FALSE(node.Exists(DupeFileName("FILES")));
}

TEST(FileRouter, AnAreaInFilesInKeepsItsFile) {
  Router node;
  // The area's path is FilesIn itself. PlaceFile then reports the same file, so the data file is
  // neither copied nor deleted, and the description list is written there.
  node.Area("$INBOUND,in,Inbound itself,0,N,I,0", {"@2:332/200,SECRET,*"});
  node.Put("in/GOOD.ZIP", kGood);
  node.Tic("A.TIC", Router::GoodTic({"Area INBOUND"}));
  node.Run();
  EXPECT_EQ(Entries(node / "in"), (Lines{"FILES.BAK", "FILES.BBS", "GOOD.ZIP"}));
  EXPECT_EQ(node.Get("in/GOOD.ZIP"), kGood);
}

TEST(FileRouter, ARejectedTicStaysInFilesInWhenFilesBadCannotTakeIt) {
  // FilesBad is either empty or names a directory that is never made; in both cases the copy to
  // FilesBad fails.
  for (const std::string bad : {"", "nobad"}) {
    Router node;
    node.general().FilesBad = bad;
    node.Tic("A.TIC", Router::GoodTic());  // its file has not arrived
    node.Run();
    // Two runs show that the TIC stays and that the failure is logged again at each run.
    node.Run();
    EXPECT_EQ(Entries(node / "in"), (Lines{"A.TIC"}));
    const std::string line = "FileRouter error: can't copy A.TIC to FilesBad '" + bad + "', left in FilesIn !";
    int times = 0;
    for (const std::string& l : node.LogLines()) times += l == line;
    EXPECT_EQ(times, 2) << node.Log();  // logged at every run
  }
}

TEST(FileRouter, TheBadPasswordIsNeverLogged) {
  Router node;
  node.Put("in/GOOD.ZIP", kGood);
  node.Tic("A.TIC", Router::GoodTic({"Pw OTHERNODESPW"}));
  node.Run();
  EXPECT_EQ(node.Log().find("OTHERNODESPW"), std::string::npos);
  // The password is kept in the FilesBad copy of the TIC, though it is masked in the log.
  EXPECT_NE(node.Get("bad/A.TIC").find("OTHERNODESPW"), std::string::npos);
}

TEST(FileRouter, AFutureReleaseHoldsTheFileBackForwardsItAndAnnouncesNothing) {
  // UTC fixes the local date that is logged for the release time.
  testing::ScopedTimeZone utc("UTC0");
  Router node;
  InfoNetList& infoNet = node.config().infoNet();
  ASSERT_EQ(infoNet.ParseInfoNetLine("?Announce,M,msg/ann,1,1,A"), 0);
  ASSERT_GE(infoNet.AppendRecord(), 0);
  node.Put("in/GOOD.ZIP", kGood);
  // 24-12-2030 00:00:00 UTC
  node.Tic("A.TIC", Router::GoodTic({"Release 1924300800", "Replaces  OLD*.ZIP "}));
  node.Put("areas/files/OLD1.ZIP", "1");
  node.Run();
  EXPECT_EQ(node.Get("rel/GOOD.ZIP"), kGood);
  EXPECT_EQ(node.Get("rel/FILES.BBS"), "GOOD.ZIP      The good file\r\n");
  EXPECT_FALSE(node.Exists("areas/files/GOOD.ZIP"));
  // Replaced files stay until release: no "replaces" line is logged and OLD1.ZIP is still there.
  EXPECT_TRUE(node.Exists("areas/files/OLD1.ZIP"));  // replaced only when released
  EXPECT_TRUE(node.Logged("FileRouter: file will be released on 24-12-2030")) << node.Log();
  EXPECT_FALSE(node.Logged("FileRouter: replaces OLD*.ZIP..."));
  EXPECT_EQ(node.config().announcements().RecordCount(), 0);
  // The held-back file is still forwarded at once, from FilesRel, even though nothing is
  // announced.
  EXPECT_EQ(testing::SplitDosLines(node.Get("bink/014c012c.flo")).front(), node.path() + "/rel/GOOD.ZIP");
  RecordBytes want(56);
  want.Text(0, "GOOD.ZIP").Text(13, "OLD*.ZIP").Text(26, "FILES").U32(51, 1924300800u).Text(55, "N");
  // The whole 56-byte record is compared, so both the field offsets and the padding between them
  // are checked.
  EXPECT_EQ(RecordAt(node.Get("FRELEASE.KTB"), 56, 0), want.str());
}

TEST(FileRouter, AFileIsHeldBackOnlyWhenTheReleaseListCanKeepIt) {
  Router node;
  // A FRELEASE.KTB header of another record type makes the list unusable. Reopen closes the files
  // first, so the new ConfigFiles reads that header.
  node.Reopen([&node] { node.Put("FRELEASE.KTB", testing::RecordFileHeader("SOMETHING.ELSE", 56, 0)); });
  node.Put("in/GOOD.ZIP", kGood);
  node.Tic("A.TIC", Router::GoodTic({"Release 1"}));
  // A Release time of 1 lies long past, yet it still takes the hold-back branch, which here fails.
  node.Run();
  EXPECT_TRUE(node.Logged("FileRouter error: can't hold back file 'GOOD.ZIP', FRELEASE.KTB not usable !"));
  EXPECT_TRUE(node.Exists("bad/A.TIC"));
  EXPECT_EQ(node.Get("in/GOOD.ZIP"), kGood);
  EXPECT_FALSE(node.Exists("rel/GOOD.ZIP"));
}

TEST(FileRouter, HeldBackNamesMustFitTheReleaseList) {
  Router node;
  node.Put("in/LONGFILENAME.ZIP", kGood);
  node.Tic("A.TIC", Router::GoodTic({"File LONGFILENAME.ZIP", "Release 1"}));
  node.Put("in/GOOD.ZIP", kGood);
  // Both names are longer than the twelve characters of kHatchNameMax: LONGFILENAME.ZIP has 16 and
  // VERYLONGNAME.* has 14.
  node.Tic("B.TIC", Router::GoodTic({"Release 1", "Replaces VERYLONGNAME.*"}));
  node.Run();
  EXPECT_TRUE(node.Logged("FileRouter error: can't hold back file 'LONGFILENAME.ZIP', name too long !"));
  EXPECT_TRUE(node.Exists("bad/A.TIC"));
  EXPECT_TRUE(node.Logged("FileRouter warning: Replaces 'VERYLONGNAME.*' too long for FRELEASE.KTB, "
                          "nothing replaced !"));
  ReleaseList& release = node.config().release();
  ASSERT_EQ(release.RecordCount(), 1);
  ASSERT_EQ(release.ReadRecord(0), 0);
  EXPECT_EQ(release.record().fileName, "GOOD.ZIP");
  EXPECT_EQ(release.record().replaces, "");
  // The too-long Replaces is dropped while the file is still held back, so its record has an empty
  // replaces field.
  EXPECT_EQ(release.record().releaseTime, 1);
}

// 1995-03-15 local noon: "today" of the purge.
std::time_t Day(int day, int month) { return testing::LocalTimeOf(1995, month, day, 12, 0, 0); }

TEST(PurgeOldTics, DeletesTicsOlderThanRouteDaysByThe30And365Count) {
  Router node;
  // Today is 15-3-1995, and TICs more than 10 days old go.
  node.settings.today = DateStamp{0, 0, 12, 15, 3, 1995};
  node.general().RouteDays = 10;
  struct File {
    std::string name;
    std::time_t date;
    bool kept;
  };
  // Age is counted with 30-day months. For OTHER.TIC: (15 + 3·30) − (20 + 2·30) = 105 − 80 = 25.
  // The 4-3 file is 11 days old and goes; the 5-3 file is exactly 10 and stays.
  const std::vector<File> files = {
      {"KTB00001.TIC", Day(4, 3), false},  // 11 days
      {"ktb00002.tic", Day(5, 3), true},   // 10 days
      {"OTHER.TIC", Day(20, 2), false},     // 25 by the count
      {"NOTATIC.TXT", Day(1, 1), true},
      {"FUTURE.TIC", Day(1, 4), true},
  };
  for (const File& f : files) {
    node.Put("out/" + f.name, "x");
    testing::SetMTime(node / ("out/" + f.name), f.date);
  }
  // Two files are deleted. The .TIC ending matches in any case and needs no KTB prefix; the old
  // .TXT and the future TIC are kept.
  EXPECT_EQ(PurgeOldTics(node.config(), node.settings), 2);
  for (const File& f : files) EXPECT_EQ(node.Exists("out/" + f.name), f.kept) << f.name;
  node.general().RouteDays = 0;
  // RouteDays 0 turns the purge off.
  EXPECT_EQ(PurgeOldTics(node.config(), node.settings), 0);
  // Traced by the same count: (1 + 3·30) − (19 + 2·30) = 91 − 79 = 12, although the real gap is 10
  // days.
  EXPECT_EQ(AgeInDays(19, 2, 1995, 1, 3, 1995), 12);
}

}  // namespace
}  // namespace ktb

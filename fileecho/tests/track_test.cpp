// FileTrack: expiry by the 30/365 count, the arrived file moved into its area with the
// request's description (or left in FilesIn), the same directory found by identity, and
// the report message read back byte by byte from the *.MSG netmail base.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "fileecho/tests/echo_node.h"
#include "fileecho/track.h"
#include "msgbase/message.h"
#include "platform/clock.h"
#include "tests/support/stored_msg.h"

namespace ktb {
namespace {

using testing::Dos;
using testing::EchoNode;
using testing::Entries;
using testing::Lines;
using testing::StoredMsg;

// The clock of every Tracking node; settings.today is taken from it, so the record dates below are
// measured against it.
std::time_t FixedNow() { return 788927400; }  // 1 January 1995

// Area FILES in areas/files; the netmail base is the *.MSG directory netmail/; the user
// Ann Example at 2:332/200 wants crash and direct mail.
class Tracking : public EchoNode {
 public:
  // Each node opens a *.MSG netmail base in netmail/, adds area FILES and one user record whose
  // flags field is CD, all before any Track call.
  Tracking() {
    SetClock(FixedNow);
    settings.today = DateStampNow();
    MakeDir("netmail");
    // A failed open is only recorded as a test failure; the node is still built.
    EXPECT_TRUE(mail.netmail.OpenMsg(*this / "netmail", mail.work, kKindNet));
    Area("$FILES,areas/files,Files,0,N,I,0", {});
    UserList& users = config().users();
    users.SetDefaults();
    EXPECT_EQ(users.ParseUserLine("2:332/200,Ann Example,pw,1,1,N,1,1,CD"), 0);
    EXPECT_GE(users.AppendRecord(), 0);
  }
  // The clock is reset on destruction so later tests do not inherit the fixed time.
  ~Tracking() { SetClock(nullptr); }

  // Adds a FileTrack record with the description "Wanted file", which is what lands in FILES.BBS
  // when the file arrives. Name and address default to the one user record.
  void Track(const std::string& file, const std::string& area, const std::string& date,
             const std::string& name = "Ann Example", const std::string& address = "2:332/200") {
    ASSERT_GE(config().fileTrack().AddTrackRecord(file, address, name, area, "Wanted file", date), 0);
  }
  // One FileTrack pass over the tracked records, FilesIn and the netmail base.
  void Run() { RunFileTrack(config(), settings, mail); }
  // Names of the track records still live: those read without error and not marked deleted.
  Lines Tracked() {
    Lines names;
    TrackList& list = config().fileTrack();
    for (int i = 0; i < list.RecordCount(); ++i)
      if (list.ReadRecord(i) == 0 && !list.IsDeleted()) names.push_back(list.record().fileName);
    return names;
  }
  // The messages of the netmail directory, in number order.
  std::vector<StoredMsg> Reports() const {
    // Only messages numbered 1 to 19 are looked at, and a message whose bytes come back empty is
    // skipped, so the result holds just the messages that were written.
    std::vector<StoredMsg> out;
    for (int n = 1; n < 20; ++n) {
      const std::string bytes = Get("netmail/" + std::to_string(n) + ".msg");
      if (!bytes.empty()) out.push_back(StoredMsg::Parse(bytes));
    }
    return out;
  }
};

TEST(RunFileTrack, ExpiryByTheThirtyThreeSixtyFiveCountAndAnArrivedFileHandledOnce) {
  // Today is 01-01-1995: 1*30 + 1995*365 + 1. By that count December 1994 lies 35 days
  // and more back.
  struct Case {
    int days;
    std::string date;
    bool kept;
  };
  for (const Case& c : std::vector<Case>{{30, "07-12-1994", true},    // 29 by the count
                                         {30, "06-12-1994", true},    // 30
                                         {30, "05-12-1994", false},   // 31
                                         {0, "01-01-1995", true},
                                         {0, "31-12-1994", false}}) { // the day before
    // A fresh node per case, so one case's record cannot affect the next.
    Tracking node;
    // With FTrackDays 0, only a record dated today is kept, as the last two cases show.
    node.general().FTrackDays = c.days;
    // No area and no file in FilesIn: the only outcome is kept or expired, with no report either
    // way.
    node.Track("WAIT.ZIP", "", c.date);
    node.Run();
    EXPECT_EQ(node.Tracked().size(), c.kept ? 1u : 0u) << c.date;
    EXPECT_TRUE(node.Reports().empty());
  }
  // Expired, but its file came: handled and reported this once.
  Tracking node;
  node.general().FTrackDays = 30;
  // A record well past the 30 days whose file has arrived: the file is moved and reported before
  // the record goes.
  node.Track("LATE.ZIP", "FILES", "30-11-1994");
  node.Put("in/LATE.ZIP", "late");
  node.Run();
  EXPECT_EQ(node.Get("areas/files/LATE.ZIP"), "late");
  EXPECT_TRUE(node.Tracked().empty());
  EXPECT_EQ(node.Reports().size(), 1u);
}

TEST(RunFileTrack, MovesTheFileWithItsDescriptionAndTellsTheRequester) {
  Tracking node;
  node.general().FTrackDays = 30;
  // MsgAttr XK is expected to show up as the K/S attribute and the K/S and XMA flags checked
  // below.
  node.general().MsgAttr = "XK";
  // Lower-case file and area names: the area still matches FILES and the file keeps its name on
  // disk, while its FILES.BBS entry and the log lines use upper case.
  node.Track("nodelist.zip", "files", "01-01-1995");
  node.Track("OTHER.ZIP", "FILES", "01-01-1995");
  node.Put("in/nodelist.zip", "list");
  node.Run();

  EXPECT_EQ(node.Get("areas/files/nodelist.zip"), "list");
  EXPECT_EQ(node.Get("areas/files/FILES.BBS"), Dos({"NODELIST.ZIP  Wanted file"}));
  // FilesIn ends empty, so the file was moved, not copied.
  EXPECT_TRUE(Entries(node / "in").empty());
  // OTHER.ZIP has no file yet and is not expired, so its record stays.
  EXPECT_EQ(node.Tracked(), (Lines{"OTHER.ZIP"}));
  EXPECT_EQ(node.config().fileTrack().RecordCount(), 1);  // compacted
  EXPECT_TRUE(node.Logged("FileTrack: file NODELIST.ZIP requested by Ann Example (2:332/200)")) << node.Log();
  EXPECT_TRUE(node.Logged("FileTrack: moving file NODELIST.ZIP to area FILES"));

  const std::vector<StoredMsg> reports = node.Reports();
  ASSERT_EQ(reports.size(), 1u);
  const StoredMsg& m = reports[0];
  EXPECT_EQ(m.from, "KTB");
  EXPECT_EQ(m.to, "Ann Example");
  EXPECT_EQ(m.subject, "KTB's FileTrack");
  EXPECT_EQ(m.origNet, 332);
  EXPECT_EQ(m.origNode, 100);
  EXPECT_EQ(m.destNet, 332);
  EXPECT_EQ(m.destNode, 200);
  // PVT, local, K/S from MsgAttr, crash from the user's flags.
  EXPECT_EQ(m.attributes, testing::kAttrPrivate | testing::kAttrLocal | testing::kAttrKillSent | testing::kAttrCrash);
  // FLAGS also carries DIR from the user's flags, besides the flags matching the attribute bits.
  EXPECT_EQ(m.Kludge("FLAGS"), "PVT,CRA,K/S,XMA,DIR");
  EXPECT_EQ(m.Kludge("REPLY"), "");
  // MSGID starts with the node's own address followed by a blank.
  EXPECT_NE(m.Kludge("MSGID").rfind("2:332/100 ", 0), std::string::npos);
  // The body is a header naming sysop and owner, a blank line, the file line, a blank line and the
  // tear line.
  EXPECT_EQ(m.Lines(), (Lines{" + KTB V3.10 (" + node.general().Sysop + ") of " + node.general().Owner +
                                  " (2:332/100) +",
                              "", " Received file: NODELIST.ZIP", "", "--- KTB V3.10"}))
      << m.text;
}

// A record with an empty area leaves its file in FilesIn and gets a plain report; an unknown area
// also leaves the file and adds an error line.
TEST(RunFileTrack, ErrorsAndTheCasesThatLeaveTheFileInFilesIn) {
  Tracking node;
  node.general().FTrackDays = 30;
  // Bob Other has no user record, so his report gets no crash attribute.
  node.Track("FREQ.ZIP", "", "01-01-1995", "Bob Other", "2:332/201");
  node.Track("LOST.ZIP", "GONE", "01-01-1995");
  node.Put("in/FREQ.ZIP", "freq");
  node.Put("in/LOST.ZIP", "lost");
  node.Run();
  EXPECT_EQ(Entries(node / "in"), (Lines{"FREQ.ZIP", "LOST.ZIP"}));
  // Both records are finished, though neither file moved.
  EXPECT_TRUE(node.Tracked().empty());
  EXPECT_TRUE(node.Logged("FileTrack: can't find area 'GONE' !")) << node.Log();
  const std::vector<StoredMsg> reports = node.Reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].to, "Bob Other");
  EXPECT_EQ(reports[0].attributes, testing::kAttrPrivate | testing::kAttrLocal);  // no user record
  Lines freq = reports[0].Lines();
  // The header and tear lines are cut off so only the body is compared.
  EXPECT_EQ(Lines(freq.begin() + 1, freq.end() - 1), (Lines{"", " Received file: FREQ.ZIP", ""}));
  Lines lost = reports[1].Lines();
  EXPECT_EQ(Lines(lost.begin() + 1, lost.end() - 1),
            (Lines{"", " Received file: LOST.ZIP", "ERROR: can't find destination area !", ""}));
}

// When the area's directory is FilesIn itself, the file is not moved onto itself: only its
// description is written, and the report has no error line.
TEST(RunFileTrack, AnAreaInFilesInItselfIsFoundByIdentityAndOnlyDescribed) {
  // The area's path names FilesIn through another spelling and through a link.
  for (const char* areaPath : {"IN", "inlink", "./in/"}) {
    Tracking node;
    // inlink is a symbolic link to in, so only the directories' identity, not their names, shows
    // they are the same.
    ASSERT_EQ(::symlink("in", (node / "inlink").c_str()), 0);
    node.general().FTrackDays = 30;
    node.Area(std::string("$HERE,") + areaPath + ",Here,0,N,I,0", {});
    node.Track("SAME.ZIP", "HERE", "01-01-1995");
    node.Put("in/SAME.ZIP", "same");
    node.Run();
    EXPECT_EQ(node.Get("in/SAME.ZIP"), "same") << areaPath << "\n" << node.Log();
    EXPECT_EQ(node.Get("in/FILES.BBS"), Dos({"SAME.ZIP      Wanted file"})) << areaPath;
    ASSERT_EQ(node.Reports().size(), 1u) << areaPath;
    // Five lines, the size of a report without an error line.
    EXPECT_EQ(node.Reports()[0].Lines().size(), 5u) << areaPath;  // no error line
  }
}

TEST(SendTrackReport, ARefusedReportIsLogged) {
  Tracking node;
  // Closing the netmail base makes the report's write fail.
  node.mail.netmail.Close();
  // SendTrackReport returns false when the report cannot be stored.
  EXPECT_FALSE(SendTrackReport(node.config(), node.mail, "2:332/200", "Ann Example", "x.zip", kTrackCopyError));
  EXPECT_TRUE(node.Logged("FileTrack: can't write the report on x.zip to Ann Example !")) << node.Log();
}

}  // namespace
}  // namespace ktb

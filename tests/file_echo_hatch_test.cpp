// Hatching, the pre-release and FileTrack through the ktb process: a file routed with
// "ktb ROUTE" and a release date reaches a linked node through binkd with its TIC, is
// held back there and released at the node's next run; a held-back file is released on
// its date while a later one waits; a file requested by netmail is put into its area when it arrives
// and the requester told; and the TRACK and RELEASE listings of the utility words.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/command_node.h"
#include "tests/echo_peer.h"
#include "tests/ktb_process.h"
#include "tests/support/binkd_nodes.h"
#include "tests/support/record_bytes.h"
#include "tests/support/scratch.h"
#include "tests/support/stored_msg.h"

namespace ktb::e2e {
namespace {

namespace fs = std::filesystem;
using testing::BinkdDiagnostics;
using testing::Dos;
using testing::Entries;
using testing::RecordBytes;
using testing::RecordFileHeader;
using Lines = EchoLines;

// The re-run child sees this variable set and runs the body inside the namespace.
constexpr const char* kInsideVariable = "KTB_HATCH_NETNS";
// This must match the TEST name below, since the child run selects only this test.
constexpr const char* kTestName = "HatchPeers.ARoutedFileReachesTheLinkedNodeThroughBinkd";

void RouteInsideNamespace() {
  const std::optional<std::string> binkd = testing::FindProgram("binkd");
  ASSERT_TRUE(binkd);

  // The two peers get different ports, so each binkd listens on its own port.
  EchoPeer a("2:5020/1", 24566);
  EchoPeer b("2:5020/2", 24567);
  // Each binkd configuration names the other node as its link.
  testing::WriteBinkdConfig(a.binkd, b.binkd);
  testing::WriteBinkdConfig(b.binkd, a.binkd);
  // A lists B with the password bpw, but the TIC check below expects Pw BPW, so the password goes
  // out in capitals.
  a.Import({"$X,areas/x,Test echo,0,N,N,0", "@2:5020/2,bpw,C"});
  b.Import({"$X,areas/x,Test echo,0,N,N,0", "@2:5020/1,BPW,*"});

  const std::string content = "A file hatched at A\r\n" + std::string(3000, 'h');
  testing::WriteRaw(a.s / "areas/x/HATCH.ZIP", content);
  // The area and file are given in lower case but logged as X and HATCH.ZIP. Every word after /d,
  // including /hatched, becomes part of the description "A file /hatched by hand".
  KtbResult r = a.Run({"ROUTE", "$x\\hatch.zip", "/r01-01-2000", "/dA", "file", "/hatched", "by", "hand"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Routing file HATCH.ZIP in area X...\n"), std::string::npos) << r.out;
  EXPECT_TRUE(LogHas(a.s, "FileRouter new: file HATCH.ZIP, area X")) << Log(a.s);
  // The flow file ROUTE writes must hold two lines, the first being the full path of the hatched
  // file.
  const Lines flow = DosLines(testing::ReadRaw(a.binkd.Outbound() + "/139c0002.clo"));
  ASSERT_EQ(flow.size(), 2u) << Log(a.s);
  EXPECT_EQ(flow[0], a.s.node() + "/areas/x/HATCH.ZIP");

  PollThroughBinkd(*binkd, a.binkd, b.binkd);

  EXPECT_EQ(testing::ReadRaw(b.binkd.Inbound() + "/HATCH.ZIP"), content) << BinkdDiagnostics(a.binkd, b.binkd);
  // OnlyFile returns an empty path unless exactly one .TIC arrived, so a missing or duplicate TIC
  // fails here.
  const std::string tic = OnlyFile(b.binkd.Inbound(), ".TIC");
  ASSERT_FALSE(tic.empty()) << BinkdDiagnostics(a.binkd, b.binkd);
  const Lines sent = DosLines(testing::ReadRaw(tic));
  EXPECT_EQ(Starting(sent, "Area "), (Lines{"Area X"}));
  EXPECT_EQ(Starting(sent, "File "), (Lines{"File HATCH.ZIP"}));
  EXPECT_EQ(Starting(sent, "Desc "), (Lines{"Desc A file /hatched by hand"}));
  EXPECT_EQ(Starting(sent, "Crc "), (Lines{"Crc " + Crc32Hex(content)}));
  EXPECT_EQ(Starting(sent, "Origin "), (Lines{"Origin 2:5020/1"}));
  EXPECT_EQ(Starting(sent, "Pw "), (Lines{"Pw BPW"}));
  EXPECT_TRUE(Starting(sent, "Size ").empty());
  // tm_year 100 with tm_mday 1 is 1 January 2000 at local midnight, and tm_isdst -1 lets mktime
  // work out daylight saving. The Release line must carry that time in seconds.
  std::tm midnight{};
  midnight.tm_mday = 1;
  midnight.tm_year = 100;
  midnight.tm_isdst = -1;
  EXPECT_EQ(Starting(sent, "Release "), (Lines{"Release " + std::to_string(std::mktime(&midnight))}));

  // B holds the file back for its release date, and releases it into its area X with the
  // description at its next run (the date has long come).
  r = b.Run();
  // On its first run B stores the file under rel and logs the release date instead of putting it
  // into the area.
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(testing::ReadRaw(b.s / "rel/HATCH.ZIP"), content) << Log(b.s);
  EXPECT_TRUE(LogHas(b.s, "FileRouter: file will be released on 01-01-2000")) << Log(b.s);
  // On the second run the date has passed, so the file moves from rel into area X with its
  // description.
  r = b.Run();
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(testing::ReadRaw(b.s / "areas/x/HATCH.ZIP"), content) << Log(b.s);
  EXPECT_EQ(testing::ReadRaw(b.s / "areas/x/FILES.BBS"), Dos({"HATCH.ZIP     A file /hatched by hand"}));
  EXPECT_FALSE(fs::exists(b.s / "rel/HATCH.ZIP"));
}

TEST(HatchPeers, ARoutedFileReachesTheLinkedNodeThroughBinkd) {
  RunInOwnNetworkNamespace(kInsideVariable, kTestName, RouteInsideNamespace);
}

// FRELEASE.KTB written byte by byte: 56-byte records.
std::string ReleaseRecord(const std::string& file, const std::string& replaces, const std::string& area,
                          int64_t when) {
  // Each record is 56 bytes: the file at 0, the file it replaces at 13, the area at 26, a 32-bit
  // release time at 51 and "N" at 55.
  RecordBytes r(56);
  r.Text(0, file).Text(13, replaces).Text(26, area).U32(51, static_cast<uint32_t>(when)).Text(55, "N");
  return r.str();
}

TEST(PreRelease, AHeldBackFileIsReleasedOnItsDateAndALaterOneWaits) {
  // This test polls no one, so no binkd port is used.
  EchoPeer a("2:5020/1", 0);
  a.Import({"$X,areas/x,Test echo,0,N,I,0"});
  a.s.MakeDir("binkd/inbound");
  testing::WriteRaw(a.s / "areas/x/OLD.ZIP", "old");
  testing::WriteRaw(a.s / "rel/NEW.ZIP", "new");
  testing::WriteRaw(a.s / "rel/LATER.ZIP", "later");
  testing::WriteRaw(a.s / "rel/FILES.BBS", Dos({"NEW.ZIP       Released today", "LATER.ZIP     Next week"}));
  // NEW.ZIP came due a minute ago, while LATER.ZIP is a week away.
  const std::time_t now = std::time(nullptr);
  const std::time_t nextWeek = now + 7 * 86400;
  testing::WriteRaw(a.s / "FRELEASE.KTB", RecordFileHeader("FRELEASE.KTB", 56, 2) +
                                              ReleaseRecord("NEW.ZIP", "OLD.ZIP", "X", now - 60) +
                                              ReleaseRecord("LATER.ZIP", "", "X", nextWeek));
  fs::remove(a.s / "FRELEASE.KTX");

  KtbResult r = a.Run({"RELEASE"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  std::tm later{};
  localtime_r(&nextWeek, &later);
  char date[16];
  std::strftime(date, sizeof date, "%d-%m-%Y", &later);
  // The second record, LATER.ZIP, is listed as entry 1 with its date formatted as local
  // dd-mm-yyyy.
  EXPECT_NE(r.out.find("  1 - LATER.ZIP  $X " + std::string(date) + "\n"), std::string::npos) << r.out;

  r = a.Run();
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  // NEW.ZIP replaces OLD.ZIP in the area, and FILES.BBS is rewritten with a FILES.BAK kept beside
  // it.
  EXPECT_EQ(Entries(a.s / "areas/x"), (Lines{"FILES.BAK", "FILES.BBS", "NEW.ZIP"})) << Log(a.s);
  EXPECT_EQ(testing::ReadRaw(a.s / "areas/x/FILES.BBS"), Dos({"NEW.ZIP       Released today"}));
  EXPECT_EQ(testing::ReadRaw(a.s / "rel/LATER.ZIP"), "later");
  EXPECT_TRUE(LogHas(a.s, "FileRouter release: releasing file NEW.ZIP !"));
  const std::string list = testing::ReadRaw(a.s / "FRELEASE.KTB");
  // The header now counts one record, and that record is LATER.ZIP, unchanged.
  EXPECT_EQ(list.substr(0, 34), RecordFileHeader("FRELEASE.KTB", 56, 1));
  EXPECT_EQ(testing::RecordAt(list, 56, 0), ReleaseRecord("LATER.ZIP", "", "X", nextWeek));
}

TEST(FileTrack, ARequestedFileGoesIntoItsAreaAndTheRequesterIsTold) {
  CommandNode node;
  node.s.MakeDir("outbound");
  node.s.MakeDir("in");
  node.s.MakeDir("files");
  node.Import({"Binkley " + node.s / "outbound", "FilesIn in", "FTrackDays 30", "DelMsg N",
               "2:332/203,Sam Sysop,SYSPW,255,255,S,5,0,C", "$FILES," + node.s / "files" + ",Test files,0,N"});
  // The command's subject is the password given for 2:332/203 in the import.
  node.Command(1, "Sam Sysop", 203, "SYSPW", {"Request H 2:332/400 NEW.ZIP $FILES The new file"});
  ASSERT_EQ(node.Run().exitCode, 0);
  KtbResult r = RunKtb(node.s, {"TRACK"});
  // TRACK lists the request with its requester, then the area and description on an indented line
  // below.
  EXPECT_NE(r.out.find("  0 - NEW.ZIP 2:332/203 Sam Sysop "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n      $FILES The new file\n"), std::string::npos) << r.out;

  WriteRaw(node.s / "in/new.zip", "the new file");
  ASSERT_EQ(node.Run().exitCode, 0);
  // The file arrived as new.zip and keeps that name in the area, while FILES.BBS lists it as
  // NEW.ZIP.
  EXPECT_EQ(ReadRaw(node.s / "files/new.zip"), "the new file") << node.Log();
  EXPECT_EQ(ReadRaw(node.s / "files/FILES.BBS"), Dos({"NEW.ZIP       The new file"}));
  EXPECT_TRUE(node.LogHas("FileTrack: file NEW.ZIP requested by Sam Sysop (2:332/203)")) << node.Log();
  bool told = false;
  for (const testing::StoredMsg& m : node.Written()) {
    if (m.subject != "KTB's FileTrack") continue;
    told = true;
    EXPECT_EQ(m.to, "Sam Sysop");
    EXPECT_EQ(m.destNode, 203);
    EXPECT_EQ(m.attributes, testing::kAttrPrivate | testing::kAttrLocal | testing::kAttrCrash);
    EXPECT_EQ(m.Lines().at(2), " Received file: NEW.ZIP");
  }
  EXPECT_TRUE(told) << node.Log();
  // Once the request has been met, the tracking file holds no records.
  EXPECT_EQ(ReadRaw(node.s / "FTRACK.KTB").substr(0, 34), RecordFileHeader("FTRACK.KTB", 315, 0));
}

TEST(UtilityWords, TheUsageNamesEveryWordAndRouteRefusesWhatItCannotDo) {
  EchoPeer a("2:5020/1", 0);
  a.Import({"$X,areas/x,Test echo,0,N,I,0"});
  KtbResult r = a.Run({"?"});
  EXPECT_NE(r.out.find("Usage:\nKTB\nKTB /Q\nKTB CMDS\nKTB TRACK\nKTB RELEASE\nKTB COMPRESS\n"
                       "KTB IMPORT <cfgfile>\nKTB EXPORT <cfgfile>\n"
                       "KTB ROUTE $<area>\\<file> [/r<release date dd-mm-yy>] [/s<replaces>] [/d<description>]\n"),
            std::string::npos)
      << r.out;
  testing::WriteRaw(a.s / "areas/x/A.ZIP", "a");
  struct Case {
    std::vector<std::string> args;
    std::string answer;
  };
  for (const Case& c : std::vector<Case>{{{"ROUTE"}, "Too few args !"},
                                         {{"ROUTE", "$Y\\A.ZIP"}, "Unknown area: $Y\\A.ZIP"},
                                         {{"ROUTE", "$X\\A.ZIP", "/q"}, "Illegal switch: /q"},
                                         {{"ROUTE", "$X\\A.ZIP", "/s..\\*.*"}, "Illegal switch: /s..\\*.*"},
                                         {{"ROUTE", "$X\\A.ZIP", "stray"}, "Illegal argument: stray"},
                                         {{"ROUTE", "$X\\NONE.ZIP"}, " File not found !"},
                                         {{"ROUTE", "$X\\..\\X\\A.ZIP"}, "Unknown area: $X\\..\\X\\A.ZIP"}}) {
    r = a.Run(c.args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find(c.answer + "\n"), std::string::npos) << c.args.back() << "\n" << r.out;
    EXPECT_TRUE(LogHas(a.s, c.answer)) << c.args.back();
  }
  // None of the refused routes may leave anything in the outbound.
  EXPECT_TRUE(Entries(a.s / "binkd/outbound").empty());
}

}  // namespace
}  // namespace ktb::e2e

// InfoNet and VavaVor in the run: a file that arrives by TIC is announced in the InfoNet
// area in the same run (the FileRouter goes first), and a SEARCH request posted there is
// answered by netmail at the next run, once.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "config/crc32.h"
#include "tests/ktb_process.h"
#include "tests/support/scratch.h"
#include "tests/support/stored_msg.h"

namespace ktb::e2e {
namespace {

using testing::Dos;
using testing::ReadMsgDir;
using testing::StoredMsg;
using Lines = std::vector<std::string>;

// Formats the CRC as eight zero-padded uppercase hex digits, so the TIC's Crc line matches the
// content it ships with.
std::string HexCrc(const std::string& bytes) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(Crc32Bytes(bytes.data(), bytes.size())));
  return text;
}

// Builds an echomail SEARCH request from 2:5020/7, stored as a tosser would leave it: MSGID
// kludge, the search word as the only body line, tearline, origin and SEEN-BY. The answer is
// expected to go back to origNet/origNode.
StoredMsg SearchRequest(const std::string& word) {
  StoredMsg m;
  m.from = "Bob Poster";
  m.to = "All";
  m.subject = "SEARCH";
  m.origNet = 5020;
  m.origNode = 7;
  m.text = "\x01MSGID: 2:5020/7 00c0ffee\r" + word + "\r--- GoldED\r * Origin: Bob's BBS (2:5020/7)\rSEEN-BY: 332/100\r";
  return m;
}

// Runs ktb three times on one node: the announcement, the answer to a search, and a repeat that
// must not answer again.
TEST(InfoNetRun, TicFileIsAnnouncedAndASearchForItIsAnswered) {
  Scratch s;
  for (const char* d : {"in", "out", "bad", "rel", "areas/x", "echo"}) s.MakeDir(d);
  // The ECHO area line ends in NEWS; the NEWS.HDR and NEWS.FTR lines written below are expected to
  // open and close the announcement.
  const KtbResult imported =
      ImportNode(s, {"FileRoute Y", "FilesIn in", "FilesOut out", "FilesBad bad", "FilesRel rel", "InfoNet A",
                     "PleaseAlvl 10", "PleaseClvl 50", "PleaseMsgNum 3", "PleaseKb 100", "LogLevel V",
                     "$X,areas/x,Test echo,0,N,N,A", "@2:5020/3,CPW,*", "?ECHO,M,echo,0,1,A,NEWS"});
  ASSERT_EQ(imported.exitCode, 0) << imported.out << imported.err;
  testing::WriteRaw(s / "NEWS.HDR", Dos({"New in our file echo:"}));
  testing::WriteRaw(s / "NEWS.FTR", Dos({"Ask ZIROZE for more."}));
  const std::string content = "the file";
  testing::WriteRaw(s / "in/HELLO.ZIP", content);
  testing::WriteRaw(s / "in/C0000001.TIC", Dos({"Area X", "File HELLO.ZIP", "Desc Hello from C", "From 2:5020/3",
                                                "Pw CPW", "Crc " + HexCrc(content)}));

  // The first run must both import the TIC and announce the file. That happens in one run only
  // because the FileRouter works before VavaVor.
  KtbResult r = RunKtb(s, {});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  std::map<int, StoredMsg> echo = ReadMsgDir(s / "echo");
  ASSERT_EQ(echo.size(), 1u) << Log(s);
  // An empty *.MSG area starts at 2: 1.MSG is the tossers' high-water mark.
  ASSERT_EQ(echo.begin()->first, 2) << Log(s);
  EXPECT_EQ(echo.at(2).subject, "New files on TestNode");
  // The 8-byte file is expected to be listed as 1Kb.
  EXPECT_EQ(echo.at(2).Lines(), (Lines{"New in our file echo:", "", "File: HELLO.ZIP         1Kb Area: X",
                                       "Hello from C", "Ask ZIROZE for more.", "", "--- KTB V3.10",
                                       " * Origin: KTB V3.10 working on TestNode (2:332/100)"}));
  EXPECT_TRUE(LogHas(s, "VavaVor: Announcing 1 new files")) << Log(s);
  // The queue entry is done.
  const std::string queue = testing::ReadRaw(s / "INFANN.KTB");
  // After the run, the queue either holds only its 34-byte head, or that head plus one 82-byte
  // record marked with 'D' at offset 80.
  EXPECT_TRUE(queue.size() == 34u || (queue.size() == 34u + 82u && queue[34 + 80] == 'D')) << queue.size();
  // No request has been posted yet, so no netmail may exist.
  EXPECT_TRUE(ReadMsgDir(s / "netmail").empty());

  // Number 3 follows the announcement stored as 2.MSG.
  testing::WriteMsg(s / "echo", 3, SearchRequest("hello.*"));
  r = RunKtb(s, {});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  std::map<int, StoredMsg> netmail = ReadMsgDir(s / "netmail");
  ASSERT_EQ(netmail.size(), 1u) << Log(s);
  const StoredMsg& answer = netmail.begin()->second;
  EXPECT_EQ(answer.to, "Bob Poster");
  EXPECT_EQ(answer.destNet, 5020);
  EXPECT_EQ(answer.destNode, 7);
  EXPECT_NE(answer.text.find("HELLO.ZIP"), std::string::npos) << answer.text;
  EXPECT_NE(answer.text.find("Found 1 in area: Test echo"), std::string::npos) << answer.text;
  // The request is flagged received, which is what keeps the third run from answering it again.
  EXPECT_EQ(ReadMsgDir(s / "echo").at(3).attributes & testing::kAttrReceived, testing::kAttrReceived);

  // The third run must leave one netmail and the two echo messages untouched.
  r = RunKtb(s, {});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(ReadMsgDir(s / "netmail").size(), 1u) << Log(s);
  EXPECT_EQ(ReadMsgDir(s / "echo").size(), 2u);
}

}  // namespace
}  // namespace ktb::e2e

// The netmail robot through the ktb process on a scratch node: command messages written
// byte by byte into the *.MSG netmail directory, reports and warnings read back the same
// way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/stored_msg.h"
#include "tests/command_node.h"
#include "tests/ktb_process.h"
#include "tests/support/scratch.h"

namespace ktb::e2e {
namespace {

namespace fs = std::filesystem;
using testing::IntlKludge;
using testing::kReportTitle;
using testing::NetmailToNode;
using testing::ReadMsgDir;
using testing::ReportBody;
using testing::StoredMsg;
using testing::U32At;
using testing::WriteMsg;
using Lines = std::vector<std::string>;

// Byte offsets into the GENERAL.KTB bytes returned by General(), counted from kGeneralRecord. The
// last-scan number and report count are read as 32-bit values with U32At, the mark as text ending
// at a NUL. kMsgBaseOffset is also added to kGeneralRecord, at the byte a test overwrites with a
// message base letter.
constexpr size_t kGeneralRecord = 34;
constexpr size_t kLastScanNumberOffset = kGeneralRecord + 1153;
constexpr size_t kLastScanMarkOffset = kGeneralRecord + 1157;
constexpr size_t kReportCountOffset = kGeneralRecord + 1050;
constexpr size_t kMsgBaseOffset = 887;

// User lines in the order address, name, password, Clvl, Alvl, flag, MaxMsg, MaxKb:
// "150,100,N,5,0" gives Ann the Status answer "Clvl: 150 - Alvl: 100" and "MaxMsg: 5 - MaxKb: 0".
// Flags I, U and S mark the ignored, undesired and sysop users; the last two are points of the
// node 2:332/100.
const Lines kUsers = {
    "2:332/200,Ann Example,SECRET,150,100,N,5,0,N",
    "2:332/201,Ivan Ignored,PW,100,100,I,5,0,N",
    "2:332/202,Ursula Undesired,PW,100,100,U,5,0,N",
    "2:332/203,Sam Sysop,SYSPW,255,255,S,5,0,N",
    "2:332/204,Lou Limited,PW,50,20,N,3,100,HD",
    "2:332/205,Max One,PW,10,10,N,1,0,N",
    "2:332/100.7,Pete Point,PW,10,10,N,1,0,N",
    "2:332/100.1,Pat Local,PW,10,10,N,1,0,N",
};

class Node : public CommandNode {
 public:
  // A node with the users above, area FILES, and the settings the test adds.
  explicit Node(const Lines& settings = {}) {
    // The Please values are the levels a sender gets with the universal password: Clvl 100, Alvl
    // 100, MaxMsg 10, MaxKb 500, as the SenderMatrix KINDLY case shows.
    Lines script = {"LogLevel N",     "DelMsg N",        "WarnMsg A",    "PleaseAlvl 100",
                    "PleaseClvl 100", "PleaseMsgNum 10", "PleaseKb 500", "Rescan RESCAN.SEM"};
    // A test's settings come after the defaults, so "WarnMsg P" replaces "WarnMsg A"; users and
    // the FILES area follow.
    script.insert(script.end(), settings.begin(), settings.end());
    script.insert(script.end(), kUsers.begin(), kUsers.end());
    script.push_back("$FILES," + s.MakeDir("files") + ",Test files,0,N");
    Import(script);
  }
};

// The comment line is not echoed, END answers "Done!", and Zork after END is neither echoed nor
// answered.
TEST(NetmailRobot, ACommandMessageIsAnsweredWithAReport) {
  Node node;
  node.Command(1, "Ann Example", 200, "Secret", {"; my commands", "Status", "Dir $FILES\\..", "END", "Zork"});
  const KtbResult r = node.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<StoredMsg> written = node.Written();
  ASSERT_EQ(written.size(), 1u) << node.Log();
  const StoredMsg& report = written[0];
  EXPECT_EQ(report.to, "Ann Example");
  EXPECT_EQ(report.subject, "KTB report message. (1/0)");
  EXPECT_EQ(report.attributes, testing::kAttrPrivate | testing::kAttrLocal);
  EXPECT_EQ(report.destNet, 332);
  EXPECT_EQ(report.destNode, 200);
  EXPECT_EQ(report.origNode, 100);
  EXPECT_EQ(report.Lines().front(), kReportTitle);
  EXPECT_EQ(ReportBody(report), (Lines{">Status", " User Ann Example of 2:332/200", " Flag: N - Clvl: 150 - Alvl: 100",
                                 " MaxMsg:   5 - MaxKb: 0", ">Dir $FILES\\..", " Bad argument $FILES\\.. !", ">END",
                                 "Done!", ">>EndReport"}));
  // The report's REPLY kludge carries the MSGID of the command message.
  EXPECT_NE(report.text.find("\x01REPLY: 2:332/200 0000abc1\r"), std::string::npos) << report.text;
  // In the *.MSG text the tear line is set off by CR LF.
  EXPECT_NE(report.text.find("\r\n--- KTB V3.10\r\n"), std::string::npos);
  // The command message is marked received and kept (DelMsg N).
  EXPECT_EQ(node.Messages().at(1).attributes & testing::kAttrReceived, testing::kAttrReceived);
  EXPECT_TRUE(node.LogHas("* Running msg #1 from Ann Example of 2:332/200 to KTB"));
  EXPECT_TRUE(node.LogHas("= Type: N - Alvl: 100 - Clvl: 150 - MaxMsg: 5 - MaxKb: 0"));
  EXPECT_TRUE(node.LogHas("@ OK"));
  EXPECT_TRUE(node.LogHas("Executed 1 msgs"));
  // The Rescan setting leaves its semaphore file after a run that wrote a report.
  EXPECT_TRUE(fs::exists(node.s / "RESCAN.SEM"));
  // The report counter stored in GENERAL.KTB rose to one.
  EXPECT_EQ(U32At(node.General(), kReportCountOffset), 1u);

  // Received messages never run again.
  node.Run();
  EXPECT_EQ(node.Written().size(), 1u);
  EXPECT_TRUE(node.LogHas("Executed 0 msgs"));
}

// Each case is one sender and password (the subject) sending "Status"; the outcome is a report
// with a Flag line, a warning of a kind, or nothing, plus a log line.
TEST(NetmailRobot, SenderMatrix) {
  struct Case {
    const char* what;
    Lines settings;
    std::string from;
    int node;
    std::string subject;
    // An empty flagLine means the sender is refused; the test then checks for a warning or for
    // silence.
    const char* flagLine;    // " Flag: ..." of the Status answer; "" when refused
    int warning;             // 0 none, else the kind
    std::string logLine;     // must be in the log
  };
  // Passwords match in any case and with blanks trimmed. WarnMsg A warns on every refusal, P only
  // on a bad password, U only on an unlisted sender, N on none. A listed sender using KINDLY gets
  // the smaller of each pair: Lou's Clvl 50 and Alvl 20 against the Please 100, MaxMsg 3 against
  // 10, MaxKb 100 against 500.
  const std::vector<Case> cases = {
      {"listed, password in another case and with blanks", {}, "Ann Example", 200, "  secret ",
       " Flag: N - Clvl: 150 - Alvl: 100", 0, "= Type: N - Alvl: 100 - Clvl: 150 - MaxMsg: 5 - MaxKb: 0"},
      {"sender name with blanks around it", {}, " Ann Example ", 200, "SECRET",
       " Flag: N - Clvl: 150 - Alvl: 100", 0, "@ OK"},
      {"listed, bad password, WarnMsg A", {}, "Ann Example", 200, "WRONGPW", "", 1, " ! Bad password '****' !"},
      {"listed, bad password, WarnMsg P", {"WarnMsg P"}, "Ann Example", 200, "WRONGPW", "", 1,
       " ! Bad password '****' !"},
      {"listed, bad password, WarnMsg U", {"WarnMsg U"}, "Ann Example", 200, "WRONGPW", "", 0,
       " ! Bad password '****' !"},
      {"listed at another address", {}, "Ann Example", 209, "SECRET", "", 2, "  ! User must use KINDLY pwd !"},
      {"not listed, WarnMsg A", {}, "Nobody", 300, "hello", "", 2, "  ! User must use KINDLY pwd !"},
      {"not listed, WarnMsg U", {"WarnMsg U"}, "Nobody", 300, "hello", "", 2, "  ! User must use KINDLY pwd !"},
      {"not listed, WarnMsg P", {"WarnMsg P"}, "Nobody", 300, "hello", "", 0, "  ! User must use KINDLY pwd !"},
      {"not listed, WarnMsg N", {"WarnMsg N"}, "Nobody", 300, "hello", "", 0, "  ! User must use KINDLY pwd !"},
      {"not listed, KINDLY", {}, "Nobody", 300, "kindly", " Flag: P - Clvl: 100 - Alvl: 100", 0,
       "= Type: P - Alvl: 100 - Clvl: 100 - MaxMsg: 10 - MaxKb: 500"},
      {"listed, KINDLY: the smaller levels", {}, "Lou Limited", 204, "KINDLY", " Flag: P - Clvl:  50 - Alvl:  20", 0,
       "= Type: P - Alvl: 20 - Clvl: 50 - MaxMsg: 3 - MaxKb: 100"},
      {"ignored", {}, "Ivan Ignored", 201, "PW", "", 0, " ! Ignored !"},
      {"ignored, KINDLY", {}, "Ivan Ignored", 201, "KINDLY", "", 0, " ! Ignored !"},
      {"undesired, WarnMsg A", {}, "Ursula Undesired", 202, "PW", "", 3, "  ! Undesired user !"},
      {"undesired, KINDLY", {}, "Ursula Undesired", 202, "KINDLY", "", 3, "  ! Undesired user !"},
      {"undesired, WarnMsg U", {"WarnMsg U"}, "Ursula Undesired", 202, "PW", "", 0, "  ! Undesired user !"},
      {"universal password set", {"KindlyPwd OPENUP"}, "Nobody", 300, "openup", " Flag: P - Clvl: 100 - Alvl: 100",
       0, "@ OK"},
      {"universal password set, KINDLY no more", {"KindlyPwd OPENUP"}, "Nobody", 300, "KINDLY", "", 2,
       "  ! User must use KINDLY pwd !"},
  };
  // Warning text by kind: 1 bad password, 2 not a regular user, 3 undesired user.
  const std::map<int, Lines> warningText = {
      {1, {"Bad password, please contact Sysop !"}},
      {2, {"You're not a regular user of this KTB system: use KINDLY universal password or contact Sysop !"}},
      {3, {"Sorry, you're an UNDESIRED user on this system !"}},
  };
  for (const Case& c : cases) {
    Node node(c.settings);
    node.Command(1, c.from, c.node, c.subject, {"Status"});
    ASSERT_EQ(node.Run().exitCode, 0) << c.what;
    const std::vector<StoredMsg> written = node.Written();
    EXPECT_TRUE(node.LogHas(c.logLine)) << c.what << "\n" << node.Log();
    // A wrong password is logged only as '****', never in clear.
    EXPECT_EQ(node.Log().find("WRONGPW"), std::string::npos) << c.what;
    // An accepted sender's body reads ">Status", the " User" line, then the Flag line at index 2.
    if (*c.flagLine) {
      ASSERT_EQ(written.size(), 1u) << c.what;
      const Lines body = ReportBody(written[0]);
      ASSERT_GE(body.size(), 3u) << c.what;
      EXPECT_EQ(body[2], c.flagLine) << c.what;
      continue;
    }
    // A refusal without a warning writes no message at all.
    if (c.warning == 0) {
      EXPECT_TRUE(written.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(written.size(), 1u) << c.what;
    const StoredMsg& w = written[0];
    EXPECT_EQ(w.subject, "KTB warning !!!") << c.what;
    EXPECT_EQ(w.to, c.from) << c.what;
    EXPECT_EQ(w.attributes, testing::kAttrPrivate | testing::kAttrLocal) << c.what;
    EXPECT_EQ(w.destNode, c.node) << c.what;
    Lines expected = warningText.at(c.warning);
    // With KindlyPwd set, the kind-2 warning names that password instead of KINDLY.
    if (c.warning == 2 && !c.settings.empty() && c.settings[0] == "KindlyPwd OPENUP")
      expected = {"You're not a regular user of this KTB system: use OPENUP universal password or contact Sysop !"};
    // The title is the first text line; ReportBody leaves it out, hence the +1 in the size check.
    expected.insert(expected.begin(), kReportTitle);
    EXPECT_EQ(ReportBody(w).size() + 1, expected.size()) << c.what;
    const Lines lines = w.Lines();
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), lines.begin())) << c.what << "\n" << w.text;
    // The warning answers the command's MSGID and goes to the sender's own node.
    EXPECT_NE(w.text.find("\x01REPLY: 2:332/" + std::to_string(c.node) + " 0000abc1\r"), std::string::npos)
        << c.what;
  }
}

// MsgAttr K adds the kill-sent attribute to the warning, and X shows up as XMA in its FLAGS
// kludge.
TEST(NetmailRobot, WarningAttributesFromMsgAttr) {
  Node node({"MsgAttr XK"});
  node.Command(1, "Nobody", 300, "hello", {"Status"});
  node.Run();
  const std::vector<StoredMsg> written = node.Written();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].attributes, testing::kAttrPrivate | testing::kAttrLocal | testing::kAttrKillSent);
  EXPECT_NE(written[0].Kludge("FLAGS").find("XMA"), std::string::npos) << written[0].text;
}

// Four commands from Ann, an unlisted sender, Sam and the local point Pat: DelMsg N keeps all, A
// deletes all, L deletes only Pat's and S only Sam's; the refused message stays under L and S.
TEST(NetmailRobot, DelMsg) {
  struct Case {
    const char* delMsg;
    std::vector<int> kept;  // command messages left (1 Ann, 2 a refused sender, 3 Sam, 4 Pat)
  } cases[] = {
      {"N", {1, 2, 3, 4}},
      {"A", {}},
      {"L", {1, 2, 3}},
      {"S", {1, 2, 4}},
  };
  for (const Case& c : cases) {
    Node node({std::string("DelMsg ") + c.delMsg});
    node.Command(1, "Ann Example", 200, "SECRET", {"Status"});
    node.Command(2, "Nobody", 300, "hello", {"Status"});
    node.Command(3, "Sam Sysop", 203, "SYSPW", {"Status"});
    node.Command(4, "Pat Local", 100, "PW", {"Status"}, 0, "KTB", 1);
    ASSERT_EQ(node.Run().exitCode, 0);
    std::vector<int> kept;
    std::vector<std::string> reportsTo;
    // Messages from KTB are the robot's answers; every other message is a command left in place.
    for (const auto& [n, m] : node.Messages()) {
      if (m.from != "KTB") kept.push_back(n);
      else reportsTo.push_back(m.to + "/" + m.subject);
    }
    EXPECT_EQ(kept, c.kept) << c.delMsg << "\n" << node.Log();
    // Every message was executed at its position, deletions before it counted.
    EXPECT_EQ(reportsTo, (std::vector<std::string>{"Ann Example/KTB report message. (1/0)", "Nobody/KTB warning !!!",
                                                    "Sam Sysop/KTB report message. (2/0)",
                                                    "Pat Local/KTB report message. (3/0)"}))
        << c.delMsg;
    EXPECT_TRUE(node.LogHas("Executed 4 msgs")) << c.delMsg;
  }
}

TEST(NetmailRobot, AnUnknownDelMsgLetterKeepsTheMessage) {
  Node node;
  // Stored behind the settings' back: the keyword table accepts only N A L S.
  node.Command(1, "Ann Example", 200, "SECRET", {"Status"});
  // The byte at kGeneralRecord + 889 holds the DelMsg letter; 'Q' is logged as an error and
  // message 1 stays.
  std::string g = node.General();
  g[kGeneralRecord + 889] = 'Q';
  WriteRaw(node.s / "GENERAL.KTB", g);
  node.Run();
  EXPECT_TRUE(node.LogHas("DelMsg ERROR --> Q")) << node.Log();
  EXPECT_EQ(node.Messages().count(1), 1u);
}

// Max One may get one report message; 300 Status answers overflow it, so the report is split into
// (1/0), ending ">>Continue", and (1/1), cut with ">>Cutting!" before END is reached, hence no
// "Done!".
TEST(NetmailRobot, MaxMsgCutsTheReport) {
  Node node;
  Lines lines(300, "Status");
  lines.push_back("END");
  node.Command(1, "Max One", 205, "PW", lines);
  node.Run();
  const std::vector<StoredMsg> written = node.Written();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].subject, "KTB report message. (1/0)");
  EXPECT_EQ(written[1].subject, "KTB report message. (1/1)");
  const Lines first = ReportBody(written[0]), second = ReportBody(written[1]);
  EXPECT_EQ(first.back(), ">>Continue");
  EXPECT_EQ(second[second.size() - 2], ">>Cutting!");
  EXPECT_EQ(second.back(), ">>EndReport");
  EXPECT_EQ(std::count(second.begin(), second.end(), "Done!"), 0);
}

// Every refused line is echoed with '>' and followed by its answer, in the order sent; Ann's
// levels do not reach Config, Dos or Copy.
TEST(NetmailRobot, RefusalsAsOneTable) {
  struct Row {
    const char* line;
    const char* answer;
  } rows[] = {
      {"Config LogLevel V", " Unknown command !"},
      {"Dos ls", " Unknown command !"},
      {"Copy $FILES\\A.ZIP $FILES", " Unknown command !"},
      {"Type", " Too few args !"},
      {"Status now", " Too many args !"},
      {"Dir $NOWHERE", " Not-existent area $NOWHERE !"},
      {"Dir /etc", " Illegal argument /etc !"},
      {"Dir $FILES\\..", " Bad argument $FILES\\.. !"},
      {"Search ../*", " Bad argument ../* !"},
      {"New $FILES 1-1-1995", " Bad data format, use DD-MM-AA !"},
      {"Type $FILES\\*.TXT", " WildCards not allowed in $FILES\\*.TXT !"},
      {"Frobnicate", "  Not-existent command !"},
  };
  Node node;
  Lines lines;
  Lines expected;
  for (const Row& r : rows) {
    lines.push_back(r.line);
    expected.push_back(std::string(">") + r.line);
    expected.push_back(r.answer);
  }
  expected.push_back(">>EndReport");
  node.Command(1, "Ann Example", 200, "SECRET", lines);
  node.Run();
  ASSERT_EQ(node.Written().size(), 1u);
  EXPECT_EQ(ReportBody(node.Written()[0]), expected);
  // At the normal log level only the violations are logged, with the line.
  EXPECT_TRUE(node.LogHas(">Config LogLevel V"));
  EXPECT_TRUE(node.LogHas(">Dir /etc"));
  EXPECT_TRUE(node.LogHas("   =>Sysop violation !"));
  EXPECT_FALSE(node.LogHas(">Status now"));
}

// Message 1 carries Pete's password and message 2 a wrong one, both sent from the fake-net address
// 2:9999/7.
TEST(NetmailRobot, FakeNetPoints) {
  Node node({"FakeNet 9999"});
  // Pete is point 7 of 2:332/100 and writes from 2:9999/7.
  StoredMsg m = NetmailToNode("Pete Point", "KTB", "PW", 9999, 7);
  m.text += "Status\r";
  WriteMsg(node.s / "netmail", 1, m);
  m.subject = "WRONG";
  WriteMsg(node.s / "netmail", 2, m);
  node.Run();
  const std::vector<StoredMsg> written = node.Written();
  ASSERT_EQ(written.size(), 2u) << node.Log();
  // The report goes to the fake-net address, the warning to the point address.
  EXPECT_EQ(written[0].subject, "KTB report message. (1/0)");
  EXPECT_EQ(written[0].destNet, 9999);
  EXPECT_EQ(written[0].destNode, 7);
  EXPECT_EQ(ReportBody(written[0])[1], " User Pete Point of 2:332/100.7");
  EXPECT_EQ(written[1].subject, "KTB warning !!!");
  EXPECT_EQ(written[1].destNet, 332);
  EXPECT_EQ(written[1].destNode, 100);
  EXPECT_EQ(written[1].Kludge("TOPT"), "7");
}

// Taken: messages to "ktb" in another case, to the AlterName "Robot" and to the alias node 101.
// Skipped: the robot's own message, one to Sysop, one already received, a file attach, and one to
// node 999.
TEST(NetmailRobot, WhatTheScanTakes) {
  Node node({"AlterName Robot", "Alias 2:332/101"});
  node.Command(1, "Ann Example", 200, "SECRET", {"Status"}, 0, "ktb");
  node.Command(2, "Ann Example", 200, "SECRET", {"Status"}, 0, "ROBOT");
  node.Command(3, "KTB", 200, "SECRET", {"Status"});                        // the robot's own
  node.Command(4, "Ann Example", 200, "SECRET", {"Status"}, 0, "Sysop");     // someone else
  node.Command(5, "Ann Example", 200, "SECRET", {"Status"}, testing::kAttrReceived);
  node.Command(6, "Ann Example", 200, "SECRET", {"Status"}, testing::kAttrFile);
  // Messages 7 and 8 reuse message 1's bytes with a new INTL kludge and destination node.
  StoredMsg other = StoredMsg::Parse(ReadRaw(node.s / "netmail/1.MSG"));
  other.text = IntlKludge("2:332/999", "2:332/200") + "Status\r";
  other.destNode = 999;
  WriteMsg(node.s / "netmail", 7, other);  // to another node
  other.text = IntlKludge("2:332/101", "2:332/200") + "Status\r";
  other.destNode = 101;
  WriteMsg(node.s / "netmail", 8, other);  // to an alias
  node.Run();
  EXPECT_TRUE(node.LogHas("Executed 3 msgs")) << node.Log();
  for (int n : {1, 2, 8}) EXPECT_NE(node.Log().find("* Running msg #" + std::to_string(n) + " "), std::string::npos) << n;
  // Written counts every message from KTB, so message 3 joins the three reports.
  EXPECT_EQ(node.Written().size(), 4u);  // three reports and message 3
}

TEST(NetmailRobot, TheScanResumesAfterItsMarker) {
  Node node;
  node.Command(1, "Ann Example", 200, "SECRET", {"Status"});
  node.Run();
  const std::string g = node.General();
  // After the run the stored last-scan number is the last message, and the mark is kept as the
  // text below.
  EXPECT_EQ(U32At(g, kLastScanNumberOffset), 1u);  // the last message when the scan ended
  EXPECT_EQ(std::string(g.c_str() + kLastScanMarkOffset), "0002014c00c800000000abc1");

  // A message before the marker is not looked at again, even without RCV; one after it is.
  node.Command(1, "Ann Example", 200, "SECRET", {"Status"});
  node.Command(3, "Ann Example", 200, "SECRET", {"Status"});
  node.Run();
  EXPECT_EQ(node.Messages().at(1).attributes & testing::kAttrReceived, 0);
  EXPECT_EQ(node.Messages().at(3).attributes & testing::kAttrReceived, testing::kAttrReceived);

  // A marker that matches nothing any more: the scan starts at the first message.
  std::string changed = node.General();
  // Altering the mark's first character makes it match no message, so the next scan starts again
  // from message 1.
  changed[kLastScanMarkOffset] = 'f';
  WriteRaw(node.s / "GENERAL.KTB", changed);
  node.Run();
  EXPECT_EQ(node.Messages().at(1).attributes & testing::kAttrReceived, testing::kAttrReceived);
  EXPECT_TRUE(node.LogHas("* Running msg #1 from Ann Example of 2:332/200 to KTB"));
}

TEST(NetmailRobot, AQuietRunExecutesNothing) {
  Node node;
  node.Command(1, "Ann Example", 200, "SECRET", {"Status"});
  node.Command(2, "Nobody", 300, "hello", {"Status"});
  // With /Q nothing is written and message 1 stays unreceived.
  ASSERT_EQ(RunKtb(node.s, {"/Q"}).exitCode, 0);
  EXPECT_TRUE(node.Written().empty());
  EXPECT_EQ(node.Messages().at(1).attributes & testing::kAttrReceived, 0);
}

// A MailPath naming no directory ends the run with exit code 2 and the unrecoverable-error line in
// the log.
TEST(NetmailRobot, ANetmailBaseThatCannotBeOpenedEndsTheRun) {
  struct Case {
    Lines settings;
    int exitCode;
    const char* logLine;
  } cases[] = {
      {{"MailPath nowhere"}, 2, "  !!! Unrecoverable error: Not-existent MsgArea! Number: 1"},
  };
  for (const Case& c : cases) {
    Node node(c.settings);
    const KtbResult r = node.Run();
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_TRUE(node.LogHas(c.logLine)) << node.Log();
  }
  // A letter of no format, stored behind the settings' back (the keyword takes only the
  // letters of the formats).
  Node node;
  std::string g = node.General();
  // Writing 'X' at the message base byte gives exit code 1 and the internal-error line.
  g[kGeneralRecord + kMsgBaseOffset] = 'X';
  WriteRaw(node.s / "GENERAL.KTB", g);
  EXPECT_EQ(node.Run().exitCode, 1);
  EXPECT_TRUE(node.LogHas("  !!! Unrecoverable error: Internal error! Number: 13")) << node.Log();
}

}  // namespace
}  // namespace ktb::e2e

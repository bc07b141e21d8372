/*
 * Drives AttachOrRequest end to end in a scratch directory for each outbound kind: BinkleyTerm
 * flow and request files ('B'), a D'Bridge queue ('D'), and a netmail message when there is no
 * outbound ('N'). Each test checks the returned result, the exact bytes left in the outbound or
 * queue, the log lines without their time stamps, and any *.MSG file the netmail base received,
 * whose header it decodes itself. SetUp opens the netmail base and the log, TearDown closes both,
 * and every call in a test goes through the one RunMail that Run sets up again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "msgbase/message.h"
#include "msgbase/message_base.h"
#include "outbound/attach.h"
#include "outbound/tests/outbound_fixture.h"
#include "log/log.h"

namespace ktb {
namespace {

using namespace testing;

// The stored *.MSG header, read at its FTS-0001 offsets.
struct StoredHeader {
  std::string from, to, subject;
  uint16_t destNode = 0, origNode = 0, origNet = 0, destNet = 0, attribute = 0;
  std::string text;
};

// Header fields are NUL-padded to a fixed width; one that fills its width has no NUL and is kept
// whole.
std::string Field(const std::string& raw, size_t offset, size_t width) {
  std::string f = raw.substr(offset, width);
  return f.substr(0, f.find('\0'));
}

uint16_t Word(const std::string& raw, size_t offset) {
  // Little-endian 16-bit word.
  return static_cast<uint16_t>(static_cast<uint8_t>(raw[offset]) |
                               (static_cast<uint8_t>(raw[offset + 1]) << 8));
}

StoredHeader ReadStored(const std::string& path) {
  const std::string raw = ReadRaw(path);
  StoredHeader h;
  // A file shorter than the 190-byte fixed header gives an empty header, so assertions fail on
  // content rather than reading past the end.
  if (raw.size() < 190) return h;
  h.from = Field(raw, 0, 36);
  h.to = Field(raw, 36, 36);
  h.subject = Field(raw, 72, 72);
  h.destNode = Word(raw, 166);
  h.origNode = Word(raw, 168);
  h.origNet = Word(raw, 172);
  h.destNet = Word(raw, 174);
  h.attribute = Word(raw, 186);
  // The message text starts right after the fixed header.
  h.text = raw.substr(190);
  return h;
}

class AttachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(scratch_ / "out/outbound");
    std::filesystem::create_directories(scratch_ / "netmail");
    WriteRaw(scratch_ / "files/a.zip", std::string(3000, 'a'));
    file_ = scratch_ / "files/a.zip";
    SetLogPath(scratch_ / "KTB.LOG");
    SetLogLevel('V');
    // ASSERT in SetUp stops the test when the base cannot be opened.
    ASSERT_TRUE(mail_.netmail.OpenMsg(scratch_ / "netmail", mail_.work, kKindNet));
  }
  void TearDown() override {
    mail_.netmail.Close();
    SetLogPath("");
    // Log path and level go back so the next test starts without this test's log.
    SetLogLevel('N');
  }

  // A fresh run: its own list of attaches and its own "wrote netmail" flag.
  RunMail& Run(char kind) {
    RunMail& s = mail_;
    s.outboundKind = kind;
    // Only kind, directory, main address and busy wait are set; two attempts with a no-op pause
    // make a busy node fail at once without sleeping.
    s.outboundPath = kind == kOutboundDBridge ? scratch_ / "queue" : scratch_ / "out/outbound";
    s.mainAddress = Addr(2, 332, 100);
    s.busyWait.attempts = 2;
    s.busyWait.pause = [](std::chrono::milliseconds) {};
    return s;
  }

  // The log lines without their time stamps; the log is emptied.
  std::vector<std::string> TakeLog() {
    std::vector<std::string> lines;
    std::string all = ReadRaw(scratch_ / "KTB.LOG");
    std::filesystem::remove(scratch_ / "KTB.LOG");
    // A final line feed ends the loop with at equal to the size, so no empty last line is added.
    for (size_t at = 0; at < all.size();) {
      size_t end = all.find('\n', at);
      std::string line = all.substr(at, end - at);
      // The first 21 characters are the time stamp; shorter lines are kept as they are.
      lines.push_back(line.size() >= 21 ? line.substr(21) : line);
      at = end == std::string::npos ? all.size() : end + 1;
    }
    return lines;
  }

  std::vector<std::string> MessageFiles() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(scratch_ / "netmail"))
      out.push_back(e.path().string());
    // Sorted so that tests indexing the list get a stable order.
    std::sort(out.begin(), out.end());
    return out;
  }

  ScratchDir scratch_;
  std::string file_;
  RunMail mail_;
  // References into mail_, so tests see the run's attach list and written flag directly.
  AttachList& attaches_ = mail_.attaches;
  bool& wrote_ = mail_.messageWritten;
};

TEST_F(AttachTest, BinkleyAttachQueuesTheRealPathAndLogs) {
  // Typed in another case: the flow line carries the name as it is on disk.
  const std::string typed = scratch_ / "FILES/A.ZIP";
  // 2:332/200 is net 0x014c and node 0x00c8, giving 014c00c8; CRA chooses ".clo" and KFS puts '^'
  // in front of the path.
  EXPECT_EQ(AttachOrRequest(Run('B'), "2:332/200", "Sysop", typed, FIL | CRA, KFS),
            AttachResult::kQueued);
  EXPECT_EQ(ReadRaw(scratch_ / "out/outbound/014c00c8.clo"), "^" + file_ + "\r\n");
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"} Attaching file: " + typed + " to node 2:332/200",
                                                 "] Using Binkley direct mode"}));
  // Queued straight into the outbound: no message and the written flag stays false.
  EXPECT_TRUE(MessageFiles().empty());
  EXPECT_FALSE(wrote_);
}

TEST_F(AttachTest, RelativeNamesBecomeFullPaths) {
  AttachResult r;
  {
    // The working directory is restored when the block ends, before the flow file is read by full
    // path.
    ScopedChdir cd(scratch_.path());
    r = AttachOrRequest(Run('B'), "1:105/42.7", "Sysop", "files/A.zip", FIL, 0);
  }
  EXPECT_EQ(r, AttachResult::kQueued);
  // Zone 1 is not the main zone 2, so "outbound.001"; net 105 and node 42 give 0069002a.pnt, and
  // point 7 names 00000007.flo.
  EXPECT_EQ(ReadRaw(scratch_ / "out/outbound.001/0069002a.pnt/00000007.flo"), file_ + "\r\n");
}

TEST_F(AttachTest, MissingFileStopsWithItsLogLine) {
  EXPECT_EQ(AttachOrRequest(Run('B'), "2:332/200", "Sysop", scratch_ / "files/b.zip", FIL, 0),
            AttachResult::kMissingFile);
  // A directory counts as missing too, and with kind 'N' as well, so existence is checked before
  // the outbound is chosen.
  EXPECT_EQ(AttachOrRequest(Run('N'), "2:332/200", "Sysop", scratch_ / "files", FIL, 0),
            AttachResult::kMissingFile);
  const std::vector<std::string> log = TakeLog();
  // Each call logs two lines: the attach line, then the refusal.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1], "} File not exists !!!");
  EXPECT_EQ(log[3], "} File not exists !!!");
  // Only the empty outbound directory remains: nothing was created.
  EXPECT_EQ(Tree(scratch_ / "out"), (std::map<std::string, std::string>{{"outbound/", ""}}));
  EXPECT_TRUE(MessageFiles().empty());
  EXPECT_TRUE(attaches_.items.empty());
}

TEST_F(AttachTest, DuplicatesAreFoundInTheOutboundAcrossRuns) {
  EXPECT_EQ(AttachOrRequest(Run('B'), "2:332/200", "Sysop", file_, FIL | HLD, 0),
            AttachResult::kQueued);
  TakeLog();
  // The next run has an empty attach list; the hold flow file still lists the file.
  attaches_.items.clear();
  // Different case and the KFS '^' prefix still match, because QueuedName strips the prefix and
  // the comparison ignores case.
  EXPECT_EQ(AttachOrRequest(Run('B'), "2:332/200", "Sysop", scratch_ / "Files/A.ZIP", FIL | HLD, KFS),
            AttachResult::kDuplicate);
  EXPECT_EQ(TakeLog().back(), "} File-Attach msg already present - not duplicated");
  // Another flavour is another queue.
  EXPECT_EQ(AttachOrRequest(Run('B'), "2:332/200", "Sysop", file_, FIL | CRA, 0),
            AttachResult::kQueued);
  // HLD wrote ".hlo" and CRA ".clo", each listing the file once.
  EXPECT_EQ(ReadRaw(scratch_ / "out/outbound/014c00c8.hlo"), file_ + "\r\n");
  EXPECT_EQ(ReadRaw(scratch_ / "out/outbound/014c00c8.clo"), file_ + "\r\n");

  // D'Bridge: the queue file is looked at the same way.
  std::filesystem::create_directories(scratch_ / "queue");
  EXPECT_EQ(AttachOrRequest(Run('D'), "2:332/200", "Sysop", file_, FIL, KFS), AttachResult::kQueued);
  // The second call finds the line the first wrote into the queue file.
  EXPECT_EQ(AttachOrRequest(Run('D'), "2:332/200", "Sysop", file_, FIL, KFS),
            AttachResult::kDuplicate);
}

TEST_F(AttachTest, RequestsAreNotTestedForDuplicates) {
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(AttachOrRequest(Run('B'), "2:332/200", "Sysop", "files.lst", FRQ | HLD, 0),
              AttachResult::kQueued);
  // Requests are stored upper-cased and appended again on every call.
  EXPECT_EQ(ReadRaw(scratch_ / "out/outbound/014c00c8.req"), "FILES.LST\r\nFILES.LST\r\n");
  EXPECT_EQ(ReadRaw(scratch_ / "out/outbound/014c00c8.hlo"), "");
  const std::vector<std::string> log = TakeLog();
  // Two lines for each of the two calls.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "{ Requesting file: FILES.LST from node 2:332/200");
  EXPECT_EQ(log[1], "] Using Binkley direct mode");
}

TEST_F(AttachTest, BusyNodeTakesTheFailurePathAndWritesNoMessage) {
  // A busy flag already present for 2:332/200 holds the node for both attempts.
  WriteRaw(scratch_ / "out/outbound/014c00c8.bsy", "");
  EXPECT_EQ(AttachOrRequest(Run('B'), "2:332/200", "Sysop", file_, FIL | CRA, 0),
            AttachResult::kQueueFailed);
  EXPECT_EQ(TakeLog().back(), "] ! Fast Binkley queue access ERROR !");
  // The busy flag stays in place and no flow file appears.
  EXPECT_EQ(Tree(scratch_ / "out"), (std::map<std::string, std::string>{
                                        {"outbound/", ""}, {"outbound/014c00c8.bsy", ""}}));
  EXPECT_TRUE(MessageFiles().empty());
  EXPECT_TRUE(attaches_.items.empty());
}

TEST_F(AttachTest, ControlCharactersInNamesAreRefused) {
  // A real file whose name would add the line "^/etc/passwd" to the flow file.
  const std::string evil = scratch_ / "files/x\n^/etc/passwd";
  // The directory "x\n^" is created so the hostile path really exists and passes the existence
  // check.
  std::filesystem::create_directories(scratch_ / "files/x\n^");
  WriteRaw(evil, "x");
  for (char kind : {'B', 'D', 'N'}) {
    SCOPED_TRACE(kind);
    // Refused for every kind, the message fallback included, and for a request name holding CR and
    // LF.
    EXPECT_EQ(AttachOrRequest(Run(kind), "2:332/200", "Sysop", evil, FIL, KFS), AttachResult::kRefused);
    EXPECT_EQ(AttachOrRequest(Run(kind), "2:332/200", "Sysop", "a\r\nb", FRQ, 0), AttachResult::kRefused);
  }
  const std::vector<std::string> log = TakeLog();
  // Three kinds, two calls each, two log lines per call.
  ASSERT_EQ(log.size(), 12u);
  // The log shows the name with the control characters blanked.
  EXPECT_EQ(log[0], "} Attaching file: " + scratch_ / "files/x ^/etc/passwd to node 2:332/200");
  EXPECT_EQ(log[1], "} File name with control characters refused !!!");
  // Request lines start with '{', attach lines with '}'.
  EXPECT_EQ(log[3], "{ File name with control characters refused !!!");
  EXPECT_EQ(Tree(scratch_ / "out"), (std::map<std::string, std::string>{{"outbound/", ""}}));
  EXPECT_TRUE(MessageFiles().empty());
}

TEST_F(AttachTest, NetmailAttachMessage) {
  // The last argument is the origin address used in the message.
  EXPECT_EQ(AttachOrRequest(Run('N'), "1:105/42", "Joe Sysop", file_, FIL | CRA, KFS, "2:332/101"),
            AttachResult::kMessageWritten);
  EXPECT_TRUE(wrote_);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"} Attaching file: " + file_ + " to node 1:105/42"}));
  ASSERT_EQ(attaches_.items.size(), 1u);
  // 3000 bytes over 1024 give 2 kilobytes.
  EXPECT_EQ(attaches_.items[0].kilobytes, 2);
  EXPECT_EQ(attaches_.items[0].addr.net, 105);

  const std::vector<std::string> files = MessageFiles();
  ASSERT_EQ(files.size(), 1u);
  const StoredHeader h = ReadStored(files[0]);
  EXPECT_EQ(h.from, "KTB");
  EXPECT_EQ(h.to, "Joe Sysop");
  EXPECT_EQ(h.subject, file_);
  // The stored attribute is the flavour bits plus the same extra bits that NetmailRequestMessage
  // expects.
  EXPECT_EQ(h.attribute, FIL | CRA | 0x0181);
  EXPECT_EQ(h.origNet, 332);
  EXPECT_EQ(h.origNode, 101);
  EXPECT_EQ(h.destNet, 105);
  EXPECT_EQ(h.destNode, 42);
  // INTL gives destination first, then origin, both as zone:net/node.
  EXPECT_NE(h.text.find("\x01INTL 1:105/42 2:332/101\r"), std::string::npos) << h.text;
  const size_t flags = h.text.find("\x01" "FLAGS ");
  ASSERT_NE(flags, std::string::npos) << h.text;
  // The search stays inside the FLAGS line, so KFS must be carried there.
  EXPECT_NE(h.text.substr(flags, h.text.find('\r', flags) - flags).find("KFS"), std::string::npos);
  EXPECT_NE(h.text.find("--- KTB V3.10\r"), std::string::npos) << h.text;

  // The same file again in this run: the attach list knows it.
  EXPECT_EQ(AttachOrRequest(Run('N'), "1:105/42", "Joe Sysop", file_, FIL, 0),
            AttachResult::kDuplicate);
  EXPECT_EQ(TakeLog().back(), "} File-Attach msg already present - not duplicated");
  EXPECT_EQ(MessageFiles().size(), 1u);
}

TEST_F(AttachTest, ZonelessOriginTakesTheMainZone) {
  // The origin "332/101" has no zone, so the INTL line takes zone 2 from the main address.
  EXPECT_EQ(AttachOrRequest(Run('N'), "1:105/42", "Joe", file_, FIL, 0, "332/101"),
            AttachResult::kMessageWritten);
  const std::vector<std::string> files = MessageFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(ReadStored(files[0]).text.find("\x01INTL 1:105/42 2:332/101\r"), std::string::npos);
}

TEST_F(AttachTest, NetmailRequestMessage) {
  EXPECT_EQ(AttachOrRequest(Run('N'), "2:332/200", "Joe", "files", FRQ | HLD, 0),
            AttachResult::kMessageWritten);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"{ Requesting file: FILES from node 2:332/200"}));
  const std::vector<std::string> files = MessageFiles();
  ASSERT_EQ(files.size(), 1u);
  const StoredHeader h = ReadStored(files[0]);
  EXPECT_EQ(h.subject, "FILES");
  EXPECT_EQ(h.attribute, FRQ | HLD | 0x0181);
  // With no origin given, the origin node is the main address 2:332/100.
  EXPECT_EQ(h.origNode, 100);
}

TEST_F(AttachTest, PathTooLongForASubjectIsRefusedNotCut) {
  // An 80-character directory makes the path longer than the 72-byte subject field.
  const std::string deep = scratch_ / (std::string(80, 'd') + "/a.zip");
  WriteRaw(deep, "x");
  EXPECT_EQ(AttachOrRequest(Run('N'), "2:332/200", "Joe", deep, FIL, 0), AttachResult::kRefused);
  EXPECT_EQ(TakeLog().back(), "} File name too long for a file-attach message !!!");
  EXPECT_TRUE(MessageFiles().empty());
  EXPECT_TRUE(attaches_.items.empty());
}

TEST_F(AttachTest, DBridgePointRule) {
  std::filesystem::create_directories(scratch_ / "queue");
  // A point of the main address goes into the queue.
  EXPECT_EQ(AttachOrRequest(Run('D'), "2:332/100.5", "Joe", file_, FIL | HLD, KFS),
            AttachResult::kQueued);
  // The queue line carries the path upper-cased.
  std::string upper = file_;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // Point 5 of the main address goes to Q-POINT.005.
  EXPECT_EQ(ReadRaw(scratch_ / "queue/Q-POINT.005"), "H T " + upper + " A.ZIP K\r\n");
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"} Attaching file: " + file_ + " to node 2:332/100.5",
                                                 "] Using D'Bridge direct mode"}));
  // A point of another node goes by message.
  EXPECT_EQ(AttachOrRequest(Run('D'), "2:332/200.5", "Joe", file_, FIL | HLD, TFS),
            AttachResult::kMessageWritten);
  // So does a point of an AKA sent from that AKA: the queue could not hold it.
  EXPECT_EQ(AttachOrRequest(Run('D'), "2:332/200.6", "Joe", file_, FIL, 0, "2:332/200"),
            AttachResult::kMessageWritten);
  // And a point of the main address sent from an AKA, as the origin says.
  EXPECT_EQ(AttachOrRequest(Run('D'), "2:332/100.7", "Joe", file_, FIL, 0, "2:332/200"),
            AttachResult::kMessageWritten);
  // The three message cases each wrote one message, while the queue still holds only the first
  // line.
  EXPECT_EQ(MessageFiles().size(), 3u);
  EXPECT_EQ(Tree(scratch_ / "queue"), (std::map<std::string, std::string>{
                                          {"Q-POINT.005", "H T " + upper + " A.ZIP K\r\n"}}));
}

TEST_F(AttachTest, DBridgeFailureIsLoggedAndNotSentByMessage) {
  // No queue directory.
  EXPECT_EQ(AttachOrRequest(Run('D'), "2:332/200", "Joe", file_, FIL, 0), AttachResult::kQueueFailed);
  EXPECT_EQ(TakeLog().back(), "] ! Fast D'Bridge queue access ERROR !");
  EXPECT_TRUE(MessageFiles().empty());
}

TEST_F(AttachTest, VerboseLinesOnlyAtVerboseLevel) {
  SetLogLevel('N');
  EXPECT_EQ(AttachOrRequest(Run('B'), "2:332/200", "Sysop", file_, FIL, 0), AttachResult::kQueued);
  // At level 'N' only one of the two lines logged at 'V' remains.
  EXPECT_EQ(TakeLog().size(), 1u);
}

}  // namespace
}  // namespace ktb

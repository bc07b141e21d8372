// Request and FReq: the request handed to the mailer, the FTRACK.KTB record written byte
// for byte (replacing an earlier request of the same file), and Track's list of them.
#include <gtest/gtest.h>

#include <string>

#include "netmail/command_bodies.h"
#include "netmail/tests/robot_node.h"

namespace ktb::testing {
namespace {

// FTRACK.KTB records are 315 bytes each: the text fields read below span offsets 0 to 313, and the
// byte at 314 holds a flag, 'N' for these requests.
constexpr size_t kTrackRecord = 315;
// The 34-byte record-file header comes before record 0, so a track file with no requests is
// exactly 34 bytes long, as the last test checks.
constexpr size_t kFirstRecord = 34;

// One text field of FTRACK.KTB record i, up to its NUL.
std::string TrackField(const std::string& file, int record, size_t offset, size_t width) {
  // Record i starts at 34 + i * 315; for example, the address field (offset 13) of record 1 begins
  // at byte 362. The field is cut to its width and then to its first NUL, so a field that fills
  // its whole width comes back whole.
  const std::string field = file.substr(kFirstRecord + record * kTrackRecord + offset, width);
  return field.substr(0, field.find('\0'));
}

// Every test runs with one area, UPLOADS, and with a run date that the track records and Track's
// listing show as 13-12-2026.
class Requests : public ::testing::Test {
 protected:
  void SetUp() override {
    node.Areas({AreaBytes("UPLOADS", node / "uploads", "Uploads", 0, 'N')});
    node.settings.today = DateStamp{0, 0, 12, 13, 12, 2026};
    // The area and the date are set before Open, which builds the run state.
    node.Open();
  }

  // Builds the arguments as the interpreter would hand them over: flags T, address I, file name N,
  // area A with its tag, and description D whose rest holds the whole text, blanks included.
  Lines Request(UserRecord& user, const std::string& flags, const std::string& file,
                const std::string& description) {
    Line line(node.run(), user);
    line.Word("Request").Arg('T', flags).Arg('I', "2:332/300").Arg('N', file).Arg('A', "$uploads");
    // Arg fills only the type, word and path, so the area's tag and the description's rest are set
    // on the argument just added.
    line.ctx().args.back().areaTag = "UPLOADS";
    line.Arg('D', description);
    line.ctx().args.back().rest = description;
    cmd::Request(line.ctx());
    return line.Said();
  }
  // Runs a body as the sysop; for FReq it adds flags, address 2:332/301 and the name pattern, and
  // Track takes no arguments.
  Lines Run(CommandBody body, const std::string& word) {
    Line line(node.run(), sysop);
    line.Word(word);
    if (body == cmd::FReq) line.Arg('T', "n").Arg('I', "2:332/301").Arg('S', "*.zip");
    body(line.ctx());
    return line.Said();
  }

  std::string Track() const { return node.Get("FTRACK.KTB"); }

  RobotNode node;
  UserRecord ann = MakeUser("Ann Example", "2:332/200", 'N', 255, 100, 5, 0);
  UserRecord bob = MakeUser("Bob Other", "2:332/201", 'N', 255, 100, 5, 0);
  UserRecord sysop = MakeUser("The Sysop", "2:332/1", 'S', 255, 255, 5, 0);
};

TEST_F(Requests, ARequestGoesToTheMailerAndIsRecordedForFileTrack) {
  node.MakeDir("outbound");
  node.mail.outboundKind = 'B';
  node.mail.outboundPath = node / "outbound";
  EXPECT_EQ(Request(ann, "ch", "newfile.zip", "A new  file for you"), Lines{"Request sent."});
  // With a Binkley-style outbound, the file is named after the destination's net and node in hex:
  // 332 is 014c and 300 is 012c.
  EXPECT_EQ(node.Get("outbound/014c012c.req"), "NEWFILE.ZIP\r\n");
  EXPECT_EQ(node.Get("outbound/014c012c.hlo"), "");  // hold: the mailer calls for it
  EXPECT_TRUE(node.Exists("outbound/014c012c.hlo"));

  const std::string track = Track();
  ASSERT_EQ(track.size(), kFirstRecord + kTrackRecord);
  EXPECT_EQ(TrackField(track, 0, 0, 13), "NEWFILE.ZIP");
  EXPECT_EQ(TrackField(track, 0, 13, 25), "2:332/200");
  EXPECT_EQ(TrackField(track, 0, 38, 36), "Ann Example");
  EXPECT_EQ(TrackField(track, 0, 74, 15), "13-12-2026");
  EXPECT_EQ(TrackField(track, 0, 89, 25), "UPLOADS");
  EXPECT_EQ(TrackField(track, 0, 114, 200), "A new  file for you");
  EXPECT_EQ(track[kFirstRecord + 314], 'N');

  // A second request of the same file replaces the first.
  EXPECT_EQ(Request(bob, "", "NEWFILE.ZIP", ""), Lines{"Request sent."});
  // The size is still one record, so the second request overwrote the first in place rather than
  // adding a record.
  EXPECT_EQ(Track().size(), kFirstRecord + kTrackRecord);
  EXPECT_EQ(TrackField(Track(), 0, 38, 36), "Bob Other");
}

TEST_F(Requests, FReqByMessageAndTrackListsTheRequests) {
  // No outbound kind is set here, so the request and the FReq each leave a stored message, which
  // makes the two counted below.
  EXPECT_EQ(Request(ann, "", "NEWFILE.ZIP", "For you"), Lines{"Request sent."});
  EXPECT_EQ(Run(cmd::FReq, "FReq"), Lines{"Request sent."});
  const auto messages = node.Messages();
  ASSERT_EQ(messages.size(), 2u);
  const StoredMsg& freq = messages.rbegin()->second;
  EXPECT_EQ(freq.to, "Sysop");
  EXPECT_EQ(freq.subject, "*.ZIP");
  EXPECT_EQ(freq.destNode, 301);
  EXPECT_EQ(freq.attributes, 0x0800 | kAttrPrivate | kAttrKillSent | kAttrLocal);
  // Each record is listed with its index, name, address, user and date; the line with area and
  // description appears only for the request that had them.
  EXPECT_EQ(Run(cmd::Track, "Track"), (Lines{"  0 - NEWFILE.ZIP 2:332/200 Ann Example 13-12-2026",
                                             "      $UPLOADS For you",
                                             "  1 - *.ZIP 2:332/1 The Sysop 13-12-2026"}));
}

TEST_F(Requests, ARequestTheMailerDidNotTakeIsNotRecorded) {
  node.mail.outboundKind = 'B';
  node.mail.outboundPath = node / "no-such-outbound";
  // The outbound directory does not exist, so the mailer refuses the request: the answer is an
  // error, only the header stays in FTRACK.KTB, and the log names the queue error.
  EXPECT_EQ(Request(ann, "", "NEWFILE.ZIP", ""), Lines{" Request not sent !"});
  EXPECT_EQ(Track().size(), kFirstRecord);
  EXPECT_NE(node.Log().find("] ! Fast Binkley queue access ERROR !"), std::string::npos);
}

}  // namespace
}  // namespace ktb::testing

/*
 * Tests BinkleyOutbound's queueing of attaches and requests into a directory outbound: the names
 * built from the address, the flavour chosen from the bits, the line written, and the busy flag
 * taken around each change. Each test builds a scratch outbound, queues through the object and
 * compares the whole tree below out/ using Tree, so any stray file or directory fails the test.
 * Busy-flag waits go through a BusyWait whose pause is replaced, so no test sleeps and the number
 * of waits can be checked.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "outbound/busy_flag.h"
#include "outbound/outbound.h"
#include "platform/system.h"
#include "outbound/tests/outbound_fixture.h"

namespace ktb {
namespace {

using namespace testing;

// The own address 2:332/100. Destinations in zone 2 (or zone 0) go straight into outbound/, and
// other zones go into outbound.<zone as three hex digits>, e.g. zone 1 into outbound.001.
const address kOwn = Addr(2, 332, 100);

// Pauses nothing, but counts the waits.
BusyWait CountingWait(int attempts, int* pauses) {
  BusyWait w;
  w.attempts = attempts;
  // The pause returns at once. With N attempts a flag that stays busy costs N - 1 pauses, e.g. 3
  // attempts give the 2 counted in the held-flag test.
  w.pause = [pauses](std::chrono::milliseconds) { ++*pauses; };
  return w;
}

// Fixture with one scratch directory holding an empty out/outbound, plus a path under files/ that
// is never created: queueing only writes its name.
class BinkleyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(scratch_ / "out/outbound");
    file_ = scratch_ / "files/a.zip";
  }
  std::string Outbound() const { return scratch_ / "out/outbound"; }
  std::map<std::string, std::string> OutTree() const { return Tree(scratch_ / "out"); }

  ScratchDir scratch_;
  std::string file_;
  // Counted by CountingWait. Tests that build several objects reset it per object.
  int pauses_ = 0;
};

// One Queue call and the whole out/ tree it must leave.
struct QueueCase {
  const char* what;
  address dest;
  // Message attribute bits (FIL, FRQ, CRA, HLD) as defined in outbound_fixture.h.
  uint16_t attributes;
  // Extended flags: IMM and DIR pick a flavour, and KFS and TFS pick a line prefix.
  uint16_t extFlags;
  bool request;  // the file argument is the bare name "a.zip"
  // Expected tree below out/ ("{F}" in a content stands for the attached file's path).
  std::map<std::string, std::string> tree;
};

// Replaces every "{F}" in an expected content with the attached file's path, since each case's
// scratch path is only known at run time.
std::string Expand(std::string text, const std::string& file) {
  for (size_t at; (at = text.find("{F}")) != std::string::npos;) text.replace(at, 3, file);
  return text;
}

TEST_F(BinkleyTest, QueueWritesTheNamesAndLinesOfEachCase) {
  // Names are the address in hex: 2:332/200 gives 014c00c8 (332 = 0x14c, 200 = 0xc8), and point
  // 1:105/42.7 gives 0069002a.pnt/00000007. The extension ranks hold (.hlo) over crash (.clo) over
  // direct (.dlo) over immediate (.clo) over normal (.flo). KFS prefixes "^" and TFS "#". A
  // request writes the upper-cased name to .req, plus an empty flow file only when the flavour is
  // not normal.
  const std::vector<QueueCase> cases = {
      {"crash to own zone", Addr(2, 332, 200), FIL | CRA, 0, false,
       {{"outbound/", ""}, {"outbound/014c00c8.clo", "{F}\r\n"}}},
      {"normal", Addr(2, 332, 200), FIL, 0, false,
       {{"outbound/", ""}, {"outbound/014c00c8.flo", "{F}\r\n"}}},
      {"point in another zone", Addr(1, 105, 42, 7), FIL, 0, false,
       {{"outbound/", ""},
        {"outbound.001/", ""},
        {"outbound.001/0069002a.pnt/", ""},
        {"outbound.001/0069002a.pnt/00000007.flo", "{F}\r\n"}}},
      {"point in own zone", Addr(2, 332, 100, 1), FIL | HLD, 0, false,
       {{"outbound/", ""},
        {"outbound/014c0064.pnt/", ""},
        {"outbound/014c0064.pnt/00000001.hlo", "{F}\r\n"}}},
      {"zone 0 means own zone", Addr(0, 332, 200), FIL, 0, false,
       {{"outbound/", ""}, {"outbound/014c00c8.flo", "{F}\r\n"}}},
      {"numbers past 32767 stay four digits", Addr(4095, 40000, 65535, 0), FIL, 0, false,
       {{"outbound/", ""}, {"outbound.fff/", ""}, {"outbound.fff/9c40ffff.flo", "{F}\r\n"}}},
      {"kill after sending", Addr(2, 332, 200), FIL, KFS, false,
       {{"outbound/", ""}, {"outbound/014c00c8.flo", "^{F}\r\n"}}},
      {"truncate after sending", Addr(2, 332, 200), FIL, TFS, false,
       {{"outbound/", ""}, {"outbound/014c00c8.flo", "#{F}\r\n"}}},
      {"truncate wins over kill", Addr(2, 332, 200), FIL, KFS | TFS, false,
       {{"outbound/", ""}, {"outbound/014c00c8.flo", "#{F}\r\n"}}},
      {"immediate", Addr(2, 332, 200), FIL, IMM, false,
       {{"outbound/", ""}, {"outbound/014c00c8.clo", "{F}\r\n"}}},
      {"direct beats immediate", Addr(2, 332, 200), FIL, IMM | DIR, false,
       {{"outbound/", ""}, {"outbound/014c00c8.dlo", "{F}\r\n"}}},
      {"crash beats direct", Addr(2, 332, 200), FIL | CRA, DIR, false,
       {{"outbound/", ""}, {"outbound/014c00c8.clo", "{F}\r\n"}}},
      {"hold beats crash", Addr(2, 332, 200), FIL | CRA | HLD, IMM | DIR, false,
       {{"outbound/", ""}, {"outbound/014c00c8.hlo", "{F}\r\n"}}},
      {"hold request makes an empty hold flow file", Addr(2, 332, 200), FRQ | HLD, 0, true,
       {{"outbound/", ""}, {"outbound/014c00c8.req", "A.ZIP\r\n"}, {"outbound/014c00c8.hlo", ""}}},
      {"crash request", Addr(2, 332, 200), FRQ | CRA, 0, true,
       {{"outbound/", ""}, {"outbound/014c00c8.req", "A.ZIP\r\n"}, {"outbound/014c00c8.clo", ""}}},
      {"normal request makes no flow file", Addr(2, 332, 200), FRQ, 0, true,
       {{"outbound/", ""}, {"outbound/014c00c8.req", "A.ZIP\r\n"}}},
      {"request to a point", Addr(1, 105, 42, 7), FRQ | HLD, 0, true,
       {{"outbound/", ""},
        {"outbound.001/", ""},
        {"outbound.001/0069002a.pnt/", ""},
        {"outbound.001/0069002a.pnt/00000007.req", "A.ZIP\r\n"},
        {"outbound.001/0069002a.pnt/00000007.hlo", ""}}},
      {"attach and request bits: an attach", Addr(2, 332, 200), FIL | FRQ, 0, false,
       {{"outbound/", ""}, {"outbound/014c00c8.flo", "{F}\r\n"}}},
  };
  // Each case gets its own scratch tree and object, so no case can append to files left by
  // another.
  for (const QueueCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch;
    std::filesystem::create_directories(scratch / "out/outbound");
    const std::string file = scratch / "files/a.zip";
    // The outbound path carries a trailing slash here and none in the fixture; both name the same
    // directory.
    BinkleyOutbound out(scratch / "out/outbound/", kOwn);
    // A request passes the bare name. An attach passes the absolute path, since relative paths are
    // refused.
    ASSERT_TRUE(out.Queue(c.dest, c.request ? "a.zip" : file, c.attributes, c.extFlags));
    std::map<std::string, std::string> want;
    for (const auto& [name, content] : c.tree) want[name] = Expand(content, file);
    // Tree lists each directory with a trailing "/" and empty content, so the expected trees list
    // them too.
    EXPECT_EQ(Tree(scratch / "out"), want);
  }
}

TEST_F(BinkleyTest, AppendsToExistingNamesInAnyCase) {
  // A DOS-minded tool made upper-case names: they are used, not twinned.
  WriteRaw(scratch_ / "out/OUTBOUND.001/0069002A.PNT/00000007.FLO", "/old/file");
  // This .CLO ends with an end-of-file mark after its line, and the .FLO above has no line end.
  // The new line must replace the mark, and in the .FLO it must follow an added CR LF.
  WriteRaw(scratch_ / "out/outbound/014C00C8.CLO", "/x/y\r\n\x1a");
  BinkleyOutbound out(Outbound(), kOwn);
  // Zone 1 resolves to the existing OUTBOUND.001 and 0069002A.PNT, not to new lower-case twins.
  // KFS writes the line with a leading "^".
  ASSERT_TRUE(out.Queue(Addr(1, 105, 42, 7), file_, FIL, KFS));
  ASSERT_TRUE(out.Queue(Addr(2, 332, 200), file_, FIL | CRA, 0));
  const std::map<std::string, std::string> want = {
      {"outbound/", ""},
      {"outbound/014C00C8.CLO", "/x/y\r\n" + file_ + "\r\n"},
      {"OUTBOUND.001/", ""},
      {"OUTBOUND.001/0069002A.PNT/", ""},
      {"OUTBOUND.001/0069002A.PNT/00000007.FLO", "/old/file\r\n^" + file_ + "\r\n"},
  };
  EXPECT_EQ(OutTree(), want);
}

// A hold request must leave an existing .hlo as it is: the empty flow file is made only when none
// exists, so lines already queued survive.
TEST_F(BinkleyTest, ExistingFlowFileOfARequestIsKept) {
  WriteRaw(scratch_ / "out/outbound/014c00c8.hlo", "/x/y\r\n");
  BinkleyOutbound out(Outbound(), kOwn);
  ASSERT_TRUE(out.Queue(Addr(2, 332, 200), "a.zip", FRQ | HLD, 0));
  EXPECT_EQ(ReadRaw(scratch_ / "out/outbound/014c00c8.hlo"), "/x/y\r\n");
}

TEST_F(BinkleyTest, RefusesWhatTheMailerCouldNotReadRight) {
  BinkleyOutbound out(Outbound(), kOwn);
  const address dest = Addr(2, 332, 200);
  // A line feed in a name would add a forged line that sends and deletes any file.
  EXPECT_FALSE(out.Queue(dest, file_ + "\n^/etc/passwd", FIL, 0));
  EXPECT_FALSE(out.Queue(dest, file_ + "\r", FIL, 0));
  EXPECT_FALSE(out.Queue(dest, "a.zip\n/etc/passwd", FRQ | HLD, 0));
  // DEL (0x7f) counts as a control character and is refused even in a request name.
  EXPECT_FALSE(out.Queue(dest, std::string("a\x7f.zip"), FRQ, 0));
  // A flow line is opened as it stands: a relative path would name some other file.
  EXPECT_FALSE(out.Queue(dest, "files/a.zip", FIL, 0));
  // An empty name is refused too.
  EXPECT_FALSE(out.Queue(dest, "", FIL, 0));
  // IsQueued refuses the same names instead of searching for them.
  EXPECT_FALSE(out.IsQueued(dest, file_ + "\n", FIL, 0));
  // Every refusal comes before anything is written, so the tree is unchanged.
  EXPECT_EQ(OutTree(), (std::map<std::string, std::string>{{"outbound/", ""}}));
}

// The outbound named here does not exist. Queue fails even for zone 1 and makes neither
// out/nothere nor outbound.001, while QueuedKilobytes still gives its minimum of 1.
TEST_F(BinkleyTest, MissingOutboundFailsAndMakesNothing) {
  BinkleyOutbound out(scratch_ / "out/nothere", kOwn);
  EXPECT_FALSE(out.Queue(Addr(1, 105, 42, 7), file_, FIL, 0));
  EXPECT_FALSE(out.IsQueued(Addr(2, 332, 200), file_, FIL, 0));
  EXPECT_EQ(out.QueuedKilobytes(Addr(2, 332, 200)), 1);
  EXPECT_EQ(OutTree(), (std::map<std::string, std::string>{{"outbound/", ""}}));
}

// IsQueued looks only in the file of the flavour its bits choose. It matches the name without a
// "^" or "#" prefix and in any letter case. For requests it looks in the node's single .req file,
// whatever the flavour.
TEST_F(BinkleyTest, IsQueuedLooksAtTheFlavoursOwnFile) {
  const address dest = Addr(1, 105, 42, 7);
  BinkleyOutbound out(Outbound(), kOwn);
  // Asking makes no directory.
  EXPECT_FALSE(out.IsQueued(dest, file_, FIL | CRA, 0));
  EXPECT_EQ(OutTree(), (std::map<std::string, std::string>{{"outbound/", ""}}));

  ASSERT_TRUE(out.Queue(dest, file_, FIL | CRA, KFS));
  EXPECT_TRUE(out.IsQueued(dest, file_, FIL | CRA, 0));  // "^" is not part of the name
  EXPECT_TRUE(out.IsQueued(dest, file_, FIL, IMM));       // immediate shares the crash file
  std::string upper = file_;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_TRUE(out.IsQueued(dest, upper, FIL | CRA, 0));   // letter case is ignored
  EXPECT_FALSE(out.IsQueued(dest, file_, FIL, 0));        // normal flavour: another file
  EXPECT_FALSE(out.IsQueued(dest, file_, FIL | HLD, 0));
  // Point 8 of the same node has its own directory, with nothing queued in it.
  EXPECT_FALSE(out.IsQueued(Addr(1, 105, 42, 8), file_, FIL | CRA, 0));
  // The whole name must match; a prefix of a listed name is not enough.
  EXPECT_FALSE(out.IsQueued(dest, file_ + "x", FIL | CRA, 0));

  // A request name, queued beside the crash attach of the same point.
  ASSERT_TRUE(out.Queue(dest, "b.zip", FRQ, 0));
  EXPECT_TRUE(out.IsQueued(dest, "B.ZIP", FRQ | HLD, 0));  // one request file per node
  EXPECT_FALSE(out.IsQueued(dest, "a.zip", FRQ, 0));
}

// QueuedKilobytes sums the sizes of the files listed in every flow flavour of the node, in whole
// kilobytes: 40 MiB gives 40960, 5 GiB gives 5242880 and 3000 bytes add 2. Listed files that are
// missing and empty flow files add nothing, and a node with nothing queued reports 1.
TEST_F(BinkleyTest, QueuedKilobytesAddsEveryFlavourPast32Megabytes) {
  const address dest = Addr(2, 332, 200);
  BinkleyOutbound out(Outbound(), kOwn);
  EXPECT_EQ(out.QueuedKilobytes(dest), 1);  // nothing queued still reports 1

  // Sparse files reach these sizes without writing them. 5 GiB in bytes does not fit in 32 bits.
  ASSERT_TRUE(MakeSparse(scratch_ / "files/big1", 40LL << 20));
  ASSERT_TRUE(MakeSparse(scratch_ / "files/big2", 5LL << 30));
  ASSERT_TRUE(MakeSparse(scratch_ / "files/small", 3000));
  WriteRaw(scratch_ / "out/outbound/014c00c8.clo", "^" + scratch_ / "files/big1" + "\r\n");
  // An upper-case name with a "#" prefix: the flavour file is found in any case, and the prefix is
  // not part of the path. The second line names a file that does not exist.
  WriteRaw(scratch_ / "out/outbound/014C00C8.HLO",
           "#" + scratch_ / "files/big2" + "\r\n" + scratch_ / "files/gone\r\n");
  WriteRaw(scratch_ / "out/outbound/014c00c8.flo", scratch_ / "files/small" + "\r\n");
  WriteRaw(scratch_ / "out/outbound/014c00c8.dlo", "");
  // Not a flow file: not counted.
  WriteRaw(scratch_ / "out/outbound/014c00c8.req", scratch_ / "files/big1" + "\r\n");
  EXPECT_EQ(out.QueuedKilobytes(dest), (40LL << 10) + (5LL << 20) + 2);
  // Node 201 has no files, so its total is the minimum of 1.
  EXPECT_EQ(out.QueuedKilobytes(Addr(2, 332, 201)), 1);
}

// A flag holding a bare process id belongs to the mailer and is not taken over. Queue fails after
// three attempts with two pauses between them, and the request after it fails too.
TEST_F(BinkleyTest, BusyFlagHeldByTheMailerFailsAfterBoundedWaits) {
  const std::string flag = scratch_ / "out/outbound/014c00c8.bsy";
  WriteRaw(flag, "4242\n");
  BinkleyOutbound out(Outbound(), kOwn, CountingWait(3, &pauses_));
  EXPECT_FALSE(out.Queue(Addr(2, 332, 200), file_, FIL | CRA, 0));
  EXPECT_EQ(pauses_, 2);
  EXPECT_FALSE(out.Queue(Addr(2, 332, 200), "a.zip", FRQ | HLD, 0));
  // The mailer's flag is left alone and nothing was appended.
  const std::map<std::string, std::string> want = {{"outbound/", ""},
                                                    {"outbound/014c00c8.bsy", "4242\n"}};
  EXPECT_EQ(OutTree(), want);
}

// Flags are found in any letter case and belong to one node or point. Point 7's flag blocks only
// point 7, not its boss 1:105/42 or point 8.
TEST_F(BinkleyTest, BusyFlagIsFoundInAnyCaseAndPerPoint) {
  WriteRaw(scratch_ / "out/outbound/014C00C8.BSY", "");
  WriteRaw(scratch_ / "out/outbound.001/0069002a.pnt/00000007.bsy", "");
  BinkleyOutbound out(Outbound(), kOwn, CountingWait(2, &pauses_));
  EXPECT_FALSE(out.Queue(Addr(2, 332, 200), file_, FIL, 0));
  EXPECT_FALSE(out.Queue(Addr(1, 105, 42, 7), file_, FIL, 0));
  // The boss and the other points are not busy.
  EXPECT_TRUE(out.Queue(Addr(1, 105, 42), file_, FIL, 0));
  EXPECT_TRUE(out.Queue(Addr(1, 105, 42, 8), file_, FIL, 0));
  const std::map<std::string, std::string> want = {
      {"outbound/", ""},
      {"outbound/014C00C8.BSY", ""},
      {"outbound.001/", ""},
      {"outbound.001/0069002a.flo", file_ + "\r\n"},
      {"outbound.001/0069002a.pnt/", ""},
      {"outbound.001/0069002a.pnt/00000007.bsy", ""},
      {"outbound.001/0069002a.pnt/00000008.flo", file_ + "\r\n"},
  };
  EXPECT_EQ(OutTree(), want);
}

// When a flag disappears between attempts, the next attempt makes our own flag. The flow file is
// written only after that, and our flag is removed once the line is appended.
TEST_F(BinkleyTest, BusyFlagReleasedDuringTheWaitIsTakenAndRemovedAfterwards) {
  const std::string flag = scratch_ / "out/outbound/014c00c8.bsy";
  WriteRaw(flag, "");
  BusyWait wait;
  wait.attempts = 5;
  // Runs in place of each sleep between attempts.
  wait.pause = [&](std::chrono::milliseconds) {
    // The mailer finishes its session during the second wait.
    if (++pauses_ == 2) std::filesystem::remove(flag);
    // While we wait the flag is not ours.
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "out/outbound/014c00c8.flo"));
  };
  BinkleyOutbound out(Outbound(), kOwn, wait);
  ASSERT_TRUE(out.Queue(Addr(2, 332, 200), file_, FIL, 0));
  EXPECT_EQ(pauses_, 2);
  const std::map<std::string, std::string> want = {{"outbound/", ""},
                                                    {"outbound/014c00c8.flo", file_ + "\r\n"}};
  EXPECT_EQ(OutTree(), want);
}

// Our own flag holds "<pid> KTB <host>". It is taken over, with no pause, only when the host is
// this one and the id names no process. A live run, another host, a bare id or an empty flag each
// count as busy and cost the one pause that two attempts give.
TEST_F(BinkleyTest, OnlyAFlagLeftByAKilledRunOfOursIsTakenOver) {
  // A process that has ended: its id names no process any more.
  const pid_t child = fork();
  // _exit ends the child at once, without running the test runner's atexit handlers or flushing
  // its streams.
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  // Reaped, so the id is left naming no process, as the first case needs.
  waitpid(child, nullptr, 0);
  const std::string host = HostName();
  const std::string flag = scratch_ / "out/outbound/014c00c8.bsy";
  struct Case {
    std::string text;
    bool takenOver;
  } cases[] = {
      {std::to_string(child) + " KTB " + host + "\n", true},
      {std::to_string(::getpid()) + " KTB " + host + "\n", false},  // a live run
      {std::to_string(child) + " KTB other-host-" + host + "\n", false},
      {std::to_string(child) + "\n", false},  // a mailer's flag: never ours to judge
      {"", false},
  };
  for (const Case& c : cases) {
    WriteRaw(flag, c.text);
    // Reset per case, since each new object counts into the fixture's one counter.
    pauses_ = 0;
    BinkleyOutbound out(Outbound(), kOwn, CountingWait(2, &pauses_));
    EXPECT_EQ(out.Queue(Addr(2, 332, 200), file_, FIL, 0), c.takenOver) << c.text;
    EXPECT_EQ(pauses_, c.takenOver ? 0 : 1) << c.text;
    // Taken over, the flag went with the hand-over; otherwise it is left as it was.
    if (c.takenOver) EXPECT_FALSE(std::filesystem::exists(flag)) << c.text;
    else EXPECT_EQ(testing::ReadRaw(flag), c.text);
  }
}

// While a KeepBusyFlags is in scope, a flag we made stays after the hand-over, so a second Queue
// to the same node needs no new flag. The kept flags go when the scope ends. A node whose flag the
// mailer holds still fails, and its flag is left.
TEST_F(BinkleyTest, KeptFlagsAreTakenOncePerNodeAndGoAtTheEnd) {
  BusyFlags flags;
  BinkleyOutbound out(Outbound(), kOwn, CountingWait(2, &pauses_), nullptr, &flags);
  {
    const KeepBusyFlags keep(flags);
    ASSERT_TRUE(out.Queue(Addr(2, 332, 200), file_, FIL, 0));
    // Held between hand-overs: the mailer stays away from the node meanwhile.
    EXPECT_TRUE(std::filesystem::exists(scratch_ / "out/outbound/014c00c8.bsy"));
    ASSERT_TRUE(out.Queue(Addr(2, 332, 200), file_ + "2", FIL, 0));
    // A node whose flag the mailer holds fails as before and is not remembered as ours.
    WriteRaw(scratch_ / "out/outbound/014c00c9.bsy", "4242\n");
    EXPECT_FALSE(out.Queue(Addr(2, 332, 201), file_, FIL, 0));
    // One pause: the two attempts made for node 201.
    EXPECT_EQ(pauses_, 1);
  }
  const std::map<std::string, std::string> want = {{"outbound/", ""},
                                                    {"outbound/014c00c8.flo", file_ + "\r\n" + file_ + "2\r\n"},
                                                    {"outbound/014c00c9.bsy", "4242\n"}};
  EXPECT_EQ(OutTree(), want);
  // Without keeping, each hand-over takes and removes its own flag again.
  ASSERT_TRUE(out.Queue(Addr(2, 332, 200), file_ + "3", FIL, 0));
  EXPECT_FALSE(std::filesystem::exists(scratch_ / "out/outbound/014c00c8.bsy"));
}

// When a flag cannot be created because its directory can never exist, Queue fails at once without
// waiting: zero pauses, though five attempts were allowed.
TEST_F(BinkleyTest, BusyFlagIsNotWaitedForWhenItCannotBeMade) {
  // The zone "directory" is a plain file: no flag can ever be made there.
  WriteRaw(scratch_ / "out/outbound.001", "");
  BinkleyOutbound out(Outbound(), kOwn, CountingWait(5, &pauses_));
  EXPECT_FALSE(out.Queue(Addr(1, 105, 42), file_, FIL, 0));
  EXPECT_EQ(pauses_, 0);
}

}  // namespace
}  // namespace ktb

/*
 * Tests DBridgeOutbound, which keeps one queue file per destination, named from base-36 digits of
 * the address, and appends one text line per attach or request. The tests check each file's name
 * and exact bytes, the refusal of other nodes' points and of control characters, IsQueued matching
 * whole lines, and QueuedKilobytes summing the sizes of attached files.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "outbound/outbound.h"
#include "outbound/tests/outbound_fixture.h"

namespace ktb {
namespace {

using namespace testing;

// Own main address 2:332/1: only its points can be queued to, in Q-POINT files.
const address kOwn = Addr(2, 332, 1);

// One Queue call and the single queue file it must create.
struct QueueCase {
  const char* what;
  address dest;
  const char* file;
  uint16_t attributes;
  uint16_t extFlags;
  const char* name;  // queue file
  const char* line;  // its content, byte for byte
};

// A name is "Q-", then zone and net, a dot, then node, each as the last three base-36 digits:
// 2:332/100 gives 002 098 . 02S, since 332 = 9*36 + 8 and 100 = 2*36 + 28. An attach line is the
// flavour letter, "T", the upper-cased path, the bare name and K, T or a blank. A request line is
// the flavour letter, "F" and the upper-cased name, and its kill bits are ignored.
TEST(DBridgeTest, QueueWritesTheNamesAndLinesOfEachCase) {
  const std::vector<QueueCase> cases = {
      {"hold, kill after sending", Addr(2, 332, 100), "C:\\FILES\\A.ZIP", FIL | HLD, KFS,
       "Q-002098.02S", "H T C:\\FILES\\A.ZIP A.ZIP K\r\n"},
      {"lower case becomes upper case", Addr(2, 332, 100), "/srv/files/a.zip", FIL | CRA, TFS,
       "Q-002098.02S", "C T /SRV/FILES/A.ZIP A.ZIP T\r\n"},
      {"truncate wins over kill", Addr(2, 332, 100), "/f/a.zip", FIL, KFS | TFS,
       "Q-002098.02S", "N T /F/A.ZIP A.ZIP T\r\n"},
      {"neither: a blank at the end", Addr(2, 332, 100), "/f/a.zip", FIL, 0,
       "Q-002098.02S", "N T /F/A.ZIP A.ZIP  \r\n"},
      {"direct", Addr(2, 332, 100), "/f/a.zip", FIL, DIR, "Q-002098.02S",
       "D T /F/A.ZIP A.ZIP  \r\n"},
      {"immediate", Addr(2, 332, 100), "/f/a.zip", FIL, IMM, "Q-002098.02S",
       "I T /F/A.ZIP A.ZIP  \r\n"},
      {"direct beats immediate", Addr(2, 332, 100), "/f/a.zip", FIL, IMM | DIR, "Q-002098.02S",
       "D T /F/A.ZIP A.ZIP  \r\n"},
      {"crash beats direct", Addr(2, 332, 100), "/f/a.zip", FIL | CRA, DIR, "Q-002098.02S",
       "C T /F/A.ZIP A.ZIP  \r\n"},
      {"hold beats crash", Addr(2, 332, 100), "/f/a.zip", FIL | CRA | HLD, IMM, "Q-002098.02S",
       "H T /F/A.ZIP A.ZIP  \r\n"},
      {"request", Addr(2, 332, 100), "files.lst", FRQ | CRA, 0, "Q-002098.02S",
       "C F FILES.LST\r\n"},
      {"normal request", Addr(2, 332, 100), "a.zip", FRQ, KFS, "Q-002098.02S", "N F A.ZIP\r\n"},
      {"base 36 letters", Addr(35, 1295, 36), "/f/a.zip", FIL, 0, "Q-00Z0ZZ.010",
       "N T /F/A.ZIP A.ZIP  \r\n"},
      {"large numbers lose leading digits", Addr(1, 50000, 46656), "/f/a.zip", FIL, 0,
       "Q-0012KW.000", "N T /F/A.ZIP A.ZIP  \r\n"},
      {"numbers past 32767 are unsigned", Addr(1, -1, 100), "/f/a.zip", FIL, 0,
       "Q-001EKF.02S", "N T /F/A.ZIP A.ZIP  \r\n"},
      {"point of the main address", Addr(2, 332, 1, 5), "/f/a.zip", FIL | HLD, 0, "Q-POINT.005",
       "H T /F/A.ZIP A.ZIP  \r\n"},
      {"point of zone-less boss", Addr(0, 332, 1, 1300), "/f/a.zip", FIL, 0, "Q-POINT.104",
       "N T /F/A.ZIP A.ZIP  \r\n"},
  };
  for (const QueueCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch;
    DBridgeOutbound out(scratch.path() + "/", kOwn);
    ASSERT_TRUE(out.Queue(c.dest, c.file, c.attributes, c.extFlags));
    EXPECT_EQ(Tree(scratch.path()), (std::map<std::string, std::string>{{c.name, c.line}}));
  }
}

// Points of any other node, whether node, net or zone differs, are refused by all three calls.
// Nothing is written, and 0 kilobytes are reported.
TEST(DBridgeTest, PointsOfOtherNodesAreRefused) {
  ScratchDir scratch;
  DBridgeOutbound out(scratch.path(), kOwn);
  for (const address& dest : {Addr(2, 332, 2, 5), Addr(2, 333, 1, 5), Addr(3, 332, 1, 5)}) {
    EXPECT_FALSE(out.Queue(dest, "/f/a.zip", FIL, 0));
    EXPECT_FALSE(out.IsQueued(dest, "/f/a.zip", FIL, 0));
    EXPECT_EQ(out.QueuedKilobytes(dest), 0);
  }
  EXPECT_TRUE(Tree(scratch.path()).empty());
}

// An existing queue file in lower case is appended to, and its unterminated last line gets CR LF
// first.
TEST(DBridgeTest, AppendsToAnExistingQueueFileInAnyCase) {
  ScratchDir scratch;
  WriteRaw(scratch / "q-002098.02s", "N F OLD.ZIP");  // no line end, as a crash left it
  DBridgeOutbound out(scratch.path(), kOwn);
  ASSERT_TRUE(out.Queue(Addr(2, 332, 100), "new.zip", FRQ, 0));
  EXPECT_EQ(Tree(scratch.path()), (std::map<std::string, std::string>{
                                      {"q-002098.02s", "N F OLD.ZIP\r\nN F NEW.ZIP\r\n"}}));
}

// IsQueued compares the line these arguments would give with whole lines of the file. Flavour and
// kill or truncate bits must match, but the path's letter case need not.
TEST(DBridgeTest, IsQueuedMatchesTheWholeLine) {
  ScratchDir scratch;
  DBridgeOutbound out(scratch.path(), kOwn);
  const address dest = Addr(2, 332, 100);
  EXPECT_FALSE(out.IsQueued(dest, "/f/a.zip", FIL | HLD, KFS));
  ASSERT_TRUE(out.Queue(dest, "/f/a.zip", FIL | HLD, KFS));
  ASSERT_TRUE(out.Queue(dest, "b.zip", FRQ, 0));
  EXPECT_TRUE(out.IsQueued(dest, "/F/A.ZIP", FIL | HLD, KFS));
  EXPECT_FALSE(out.IsQueued(dest, "/f/a.zip", FIL | CRA, KFS));  // another flavour
  EXPECT_FALSE(out.IsQueued(dest, "/f/a.zip", FIL | HLD, 0));    // not killed after sending
  EXPECT_TRUE(out.IsQueued(dest, "b.zip", FRQ, 0));
  EXPECT_FALSE(out.IsQueued(dest, "b.zip", FRQ | HLD, 0));
  EXPECT_FALSE(out.IsQueued(Addr(2, 332, 101), "b.zip", FRQ, 0));
}

// Only attach ("T") lines count, in either letter case, and their upper-cased paths must still
// lead to the lower-case files on disk. Request lines and missing files add nothing. No queue file
// gives 0, and a queue file with only requests gives 1.
TEST(DBridgeTest, QueuedKilobytesCountsAttachLinesPast32Megabytes) {
  ScratchDir scratch;
  DBridgeOutbound out(scratch / "queue", kOwn);
  const address dest = Addr(2, 332, 100);
  EXPECT_EQ(out.QueuedKilobytes(dest), 0);  // no queue file

  ASSERT_TRUE(MakeSparse(scratch / "files/big.zip", 40LL << 20));
  ASSERT_TRUE(MakeSparse(scratch / "files/huge.zip", 5LL << 30));
  std::string upper = scratch.path();
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The upper-cased paths of the queue still find the files.
  WriteRaw(scratch / "queue/Q-002098.02S",
           "H T " + upper + "/FILES/BIG.ZIP BIG.ZIP K\r\n"
           "n t " + scratch.path() + "/files/huge.zip huge.zip  \r\n"
           "N F " + upper + "/FILES/BIG.ZIP\r\n"
           "N T " + upper + "/FILES/GONE.ZIP GONE.ZIP  \r\n");
  EXPECT_EQ(out.QueuedKilobytes(dest), (40LL << 10) + (5LL << 20));

  WriteRaw(scratch / "queue/Q-002098.02T", "N F A.ZIP\r\n");
  EXPECT_EQ(out.QueuedKilobytes(Addr(2, 332, 101)), 1);
}

// CR LF in a path would add a line of its own. Both names here are refused before any file is
// made.
TEST(DBridgeTest, ControlCharactersAreRefused) {
  ScratchDir scratch;
  DBridgeOutbound out(scratch.path(), kOwn);
  EXPECT_FALSE(out.Queue(Addr(2, 332, 100), "/f/a.zip A.ZIP K\r\nH T /etc/passwd", FIL, 0));
  EXPECT_FALSE(out.Queue(Addr(2, 332, 100), "a\tb", FRQ, 0));
  EXPECT_TRUE(Tree(scratch.path()).empty());
}

// A missing queue directory is not created.
TEST(DBridgeTest, MissingQueueDirectoryFails) {
  ScratchDir scratch;
  DBridgeOutbound out(scratch / "nothere", kOwn);
  EXPECT_FALSE(out.Queue(Addr(2, 332, 100), "/f/a.zip", FIL, 0));
  EXPECT_TRUE(Tree(scratch.path()).empty());
}

}  // namespace
}  // namespace ktb

// The fault seam: which calls count as steps, what a failed or torn step leaves, and the
// platform's own whole-file writes under the sweep.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/file.h"
#include "platform/io_faults.h"
#include "platform/new_file.h"
#include "tests/support/io_faults.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::FailingStep;
using testing::ReadRaw;
using testing::ScratchDir;
using testing::WriteRaw;

// With no FailingStep in scope, every operation runs normally and IoStepFault reports no fault.
TEST(IoFaults, WithoutACheckEveryStepRuns) {
  ScratchDir dir;
  File f = File::Open(dir / "a", OpenMode::kCreate);
  EXPECT_TRUE(f.WriteAt(0, "abcd", 4));
  EXPECT_TRUE(f.Sync());
  EXPECT_EQ(IoStepFault(IoStep::kWrite, "x"), IoFault::kNone);
}

TEST(IoFaults, WritesSyncsTruncationsAndRenamesAreCountedAndTheNthFails) {
  ScratchDir dir;
  File f = File::Open(dir / "a", OpenMode::kCreate);
  {
    // Makes the third counted step fail; the steps before and after it run.
    FailingStep plan(3);
    EXPECT_TRUE(f.WriteAt(0, "abcd", 4));  // 1
    EXPECT_TRUE(f.Write("ef", 2));         // 2 (at the descriptor's position: 0)
    errno = 0;
    EXPECT_FALSE(f.Sync());                // 3: fails
    // An injected failure reports EIO.
    EXPECT_EQ(errno, EIO);
    EXPECT_TRUE(plan.fired());
    EXPECT_TRUE(f.Truncate(4));            // 4
    EXPECT_TRUE(RenameReplace(dir / "a", dir / "b"));  // 5
    // The failed step is counted too: five steps in all.
    EXPECT_EQ(plan.steps(), 5u);
  }
  // 'ef' overwrote 'ab' at offset 0, the failed Sync did not undo it, and the rename moved the
  // result to b.
  EXPECT_EQ(ReadRaw(dir / "b"), "efcd");
}

TEST(IoFaults, AFailedWriteStoresNothingAndATornOneItsFirstHalf) {
  ScratchDir dir;
  WriteRaw(dir / "a", "........");
  File f = File::Open(dir / "a", OpenMode::kReadWrite);
  {
    FailingStep plan(1);
    // A plain injected failure writes no bytes.
    EXPECT_FALSE(f.WriteAt(0, "abcd", 4));
  }
  EXPECT_EQ(ReadRaw(dir / "a"), "........");
  {
    FailingStep plan(1, IoFault::kTear);
    errno = 0;
    EXPECT_FALSE(f.WriteAt(2, "abcd", 4));
    EXPECT_EQ(errno, EIO);
  }
  // The torn write stored 2 of its 4 bytes, at offsets 2 and 3, and still failed.
  EXPECT_EQ(ReadRaw(dir / "a"), "..ab....");
}

TEST(IoFaults, AFailedWholeFileWriteKeepsTheOldFileAndLeavesNoTemporary) {
  ScratchDir dir;
  WriteRaw(dir / "LIST.TXT", "old");
  for (uint64_t n = 1; n <= 3; ++n) {  // the temporary's write, its fsync, the rename
    FailingStep plan(n);
    EXPECT_FALSE(WriteFileAtomic(dir / "LIST.TXT", "new")) << n;
    EXPECT_TRUE(plan.fired());
    EXPECT_EQ(ReadRaw(dir / "LIST.TXT"), "old") << n;
    EXPECT_EQ(testing::Entries(dir.path()), std::vector<std::string>{"LIST.TXT"}) << n;
  }
  // A FailingStep with no number only counts: a successful replacement takes three steps.
  FailingStep count;
  EXPECT_TRUE(WriteFileAtomic(dir / "LIST.TXT", "new"));
  EXPECT_EQ(count.steps(), 3u);
}

TEST(IoFaults, ANewFileThatCannotBeNamedStaysInvisible) {
  ScratchDir dir;
  {
    NewFile f = NewFile::Create(dir.path());
    ASSERT_TRUE(f.Write("message"));
    FailingStep plan(1);
    // The unpublished file is gone once it is destroyed, so the directory stays empty.
    EXPECT_FALSE(f.Publish("2.MSG"));
  }
  EXPECT_TRUE(testing::Entries(dir.path()).empty());
}

// The sweep itself, on the simplest operation that has several steps.
TEST(IoFaults, TheSweepPassesAWholeFileReplacement) {
  testing::FaultSweep sweep;
  sweep.prepare = [](const std::string& d) { WriteRaw(d + "/FILES.BBS", "old list\r\n"); };
  sweep.operate = [](const std::string& d) { return WriteFileAtomic(d + "/FILES.BBS", "new list\r\n"); };
  sweep.observe = [](const std::string& d) { return ReadRaw(d + "/FILES.BBS"); };
  // The sweep returns 3, matching the three counted steps of a replacement, for plain and torn
  // faults alike.
  EXPECT_EQ(testing::SweepIoFaults(sweep), 3u);
  EXPECT_EQ(testing::SweepIoFaults(sweep, IoFault::kTear), 3u);
}

}  // namespace
}  // namespace ktb

#include "platform/lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/file.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::ScratchDir;
using testing::WriteRaw;

// Two open file descriptions of one file, as two programs would have.
class LockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteRaw(dir_ / "Msg.SQD", std::string(16, '\0'));
    a_ = File::Open(dir_ / "msg.sqd", OpenMode::kReadWrite);
    b_ = File::Open(dir_ / "MSG.SQD", OpenMode::kReadWrite);
    ASSERT_TRUE(a_.ok());
    ASSERT_TRUE(b_.ok());
  }
  ScratchDir dir_;
  File a_, b_;
};

TEST_F(LockTest, ConflictsBetweenOpenFileDescriptions) {
  ASSERT_EQ(TryLockRange(a_.fd(), 0, 1), LockResult::kLocked);
  EXPECT_EQ(TryLockRange(b_.fd(), 0, 1), LockResult::kBusy);
  EXPECT_EQ(TryLockRange(b_.fd(), 0, 4), LockResult::kBusy);   // overlapping
  EXPECT_EQ(TryLockRange(b_.fd(), 1, 1), LockResult::kLocked);  // disjoint byte
  EXPECT_EQ(TryLockRange(a_.fd(), 0, 1), LockResult::kLocked);  // the holder may retake it
  ASSERT_TRUE(UnlockRange(a_.fd(), 0, 1));
  EXPECT_EQ(TryLockRange(b_.fd(), 0, 1), LockResult::kLocked);
}

TEST_F(LockTest, ClosingAnotherDescriptorKeepsTheLock) {
  ASSERT_EQ(TryLockRange(a_.fd(), 0, 1), LockResult::kLocked);
  {
    // A classic fcntl lock would be dropped here: this process closes a descriptor of
    // the same file.
    File c = File::Open(dir_ / "Msg.SQD", OpenMode::kRead);
    ASSERT_TRUE(c.ok());
    const int dup = ::dup(a_.fd());
    ASSERT_GE(dup, 0);
    ::close(dup);
  }
  EXPECT_EQ(TryLockRange(b_.fd(), 0, 1), LockResult::kBusy);
}

TEST_F(LockTest, ClassicLocksOfAnotherProcessConflict) {
  ASSERT_EQ(TryLockRange(a_.fd(), 0, 1), LockResult::kLocked);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The way other FidoNet tools lock: a classic process lock on byte 0.
    const int fd = ::open((dir_ / "Msg.SQD").c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    const bool refused = fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == -1 && (errno == EAGAIN || errno == EACCES);
    ::_exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(LockTest, RangeLockReleasesWhenItGoesAway) {
  {
    RangeLock held(a_.fd(), 0, 1);
    EXPECT_TRUE(held.held());
    RangeLock busy(b_.fd(), 0, 1);
    EXPECT_FALSE(busy.held());
    EXPECT_EQ(busy.result(), LockResult::kBusy);
    RangeLock moved(std::move(held));
    EXPECT_FALSE(held.held());
    EXPECT_TRUE(moved.held());
    EXPECT_EQ(TryLockRange(b_.fd(), 0, 1), LockResult::kBusy);
  }
  RangeLock later(b_.fd(), 0, 1);
  EXPECT_TRUE(later.held());
  later.Release();
  EXPECT_FALSE(later.held());
  EXPECT_EQ(TryLockRange(a_.fd(), 0, 1), LockResult::kLocked);
}

TEST_F(LockTest, WaitingLockIsGrantedAfterRelease) {
  ASSERT_EQ(TryLockRange(a_.fd(), 0, 1), LockResult::kLocked);
  LockResult waited = LockResult::kError;
  std::thread waiter([&] { waited = LockRangeWait(b_.fd(), 0, 1); });
  // Whether the waiter is already blocked or not, it gets the lock once a_ lets go.
  ASSERT_TRUE(UnlockRange(a_.fd(), 0, 1));
  waiter.join();
  EXPECT_EQ(waited, LockResult::kLocked);
  EXPECT_EQ(TryLockRange(a_.fd(), 0, 1), LockResult::kBusy);
}

TEST(LockErrors, BadDescriptorsAndRanges) {
  EXPECT_EQ(TryLockRange(-1, 0, 1), LockResult::kError);
  EXPECT_EQ(TryLockRange(1000000, 0, 1), LockResult::kError);  // EBADF
  ScratchDir dir;
  File f = File::Open(dir / "x", OpenMode::kCreate);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(TryLockRange(f.fd(), UINT64_MAX, 1), LockResult::kError);
  File ro = File::Open(dir / "x", OpenMode::kRead);
  EXPECT_EQ(TryLockRange(ro.fd(), 0, 1), LockResult::kError);  // a write lock needs write access
  RangeLock none;
  EXPECT_FALSE(none.held());
  none.Release();
}

}  // namespace
}  // namespace ktb

#include "msgbase/base_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "msgbase/tests/support/msg_test_util.h"
#include "tests/support/scratch.h"
#include "platform/file.h"

namespace ktb {
namespace {

// Another program holding a classic fcntl lock on byte 0 of the control file, as tossers
// do, until told to let go.
class ForeignLock {
 public:
  explicit ForeignLock(const std::string& path) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      const int fd = open(path.c_str(), O_RDWR);
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fl.l_start = 0;
      fl.l_len = 1;
      const char ok = (fd >= 0 && fcntl(fd, F_SETLK, &fl) == 0) ? 'y' : 'n';
      (void)!write(ready[1], &ok, 1);
      char c;
      (void)!read(release[0], &c, 1);  // returns when the parent closes its end
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char ok = 'n';
    held_ = read(ready[0], &ok, 1) == 1 && ok == 'y';
    close(ready[0]);
  }
  ~ForeignLock() { Release(); }
  bool held() const { return held_; }
  void Release() {
    if (release_ >= 0) close(release_);
    release_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

TEST(BaseLock, WaitsForAnotherProgramsLockAndTakesItOnceFree) {
  testing::ScratchDir dir;
  const std::string path = dir / "MSGINFO.BBS";
  testing::WriteRaw(path, std::string(406, '\0'));
  File f = File::Open(path, OpenMode::kReadWrite);
  ASSERT_TRUE(f.ok());

  ForeignLock other(path);
  ASSERT_TRUE(other.held());
  EXPECT_EQ(LockBaseByte(f.fd(), 1), LockResult::kBusy);
  EXPECT_FALSE(BaseLockAllows(LockResult::kBusy));
  other.Release();
  EXPECT_EQ(LockBaseByte(f.fd(), 1), LockResult::kLocked);
  UnlockBaseByte(f.fd());
  EXPECT_TRUE(BaseLockAllows(LockResult::kNotSupported));
}

}  // namespace
}  // namespace ktb

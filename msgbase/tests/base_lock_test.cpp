/*
 * Checks the base lock against a lock held elsewhere on the same file: LockBaseByte reports kBusy
 * while that lock is held and kLocked once it is released. BaseLockAllows refuses on kBusy but
 * allows on kNotSupported.
 */
#include "msgbase/base_lock.h"

#include <gtest/gtest.h>

#include "msgbase/tests/support/foreign_lock.h"
#include "tests/support/scratch.h"
#include "platform/file.h"

namespace ktb {
namespace {

TEST(BaseLock, WaitsForAnotherProgramsLockAndTakesItOnceFree) {
  testing::ScratchDir dir;
  const std::string path = dir / "MSGINFO.BBS";
  testing::WriteRaw(path, std::string(406, '\0'));
  File f = File::Open(path, OpenMode::kReadWrite);
  ASSERT_TRUE(f.ok());

  msgtest::ForeignLock other(path);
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

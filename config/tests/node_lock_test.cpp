/*
 * Tests where the node directory comes from and that the node lock admits only one holder at a
 * time.
 */
#include "config/node_lock.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/scratch.h"

namespace ktb {
namespace {

// Sets or clears KTB_HOME for the life of the object.
class ScopedKtbHome {
 public:
  explicit ScopedKtbHome(const char* value) {
    // The old value is saved so that the destructor can put it back, or remove the variable if it
    // was unset.
    if (const char* old = std::getenv("KTB_HOME")) old_ = old, had_ = true;
    if (value) {
      setenv("KTB_HOME", value, 1);
    } else {
      unsetenv("KTB_HOME");
    }
  }
  ~ScopedKtbHome() {
    if (had_) {
      setenv("KTB_HOME", old_.c_str(), 1);
    } else {
      unsetenv("KTB_HOME");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(NodeDirectoryTest, KtbHomeOrTheCurrentDirectoryMadeAbsolute) {
  testing::ScratchCwd cwd;
  cwd.MakeDir("node");
  {
    ScopedKtbHome home(nullptr);
    EXPECT_EQ(NodeDirectory(), cwd.path() + "/");
  }
  {
    ScopedKtbHome home("node//");
    // A relative value is resolved against the current directory, and its repeated slashes come
    // out as one trailing slash.
    EXPECT_EQ(NodeDirectory(), cwd.path() + "/node/");
  }
  {
    ScopedKtbHome home("/srv\\fido");
    // Backslashes are turned into slashes.
    EXPECT_EQ(NodeDirectory(), "/srv/fido/");
  }
}

TEST(NodeLockTest, TheSecondHolderIsTurnedAway) {
  testing::ScratchDir dir;
  const NodeLock first = NodeLock::Acquire(dir.path(), 0);
  ASSERT_EQ(first.result(), NodeLock::Result::kHeld);
  EXPECT_EQ(NodeLock::Acquire(dir.path(), 0).result(), NodeLock::Result::kBusy);
}

}  // namespace
}  // namespace ktb

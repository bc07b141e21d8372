/*
 * Checks the system helpers against the POSIX calls they correspond to.
 */
#include "platform/system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace ktb {
namespace {

TEST(System, AvailableMemoryIsReported) { EXPECT_GT(AvailableMemoryKb(), 0); }

TEST(System, EnvironmentValues) {
  ::unsetenv("KTB_PLATFORM_TEST_VAR");
  EXPECT_EQ(GetEnv("KTB_PLATFORM_TEST_VAR"), "");
  ::setenv("KTB_PLATFORM_TEST_VAR", "value", 1);
  EXPECT_EQ(GetEnv("KTB_PLATFORM_TEST_VAR"), "value");
  ::unsetenv("KTB_PLATFORM_TEST_VAR");
  // A null name yields an empty string rather than failing.
  EXPECT_EQ(GetEnv(nullptr), "");
}

TEST(System, TerminalTestFollowsStdout) { EXPECT_EQ(StdoutIsTerminal(), ::isatty(1) == 1); }

// This only checks that a zero-second sleep returns.
TEST(System, SleepZeroReturns) { SleepSeconds(0); }

}  // namespace
}  // namespace ktb

// The names of directories kept for a run: a new name's existing case variant is found
// without reading the directory again, and names others add are seen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/dir_names.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::ScratchDir;
namespace fs = std::filesystem;

TEST(DirectoryNames, CaseVariantsOurOwnNamesAndNamesOthersAdd) {
  ScratchDir scratch;
  const std::string dir = scratch.MakeDir("files");
  scratch.Put("files/Good.Zip", "x");
  scratch.Put("files/good.ZIP", "x");
  DirectoryNames names;
  // The first case variant in byte order, as the path look-up picks it.
  EXPECT_EQ(names.PathForCreate(dir, "GOOD.ZIP"), dir + "/Good.Zip");
  EXPECT_EQ(names.PathForCreate(dir, "NEW.ZIP"), dir + "/NEW.ZIP");

  scratch.Put("files/new.zip", "x");
  names.Added(dir, "new.zip");
  EXPECT_EQ(names.PathForCreate(dir, "NEW.ZIP"), dir + "/new.zip");

  // Another program's name, in a directory changed a second later.
  scratch.Put("files/other.zip", "x");
  fs::last_write_time(dir, fs::last_write_time(dir) + std::chrono::seconds(1));
  EXPECT_EQ(names.PathForCreate(dir, "OTHER.ZIP"), dir + "/other.zip");

  // A directory that is gone gives the plain name.
  fs::remove_all(dir);
  EXPECT_EQ(names.PathForCreate(dir, "GOOD.ZIP"), dir + "/GOOD.ZIP");
}

}  // namespace
}  // namespace ktb

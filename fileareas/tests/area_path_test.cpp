/*
 * Table test of AreaFilePath. A name yields a path inside the area only when it is a plain name;
 * wildcards are accepted only when the flag allows them. Parent references, separators, absolute
 * or drive-prefixed names, and names with NUL or line feed yield no path. An empty name gives the
 * area directory itself.
 */
#include "fileareas/area_path.h"

#include <gtest/gtest.h>

namespace ktb {
namespace {

TEST(AreaFilePathTest, OnlyPlainNamesInsideTheArea) {
  struct Case {
    std::string name;
    bool wildcards;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"", false, "/bbs/files/"},
      {"TOOL.ZIP", false, "/bbs/files/TOOL.ZIP"},
      {"*.ZIP", true, "/bbs/files/*.ZIP"},
      {"T?OL.*", true, "/bbs/files/T?OL.*"},
      {"*.ZIP", false, std::nullopt},
      {"..", true, std::nullopt},
      {".", true, std::nullopt},
      {"../x.zip", true, std::nullopt},
      {"..\\x.zip", true, std::nullopt},
      {"a/b", true, std::nullopt},
      {"/etc", true, std::nullopt},
      {"C:X.ZIP", true, std::nullopt},
      {std::string("A\0B", 3), true, std::nullopt},
      {"A\nB", true, std::nullopt},
  };
  // The area is given with backslashes and a trailing one, and every expected path uses forward
  // slashes.
  for (const Case& c : cases) EXPECT_EQ(AreaFilePath("\\bbs\\files\\", c.name, c.wildcards), c.path) << c.name;
  // A trailing separator is added when the area path lacks one.
  EXPECT_EQ(AreaFilePath("/bbs/files", "X", false), "/bbs/files/X");
}

}  // namespace
}  // namespace ktb

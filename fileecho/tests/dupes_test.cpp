// The duplicate database: its file name, its line format, and the three answers.
#include <gtest/gtest.h>

#include <string>

#include "fileecho/dupes.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::ScratchDir;

TEST(DupeFileName, FourCharactersOfTheTagAndTheLowWordOfItsCrc) {
  // CRC-32 of "NODELIST" is BCB55FD5, of "FILES" F16182E9, of "NO" C9402C75.
  EXPECT_EQ(DupeFileName("nodelist"), "NODE5FD5.KTD");
  EXPECT_EQ(DupeFileName("FILES"), "FILE82E9.KTD");
  EXPECT_EQ(DupeFileName("No"), "NO2C75.KTD");
  EXPECT_EQ(DupeFileName("A/B"), "");  // never a path
}

TEST(Dupes, LinesAreAppendedAndFoundWhole) {
  ScratchDir node;
  const std::string longName(120, 'L');
  EXPECT_EQ(IsDupe(node.path(), "FILES", "A.ZIP", 1), kNotSeen);  // no database yet
  ASSERT_EQ(AddDupe(node.path(), "files", "a.zip", 0xABC), 0);
  ASSERT_EQ(AddDupe(node.path(), "FILES", longName, 0xFFFFFFFF), 0);
  EXPECT_EQ(node.Get("FILE82E9.KTD"),
            "A.ZIP           00000ABC\r\n" + longName + " FFFFFFFF\r\n");
  EXPECT_EQ(IsDupe(node.path(), "FILES", "A.ZIP", 0xABC), kNameAndCrcSeen);
  EXPECT_EQ(IsDupe(node.path(), "Files", "a.zip", 0xABD), kNameSeen);
  EXPECT_EQ(IsDupe(node.path(), "FILES", "B.ZIP", 0xABC), kNotSeen);
  EXPECT_EQ(IsDupe(node.path(), "FILES", longName, 0xFFFFFFFF), kNameAndCrcSeen);
  EXPECT_EQ(IsDupe(node.path(), "OTHER", "A.ZIP", 0xABC), kNotSeen);
}

TEST(Dupes, ANameSeenWithAnotherCrcFirstStillFindsTheSameCrcLater) {
  ScratchDir node;
  node.Put("FILE82E9.KTD", "A.ZIP 1\r\nbroken\r\n\r\nA.ZIP   0000000F  trailing words\r\n");
  EXPECT_EQ(IsDupe(node.path(), "FILES", "A.ZIP", 0xF), kNameAndCrcSeen);
  EXPECT_EQ(IsDupe(node.path(), "FILES", "A.ZIP", 0x2), kNameSeen);
}

}  // namespace
}  // namespace ktb

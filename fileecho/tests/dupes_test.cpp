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

TEST(DupeBook, AnswersAsTheDatabaseAndWritesNotedFilesOnlyWhenRecorded) {
  ScratchDir node;
  node.Put("FILE82E9.KTD", "A.ZIP 1\r\nbroken\r\nA.ZIP   0000000F\r\n");
  DupeBook book(node.path());
  EXPECT_EQ(book.Seen("files", "a.zip", 0xF), kNameAndCrcSeen);
  EXPECT_EQ(book.Seen("FILES", "A.ZIP", 0x2), kNameSeen);
  EXPECT_EQ(book.Seen("FILES", "BROKEN", 0), kNotSeen);  // a line without a CRC names nothing

  book.Note("in/1.TIC", "FILES", "b.zip", 0xB);
  book.Note("in/2.TIC", "NODELIST", "NODELIST.A01", 0x1);
  book.Note("in/3.TIC", "Files", "C.ZIP", 0xC);
  // Seen at once within the pass, on disk only once recorded.
  EXPECT_EQ(book.Seen("FILES", "B.ZIP", 0xB), kNameAndCrcSeen);
  EXPECT_EQ(IsDupe(node.path(), "FILES", "B.ZIP", 0xB), kNotSeen);

  // Only the keys given, in their order, one append per database.
  ASSERT_TRUE(book.Record({"in/3.TIC", "in/1.TIC", "in/unknown.TIC"}));
  EXPECT_EQ(node.Get("FILE82E9.KTD"),
            "A.ZIP 1\r\nbroken\r\nA.ZIP   0000000F\r\nC.ZIP           0000000C\r\nB.ZIP           0000000B\r\n");
  EXPECT_FALSE(node.Exists("NODE5FD5.KTD"));
  ASSERT_TRUE(book.Record({"in/2.TIC", "in/1.TIC"}));  // a key is recorded once
  EXPECT_EQ(node.Get("NODE5FD5.KTD"), "NODELIST.A01    00000001\r\n");
  EXPECT_EQ(IsDupe(node.path(), "FILES", "B.ZIP", 0xB), kNameAndCrcSeen);
}

}  // namespace
}  // namespace ktb

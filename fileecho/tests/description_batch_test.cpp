// The descriptions of a FileRouter pass, written once per directory: nothing reaches the
// list before the flush, the TICs go only at the end, once their descriptions are on disk
// and synced, and a list that cannot be written keeps them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fileareas/results.h"
#include "fileecho/description_batch.h"
#include "log/log.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::ScratchDir;

class DescriptionBatchTest : public ::testing::Test {
 protected:
  DescriptionBatchTest() {
    dir.MakeDir("a");
    dir.MakeDir("b");
    dir.MakeDir("in");
    for (const char* f : {"a/ONE.ZIP", "a/TWO.ZIP", "b/THREE.ZIP"}) dir.Put(f, "x");
    dir.Put("a/FILES.BBS", "OLD.ZIP       Was here\r\n");
    SetLogPath(dir / "TEST.LOG");
  }
  ~DescriptionBatchTest() override { SetLogPath(""); }

  std::string Tic(const std::string& name) const { return dir.Put("in/" + name, "Area FILES\r\n"); }

  ScratchDir dir;
  FileAreaSettings settings;
};

TEST_F(DescriptionBatchTest, ListsAreWrittenWhenTheDirectoryChangesAndTicsGoAtTheEnd) {
  DescriptionBatch batch(settings);
  ASSERT_EQ(batch.Describe(dir / "a/ONE.ZIP", "First|second line"), 1);
  batch.DeleteAfterFlush(Tic("1.TIC"));
  ASSERT_EQ(batch.Describe(dir / "a/TWO.ZIP", "Two"), 1);
  batch.DeleteAfterFlush(Tic("2.TIC"));
  // Held in memory: the list on disk and the TICs are untouched, the backup is made.
  EXPECT_EQ(dir.Get("a/FILES.BBS"), "OLD.ZIP       Was here\r\n");
  EXPECT_EQ(dir.Get("a/FILES.BAK"), "OLD.ZIP       Was here\r\n");
  EXPECT_TRUE(dir.Exists("in/1.TIC"));
  EXPECT_TRUE(dir.Exists("in/2.TIC"));

  // Another directory: the first list is written; the TICs wait for the end.
  ASSERT_EQ(batch.Describe(dir / "b/THREE.ZIP", "Three"), 1);
  batch.DeleteAfterFlush(Tic("3.TIC"));
  EXPECT_EQ(dir.Get("a/FILES.BBS"),
            "OLD.ZIP       Was here\r\nONE.ZIP       First\r\n second line\r\nTWO.ZIP       Two\r\n");
  EXPECT_TRUE(dir.Exists("in/1.TIC"));
  EXPECT_EQ(dir.Get("b/FILES.BBS"), "");

  EXPECT_TRUE(batch.Finish({dir / "a"}));
  EXPECT_EQ(dir.Get("b/FILES.BBS"), "THREE.ZIP     Three\r\n");
  for (const char* tic : {"in/1.TIC", "in/2.TIC", "in/3.TIC"}) EXPECT_FALSE(dir.Exists(tic)) << tic;
}

TEST_F(DescriptionBatchTest, AListThatCannotBeWrittenKeepsItsTics) {
  DescriptionBatch batch(settings);
  ASSERT_EQ(batch.Describe(dir / "a/ONE.ZIP", "One"), 1);
  batch.DeleteAfterFlush(Tic("1.TIC"));
  ASSERT_EQ(batch.Describe(dir / "b/THREE.ZIP", "Three"), 1);  // the first list is written
  batch.DeleteAfterFlush(Tic("3.TIC"));
  // The list turns into a directory with an entry: no file can be renamed over it.
  std::filesystem::remove(dir / "b/FILES.BBS");
  dir.MakeDir("b/FILES.BBS/sub");
  EXPECT_FALSE(batch.Flush());
  EXPECT_TRUE(batch.Finish({}));
  EXPECT_FALSE(dir.Exists("in/1.TIC"));
  EXPECT_TRUE(dir.Exists("in/3.TIC"));
  EXPECT_NE(dir.Get("TEST.LOG").find("FileRouter error: can't write the description list '" +
                                     (dir / "b/FILES.BBS") + "', 1 .TIC files left in FilesIn !"),
            std::string::npos)
      << dir.Get("TEST.LOG");
  // The batch is empty afterwards: a later end deletes nothing.
  EXPECT_TRUE(batch.Finish({}));
  EXPECT_TRUE(dir.Exists("in/3.TIC"));
}

TEST_F(DescriptionBatchTest, AnUnreadableListIsReportedAndItsTicsGoAtTheEnd) {
  // Nothing will ever be written for such a list: the TIC waits for nothing.
  dir.MakeDir("c/FILES.BBS/sub");
  dir.Put("c/FOUR.ZIP", "x");
  DescriptionBatch batch(settings);
  EXPECT_EQ(batch.Describe(dir / "c/FOUR.ZIP", "Four"), kFileOpNoDescriptionList);
  batch.DeleteAfterFlush(Tic("4.TIC"));
  EXPECT_TRUE(batch.Finish({}));
  EXPECT_FALSE(dir.Exists("in/4.TIC"));
}

}  // namespace
}  // namespace ktb

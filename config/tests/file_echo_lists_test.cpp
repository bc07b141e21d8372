// FTRACK.KTB and FRELEASE.KTB: record bytes at their offsets, the replacement of a live
// record of the same file name, and their place among the lists of a run.
#include <gtest/gtest.h>

#include <string>

#include "config/config_files.h"
#include "config/file_track.h"
#include "config/releases.h"
#include "tests/support/record_bytes.h"

namespace ktb {
namespace {

using testing::NodeDir;
using testing::RecordAt;
using testing::RecordBytes;
using testing::RecordFileHeader;

TEST(TrackRecords, AreWrittenAtTheDocumentedOffsets) {
  NodeDir node;
  {
    TrackList track;
    EXPECT_EQ(track.record().state, 'D');
    ASSERT_EQ(track.AddTrackRecord("nodelist.zip", "2:332/200", "Ann Example", "files",
                                   std::string(250, 'd'), "24-12-1994"),
              0);
  }
  RecordBytes want(315);
  want.Text(0, "NODELIST.ZIP").Text(13, "2:332/200").Text(38, "Ann Example").Text(74, "24-12-1994");
  want.Text(89, "FILES").Text(114, std::string(199, 'd')).Text(314, "N");
  const std::string file = node.Get("FTRACK.KTB");
  EXPECT_EQ(file.substr(0, 34), RecordFileHeader("FTRACK.KTB", 315, 1));
  EXPECT_EQ(RecordAt(file, 315, 0), want.str());
}

TEST(TrackRecords, SameFileNameReplacesTheLiveRecordAndFreeSlotsAreReused) {
  NodeDir node;
  TrackList track;
  ASSERT_EQ(track.AddTrackRecord("A.ZIP", "2:332/200", "Ann", "", "", "01-01-1995"), 0);
  ASSERT_EQ(track.AddTrackRecord("B.ZIP", "2:332/201", "Bob", "", "", "01-01-1995"), 1);
  // A second request for the same file replaces the first requester.
  ASSERT_EQ(track.AddTrackRecord("b.zip", "2:332/202", "Cid", "FILES", "x", "02-01-1995"), 1);
  ASSERT_EQ(track.ReadRecord(1), 0);
  EXPECT_EQ(track.record().name, "Cid");
  ASSERT_EQ(track.ReadRecord(0), 0);
  track.MarkDeleted();
  ASSERT_EQ(track.WriteRecord(0), 0);
  EXPECT_EQ(track.AddTrackRecord("C.ZIP", "2:332/203", "Dan", "", "", "03-01-1995"), 0);
  EXPECT_EQ(track.count(), 2);
  // Texts that would be cut are refused: a cut name is another file.
  EXPECT_EQ(track.AddTrackRecord("LONGERNAME.ZIP", "2:332/203", "Dan", "", "", "x"), kTrackTooLong);
  EXPECT_EQ(track.AddTrackRecord("C.ZIP", "2:332/203", "Dan", std::string(25, 'T'), "", "x"),
            kTrackTooLong);
  EXPECT_EQ(track.count(), 2);
}

TEST(ReleaseRecords, AreWrittenAtTheDocumentedOffsetsAndReplacedByFileName) {
  NodeDir node;
  {
    ReleaseList release;
    EXPECT_EQ(release.record().state, 'D');
    ASSERT_EQ(release.AddReleaseRecord("nodediff.a24", "NODELIST", "NODEDIFF.*", 788227200), 0);
    ASSERT_EQ(release.AddReleaseRecord("OTHER.ZIP", "FILES", "", -5), 1);
    // The same file again: its record is overwritten in place.
    ASSERT_EQ(release.AddReleaseRecord("NODEDIFF.A24", "NODELIST", "NODEDIFF.A*", 0x01020304), 0);
    EXPECT_EQ(release.AddReleaseRecord("TOOLONGNAME.ZIP", "FILES", "", 1), kReleaseTooLong);
    EXPECT_EQ(release.AddReleaseRecord("A.ZIP", "FILES", "LONGPATTERN.*", 1), kReleaseTooLong);
    EXPECT_EQ(release.count(), 2);
  }
  RecordBytes first(56);
  first.Text(0, "NODEDIFF.A24").Text(13, "NODEDIFF.A*").Text(26, "NODELIST").U32(51, 0x01020304);
  first.Text(55, "N");
  RecordBytes second(56);
  second.Text(0, "OTHER.ZIP").Text(26, "FILES").U32(51, 0xFFFFFFFB).Text(55, "N");
  const std::string file = node.Get("FRELEASE.KTB");
  EXPECT_EQ(file.substr(0, 34), RecordFileHeader("FRELEASE.KTB", 56, 2));
  EXPECT_EQ(RecordAt(file, 56, 0), first.str());
  EXPECT_EQ(RecordAt(file, 56, 1), second.str());

  ReleaseList again;
  ASSERT_EQ(again.ReadRecord(1), 0);
  EXPECT_EQ(again.record().releaseTime, -5);
}

TEST(FileEchoLists, AreOpenedWithTheOthersAndReported) {
  NodeDir node;
  // A pre-release list of another program: never read or written, and said at start-up.
  node.Put("FRELEASE.KTB", RecordFileHeader("SOMETHING.ELSE", 56, 0));
  {
    ConfigFiles files;
    EXPECT_TRUE(files.fileTrack().usable());
    EXPECT_FALSE(files.release().usable());
    ASSERT_EQ(files.StateMessages().size(), 1u);
    EXPECT_NE(files.StateMessages()[0].find("FRELEASE.KTB"), std::string::npos)
        << files.StateMessages()[0];
  }
  EXPECT_EQ(node.Get("FTRACK.KTB"), RecordFileHeader("FTRACK.KTB", 315, 0));
  EXPECT_EQ(node.Get("FRELEASE.KTB"), RecordFileHeader("SOMETHING.ELSE", 56, 0));
}

}  // namespace
}  // namespace ktb

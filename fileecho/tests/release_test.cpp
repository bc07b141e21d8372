// The pre-release: which FRELEASE.KTB records are released, wait or are dropped; the move
// into the area with the description; Replaces only after a move that worked; and a
// failed move kept for the next run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <string>

#include "fileecho/release.h"
#include "fileecho/tests/echo_node.h"
#include "platform/clock.h"

namespace ktb {
namespace {

using testing::Dos;
using testing::EchoNode;
using testing::Entries;
using testing::Lines;

// The clock every Releasing node runs on, so the release times held below are set relative to it.
std::time_t FixedNow() { return 788927400; }

// Area FILES (group A) in areas/files; an InfoNet area announces group A.
class Releasing : public EchoNode {
 public:
  // Each node starts on the fixed clock with area FILES in group A and one InfoNet record
  // announcing group A, so a file released into FILES reaches the announcement queue.
  Releasing() {
    SetClock(FixedNow);
    Area("$FILES,areas/files,Files,0,N,I,A", {});
    InfoNetList& infoNet = config().infoNet();
    infoNet.SetDefaults();
    EXPECT_EQ(infoNet.ParseInfoNetLine("?Announce,M,msg/ann,1,1,A"), 0);
    EXPECT_GE(infoNet.AppendRecord(), 0);
  }
  // The clock is reset on destruction so later tests do not inherit the fixed time.
  ~Releasing() { SetClock(nullptr); }

  // Adds a FRELEASE record; when is compared with the clock, and a failed add stops the test.
  void Hold(const std::string& name, const std::string& area, const std::string& replaces, int32_t when) {
    ASSERT_GE(config().release().AddReleaseRecord(name, area, replaces, when), 0);
  }
  void Run() { ReleaseFiles(config(), settings); }
  // Names of the release records still live: those read without error and not marked deleted.
  Lines Waiting() {
    Lines names;
    ReleaseList& list = config().release();
    for (int i = 0; i < list.RecordCount(); ++i)
      if (list.ReadRecord(i) == 0 && !list.IsDeleted()) names.push_back(list.record().fileName);
    return names;
  }
  // File names in the announcement queue, in record order, which shows which releases were
  // announced.
  Lines AnnouncedFiles() {
    Lines names;
    AnnounceList& queue = config().announcements();
    for (int i = 0; i < queue.RecordCount(); ++i)
      if (queue.ReadRecord(i) == 0) names.push_back(queue.record().fileName);
    return names;
  }
};

TEST(ReleaseFiles, DueFilesMoveWithTheirDescriptionLaterOnesWaitInvalidOnesAreDropped) {
  Releasing node;
  node.Put("rel/DUE.ZIP", "due");
  node.Put("rel/later.zip", "later");
  node.Put("rel/NOAREA.ZIP", "noarea");
  node.Put("rel/FILES.BBS", Dos({"DUE.ZIP       Due today", "LATER.ZIP     Due tomorrow"}));
  // Due exactly now: released, so a time equal to the clock counts as reached.
  node.Hold("DUE.ZIP", "FILES", "", static_cast<int32_t>(FixedNow()));
  // One second later: it waits. The area is written in lower case and still matches FILES.
  node.Hold("LATER.ZIP", "files", "", static_cast<int32_t>(FixedNow() + 1));
  // Due long ago but absent from rel/: dropped as an invalid file.
  node.Hold("GONE.ZIP", "FILES", "", 1);
  // Not due, yet its area does not exist: dropped at once, while its file stays in rel/.
  node.Hold("NOAREA.ZIP", "NOWHERE", "", static_cast<int32_t>(FixedNow() + 86400));
  node.Run();

  EXPECT_EQ(node.Get("areas/files/DUE.ZIP"), "due");
  EXPECT_EQ(node.Get("areas/files/FILES.BBS"), Dos({"DUE.ZIP       Due today"}));
  // Only the released file's entry leaves rel/FILES.BBS; the waiting file's entry stays.
  EXPECT_EQ(node.Get("rel/FILES.BBS"), Dos({"LATER.ZIP     Due tomorrow"}));
  // FILES.BAK is the old description list kept beside the rewritten one, and later.zip keeps its
  // lower-case name on disk.
  EXPECT_EQ(Entries(node / "rel"), (Lines{"FILES.BAK", "FILES.BBS", "NOAREA.ZIP", "later.zip"}));
  EXPECT_EQ(node.Waiting(), (Lines{"LATER.ZIP"}));
  EXPECT_EQ(node.config().release().RecordCount(), 1);  // compacted
  EXPECT_EQ(node.AnnouncedFiles(), (Lines{"DUE.ZIP"}));
  for (const char* line : {"FileRouter release: releasing file DUE.ZIP !", "FileRouter release: invalid file GONE.ZIP !",
                           "FileRouter release: invalid area NOWHERE, file NOAREA.ZIP !"})
    EXPECT_TRUE(node.Logged(line)) << line << "\n" << node.Log();
}

// OLD*.ZIP also matches OLDNEW.ZIP, yet the newly moved file and its new entry survive, while OLD1
// and OLD2 lose both file and entry and KEEP.ZIP is outside the pattern.
TEST(ReleaseFiles, ReplacesDeletesTheOldFilesWithTheirEntriesButNotTheNewOne) {
  Releasing node;
  for (const char* name : {"OLD1.ZIP", "OLD2.ZIP", "OLDNEW.ZIP", "KEEP.ZIP"})
    node.Put(std::string("areas/files/") + name, "old");
  node.Put("areas/files/FILES.BBS", Dos({"OLD1.ZIP      one", "OLD2.ZIP      two", "OLDNEW.ZIP    previous",
                                          "KEEP.ZIP      keep"}));
  node.Put("rel/OLDNEW.ZIP", "new");
  node.Put("rel/FILES.BBS", Dos({"OLDNEW.ZIP    the new one"}));
  node.Hold("OLDNEW.ZIP", "FILES", "OLD*.ZIP", 1);
  node.Run();
  EXPECT_EQ(Entries(node / "areas/files"), (Lines{"FILES.BAK", "FILES.BBS", "KEEP.ZIP", "OLDNEW.ZIP"}));
  EXPECT_EQ(node.Get("areas/files/OLDNEW.ZIP"), "new");
  // The new entry takes the first line and KEEP.ZIP's entry follows.
  EXPECT_EQ(node.Get("areas/files/FILES.BBS"), Dos({"OLDNEW.ZIP    the new one", "KEEP.ZIP      keep"}));
  EXPECT_TRUE(node.Logged("FileRouter release: replaces OLD*.ZIP...")) << node.Log();
}

TEST(ReleaseFiles, AFailedMoveKeepsTheOldFilesAndTheRecordAndIsRetriedNextRun) {
  Releasing node;
  node.Put("areas/files/OLD1.ZIP", "old");
  node.Put("rel/NEW.ZIP", "new");
  node.Put("rel/FILES.BBS", Dos({"NEW.ZIP       New"}));
  // A directory of the file's name stands in the way.
  node.MakeDir("areas/files/NEW.ZIP");
  // Replaces is set so the test can check that the old files outlive a failed move.
  node.Hold("NEW.ZIP", "FILES", "OLD*.ZIP", 1);
  node.Run();
  EXPECT_EQ(node.Get("areas/files/OLD1.ZIP"), "old");
  EXPECT_EQ(node.Get("rel/NEW.ZIP"), "new");
  // The record stays live and nothing is announced, so the next run tries again.
  EXPECT_EQ(node.Waiting(), (Lines{"NEW.ZIP"}));
  EXPECT_TRUE(node.AnnouncedFiles().empty());
  bool logged = false;
  // Only the start of the error line is matched; the rest follows it.
  for (const std::string& l : node.LogLines()) logged |= l.rfind("FileRouter release: copy error -> ", 0) == 0;
  EXPECT_TRUE(logged) << node.Log();

  ASSERT_EQ(::rmdir((node / "areas/files/NEW.ZIP").c_str()), 0);
  node.Run();
  // With the directory gone, the move works, and only now does Replaces remove OLD1.ZIP.
  EXPECT_EQ(Entries(node / "areas/files"), (Lines{"FILES.BAK", "FILES.BBS", "NEW.ZIP"}));
  EXPECT_EQ(node.Get("areas/files/FILES.BBS"), Dos({"NEW.ZIP       New"}));
  EXPECT_TRUE(node.Waiting().empty());
  EXPECT_EQ(node.AnnouncedFiles(), (Lines{"NEW.ZIP"}));
}

}  // namespace
}  // namespace ktb

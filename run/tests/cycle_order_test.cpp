// The steps of a normal or quiet run: their order and their conditions, with activities
// that only record that they were called.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/config_files.h"
#include "run/cycle.h"
#include "log/log.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

// Each test starts from a normal run with the console off and FileRoute, InfoNet and AutoPack at
// 'N', so a conditional step appears only where a test switches it on.
class RunOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.config = std::make_unique<ConfigFiles>();
    state.consoleOnTerminal = false;
    state.mode = RunMode::kNormal;
    // The log goes to the scratch directory, where Log() reads it back. TearDown clears the path
    // so nothing writes there after the directory is removed.
    SetLogPath(dir.path() + "/KTB.LOG");
    general().FileRoute = 'N';
    general().InfoNet = 'N';
    general().AutoPack = 'N';
  }
  void TearDown() override { SetLogPath(""); }

  GeneralConfig& general() { return state.config->general().record(); }

  // Every activity, recording its name; the record-count questions answer as set.
  RunActivities Recording() {
    RunActivities a;
    // rec builds an activity that only appends its name to calls.
    auto rec = [this](const char* name) {
      return [this, name](RunState&) { calls.push_back(name); };
    };
    a.openNetmail = rec("openNetmail");
    a.purgePackets = rec("purgePackets");
    a.netmailScan = [this](RunState& s) {
      calls.push_back("netmailScan");
      // Three listed messages, so a normal run logs "Executed 3 msgs".
      s.messageList = {1, 2, 3};
    };
    a.newRoute = rec("newRoute");
    a.oldTicPurge = [this](RunState&) {
      calls.push_back("oldTicPurge");
      // The purge reports ticsDeleted as its count, and that count decides whether the FileRouter
      // line is logged.
      return ticsDeleted;
    };
    a.release = rec("release");
    a.fileRouter = rec("fileRouter");
    a.fileTrack = rec("fileTrack");
    a.hasFileTrackRecords = [this](RunState&) { return fileTrackRecords; };
    a.hasReleaseRecords = [this](RunState&) { return releaseRecords; };
    // The record index is part of the recorded name, so tests see which InfoNet areas were handed
    // on.
    a.infoNet = [this](RunState&, int record) {
      calls.push_back("infoNet " + std::to_string(record));
    };
    a.messageLoop = rec("messageLoop");
    a.autoPack = rec("autoPack");
    return a;
  }

  void Run() { RunActivitiesInOrder(state, Recording()); }
  std::string Log() { return testing::ReadRaw(dir.path() + "/KTB.LOG"); }

  // Parses an InfoNet line into the list's current record, optionally marks it deleted, and
  // appends it. The first area added becomes record 0.
  void AddInfoNetArea(const std::string& line, bool deleted = false) {
    InfoNetList& list = state.config->infoNet();
    ASSERT_EQ(list.ParseInfoNetLine(line), 0) << line;
    if (deleted) list.MarkDeleted();
    ASSERT_GE(list.AppendRecord(), 0);
  }

  testing::ScratchCwd dir;
  RunState state;
  std::vector<std::string> calls;
  int ticsDeleted = 0;
  bool fileTrackRecords = false;
  bool releaseRecords = false;
};

// With every switch on and both record questions true, all twelve calls appear. newDay stays
// false, so no reindexing line is logged.
TEST_F(RunOrderTest, EveryStepInItsFixedOrder) {
  general().FileRoute = 'Y';
  general().InfoNet = 'A';
  general().AutoPack = 'A';
  fileTrackRecords = releaseRecords = true;
  ticsDeleted = 2;
  AddInfoNetArea("?ECHO1,S,/fido/echo1,1");
  AddInfoNetArea("?ECHO2,S,/fido/echo2,1");
  Run();
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "openNetmail", "purgePackets", "netmailScan", "newRoute", "oldTicPurge",
                       "release", "fileRouter", "fileTrack", "infoNet 0", "infoNet 1",
                       "messageLoop", "autoPack"}));
  const std::string log = Log();
  EXPECT_NE(log.find("  FileRouter: deleted 2 old .TIC files !\n"), std::string::npos);
  // The count of listed messages, whatever the loop did with them.
  EXPECT_NE(log.find("  Executed 3 msgs\n"), std::string::npos);
  EXPECT_EQ(log.find("Daily reindexing"), std::string::npos);
}

// Quiet mode with the fixture's 'N' switches leaves only the four steps that need no switch: no
// netmail scan and no executed count.
TEST_F(RunOrderTest, QuietRunReadsNoNetmailAndLogsNoCount) {
  state.mode = RunMode::kQuiet;
  state.quiet = true;
  Run();
  EXPECT_EQ(calls, (std::vector<std::string>{"openNetmail", "purgePackets", "newRoute",
                                             "messageLoop"}));
  EXPECT_EQ(Log().find("Executed"), std::string::npos);
}

// FileRoute 'N' suppresses every router step even with release records. With 'Y' and no release
// records, fileRouter still runs, and a purge count of 0 writes no log line.
TEST_F(RunOrderTest, FileRouterStepsNeedFileRouteAndTheirRecords) {
  general().FileRoute = 'N';
  releaseRecords = true;
  Run();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "fileRouter"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "oldTicPurge"), 0);
  calls.clear();
  general().FileRoute = 'Y';
  releaseRecords = false;
  Run();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "release"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "fileRouter"), 1);
  EXPECT_EQ(Log().find("old .TIC files"), std::string::npos);  // nothing deleted: no line
}

// hasFileTrackRecords alone decides fileTrack; FileRoute plays no part.
TEST_F(RunOrderTest, FileTrackOnlyWithRecords) {
  Run();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "fileTrack"), 0);
  calls.clear();
  fileTrackRecords = true;
  Run();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "fileTrack"), 1);
}

TEST_F(RunOrderTest, InfoNetScheduleByModeAndDay) {
  AddInfoNetArea("?ECHO1,S,/fido/echo1,1");
  // Each row sets InfoNet, quiet mode and the new-day flag and says whether area 0 is processed.
  // For example, 'A' in quiet mode never runs, while 'D' in quiet mode runs on a new day.
  const struct {
    char infoNet;
    bool quiet;
    bool newDay;
    bool runs;
  } cases[] = {
      {'A', false, false, true},  {'A', true, false, false}, {'A', true, true, false},
      {'D', false, false, false}, {'D', false, true, true},  {'D', true, true, true},
      {'N', false, true, false},
  };
  for (const auto& c : cases) {
    calls.clear();
    general().InfoNet = c.infoNet;
    state.quiet = c.quiet;
    state.mode = c.quiet ? RunMode::kQuiet : RunMode::kNormal;
    state.newDay = c.newDay;
    Run();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "infoNet 0"), c.runs ? 1 : 0)
        << c.infoNet << c.quiet << c.newDay;
  }
}

// The deleted area 0 is skipped, while area 1 is still passed with index 1.
TEST_F(RunOrderTest, InfoNetSkipsDeletedAreas) {
  general().InfoNet = 'A';
  AddInfoNetArea("?ECHO1,S,/fido/echo1,1", true);
  AddInfoNetArea("?ECHO2,J,/fido/echo2,1");
  Run();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "infoNet 0"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "infoNet 1"), 1);
}

// 'A' packs without a new day, 'D' needs one, and 'N' never packs.
TEST_F(RunOrderTest, AutoPackScheduleByDay) {
  const struct {
    char autoPack;
    bool newDay;
    bool runs;
  } cases[] = {{'A', false, true}, {'D', false, false}, {'D', true, true}, {'N', true, false}};
  for (const auto& c : cases) {
    calls.clear();
    general().AutoPack = c.autoPack;
    state.newDay = c.newDay;
    Run();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "autoPack"), c.runs ? 1 : 0)
        << c.autoPack << c.newDay;
  }
}

// The log read inside the purge has no reindexing line yet and the one read inside the scan has
// it, which places the step between them.
TEST_F(RunOrderTest, NewDayReindexesAfterThePacketPurgeBeforeTheNetmailScan) {
  state.newDay = true;
  RunActivities a = Recording();
  std::string logAtPurge, logAtScan;
  a.purgePackets = [&](RunState&) { logAtPurge = Log(); };
  a.netmailScan = [&](RunState&) { logAtScan = Log(); };
  RunActivitiesInOrder(state, a);
  EXPECT_EQ(logAtPurge.find("Daily reindexing..."), std::string::npos);
  EXPECT_NE(logAtScan.find("  Daily reindexing...\n"), std::string::npos);
}

// With no activity set the cycle still runs through. The count of 0 messages is logged, and no
// FileRouter line appears because there is no purge to report.
TEST_F(RunOrderTest, MissingActivitiesAreLeftOut) {
  state.newDay = true;
  general().FileRoute = 'Y';
  general().InfoNet = 'A';
  general().AutoPack = 'A';
  RunActivitiesInOrder(state, RunActivities{});
  const std::string log = Log();
  EXPECT_NE(log.find("Executed 0 msgs"), std::string::npos);
  EXPECT_EQ(log.find("FileRouter"), std::string::npos);
}

}  // namespace
}  // namespace ktb

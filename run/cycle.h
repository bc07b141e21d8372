// The run of ktb: start-up, the mode from the command line, the activities of a normal or
// quiet run in their fixed order, and the finish.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/datestamp.h"
#include "run/activities.h"
#include "run/run_state.h"

namespace ktb {

// Exit codes besides the FatalError kinds (0 to 3).
constexpr int kExitOk = 0;
constexpr int kExitNoNodeDirectory = 5;  // no usable node directory (or no usable KTB.BSY)
constexpr int kExitBusy = 6;             // another run kept the node directory

// How long a second run waits for the one working in the same node directory.
constexpr int kNodeLockWaitSeconds = 120;

// The console's divider: after row 12 and column 30.
constexpr int kDividerRow = 12;
constexpr int kDividerColumn = 30;

// What a test build of ktb adds to a run (tests/hooked/): a wait of its own for the node
// directory, and a step right after start-up. The shipped program passes none.
struct RunHooks {
  int lockWaitSeconds = -1;  // -1: kNodeLockWaitSeconds
  std::function<void(RunState&)> afterStartUp;
};

// The whole program: argv[0] is the program, the rest its arguments.
int KtbMain(int argc, char** argv, const RunHooks& hooks = {});

// No argument: normal; exactly "/Q" in any case: quiet; anything else: utility.
RunMode SelectMode(const std::vector<std::string>& args);

// Start-up after the node directory is current: the record files, work directory, log
// path, main address, outbound kind, description settings, new-day decision and the
// first log line. Writes LastRun only when the run is not a utility run.
void StartUp(RunState& state);

// WorkDisk for this run: the node directory's TMP when WorkDisk is empty, "*" or a
// file-system root; otherwise WorkDisk as configured.
std::string ChooseWorkDisk(std::string_view workDisk, std::string_view programDir);
bool IsFileSystemRoot(std::string_view path);
// workDisk + "/#KTB/".
std::string WorkDirectoryOf(std::string_view workDisk);
// Removes the files of the work directory (never sub-directories or their contents),
// then the directory itself. Does nothing unless the path ends in "#KTB/" and that
// directory really sits in its parent (not a symbolic link to somewhere else).
void ClearWorkDirectory(std::string_view workDir);

// LogFile as it is when it holds a separator, otherwise in the node directory.
std::string LogPathOf(std::string_view logFile, std::string_view programDir);

// kOutboundNone, or kOutboundBinkley with Binkley, or kOutboundDBridge with DBridge
// (D'Bridge wins when both are set); a
// setting of up to two characters ("*", "") is not used.
char OutboundKindOf(std::string_view binkley, std::string_view dbridge, std::string& path);

// The first run of a calendar day: LastRun's day, month or year differs from today's.
bool IsNewDay(const DateStamp& lastRun, const DateStamp& today);

// Steps of a normal or quiet run, in their order, with their conditions.
void RunActivitiesInOrder(RunState& state, const RunActivities& activities);

// The finish of every mode after the run: the Rescan semaphore, "- Done!", "<Done>".
void FinishRun(RunState& state);
// Creates the semaphore when a message was written, the setting names one, and nothing
// of that name exists. True when it was created.
bool CreateRescanSemaphore(const RunState& state, std::string_view rescan);

}  // namespace ktb

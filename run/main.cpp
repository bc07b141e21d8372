// The program: node directory, one run at a time, start-up, the mode, the finish.
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "config/config_files.h"
#include "config/general_config.h"
#include "config/script.h"
#include "platform/path.h"
#include "platform/system.h"
#include "run/cycle.h"
#include "log/log.h"
#include "config/node_lock.h"
#include "run/utility.h"

namespace ktb {
namespace {

ScriptOutput UtilityOutput() {
  ScriptOutput out;
  out.console = [](std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  };
  out.log = [](std::string_view text) { LogLine(text); };
  return out;
}

void RunUtility(RunState& state, const std::vector<std::string>& args) {
  UtilityCommandLine(state, args, BuiltUtilityWords(), UtilityOutput());
  state.config->general().ReadRecord(0);  // the utility may have changed the settings
}

int Run(int argc, char** argv, const RunHooks& hooks) {
  std::printf("\nLOADING...\r");
  std::fflush(stdout);
  RunState state;
  RunSettings& settings = state.settings;
  state.mode = SelectMode(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  settings.startDir = CurrentDirectory();
  settings.programDir = NodeDirectory();
  if (!ChangeDirectory(settings.programDir)) {
    std::fprintf(stderr, "KTB: cannot work in the node directory %s\n", settings.programDir.c_str());
    return kExitNoNodeDirectory;
  }
  const int wait = hooks.lockWaitSeconds >= 0 ? hooks.lockWaitSeconds : kNodeLockWaitSeconds;
  NodeLock lock = NodeLock::Acquire(settings.programDir, wait);
  if (lock.result() == NodeLock::Result::kNoLockFile) {
    std::fprintf(stderr, "KTB: cannot work in the node directory %s: %s cannot be opened (%s)\n",
                 settings.programDir.c_str(), std::string(kNodeLockName).c_str(),
                 std::strerror(lock.error()));
    return kExitNoNodeDirectory;
  }
  if (lock.result() == NodeLock::Result::kBusy) {
    std::fprintf(stderr,
                 "KTB: another KTB run (or KTBSETUP) keeps %s busy; gave up after %d seconds\n",
                 settings.programDir.c_str(), wait);
    return kExitBusy;
  }
  StartUp(state);
  if (hooks.afterStartUp) hooks.afterStartUp(state);
  if (state.mode == RunMode::kUtility) {
    RunUtility(state, std::vector<std::string>(argv + 1, argv + argc));
  } else {
    RunActivitiesInOrder(state, BuiltActivities());
    FinishRun(state);
  }
  ClearWorkDirectory(settings.workDir);
  ChangeDirectory(settings.startDir);
  state.config.reset();
  return kExitOk;
}

}  // namespace

int KtbMain(int argc, char** argv, const RunHooks& hooks) {
  try {
    return Run(argc, argv, hooks);
  } catch (const std::bad_alloc&) {
    FatalError(0, 0);
  } catch (const std::exception&) {
    // A fault of the program ends it as an internal error: logged, with its exit code,
    // never as an abort that leaves nothing in the log.
    FatalError(1, 0);
  }
}

}  // namespace ktb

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
#include "run/standard_output.h"
#include "run/utility.h"

namespace ktb {
namespace {

void RunUtility(RunState& state, const std::vector<std::string>& args) {
  StandardOutput console(StdoutIsTerminal());
  ScriptOutput out;
  out.console = [&console](std::string_view text) { console.Write(text); };
  out.log = [](std::string_view text) { LogLine(text); };
  UtilityCommandLine(state, args, BuiltUtilityWords(), out);
  console.Flush();
  state.config->general().ReadRecord(0);  // the utility may have changed the settings
}

void PrintVersion() {
  std::printf("ktb (KTB) %s\n", std::string(kVersionText).c_str());
}

void PrintHelp() {
  std::printf(
      "Usage: ktb [/Q]\n"
      "       ktb WORD [ARGUMENTS]\n"
      "The file-area robot and file-echo processor of a FidoNet-style node: answers the\n"
      "netmail commands sent to it, processes the file echoes in the inbound directory,\n"
      "and does the rest of a run's work in the node directory.\n"
      "\n"
      "  (no argument)  a normal run\n"
      "  /Q             a quiet run: no netmail commands\n");
  std::printf("\nUtility words (the first three letters count):\n");
  for (const std::string& line : UsageLines(BuiltUtilityWords()))
    if (line != "Usage:") std::printf("  %s\n", line.c_str());
  std::printf(
      "\n"
      "The node directory is $KTB_HOME when it is set, otherwise the current directory.\n"
      "\n"
      "Exit status: 0 a run or utility word that ended normally; 1 internal error;\n"
      "2 the netmail area cannot be opened; 3 a message cannot be read; 4 out of memory\n"
      "or record files that cannot be created; 5 the node directory cannot be used;\n"
      "6 another run kept the node directory busy.\n"
      "\n"
      "  --help     show this help and exit\n"
      "  --version  show the version and exit\n");
}

int Run(int argc, char** argv, const RunHooks& hooks) {
  // On a terminal the banner overwrites it; in a log it stands on a line of its own.
  std::printf(StdoutIsTerminal() ? "\nLOADING...\r" : "\nLOADING...\n");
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
  // A closed standard output (ktb | head, a mailer that closed the pipe) must not end the
  // run halfway: the writes fail, the run goes on.
  IgnoreBrokenPipes();
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    PrintHelp();
    return kExitOk;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    PrintVersion();
    return kExitOk;
  }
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

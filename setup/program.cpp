/*
 * Turns the command line into a SetupCommand, then prints the usage or runs the setup. An import
 * (TICKIN or LORAIN) writes to standard output, and the interactive screens need a terminal; both
 * run inside the node directory while holding its lock. SetupMain fixes the order: the usage needs
 * neither directory nor lock, the directory change comes before the lock, and the lock is held
 * before any record file is opened. Each path maps its outcome, allocation failure and other
 * exceptions included, to one of the exit codes.
 */
#include "setup/program.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "config/node_lock.h"
#include "platform/ascii.h"
#include "platform/path.h"
#include "platform/system.h"
#include "setup/dialogs.h"
#include "setup/imports.h"
#include "setup/setup_files.h"
#include "setup/shell.h"
#include "setup/ui.h"

namespace ktb {
namespace {

// Milliseconds per step when uncovering the saved screen.
constexpr int kUncoverStepMs = 10;

void PrintLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// A sentence on standard error, prefixed with the program's name.
void Complain(const std::string& text) { std::fprintf(stderr, "KTBSETUP: %s\n", text.c_str()); }

int RunInteractive(bool monochrome) {
  std::unique_ptr<Screen> screen = OpenTerminalScreen();
  if (!screen) {
    Complain("needs a terminal (standard input and output), and TERM naming one");
    return kSetupExitNoTerminal;
  }
  if (screen->visibleColumns() < kSetupMinColumns || screen->visibleRows() < kSetupMinRows) {
    // The size is copied first because the screen is released before the message is printed.
    const int columns = screen->visibleColumns(), rows = screen->visibleRows();
    screen.reset();
    Complain("needs a terminal of at least " + std::to_string(kSetupMinColumns) + " x " +
             std::to_string(kSetupMinRows) + " characters; this one has " +
             std::to_string(columns) + " x " + std::to_string(rows));
    return kSetupExitNoTerminal;
  }
  // InputEnded ends the run normally, with exit code kSetupExitOk.
  try {
    RunSetupScreens(*screen, monochrome || screen->monochrome());
  } catch (const InputEnded&) {
    // The terminal went away or a stop was asked for: every record written is complete.
  }
  screen.reset();  // the terminal is given back here, before anything is printed
  return kSetupExitOk;
}

}  // namespace

SetupCommand ParseSetupCommandLine(const std::vector<std::string>& args) {
  SetupCommand command;
  if (args.empty()) return command;
  if (args.size() == 1 && EqualsNoCase(args[0], "/m")) {
    command.monochrome = true;
    return command;
  }
  // Any other argument count or keyword becomes kUsage; e.g. {"TICKIN"} alone has size 1 and shows
  // the usage.
  if (args.size() == 2 && EqualsNoCase(args[0], "TICKIN")) {
    command.mode = SetupMode::kTickIn;
  } else if (args.size() == 2 && EqualsNoCase(args[0], "LORAIN")) {
    command.mode = SetupMode::kLoraIn;
  } else {
    command.mode = SetupMode::kUsage;
    return command;
  }
  command.file = args[1];
  return command;
}

std::vector<std::string> SetupUsageLines() {
  return {"",
          "Usage:",
          "",
          "KTBSETUP                          - Normal mode",
          "KTBSETUP /M                       - Monochromatic mode",
          "KTBSETUP ?                        - This help",
          "KTBSETUP TICKIN <tickcfgfile>     - Imports Tick's cfg",
          "KTBSETUP LORAIN <SysFile.dat>     - Imports Lora's cfg"};
}

int RunSetupImport(const SetupCommand& command,
                   const std::function<void(std::string_view)>& print) {
  SetupFiles files;
  // When AREAS is not usable, its state message goes through print and the import stops before the
  // input file is read.
  if (!files.areas().usable()) {
    print(files.areas().StateMessage() + "\n");
    return kSetupExitNoNodeDirectory;
  }
  // TICKIN is also given MainZone from the general settings; LORAIN gets only the areas and the
  // file.
  const bool read =
      command.mode == SetupMode::kTickIn
          ? ImportTickConfig(files.areas(), files.general().MainZone(), command.file, print)
          : ImportLoraAreas(files.areas(), command.file, print);
  return read ? kSetupExitOk : kSetupExitNoInput;
}

void RunSetupScreens(Screen& screen, bool monochrome) {
  // The screen contents and cursor position are saved before anything is drawn, so they can be put
  // back when the shell ends.
  const std::vector<Cell> saved = screen.Save(kWholeScreen);
  const int cursorColumn = screen.cursorColumn(), cursorRow = screen.cursorRow();
  {
    Ui ui(screen, monochrome ? ColorScheme::Monochrome() : ColorScheme::Colour());
    SetupFiles files;
    SetupShell shell(ui, files);
    shell.DrawBackground();
    // Each file that was not taken is announced in its own alert before the main menu appears.
    for (const std::string& message : files.StateMessages()) ShowAlert(ui, message);
    shell.Run();
  }  // the record files close, then the windows go
  // The saved screen is uncovered step by step, then restored in full and the cursor put back
  // where it was.
  UncoverScreen(screen, saved, MakeAttr(kWhite, kBlack), kUncoverStepMs);
  screen.Restore(kWholeScreen, saved);
  screen.SetCursor(cursorColumn, cursorRow);
  screen.SetCursorShape(CursorShape::kNormal);
  screen.Refresh();
}

int SetupMain(int argc, char** argv) {
  // argv[0] is skipped only when argc is positive, so an empty argv gives no arguments and thus
  // interactive mode.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const SetupCommand command = ParseSetupCommandLine(args);
  if (command.mode == SetupMode::kUsage) {
    PrintLines(SetupUsageLines());
    return kSetupExitOk;
  }
  const std::string nodeDir = NodeDirectory();
  if (!ChangeDirectory(nodeDir)) {
    Complain("cannot work in the node directory " + nodeDir);
    return kSetupExitNoNodeDirectory;
  }
  // Taken at once or not at all: a sysop at the screen is told, not kept waiting.
  const NodeLock lock = NodeLock::Acquire(nodeDir, 0);
  // A lock file that cannot be opened is reported with the errno text from the lock; a lock held
  // elsewhere gets its own exit code, kSetupExitBusy.
  if (lock.result() == NodeLock::Result::kNoLockFile) {
    Complain("cannot work in the node directory " + nodeDir + ": " + std::string(kNodeLockName) +
             " cannot be opened (" + std::strerror(lock.error()) + ")");
    return kSetupExitNoNodeDirectory;
  }
  if (lock.result() == NodeLock::Result::kBusy) {
    Complain("a KTB run is working in " + nodeDir + "; start KTBSETUP again when it has finished");
    return kSetupExitBusy;
  }
  // Imports need no terminal and run without the stop-signal handling of the interactive run.
  if (command.mode != SetupMode::kInteractive) {
    try {
      const int code = RunSetupImport(
          command, [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); });
      std::fflush(stdout);
      return code;
    } catch (const std::bad_alloc&) {
      std::printf("Out of memory !\n");
      return kSetupExitMemory;
    }
  }
  // Stop signals are caught only around the interactive run; EndByStopSignal is reached only when
  // RunInteractive returned, since every catch below returns first.
  CatchStopSignals();
  int code = kSetupExitOk;
  try {
    code = RunInteractive(command.monochrome);
  } catch (const std::bad_alloc&) {
    std::printf("Allocation memory error !!!\n");
    return kSetupExitMemory;
  } catch (const std::exception& e) {
    Complain(std::string("Internal error! ") + e.what());
    return kSetupExitInternal;
  }
  EndByStopSignal();
  return code;
}

}  // namespace ktb

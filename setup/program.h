// The ktbsetup program: the command line, the node directory and its lock, the terminal,
// and the interactive run.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace ktb {

// Exit codes of ktbsetup.
constexpr int kSetupExitOk = 0;
constexpr int kSetupExitInternal = 1;          // a fault of the program ("Internal error!")
constexpr int kSetupExitNoTerminal = 2;        // no terminal, or one smaller than 80 x 24
constexpr int kSetupExitNoInput = 3;           // TICKIN/LORAIN: the file cannot be read
constexpr int kSetupExitNoNodeDirectory = 5;   // as ktb: no usable node directory or KTB.BSY
constexpr int kSetupExitBusy = 6;              // as ktb: a run keeps the node directory
constexpr int kSetupExitMemory = 100;          // "Allocation memory error !!!"

// The smallest terminal the screens fit: every window and the help line on row 24 (row
// 25 holds only background).
constexpr int kSetupMinColumns = 80;
constexpr int kSetupMinRows = 24;

enum class SetupMode { kInteractive, kUsage, kTickIn, kLoraIn };

struct SetupCommand {
  SetupMode mode = SetupMode::kInteractive;
  bool monochrome = false;
  std::string file;  // TICKIN and LORAIN
};

// No argument: interactive; exactly "/m" (any case): interactive in monochrome; "TICKIN"
// or "LORAIN" (any case) and a file name: that import; anything else, "?" included: the
// usage.
SetupCommand ParseSetupCommandLine(const std::vector<std::string>& args);

// The usage text, one line each.
std::vector<std::string> SetupUsageLines();

// TICKIN or LORAIN in the node directory (the current directory): the areas are added
// to AREAS.KTB, the progress lines go to `print`. The exit code.
int RunSetupImport(const SetupCommand& command, const std::function<void(std::string_view)>& print);

// The interactive setup on a screen, in the node directory (the current directory): the
// record files are opened, the main loop runs until Exit, and the screen that was there
// before is uncovered again. Throws InputEnded when the keys run out.
void RunSetupScreens(Screen& screen, bool monochrome);

// The whole program: argv[0] is the program, the rest its arguments.
int SetupMain(int argc, char** argv);

}  // namespace ktb

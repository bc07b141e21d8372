// FatalError: the one way the program ends early.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/system.h"
#include "log/console.h"
#include "log/log.h"

namespace ktb {
namespace {

constexpr const char* kFatalTexts[] = {
    "Out of memory!",
    "Internal error!",
    "Not-existent MsgArea!",
    "Error reading msg !",
};
constexpr int kFatalKinds = 4;
constexpr int kFatalPauseSeconds = 10;
constexpr int kFatalBeeps = 3;

int ValidKind(int kind) { return (kind >= 0 && kind < kFatalKinds) ? kind : 1; }

void ShowOnStdout(const std::string& line, std::string_view text) {
  std::printf("%s\n%.*s\n", line.c_str(), static_cast<int>(text.size()), text.data());
  std::fflush(stdout);
}

}  // namespace

const char* FatalErrorText(int kind) { return kFatalTexts[ValidKind(kind)]; }

void FatalError(int kind, int number, std::string_view text) {
  kind = ValidKind(kind);
  char head[96];
  std::snprintf(head, sizeof head, "  !!! Unrecoverable error: %s Number: %d", FatalErrorText(kind),
                number);
  const std::string line = head;
  LogLine(line);
  LogLine(text);
  if (!ShowFatalOnConsole(line, text)) ShowOnStdout(line, text);
  // Unattended runs (cron, mailer events) must not hang or beep.
  if (StdoutIsTerminal()) {
    for (int i = 0; i < kFatalBeeps; ++i) ConsoleBeep();
    SleepSeconds(kFatalPauseSeconds);
  }
  CloseConsole(false);
  std::exit(FatalExitCode(kind));
}

int FatalExitCode(int kind) {
  // Kind 0 is a failure too: exit code 0 would tell the calling script that all went well.
  kind = ValidKind(kind);
  return kind == 0 ? kExitOutOfMemory : kind;
}

}  // namespace ktb

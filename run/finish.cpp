// The finish of a run: the Rescan semaphore and the last lines.
#include <cstdio>

#include "config/config_files.h"
#include "config/files.h"
#include "config/general_config.h"
#include "platform/path.h"
#include "run/cycle.h"
#include "log/log.h"

namespace ktb {

bool CreateRescanSemaphore(const RunState& state, std::string_view rescan) {
  if (!state.mail.messageWritten || rescan.empty()) return false;
  if (PathKind(rescan) != 0) return false;  // a file or directory of that name is left alone
  return CreateAutoFile(ResolveForCreate(ToSlashes(rescan)));
}

void FinishRun(RunState& state) {
  CreateRescanSemaphore(state, state.config->general().record().Rescan);
  LogLine("- Done!");
  std::printf("\n<Done>\n");
  std::fflush(stdout);
}

}  // namespace ktb

// ktb for the end-to-end tests: the shipped program plus hooks, taken from the
// environment variable KTB_TEST_SEAM (comma-separated words):
//   message-written  the run wrote a message (the Rescan semaphore is due)
//   fatal=K:N        FatalError of kind K, number N right after start-up
//   throw            an exception right after start-up (a fault inside an activity)
//   hold=S           the run keeps the node directory S seconds longer
//   lockwait=S       a second run waits S seconds for the node directory
// The program a sysop runs is built from apps/ktb.cpp and has none of this.
#include <stdexcept>
#include <string>
#include <string_view>

#include "config/text.h"
#include "log/log.h"
#include "platform/system.h"
#include "run/cycle.h"
#include "run/run_state.h"

namespace {

struct Seams {
  bool messageWritten = false;
  int fatalKind = -1;
  int fatalNumber = 0;
  bool throwFault = false;
  int holdSeconds = 0;
  int lockWaitSeconds = -1;
};

void ApplyWord(Seams& seams, std::string_view word) {
  const size_t eq = word.find('=');
  const std::string_view name = word.substr(0, eq);
  const std::string_view value = eq == std::string_view::npos ? "" : word.substr(eq + 1);
  if (name == "message-written") {
    seams.messageWritten = true;
  } else if (name == "fatal") {
    const size_t colon = value.find(':');
    seams.fatalKind = static_cast<int>(ktb::ParseLong(value.substr(0, colon)));
    if (colon != std::string_view::npos)
      seams.fatalNumber = static_cast<int>(ktb::ParseLong(value.substr(colon + 1)));
  } else if (name == "throw") {
    seams.throwFault = true;
  } else if (name == "hold") {
    seams.holdSeconds = static_cast<int>(ktb::ParseLong(value));
  } else if (name == "lockwait") {
    seams.lockWaitSeconds = static_cast<int>(ktb::ParseLong(value));
  }
}

Seams ReadSeams() {
  Seams seams;
  const std::string text = ktb::GetEnv("KTB_TEST_SEAM");
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    ApplyWord(seams, std::string_view(text).substr(start, comma - start));
    start = comma + 1;
  }
  return seams;
}

}  // namespace

int main(int argc, char** argv) {
  const Seams seams = ReadSeams();
  ktb::RunHooks hooks;
  if (seams.lockWaitSeconds >= 0) hooks.lockWaitSeconds = seams.lockWaitSeconds;
  hooks.afterStartUp = [seams](ktb::RunState& state) {
    if (seams.fatalKind >= 0) ktb::FatalError(seams.fatalKind, seams.fatalNumber);
    if (seams.throwFault) throw std::logic_error("test seam");
    if (seams.messageWritten) state.mail.messageWritten = true;
    if (seams.holdSeconds > 0) ktb::SleepSeconds(static_cast<unsigned>(seams.holdSeconds));
  };
  return ktb::KtbMain(argc, argv, hooks);
}

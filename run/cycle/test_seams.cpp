/*
 * Turns the comma-separated words of KTB_TEST_SEAM into a TestSeams value and later acts on it
 * after start-up. Without KTB_TEST_SEAMS both functions do nothing and the defaults hold.
 */
#include "run/cycle/test_seams.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "config/text.h"
#include "platform/system.h"
#include "run/log.h"
#include "run/run_state.h"

namespace ktb {

#ifdef KTB_TEST_SEAMS

namespace {

void ApplyWord(TestSeams& seams, std::string_view word) {
  const size_t eq = word.find('=');
  const std::string_view name = word.substr(0, eq);
  // A word without '=' gets an empty value.
  const std::string_view value = eq == std::string_view::npos ? "" : word.substr(eq + 1);
  if (name == "message-written") {
    seams.messageWritten = true;
  } else if (name == "fatal") {
    const size_t colon = value.find(':');
    // Without a colon only the kind is set, and fatalNumber keeps 0.
    seams.fatalKind = static_cast<int>(ParseLong(value.substr(0, colon)));
    if (colon != std::string_view::npos)
      seams.fatalNumber = static_cast<int>(ParseLong(value.substr(colon + 1)));
  } else if (name == "throw") {
    seams.throwFault = true;
  } else if (name == "hold") {
    seams.holdSeconds = static_cast<int>(ParseLong(value));
  } else if (name == "lockwait") {
    seams.lockWaitSeconds = static_cast<int>(ParseLong(value));
  }
}

}  // namespace

TestSeams ReadTestSeams() {
  TestSeams seams;
  const std::string text = GetEnv("KTB_TEST_SEAM");
  size_t start = 0;
  // The <= lets an empty variable or a trailing comma yield one empty word, which matches no name.
  // After the last word, start passes the size and the loop ends.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    ApplyWord(seams, std::string_view(text).substr(start, comma - start));
    start = comma + 1;
  }
  return seams;
}

void ApplyTestSeams(const TestSeams& seams, RunState& state) {
  // The fatal error comes before the exception, and both come before the message is marked.
  if (seams.fatalKind >= 0) FatalError(seams.fatalKind, seams.fatalNumber);
  if (seams.throwFault) throw std::logic_error("test seam");
  if (seams.messageWritten) state.messageWritten = true;
  if (seams.holdSeconds > 0) SleepSeconds(static_cast<unsigned>(seams.holdSeconds));
}

#else

TestSeams ReadTestSeams() { return TestSeams{}; }
void ApplyTestSeams(const TestSeams&, RunState&) {}

#endif

}  // namespace ktb

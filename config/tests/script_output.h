// Collects what the configuration script operations print and log.
#pragma once

#include <string>
#include <vector>

#include "config/script.h"

namespace ktb::testing {

// The console text is built up in the order it was printed; the log keeps one entry per logged
// line.
struct CapturedOutput {
  std::string console;
  std::vector<std::string> log;

  // The lambdas capture this, so the CapturedOutput must outlive every use of the returned sinks.
  ScriptOutput sinks() {
    return ScriptOutput{[this](std::string_view t) { console += t; },
                        [this](std::string_view t) { log.emplace_back(t); }};
  }
  // This needs a whole entry to be equal to the line.
  bool Logged(std::string_view line) const {
    for (const std::string& l : log) {
      if (l == line) return true;
    }
    return false;
  }
  // This is true when any entry contains the text anywhere.
  bool LogMentions(std::string_view text) const {
    for (const std::string& l : log) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

}  // namespace ktb::testing

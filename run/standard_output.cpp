/*
 * Writes text to standard output. On a terminal the text passes through unchanged; off a terminal
 * a carriage return discards the line so far, so only each line's final state reaches stdout, at
 * its newline or at Flush.
 */
#include "run/standard_output.h"

#include <cstdio>

namespace ktb {

void StandardOutput::Write(std::string_view text) {
  if (terminal_) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return;
  }
  // Example: "Importing 1\rImporting 2\n" writes only "Importing 2\n".
  for (char c : text) {
    if (c == '\r') {
      line_.clear();  // the line is written anew
    } else if (c == '\n') {
      line_.push_back('\n');
      std::fwrite(line_.data(), 1, line_.size(), stdout);
      line_.clear();
    } else {
      line_.push_back(c);
    }
  }
  std::fflush(stdout);
}

// The destructor calls this as well, so an unfinished line still gets written with a line end.
void StandardOutput::Flush() {
  if (!terminal_ && !line_.empty()) {
    line_.push_back('\n');
    std::fwrite(line_.data(), 1, line_.size(), stdout);
    line_.clear();
  }
  std::fflush(stdout);
}

}  // namespace ktb

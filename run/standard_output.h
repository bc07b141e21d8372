// What ktb writes to standard output. On a terminal, progress lines rewrite themselves
// with a carriage return ("Importing cfg line ..."); off a terminal (cron, a mailer's
// event script, a pipe) each such line is written once, in its last state, so the
// captured output stays readable.
#pragma once

#include <string>
#include <string_view>

namespace ktb {

class StandardOutput {
 public:
  explicit StandardOutput(bool terminal) : terminal_(terminal) {}
  ~StandardOutput() { Flush(); }
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  void Write(std::string_view text);
  // Ends a progress line still in the making (off a terminal: writes it with a line end).
  void Flush();

 private:
  bool terminal_;
  std::string line_;  // off a terminal: the current line, as far as it stands
};

}  // namespace ktb

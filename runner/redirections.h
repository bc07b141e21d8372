// The redirections written in a command line itself: "<name" standard input, ">name"
// standard output, ">&name" standard error, and ">>name" / ">&>name" to append. They are
// taken out of the line and applied by the runner with file descriptors; the shell never
// sees them. Only fixed text outside the shell's quotes is looked at: a '<' or '>' in a
// substituted word, or quoted by the sysop, is left to the shell as a plain character.
#pragma once

#include <string>

#include "runner/command_line.h"

namespace ktb {

struct Redirection {
  bool set = false;
  bool append = false;
  std::string name;  // as written; "NUL" (any case) is the null device
};

struct Redirections {
  Redirection in, out, err;
};

// Takes the redirections out of the fixed pieces of the line. After the operator, blanks
// and tabs are skipped; the name runs to the next separator (; , = + " [ ] | < > blank
// tab) or the end of the fixed text. False for an empty name or a stream redirected
// twice (the line is then left in an undefined state).
bool ParseRedirections(CommandLine& line, Redirections& redirections);

}  // namespace ktb

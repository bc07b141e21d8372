// Running one command line through the command processor: /bin/sh -c, or the shell that
// COMSPEC names ("path [parameters]"). No program is ever taken from the current
// directory: COMSPEC names an absolute path or a bare name found along the absolute
// directories of PATH.
//
// The line's own redirections (runner/redirections.h) and the capture file are applied
// with file descriptors in the child; its standard input is the null device unless the
// line redirects it. The child inherits the environment and, unless the caller names
// another one, the current directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/command_line.h"

namespace ktb {

struct CommandProcessor {
  std::string path;                     // the shell's file
  std::vector<std::string> parameters;  // its own words before "-c"
};

// The shell of COMSPEC, or /bin/sh when COMSPEC is unset or blank; std::nullopt when
// that names no executable file (a relative path with a separator names nothing).
std::optional<CommandProcessor> FindCommandProcessor();

// Runs the line and returns the result word of runner/run_result.h. captureFile, when
// not empty, receives the command's standard output (created fresh); a line that also
// redirects standard output is then refused with 0x0600, and nothing runs. Nothing runs
// on any result of class 2, 3, 6 or 7. workingDir, when not empty, is the child's current
// directory (the parent's stays as it is; redirection names are opened by the parent);
// one that cannot be entered fails the start (0x03nn).
uint16_t RunProgram(const CommandLine& line, std::string_view captureFile = {},
                    std::string_view workingDir = {});

}  // namespace ktb

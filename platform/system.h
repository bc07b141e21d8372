// Process-level services: memory, terminal, sleeping.
#pragma once

#include <string>

namespace ktb {

// The memory available to the process in Kb (MemAvailable of /proc/meminfo).
long AvailableMemoryKb();

// True when standard output is a terminal: only then does anything wait, sleep or beep.
bool StdoutIsTerminal();

// An environment variable's value, or "" when unset.
std::string GetEnv(const char* name);

void SleepSeconds(unsigned seconds);

// Writes to a closed pipe fail with EPIPE instead of ending the process. Programs started
// from here get the default back (the runner restores every signal in the child).
void IgnoreBrokenPipes();

// This process's id (written into the mailers' busy flags).
long ProcessId();

}  // namespace ktb

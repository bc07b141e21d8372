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

// This process's id (written into the mailers' busy flags).
long ProcessId();

}  // namespace ktb

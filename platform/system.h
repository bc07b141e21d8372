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
// Whether a process of that id exists on this machine (one of another user counts).
bool ProcessExists(long pid);
// This machine's host name; "" when it cannot be had.
std::string HostName();

// Requests to stop (SIGINT, SIGTERM, SIGHUP) recorded instead of ending the process at
// once, for an interactive program that must finish the record it is writing and give
// the terminal back before it ends. The handlers are installed without SA_RESTART, so a
// blocking wait for input returns early (EINTR) and can look at StopSignal().
void CatchStopSignals();
// The signal of the first stop request, 0 when none has come.
int StopSignal();
// Ends the process by the signal that asked it to stop (default action restored), so
// that its parent sees how it ended. Returns only when no stop request has come.
void EndByStopSignal();

}  // namespace ktb

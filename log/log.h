// The log file and the console that every subsystem writes to.
//
// One time-stamped line per event, appended to the log file (opened and closed for every
// line); a line beginning with '+' (the first of a run) is preceded by an empty line.
// While the console is open the same lines are echoed into its log window.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace ktb {

// Where LogLine writes; an empty path writes no file. 'N' normal, 'V' verbose.
void SetLogPath(std::string path);
const std::string& LogPath();
void SetLogLevel(char level);
bool LogVerboseOn();

void LogLine(std::string_view text);
// A line written only when the log level is 'V'.
void LogVerbose(std::string_view text);

// Console windows: 0 main, 1 report, 2 log. Nothing when the console is closed or the
// index is outside 0..2.
void ConsoleLine(int window, std::string_view text);

// The exit code of a fatal error of kind 0 ("Out of memory!", or record files that
// cannot be created).
constexpr int kExitOutOfMemory = 4;

// Logs "  !!! Unrecoverable error: %s Number: %d" with the kind's text and ends the
// program with FatalExitCode(kind) (after the beeps and the pause only on a terminal).
[[noreturn]] void FatalError(int kind, int number, std::string_view text = {});
// Kinds 1 to 3 exit with their kind, kind 0 with kExitOutOfMemory.
int FatalExitCode(int kind);

// The text of a FatalError kind 0..3 ("Out of memory!" ...); kind 1's text otherwise.
const char* FatalErrorText(int kind);

// The stamp "%02d/%02d/%04d %02d:%02d.%02d  " (day, month, year, hour, minute, second).
std::string FormatLogStamp(const std::tm& tm);
// Control characters other than tab become blanks: a text taken from a message (a
// subject, a name) must not be able to start a forged log line.
std::string SanitizeLogText(std::string_view text);


}  // namespace ktb

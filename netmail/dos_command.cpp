/*
 * Runs an external program for the robot through RunProgram, keeping a ConsoleHandOver alive for
 * the call. The log gets the line with substituted words quoted and secrets masked. With capture,
 * the output goes to a file in the work directory and is typed into the report from there. A
 * failure line goes to the log and, with capture, into the report. A cut report sets stop.
 */
#include "netmail/dos_command.h"

#include <cerrno>
#include <string>

#include "log/console.h"
#include "log/log.h"
#include "netmail/type_file.h"
#include "platform/file.h"
#include "platform/path.h"
#include "runner/run_program.h"
#include "runner/run_result.h"

namespace ktb {

namespace {

// The line as the log shows it: fixed text as written, each substituted word quoted and
// a password as "****".
std::string LogText(const CommandLine& line) {
  std::string text;
  for (const CommandPiece& p : line.pieces()) {
    if (!p.substituted) text += p.text;
    else text += ShellQuote(p.secret ? "****" : p.text);
  }
  return SanitizeLogText(text);
}

uint16_t RunCaptured(const CommandLine& line, const std::string& capturePath, std::string_view workingDir) {
  // Without a work directory there is nowhere to capture into.
  if (capturePath.empty()) return static_cast<uint16_t>(kRunBadRedirection | ENOENT);
  // Removes the file an earlier command left before this command writes it.
  RemoveFile(capturePath);
  ConsoleHandOver handOver;
  return RunProgram(line, capturePath, workingDir);
}

}  // namespace

DosCommandRun RunDosCommand(NetmailRun& run, const CommandLine& line, bool capture,
                            std::string_view workingDir) {
  LogVerbose(LogText(line));
  DosCommandRun done;
  // With no work directory the path stays empty, and RunCaptured then returns a redirection
  // failure without running anything.
  const std::string capturePath =
      run.settings.workDir.empty() ? std::string() : JoinPath(run.settings.workDir, kCaptureFileName);
  if (capture) {
    done.result = RunCaptured(line, capturePath, workingDir);
  } else {
    ConsoleHandOver handOver;
    done.result = RunProgram(line, {}, workingDir);
  }
  if (const std::string failure = RunResultLine(done.result); !failure.empty()) {
    LogLine(failure);
    // When the failure line cuts the report, the capture file is not typed.
    if (capture && run.report.ReportLine(failure)) {
      done.stop = true;
      return done;
    }
  }
  if (capture) done.stop = TypeFileToReport(run.report, capturePath, 0);
  return done;
}

}  // namespace ktb

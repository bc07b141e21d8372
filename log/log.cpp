// LogLine and its settings.
#include "log/log.h"

#include <cstdio>
#include <optional>
#include <string>

#include "platform/dostime.h"
#include "platform/file.h"

namespace ktb {
namespace {

// The log's settings for the run: its path and its level, and the log file kept open
// between lines.
struct LogSettings {
  std::string path;
  char level = 'N';
  File file;
  FileStatus opened;  // which file `file` is
};

LogSettings& Settings() {
  static LogSettings settings;
  return settings;
}

// Appends one whole entry with a single write, so that a line is never split. The file
// stays open (in append mode: every write lands at the end, whoever else appends) for as
// long as its name still names it; a log moved, deleted or replaced by another program is
// opened again by name.
void AppendToLogFile(LogSettings& log, const std::string& entry) {
  if (!log.file.ok() || !IsSameFileAs(log.file.path(), log.opened)) {
    log.file = File::Open(log.path, OpenMode::kAppend);
    const std::optional<FileStatus> status = log.file.Status();
    if (!status) {
      log.file.Close();
      return;  // an unwritable log loses the line, nothing else
    }
    log.opened = *status;
  }
  log.file.Write(entry);
}

}  // namespace

void SetLogPath(std::string path) {
  Settings().path = std::move(path);
  Settings().file.Close();
}
const std::string& LogPath() { return Settings().path; }
void SetLogLevel(char level) { Settings().level = level; }
bool LogVerboseOn() { return Settings().level == 'V' || Settings().level == 'v'; }

std::string FormatLogStamp(const std::tm& tm) {
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%02d/%02d/%04d %02d:%02d.%02d  ", tm.tm_mday,
                tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return stamp;
}

std::string SanitizeLogText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u < 32 && c != '\t') || u == 127) c = ' ';
  }
  return out;
}

void LogLine(std::string_view text) {
  if (text.empty()) return;
  const std::string clean = SanitizeLogText(text);
  ConsoleLine(2, clean);
  LogSettings& log = Settings();
  if (log.path.empty()) return;
  std::string entry;
  if (clean[0] == '+') entry += '\n';  // every run starts after an empty line
  entry += FormatLogStamp(LocalNow());
  entry += clean;
  entry += '\n';
  AppendToLogFile(log, entry);
}

void LogVerbose(std::string_view text) {
  if (LogVerboseOn()) LogLine(text);
}

}  // namespace ktb

// LogLine and its settings.
#include "log/log.h"

#include <cstdio>
#include <string>

#include "platform/dostime.h"
#include "platform/file.h"

namespace ktb {
namespace {

// The log's settings for the run: its path and its level.
struct LogSettings {
  std::string path;
  char level = 'N';
};

LogSettings& Settings() {
  static LogSettings settings;
  return settings;
}

// Appends one whole entry with a single write, so that a line is never split.
void AppendToLogFile(const std::string& path, const std::string& entry) {
  File file = File::Open(path, OpenMode::kAppend);
  if (!file.ok()) return;  // an unwritable log loses the line, nothing else
  file.Write(entry);
}

}  // namespace

void SetLogPath(std::string path) { Settings().path = std::move(path); }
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
  const std::string& path = Settings().path;
  if (path.empty()) return;
  std::string entry;
  if (clean[0] == '+') entry += '\n';  // every run starts after an empty line
  entry += FormatLogStamp(LocalNow());
  entry += clean;
  entry += '\n';
  AppendToLogFile(path, entry);
}

void LogVerbose(std::string_view text) {
  if (LogVerboseOn()) LogLine(text);
}

}  // namespace ktb

// The configuration script: the whole configuration as one text file, one line per
// setting or record, in the records' one-line text forms. Import rebuilds the record
// files from a script and checks the result, export writes the script, compression
// removes deleted records. Also the two small information files of the utility words.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ktb {

class ConfigFiles;

// Where the script operations say things. console gets text exactly as it is to be
// printed, with its own line ends (including the "\r" progress counter); log gets one
// log line per call, without a line end. Either may be empty (nothing is said there).
struct ScriptOutput {
  std::function<void(std::string_view)> console;
  std::function<void(std::string_view)> log;
};

// Results of ImportConfiguration.
constexpr int kImportOk = 0;            // imported, every check passed
constexpr int kImportCannotOpen = -1;   // the script could not be opened; nothing changed
constexpr int kImportCheckFailed = 1;   // imported; a general check failed (reported)
constexpr int kImportFilesNotTaken = -2;  // a record file to be rebuilt is not in use
constexpr int kImportWriteFailed = -3;    // the new files could not be written; nothing changed

// Once the script is open (and every file to be rebuilt is in use), builds new AREAS,
// USERS, TEXTS, MACRO, INFONET and GENERAL files (the settings in memory stay, so settings
// the script does not name keep their values) and CMDS levels from the lines, beside the
// old files (staged_import.h), puts them in place together, and runs the checks on them.
// Rejected lines are reported and skipped; a record that cannot be written keeps the whole
// old configuration. Passwords never reach the log.
int ImportConfiguration(ConfigFiles& files, std::string_view scriptPath,
                        const ScriptOutput& out);

// Writes the script (CR LF lines, created readable and writable by the owner only).
// 0, or -1 when the file cannot be written ("Error opening output file !" to both sinks;
// the caller drops the console text while its console windows are open).
int ExportConfiguration(ConfigFiles& files, std::string_view scriptPath,
                        const ScriptOutput& out);

// Compacts USERS, AREAS, MACRO, TEXTS, FTRACK, FRELEASE, INFONET and INFANN, in this
// order (lists not in use are skipped). Returns the number of lists compacted.
int CompressConfiguration(ConfigFiles& files, const ScriptOutput& out);

// The version text of both programs.
inline constexpr std::string_view kVersionText = "3.10";
// The start banner, four lines: the version line
// "        Version 3.10 - Released on Dec 24 1994" framed by the title and notice lines.
// Printed at start-up, sent by the KTB command, written into BANNER.TXT.
std::vector<std::string> BannerLines();
// KTB.VER in the current directory, holding the version text. true when written.
bool WriteVersionFile();
// BANNER.TXT in the current directory: an empty line, the banner lines, an empty line.
bool WriteBannerFile(const std::vector<std::string>& bannerLines);

}  // namespace ktb

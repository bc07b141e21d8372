// What a command body receives: the run, the sender, the checked arguments, the report.
//
// The interpreter has already tested the user's rights, the argument count and every
// argument's type before a body runs; a body only does its work and writes its lines
// with Say (the report's ReportLine), returning the stop flag of its last line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/address.h"
#include "config/areas.h"
#include "config/commands.h"
#include "config/datestamp.h"
#include "config/users.h"
#include "netmail/netmail_run.h"
#include "netmail/report.h"

namespace ktb {

class ConfigFiles;

// One argument word, checked and decoded by its type letter.
struct ArgumentValue {
  char type = 0;     // the type letter of the command table (A F W N S I T G D V L Y)
  std::string word;  // the word as typed (for G: with '-' at characters 3 and 6)
  // A F W: the path the word names (ResolveAreaPath); areaTag the area's tag, empty for
  // a sysop's plain path.
  std::string path;
  std::string areaTag;
  address addr;       // I: parsed with the default zone
  DateStamp date;     // G: the date (century rule: 00-79 are 2000-2079)
  long number = 0;    // L: 0..255
  bool yes = false;   // Y
  std::string rest;   // D: the rest of the line from this word on, as written
};

struct CommandContext {
  CommandContext(NetmailRun& run, UserRecord& user, Report& report)
      : run(run), user(user), report(report) {}

  NetmailRun& run;
  UserRecord& user;  // the current user (flag P: a KINDLY sender)
  Report& report;
  int position = -1;                // the command's table position, 0..53
  const CommandRecord* entry = nullptr;  // the table entry in force (CMDS.KTB)
  // The line's words split at every blank; words[0] is the command word.
  std::vector<std::string> words;
  // One value per argument the command takes, in order (args.size() == argument count,
  // or more for a line whose types contain D).
  std::vector<ArgumentValue> args;
  // The rest of the line as written after the command word and the blanks that follow
  // it; trailing blanks stay.
  std::string argumentText;
  // Edit, Append, Batch, MBatch, SendMsg: the lines that follow the command line up to
  // (not including) the line that begins with '@', each ended by CR.
  std::string dataBlock;
  // The line's echo as the log shows it (">" and the line, passwords masked).
  std::string echo;
  // InfoNet requests: files found by the searches of this message.
  int* found = nullptr;

  // Helpers for the bodies.
  bool Say(std::string_view line) { return report.ReportLine(line); }
  ConfigFiles& config() { return run.config; }
  const FileAreaSettings& fileAreas() const { return run.settings.fileAreas; }
  bool infoNetMode() const { return run.infoNetMode; }
  bool IsSysop() const { return user.flag == 'S'; }
  bool IsKindly() const { return user.flag == 'P'; }
  // The argument word i (1-based, words[i]); "" beyond the words.
  const std::string& Word(size_t i) const;
  // ResolveAreaPath and AreaAccess (interpreter.h) for this user.
  std::string ResolveAreaPath(std::string_view word);
  bool AreaAccess(const AreaRecord& area) const;
  // Adds n to the InfoNet found counter.
  void CountFound(int n);
};

}  // namespace ktb

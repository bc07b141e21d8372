// The state of one run of ktb: created at start-up, kept until the program ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/address.h"
#include "config/datestamp.h"
#include "fileareas/settings.h"

namespace ktb {

class ConfigFiles;

enum class RunMode {
  kNormal,   // no argument: every activity, netmail commands included
  kQuiet,    // "/Q": no netmail scan; InfoNet only on its daily schedule
  kUtility,  // any other argument list: the utility command line, then the finish
};

// At most this many netmail messages are listed for execution.
constexpr size_t kMessageListMax = 10000;

struct RunState {
  RunMode mode = RunMode::kNormal;
  // The node directory (absolute, one trailing '/'): where the record files live and
  // what relative configuration paths refer to. It is the current directory of the run.
  std::string programDir;
  std::string startDir;  // the current directory when the program started

  // Values derived for this run only. They are never written into the settings record,
  // so a later write of GENERAL.KTB keeps what the sysop configured.
  std::string workDisk;     // WorkDisk, or the node directory's TMP in its place
  std::string workDir;      // workDisk + "/#KTB/"
  std::string netmailPath;  // MailPath without trailing separators, for opening the base
  std::string logPath;      // empty: no log file

  address mainAddress;
  int defaultZone = 2;  // the main address's zone once Address is parsed
  char outboundKind = 'N';  // 'N' none, 'B' BinkleyTerm, 'D' D'Bridge
  std::string outboundPath;
  // Counter format and multi-line mark of the description lists, with the list name and
  // indent that go with them.
  FileAreaSettings fileAreas;

  DateStamp today;
  bool newDay = false;
  bool quiet = false;
  bool messageWritten = false;  // a message was appended to a message base: Rescan
  std::vector<uint16_t> messageList;

  std::unique_ptr<ConfigFiles> config;

  // The console opens on a terminal only; false keeps it closed whatever the terminal.
  bool consoleOnTerminal = true;

  RunState();
  ~RunState();
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;
};

}  // namespace ktb

// The values one run of ktb derives at start-up: where it works, the default zone, the
// description-list settings and today's date. The run state owns the one copy; every
// activity reads them from there. None of them is ever written into GENERAL.KTB, so a
// later write of the settings record keeps what the sysop configured.
#pragma once

#include <string>

#include "config/datestamp.h"
#include "fileareas/settings.h"

namespace ktb {

struct RunSettings {
  // The node directory (absolute, one trailing '/'): where the record files live and
  // what relative configuration paths refer to. It is the current directory of the run,
  // made current again after each executed message.
  std::string programDir;
  std::string startDir;     // the current directory when the program started
  std::string workDisk;     // WorkDisk, or the node directory's TMP in its place
  std::string workDir;      // workDisk + "/#KTB/"
  std::string netmailPath;  // MailPath without trailing separators, for opening the base
  std::string logPath;      // empty: no log file
  int defaultZone = 2;      // the main address's zone once Address is parsed
  // Counter format and multi-line mark of the description lists, with the list name and
  // indent that go with them.
  FileAreaSettings fileAreas;
  DateStamp today;
};

}  // namespace ktb

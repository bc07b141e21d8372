// What the netmail robot keeps for a whole run: the report and the scan's resume point,
// beside what it borrows from the run: the record files, the run's settings, the run's
// mail objects (netmail base, work message, attach list, written flag) and the list of
// messages to execute. InfoNet drives the interpreter through the same object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netmail/report.h"
#include "outbound/run_mail.h"
#include "runshare/run_settings.h"

namespace ktb {

class ConfigFiles;

// The scan's resume point, computed at the end of the scan and written into GENERAL.KTB
// only after the message loop: a run that dies in between finds the same messages again
// (RCV keeps them from running twice).
struct ScanMarker {
  bool pending = false;  // a new marker waits to be written
  uint32_t number = 0;   // LastScanNumber
  std::string mark;      // LastScanMark: the message's identity text
};

struct NetmailRun {
  // The report writes into the run's netmail base from the start.
  NetmailRun(ConfigFiles& config, const RunSettings& settings, RunMail& mail,
             std::vector<uint16_t>& messageList);
  NetmailRun(const NetmailRun&) = delete;
  NetmailRun& operator=(const NetmailRun&) = delete;

  // Borrowed from the run.
  ConfigFiles& config;
  const RunSettings& settings;
  RunMail& mail;
  std::vector<uint16_t>& messageList;  // positions of the messages to execute

  // Kept for the run.
  bool infoNetMode = false;  // the interpreter runs for an InfoNet request
  bool packetSent = false;   // a shell packet went to the sender of this message
  ScanMarker marker;
  Report report;
};

}  // namespace ktb

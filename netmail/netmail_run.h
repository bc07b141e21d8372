// What the netmail robot keeps for a whole run: the netmail base with its work message,
// the run's list of file attaches, the report, and the pieces of the run it borrows.
//
// The run cycle fills the borrowed part from its run state before opening the base;
// InfoNet and the file echo use the same object (the base, the work message, the
// attach list, InfoNetMode).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/address.h"
#include "config/address_list.h"
#include "fileareas/settings.h"
#include "msgbase/message.h"
#include "msgbase/message_base.h"
#include "netmail/report.h"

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
  // Borrowed from the run (filled by the run cycle before OpenNetmail).
  ConfigFiles* config = nullptr;
  address mainAddress;
  int defaultZone = 2;
  std::string netmailPath;  // MailPath without trailing separators
  // The node directory, with a trailing '/': current during the run, and made current
  // again after each executed message.
  std::string programDir;
  std::string startDir;     // the current directory when the program started
  std::string workDir;      // the run's work directory, with a trailing '/'
  char outboundKind = 'N';  // 'N' none, 'B' BinkleyTerm, 'D' D'Bridge
  std::string outboundPath;
  FileAreaSettings fileAreas;
  std::vector<std::string> bannerLines;       // the start banner (the KTB command)
  std::vector<uint16_t>* messageList = nullptr;  // positions of the messages to execute
  bool* messageWritten = nullptr;                // the run's Rescan flag

  // Owned for the run.
  Message work{kWorkTextCapacity};  // the base's work message
  MessageBase base{+1};             // the netmail base, kind netmail
  AttachList attaches;              // files attached by netmail (the scan and the run)
  bool infoNetMode = false;         // the interpreter runs for an InfoNet request
  bool packetSent = false;          // a shell packet went to the sender of this message
  ScanMarker marker;
  Report report;

  NetmailRun();
  NetmailRun(const NetmailRun&) = delete;
  NetmailRun& operator=(const NetmailRun&) = delete;

  // The report's borrowed pieces are taken from the fields above; call after filling
  // them (OpenNetmail does).
  void ConnectReport();
};

}  // namespace ktb

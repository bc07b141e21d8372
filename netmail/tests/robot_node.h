// A scratch node for the robot's unit tests: the command node of cmd_node.h (record files
// written byte by byte with its builders) plus an empty *.MSG netmail directory, the run's
// netmail state with its base open, and the log in a file of its own.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_files.h"
#include "config/general_config.h"
#include "config/users.h"
#include "netmail/netmail_run.h"
#include "netmail/netmail_scan.h"
#include "netmail/tests/cmd_node.h"
#include "tests/support/stored_msg.h"
#include "log/log.h"

namespace ktb::testing {

// UserRecord, 822 bytes: address 0 (25), name 25 (36), password 61 (25), Clvl 86, Alvl 87,
// flag 88, MaxMsg 89 (u16), MaxKb 91 (u16), message flags 93 (5), shell state 169, adm
// count 170 (u16), adm entries 172 (26 each: tag 20, Clvl 1, pack stamp 4, reserved 1).
struct UserBytes {
  std::string address, name, password;
  unsigned clvl = 100, alvl = 100;
  char flag = 'N';
  unsigned maxMsg = 5, maxKb = 0;
  std::string msgFlags = "N";
  std::vector<std::pair<std::string, unsigned>> adm;

  std::string Bytes() const {
    RecordBytes r(822);
    r.Text(0, address).Text(25, name).Text(61, password).U8(86, clvl).U8(87, alvl);
    r.U8(88, static_cast<unsigned char>(flag)).U16(89, maxMsg).U16(91, maxKb).Text(93, msgFlags);
    r.U8(169, 'N').U16(170, static_cast<unsigned>(adm.size()));
    for (size_t i = 0; i < adm.size(); ++i) r.Text(172 + 26 * i, adm[i].first).U8(172 + 26 * i + 20, adm[i].second);
    return r.str();
  }
};

// The listed sender most robot tests need: Ann Example of 2:332/200, password SECRET.
inline UserBytes Ann() {
  UserBytes u;
  u.address = "2:332/200";
  u.name = "Ann Example";
  u.password = "SECRET";
  return u;
}

class RobotNode : public CmdNode {
 public:
  RobotNode() {
    MakeDir("netmail");
    SetLogPath(*this / "TEST.LOG");
    SetLogLevel('V');
  }
  ~RobotNode() {
    Close();
    SetLogPath("");
    SetLogLevel('N');
  }

  void Areas(const std::vector<std::string>& records) const {
    Put("AREAS.KTB", RecordFile("AREAS.KTB", 2936, records));
  }
  void Macros(const std::vector<std::string>& records) const {
    Put("MACRO.KTB", RecordFile("MACRO.KTB", 174, records));
  }
  void Users(const std::vector<UserBytes>& users) const {
    std::vector<std::string> records;
    for (const UserBytes& u : users) records.push_back(u.Bytes());
    Put("USERS.KTB", RecordFile("USERS.KTB", 822, records));
  }

  // Opens the record files and the netmail base; the settings get a main address.
  NetmailRun& Open() {
    NetmailRun& run = CmdNode::Open();
    GeneralConfig& g = config().general().record();
    g.Address = "2:332/100";
    g.Sysop = "Test Sysop";
    g.Owner = "TestNode";
    g.MsgBase = 'O';
    config().general().WriteRecord(0);
    ParseAddress(mail.mainAddress, "2:332/100");
    settings.defaultZone = 2;
    settings.netmailPath = *this / "netmail";
    OpenNetmail(run);
    return run;
  }

  std::map<int, StoredMsg> Messages() const { return ReadMsgDir(*this / "netmail"); }
  std::string Log() const { return Get("TEST.LOG"); }

  bool& messageWritten = mail.messageWritten;
};

}  // namespace ktb::testing

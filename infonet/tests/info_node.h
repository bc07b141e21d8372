// A scratch node for InfoNet's tests: record files written byte by byte from their
// layouts (INFONET.KTB, INFANN.KTB, AREAS.KTB), a file area with its FILES.BBS, an
// echomail area in *.MSG form, the run's netmail state with its *.MSG base open, and the
// log in a file of its own.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_files.h"
#include "config/general_config.h"
#include "log/log.h"
#include "netmail/netmail_run.h"
#include "netmail/netmail_scan.h"
#include "tests/support/record_bytes.h"
#include "tests/support/stored_msg.h"

namespace ktb::testing {

using Lines = std::vector<std::string>;

// InfoNetArea, 178 bytes: name 0 (20), path 20 (100), board 120 (u16), base 122, days 123
// (u16), groups 125 (40), last announce day 165 (u16), template 167 (11).
struct InfoNetBytes {
  std::string name = "ECHO";
  char base = 'M';
  std::string path = "echo";
  unsigned board = 0;
  unsigned days = 0;
  std::string groups;
  unsigned lastDay = 0;
  std::string announceTemplate;

  std::string Bytes() const {
    RecordBytes r(178);
    r.Text(0, name).Text(20, path).U16(120, board).U8(122, static_cast<unsigned char>(base)).U16(123, days);
    r.Text(125, groups).U16(165, lastDay).Text(167, announceTemplate);
    return r.str();
  }
};

// AnnounceRecord, 82 bytes: file name 0 (20), area tag 20 (30), InfoNet area 50 (30),
// state 80.
inline std::string AnnounceBytes(std::string_view file, std::string_view tag, std::string_view infoNet,
                                 char state = 'N') {
  RecordBytes r(82);
  r.Text(0, file).Text(20, tag).Text(50, infoNet).U8(80, static_cast<unsigned char>(state));
  return r.str();
}

// AreaRecord, 2936 bytes: tag 0 (20), path 20 (60), description 80 (50), Alvl 130,
// flag 131, no-dupe 132, group 133.
inline std::string AreaBytes(std::string_view tag, std::string_view path, std::string_view description,
                             unsigned alvl = 0, char group = 'A') {
  RecordBytes r(2936);
  r.Text(0, tag).Text(20, path).Text(80, description).U8(130, alvl).U8(131, 'N').U8(132, 'I');
  r.U8(133, static_cast<unsigned char>(group));
  return r.str();
}

inline std::string RecordFile(std::string_view id, unsigned recordSize, const std::vector<std::string>& records) {
  std::string file = RecordFileHeader(id, recordSize, static_cast<unsigned>(records.size()));
  for (const std::string& r : records) file += r;
  return file;
}

// An echomail request as a tosser stores it: header addresses, MSGID, the text, tear
// line, origin line and SEEN-BY.
inline StoredMsg EchoRequest(std::string_view from, std::string_view to, std::string_view subject,
                             std::string_view body, uint16_t net = 5020, uint16_t node = 7) {
  StoredMsg m;
  m.from = std::string(from);
  m.to = std::string(to);
  m.subject = std::string(subject);
  m.origNet = net;
  m.origNode = node;
  const std::string addr = "2:" + std::to_string(net) + "/" + std::to_string(node);
  m.text = "\x01MSGID: " + addr + " 1234abcd\r" + std::string(body) + "--- SomeEditor\r * Origin: A BBS (" +
           addr + ")\rSEEN-BY: 332/100 5020/7\r\x01PATH: 5020/7\r";
  return m;
}

class InfoNode : public NodeDir {
 public:
  InfoNode() {
    MakeDir("netmail");
    MakeDir("echo");
    MakeDir("files");
    SetLogPath(*this / "TEST.LOG");
    SetLogLevel('V');
  }
  ~InfoNode() {
    run_.reset();
    config_.reset();
    SetLogPath("");
    SetLogLevel('N');
  }

  void InfoNetAreas(const std::vector<InfoNetBytes>& areas) const {
    std::vector<std::string> records;
    for (const InfoNetBytes& a : areas) records.push_back(a.Bytes());
    Put("INFONET.KTB", RecordFile("INFONET.KTB", 178, records));
  }
  void Queue(const std::vector<std::string>& records) const {
    Put("INFANN.KTB", RecordFile("INFANN.KTB", 82, records));
  }
  void Areas(const std::vector<std::string>& records) const {
    Put("AREAS.KTB", RecordFile("AREAS.KTB", 2936, records));
  }

  // Opens the record files and the netmail base; the settings get a main address and the
  // KINDLY levels (Alvl 10, Clvl 50: enough for Search and SSearch).
  NetmailRun& Open(int pleaseClvl = 50, int pleaseAlvl = 10) {
    config_ = std::make_unique<ConfigFiles>();
    settings.programDir = path() + "/";
    settings.netmailPath = *this / "netmail";
    settings.defaultZone = 2;
    settings.today = DateStamp{0, 0, 12, 13, 12, 2026};
    GeneralConfig& g = config_->general().record();
    g.Address = "2:332/100";
    g.Sysop = "Test Sysop";
    g.Owner = "TestNode";
    g.MsgBase = 'O';
    g.PleaseAlvl = pleaseAlvl;
    g.PleaseClvl = pleaseClvl;
    g.PleaseMsgNum = 3;
    g.PleaseKb = 100;
    config_->general().WriteRecord(0);
    ParseAddress(mail.mainAddress, "2:332/100");
    run_ = std::make_unique<NetmailRun>(*config_, settings, mail, messageList);
    OpenNetmail(*run_);
    return *run_;
  }

  NetmailRun& run() { return *run_; }
  ConfigFiles& config() { return *config_; }
  std::map<int, StoredMsg> Netmail() const { return ReadMsgDir(*this / "netmail"); }
  std::map<int, StoredMsg> Echo(std::string_view dir = "echo") const { return ReadMsgDir(*this / dir); }
  std::string Log() const { return Get("TEST.LOG"); }
  bool LogHas(std::string_view text) const { return Log().find("  " + std::string(text) + "\n") != std::string::npos; }

  RunSettings settings;
  RunMail mail;
  std::vector<uint16_t> messageList;

 private:
  std::unique_ptr<ConfigFiles> config_;
  std::unique_ptr<NetmailRun> run_;
};

}  // namespace ktb::testing

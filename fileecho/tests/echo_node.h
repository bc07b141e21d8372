// A scratch node for the file-echo tests: the node directory (current for the life of the
// object) with inbound, outbound TIC, bad, release and BinkleyTerm outbound directories,
// the record files, the run's settings and mail objects, and the log in a file of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "config/config_files.h"
#include "config/general_config.h"
#include "log/log.h"
#include "outbound/run_mail.h"
#include "runshare/run_settings.h"
#include "tests/support/addresses.h"
#include "tests/support/record_bytes.h"
#include "tests/support/scratch.h"

namespace ktb::testing {

using Lines = std::vector<std::string>;

// "dd/mm/yyyy hh:mm.ss  " in front of every log line.
constexpr size_t kLogStampWidth = 21;

// The lines of a DOS text (CR LF or LF line ends).
inline Lines SplitDosLines(const std::string& text) {
  Lines out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    at = end + 1;
  }
  return out;
}

// Main address 2:332/100, one alias 2:332/101 and one in another zone, 1:105/1.
class EchoNode : public NodeDir {
 public:
  EchoNode() {
    for (const char* d : {"in", "out", "bad", "rel", "bink", "areas/files"}) MakeDir(d);
    SetLogPath(*this / "TEST.LOG");
    SetLogLevel('N');
    config_ = std::make_unique<ConfigFiles>();
    GeneralConfig& g = general();
    SetGeneralDefaults(g);
    g.Address = "2:332/100";
    g.Alias = {"2:332/101", "1:105/1", "", "", "2:332/105"};
    g.FilesIn = "in";
    g.FilesOut = "out";
    g.FilesBad = "bad";
    g.FilesRel = "rel";
    g.CheckCRC = 'Y';
    g.UseLDesc = 'N';
    g.TimeZone = "GMT+1";
    g.RouteDays = 0;
    settings.programDir = path() + "/";
    settings.defaultZone = 2;
    settings.today = DateStampNow();
    ParseAddress(mail.mainAddress, "2:332/100");
    mail.outboundKind = kOutboundBinkley;
    mail.outboundPath = *this / "bink";
  }
  ~EchoNode() {
    config_.reset();
    SetLogPath("");
  }

  // Closes the record files, lets the test change them on disk, and opens them again,
  // keeping the general settings of the fixture.
  template <typename Change>
  void Reopen(Change change) {
    const GeneralConfig g = general();
    config_.reset();
    change();
    config_ = std::make_unique<ConfigFiles>();
    general() = g;
  }

  ConfigFiles& config() { return *config_; }
  GeneralConfig& general() { return config_->general().record(); }

  // An area "$tag,path,description,Alvl,flag,nodupe,group" with its links ("@address,pw,flags").
  void Area(const std::string& line, const Lines& links) {
    AreaList& areas = config_->areas();
    areas.SetDefaults();
    ASSERT_GE(areas.ParseAreaLine(line), 0) << line;
    for (const std::string& l : links) ASSERT_EQ(areas.SetRouteLink(l, 2), 0) << l;
    ASSERT_GE(areas.AppendRecord(), 0);
  }

  std::string Log() const { return Get("TEST.LOG"); }
  // The log lines without their time stamps.
  Lines LogLines() const {
    Lines out;
    for (const std::string& line : SplitDosLines(Log()))
      if (line.size() > kLogStampWidth) out.push_back(line.substr(kLogStampWidth));
    return out;
  }
  bool Logged(const std::string& text) const {
    for (const std::string& l : LogLines())
      if (l == text) return true;
    return false;
  }

  RunSettings settings;
  RunMail mail;

 private:
  std::unique_ptr<ConfigFiles> config_;
};

}  // namespace ktb::testing

// A small node for command-body tests: the scratch node directory (current for the life of
// the object) with record files built byte by byte from their layouts, area directories
// with hand-written files, the run's netmail state, and a context for one command line
// whose report lines can be read back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_files.h"
#include "tests/support/record_bytes.h"
#include "config/users.h"
#include "netmail/command_context.h"
#include "netmail/netmail_run.h"
#include "tests/support/scratch.h"

namespace ktb::testing {

using Lines = std::vector<std::string>;

// AreaRecord, 2936 bytes: tag 0 (20), path 20 (60), description 80 (50), Alvl 130,
// flag 131, no-dupe 132, group 133, link count 134 (u16).
inline std::string AreaBytes(std::string_view tag, std::string_view path, std::string_view description,
                             unsigned alvl, char flag) {
  RecordBytes r(2936);
  r.Text(0, tag).Text(20, path).Text(80, description).U8(130, alvl).U8(131, static_cast<unsigned char>(flag));
  r.U8(132, 'I').U8(133, '0');
  return r.str();
}

// TextRecord, 172 bytes: name 0 (20), file 20 (100), description 120 (50), level 170,
// flag 171.
inline std::string TextBytes(std::string_view name, std::string_view description, unsigned level, char flag) {
  RecordBytes r(172);
  r.Text(0, name).Text(20, "TEXTS/" + std::string(name) + ".TXT").Text(120, description);
  r.U8(170, level).U8(171, static_cast<unsigned char>(flag));
  return r.str();
}

// MacroRecord, 174 bytes: name 0 (20), DOS command 20 (100), description 120 (50),
// redirect 170, Clvl 171, flag 172.
inline std::string MacroBytes(std::string_view name, std::string_view description, unsigned clvl, char flag,
                              std::string_view command = "echo macro", char redirect = 'Y') {
  RecordBytes r(174);
  r.Text(0, name).Text(20, command).Text(120, description);
  r.U8(170, static_cast<unsigned char>(redirect)).U8(171, clvl).U8(172, static_cast<unsigned char>(flag));
  return r.str();
}

// CommandRecord, 34 bytes: name 0 (20), Clvl 20, flag 21, argument count 22, types 23 (11).
inline std::string CommandBytes(std::string_view name, unsigned clvl, char flag, unsigned args,
                                std::string_view types) {
  RecordBytes r(34);
  r.Text(0, name).U8(20, clvl).U8(21, static_cast<unsigned char>(flag)).U8(22, args).Text(23, types);
  return r.str();
}

// A record file: the 34-byte header, then the records.
inline std::string RecordFile(std::string_view id, unsigned recordSize, const std::vector<std::string>& records) {
  std::string file = RecordFileHeader(id, recordSize, static_cast<unsigned>(records.size()));
  for (const std::string& r : records) file += r;
  return file;
}

// A user as the sender check hands it to the commands: name, address, flag, Clvl, Alvl,
// MaxMsg and MaxKb; the other fields as a fresh record has them.
inline UserRecord MakeUser(std::string_view name, std::string_view address, char flag, uint8_t clvl, uint8_t alvl,
                           uint16_t maxMsg = 1, int16_t maxKb = 0) {
  UserRecord u;
  u.name = std::string(name);
  u.address = std::string(address);
  u.flag = flag;
  u.clvl = clvl;
  u.alvl = alvl;
  u.maxMsg = maxMsg;
  u.maxKb = maxKb;
  return u;
}

class CmdNode : public NodeDir {
 public:
  CmdNode() { MakeDir("TEXTS"); }

  // Opens the record files (after the fixture wrote them) and makes the run state.
  NetmailRun& Open() {
    config_ = std::make_unique<ConfigFiles>();
    settings.programDir = path() + "/";
    run_ = std::make_unique<NetmailRun>(*config_, settings, mail, messageList);
    return *run_;
  }

  NetmailRun& run() { return *run_; }
  ConfigFiles& config() { return *config_; }

  // What the run lends the robot.
  RunSettings settings;
  RunMail mail;
  std::vector<uint16_t> messageList;

 protected:
  // Drops the run state and the record files before a derived node lets go of what they use.
  void Close() {
    run_.reset();
    config_.reset();
  }

 private:
  std::unique_ptr<ConfigFiles> config_;
  std::unique_ptr<NetmailRun> run_;
};

// The area directory "files": two archives (one with a lower-case name), a text, a
// sub-directory, and a FILES.BBS that also names a missing file. Dates are set to the
// second so that listings show them exactly.
inline void PutFilesArea(const CmdNode& node) {
  node.MakeDir("files/SUB");
  node.Put("files/FILE1.ZIP", std::string(1234, 'z'));
  node.Put("files/pkz.zip", std::string(99, 'p'));
  node.Put("files/README.TXT", "Read me\r\n");
  node.Put("files/FILES.BBS", Dos({"FILE1.ZIP  First archive", "PKZ.ZIP    PKZip for DOS",
                                   "GONE.ZIP   Missing archive", "README.TXT Read this first"}));
  SetMTime(node / "files/FILE1.ZIP", LocalTimeOf(2023, 5, 6, 12, 34, 56));
  SetMTime(node / "files/pkz.zip", LocalTimeOf(2024, 1, 15, 8, 0, 0));
  SetMTime(node / "files/README.TXT", LocalTimeOf(2022, 12, 31, 23, 59, 58));
  SetMTime(node / "files/FILES.BBS", LocalTimeOf(2024, 2, 1, 10, 0, 0));
  SetMTime(node / "files/SUB", LocalTimeOf(2021, 2, 3, 4, 5, 6));
}

// One command line for a body: the words as the interpreter split them and the argument
// values it decoded. The report is begun for a sender allowed maxMsg parts.
class Line {
 public:
  Line(NetmailRun& run, UserRecord& user, int maxMsg = 100) : ctx_{run, user, run.report} {
    ReportAddressee to;
    to.name = user.name;
    to.maxMsg = maxMsg;
    run.report.Begin(to);
  }

  // The command word.
  Line& Word(std::string_view w) {
    ctx_.words.emplace_back(w);
    return *this;
  }
  // An argument: its word, and for A F W the path the interpreter resolved it to.
  Line& Arg(char type, std::string_view word, std::string_view path = {}) {
    ctx_.words.emplace_back(word);
    ArgumentValue v;
    v.type = type;
    v.word = std::string(word);
    v.path = std::string(path);
    ctx_.args.push_back(std::move(v));
    return *this;
  }
  // Words after a D argument, part of the rest of the line.
  Line& More(std::string_view w) {
    ctx_.words.emplace_back(w);
    return *this;
  }

  CommandContext& ctx() { return ctx_; }

  // What the report collected, one entry per report line.
  Lines Said() const {
    Lines lines;
    const std::string& text = ctx_.report.collected();
    size_t start = 0;
    for (size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
      lines.push_back(text.substr(start, cr - start));
      start = cr + 1;
    }
    return lines;
  }
  // Fills the report up to `room` characters below the part threshold, so that the next
  // lines make a part due (and cut the report of a sender allowed no further part).
  void FillReport(size_t room) {
    const size_t target = 7500 - room;
    while (ctx_.report.collected().size() < target) {
      const size_t left = target - ctx_.report.collected().size() - 1;
      ctx_.report.ReportLine(std::string(left < 99 ? left : 99, '.'));
    }
  }

 private:
  CommandContext ctx_;
};

}  // namespace ktb::testing

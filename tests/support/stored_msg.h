// *.MSG files built and read byte by byte from the stored-message layout, for the tests
// of the netmail robot (unit and end-to-end): a 190-byte header (from 36 at 0, to 36 at
// 36, subject 72 at 72, date text 20 at 144, times read 164, destination node 166,
// origin node 168, cost 170, origin net 172, destination net 174, 8 fill bytes, reply-to
// 184, attribute 186, next reply 188; 16-bit little-endian), then the text (CR lines,
// usually ended by a NUL).
#pragma once

#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/record_bytes.h"
#include "tests/support/scratch.h"

namespace ktb::testing {

constexpr size_t kMsgHeaderSize = 190;
constexpr uint16_t kAttrPrivate = 0x0001;
constexpr uint16_t kAttrCrash = 0x0002;
constexpr uint16_t kAttrReceived = 0x0004;
constexpr uint16_t kAttrFile = 0x0010;
constexpr uint16_t kAttrKillSent = 0x0080;
constexpr uint16_t kAttrLocal = 0x0100;
constexpr uint16_t kAttrHold = 0x0200;

struct StoredMsg {
  std::string from, to, subject;
  std::string date = "13 Dec 26  12:00:00";
  uint16_t origNet = 0, origNode = 0, destNet = 0, destNode = 0;
  uint16_t attributes = 0;
  std::string text;  // as stored after the header (kludges included), without the NUL

  // The header and text bytes, with the closing NUL.
  std::string Bytes() const {
    RecordBytes b(kMsgHeaderSize);
    b.Text(0, from).Text(36, to).Text(72, subject).Text(144, date);
    b.U16(166, destNode).U16(168, origNode).U16(172, origNet).U16(174, destNet).U16(186, attributes);
    return b.str() + text + '\0';
  }

  static StoredMsg Parse(const std::string& b) {
    StoredMsg m;
    if (b.size() < kMsgHeaderSize) return m;
    auto text = [&b](size_t at, size_t width) {
      std::string s = b.substr(at, width);
      return s.substr(0, s.find('\0'));
    };
    m.from = text(0, 36);
    m.to = text(36, 36);
    m.subject = text(72, 72);
    m.date = text(144, 20);
    m.destNode = U16At(b, 166);
    m.origNode = U16At(b, 168);
    m.origNet = U16At(b, 172);
    m.destNet = U16At(b, 174);
    m.attributes = U16At(b, 186);
    m.text = b.substr(kMsgHeaderSize);
    if (!m.text.empty() && m.text.back() == '\0') m.text.pop_back();
    return m;
  }

  // The text's lines (CR LF or CR ended; LF dropped), kludge lines (^A) left out.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
      if (c == '\n') continue;
      if (c == '\r') {
        if (line.empty() || line[0] != '\x01') lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    if (!line.empty() && line[0] != '\x01') lines.push_back(line);
    return lines;
  }

  // The value of a kludge line ("^ANAME value" or "^ANAME: value"), "" when absent.
  std::string Kludge(std::string_view name) const {
    size_t pos = 0;
    while ((pos = text.find('\x01', pos)) != std::string::npos) {
      ++pos;
      if (text.compare(pos, name.size(), name) == 0) {
        size_t v = pos + name.size();
        if (v < text.size() && text[v] == ':') ++v;
        if (v < text.size() && text[v] == ' ') ++v;
        const size_t end = text.find('\r', v);
        return text.substr(v, end == std::string::npos ? std::string::npos : end - v);
      }
    }
    return {};
  }
};

// "\x01INTL <dest> <orig>\r" and the point kludges a netmail needs for its zones.
inline std::string IntlKludge(std::string_view dest, std::string_view orig) {
  return "\x01INTL " + std::string(dest) + " " + std::string(orig) + "\r";
}

// A netmail from 2:origNet/origNode to the test node 2:332/100: both addresses in the
// header, and the INTL kludge that opens the text.
inline StoredMsg NetmailToNode(std::string_view from, std::string_view to, std::string_view subject,
                               uint16_t origNet, uint16_t origNode) {
  StoredMsg m;
  m.from = std::string(from);
  m.to = std::string(to);
  m.subject = std::string(subject);
  m.origNet = origNet;
  m.origNode = origNode;
  m.destNet = 332;
  m.destNode = 100;
  m.text = IntlKludge("2:332/100", "2:" + std::to_string(origNet) + "/" + std::to_string(origNode));
  return m;
}

// The title line of the robot's reports on a test node (sysop Test Sysop, owner TestNode,
// 2:332/100).
inline const std::string kReportTitle = " + KTB V3.10 (Test Sysop) of TestNode (2:332/100) +";

// A report part's own lines: without the title, the tear line and the empty line before it.
inline std::vector<std::string> ReportBody(const StoredMsg& m) {
  std::vector<std::string> lines = m.Lines();
  if (!lines.empty() && lines.front() == kReportTitle) lines.erase(lines.begin());
  while (!lines.empty() && (lines.back().empty() || lines.back().rfind("--- ", 0) == 0)) lines.pop_back();
  return lines;
}

// The *.MSG files of a directory by number (the extension in either case).
inline std::map<int, StoredMsg> ReadMsgDir(const std::string& dir) {
  std::map<int, StoredMsg> out;
  for (const std::string& name : Entries(dir)) {
    if (name.size() < 5) continue;
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (extension != ".MSG") continue;
    const std::string digits = name.substr(0, name.size() - 4);
    if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
    out[std::stoi(digits)] = StoredMsg::Parse(ReadRaw(dir + "/" + name));
  }
  return out;
}

inline void WriteMsg(const std::string& dir, int number, const StoredMsg& m) {
  WriteRaw(dir + "/" + std::to_string(number) + ".MSG", m.Bytes());
}

}  // namespace ktb::testing

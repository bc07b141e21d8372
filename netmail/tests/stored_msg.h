// *.MSG files built and read byte by byte from the stored-message layout, for the tests
// of the netmail robot (unit and end-to-end): a 190-byte header (from 36 at 0, to 36 at
// 36, subject 72 at 72, date text 20 at 144, times read 164, destination node 166,
// origin node 168, cost 170, origin net 172, destination net 174, 8 fill bytes, reply-to
// 184, attribute 186, next reply 188; 16-bit little-endian), then the text (CR lines,
// usually ended by a NUL).
#pragma once

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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
    std::string b(kMsgHeaderSize, '\0');
    auto text = [&b](size_t at, std::string_view s) { b.replace(at, s.size(), s); };
    auto u16 = [&b](size_t at, unsigned v) {
      b[at] = static_cast<char>(v & 0xFF);
      b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    text(0, from);
    text(36, to);
    text(72, subject);
    text(144, date);
    u16(166, destNode);
    u16(168, origNode);
    u16(172, origNet);
    u16(174, destNet);
    u16(186, attributes);
    return b + this->text + '\0';
  }

  static StoredMsg Parse(const std::string& b) {
    StoredMsg m;
    if (b.size() < kMsgHeaderSize) return m;
    auto text = [&b](size_t at, size_t width) {
      std::string s = b.substr(at, width);
      return s.substr(0, s.find('\0'));
    };
    auto u16 = [&b](size_t at) {
      return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
    };
    m.from = text(0, 36);
    m.to = text(36, 36);
    m.subject = text(72, 72);
    m.date = text(144, 20);
    m.destNode = u16(166);
    m.origNode = u16(168);
    m.origNet = u16(172);
    m.destNet = u16(174);
    m.attributes = u16(186);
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

// The *.MSG files of a directory by number (the extension in either case).
inline std::map<int, StoredMsg> ReadMsgDir(const std::string& dir) {
  std::map<int, StoredMsg> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.size() < 5) continue;
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (extension != ".MSG") continue;
    const std::string digits = name.substr(0, name.size() - 4);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out[std::stoi(digits)] = StoredMsg::Parse(bytes);
  }
  return out;
}

inline void WriteMsg(const std::string& dir, int number, const StoredMsg& m) {
  std::ofstream(dir + "/" + std::to_string(number) + ".MSG", std::ios::binary) << m.Bytes();
}

}  // namespace ktb::testing

#include <string>

#include "config/files.h"
#include "msgbase/attributes.h"
#include "outbound/outbound.h"
#include "outbound/queued_size.h"
#include "platform/ascii.h"
#include "platform/path.h"
#include "platform/textfile.h"

namespace ktb {
namespace {

// Three base-36 digits (0-9, A-Z) of the unsigned 16-bit value; larger numbers lose their
// leading digits, as D'Bridge names them.
std::string Base36(int16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  unsigned v = static_cast<uint16_t>(value);
  std::string out(3, '0');
  for (int i = 2; i >= 0; --i) {
    out[static_cast<size_t>(i)] = kDigits[v % 36];
    v /= 36;
  }
  return out;
}

std::string QueueFileName(const address& dest) {
  if (dest.point != 0) return "Q-POINT." + Base36(dest.point);
  return "Q-" + Base36(dest.zone) + Base36(dest.net) + "." + Base36(dest.node);
}

// Hold, then crash, direct, immediate; normal otherwise.
char FlavourLetter(uint16_t attributes, uint16_t extFlags) {
  if (attributes & kMsgHold) return 'H';
  if (attributes & kMsgCrash) return 'C';
  if (extFlags & kExtDirect) return 'D';
  if (extFlags & kExtImmediate) return 'I';
  return 'N';
}

// "%c T %s %s %c" for an attach (path, then the bare name, then K kill or T truncate after
// sending), "%c F %s" for a request; upper case.
std::string QueueLine(std::string_view file, uint16_t attributes, uint16_t extFlags) {
  std::string line(1, FlavourLetter(attributes, extFlags));
  if (IsFileRequest(attributes)) {
    line += " F ";
    line += file;
  } else {
    char after = ' ';
    if (extFlags & kExtKillFile) after = 'K';
    if (extFlags & kExtTruncFile) after = 'T';
    line += " T ";
    line += file;
    line += ' ';
    line += BaseName(ToSlashes(file));
    line += ' ';
    line += after;
  }
  return ToUpperAscii(line);
}

// The file an attach line names: from the fifth character up to the next blank.
std::string_view AttachedFile(std::string_view line) {
  if (line.size() < 5 || line[2] != 'T') return {};
  std::string_view rest = line.substr(4);
  return rest.substr(0, rest.find(' '));
}

}  // namespace

DBridgeOutbound::DBridgeOutbound(std::string_view path, const address& own) : Outbound(path, own) {}

// D'Bridge names a point's queue file by the point number alone, so it can only hold
// points of the main address.
bool DBridgeOutbound::RefusesPoint(const address& dest) const {
  if (dest.point == 0) return false;
  address boss = dest;
  boss.point = 0;
  return !AddressEqual(boss, own_);
}

std::string DBridgeOutbound::QueueFilePath(const address& dest) const {
  return JoinPath(path_, QueueFileName(dest));
}

bool DBridgeOutbound::IsQueued(const address& dest, std::string_view file, uint16_t attributes,
                               uint16_t extFlags) {
  if (file.empty() || HasControlCharacter(file) || RefusesPoint(dest)) return false;
  const std::string wanted = QueueLine(file, attributes, extFlags);
  TextReader reader(QueueFilePath(dest));
  if (!reader.ok()) return false;
  std::string line;
  while (reader.ReadLine(line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (EqualsNoCase(line, wanted)) return true;
  }
  return false;
}

bool DBridgeOutbound::Queue(const address& dest, std::string_view file, uint16_t attributes,
                            uint16_t extFlags) {
  if (file.empty() || HasControlCharacter(file) || RefusesPoint(dest)) return false;
  return AppendTextLine(QueueFilePath(dest), QueueLine(file, attributes, extFlags));
}

int64_t DBridgeOutbound::QueuedKilobytes(const address& dest) {
  if (RefusesPoint(dest)) return 0;
  TextReader reader(QueueFilePath(dest));
  if (!reader.ok()) return 0;
  uint64_t total = 0;
  std::string line;
  while (reader.ReadLine(line)) {
    const std::string upper = ToUpperAscii(line);
    AddQueuedFileSize(AttachedFile(upper), total);
  }
  return QueuedKilobytesOf(total);
}

}  // namespace ktb

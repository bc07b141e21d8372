#include "config/message_id.h"

#include <cstdio>

#include "config/text.h"
#include "platform/ascii.h"
#include "platform/dostime.h"

namespace ktb {
namespace {

// Longest address word that MessageIdParse looks at.
constexpr size_t kMaxIdAddressText = 20;

// The first sequence number of a run comes from the clock, so that two runs rarely hand
// out the same identifiers; the bit fields may overlap, they are simply OR-ed.
uint32_t SeedFromClock() {
  std::tm now = LocalNow();
  uint32_t year = static_cast<uint32_t>(now.tm_year + 1900) % 64;
  return (year << 24) | (static_cast<uint32_t>(now.tm_mon + 1) << 22) |
         (static_cast<uint32_t>(now.tm_mday) << 17) | (static_cast<uint32_t>(now.tm_hour) << 12) |
         (static_cast<uint32_t>(now.tm_min) << 6) | static_cast<uint32_t>(now.tm_sec);
}

uint32_t NextSequence() {
  static uint32_t counter = 0;
  if (counter == 0) {
    counter = SeedFromClock();
  } else if (++counter == 0) {
    ++counter;  // 0 means "no identifier": never hand it out on wrap-around
  }
  return counter;
}

}  // namespace

void MessageIdAssign(MessageId& id, const address& a) {
  id.addr = a;
  if (id.seq == 0) id.seq = NextSequence();
}

void MessageIdParse(MessageId& id, std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  size_t wordStart = pos;
  while (pos < text.size() && text[pos] != ' ') ++pos;
  std::string_view word = text.substr(wordStart, pos - wordStart);
  if (word.size() > kMaxIdAddressText) word = word.substr(0, kMaxIdAddressText);
  ParseAddress(id.addr, word);
  while (pos < text.size() && text[pos] == ' ') ++pos;
  uint32_t seq = 0;
  if (ParseHex32(text.substr(pos), seq)) id.seq = seq;
}

std::string MessageIdFormat(const MessageId& id) {
  if (id.seq == 0) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, " %08X", static_cast<unsigned>(id.seq));
  return FormatAddress(id.addr, 5) + buf;
}

}  // namespace ktb

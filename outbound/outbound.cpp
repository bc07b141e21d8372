/*
 * Base Outbound only keeps the normalised directory and the main address; its virtual methods find
 * nothing queued, queue nothing and report zero kilobytes.
 */
#include "outbound/outbound.h"

#include "msgbase/attributes.h"
#include "platform/path.h"

namespace ktb {

Outbound::Outbound(std::string_view path, const address& own)
    : path_(StripTrailingSeparators(ToSlashes(path))), own_(own) {}

bool Outbound::IsQueued(const address&, std::string_view, uint16_t, uint16_t) { return false; }

bool Outbound::Queue(const address&, std::string_view, uint16_t, uint16_t) { return false; }

int64_t Outbound::QueuedKilobytes(const address&) { return 0; }

bool IsFileRequest(uint16_t attributes) {
  // With FRQ and FIL both set this returns false, so the call counts as an attach.
  return (attributes & kMsgFileRequest) != 0 &&
         (attributes & kMsgFileAttached) == 0;
}

bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Catches tab, CR, LF and DEL alike.
    if (u < 32 || u == 127) return true;
  }
  return false;
}

}  // namespace ktb

/*
 * Cuts header fields to their sizes, builds a message whose text holds at most capacity - 1
 * characters, resets one while keeping that capacity and the text's reserved storage, and prints
 * the fingerprint that recognises a handled message.
 */
#include "msgbase/message.h"

#include <cstdio>

namespace ktb {

void SetField(std::string& field, std::string_view value, size_t size) {
  const size_t nul = value.find('\0');
  if (nul != std::string_view::npos) value = value.substr(0, nul);
  // A size of 0 leaves the field empty; kFromSize 36 keeps at most 35 characters.
  const size_t limit = size > 0 ? size - 1 : 0;
  if (value.size() > limit) value = value.substr(0, limit);
  field.assign(value);
}

Message::Message(uint32_t capacity) : textCapacity(capacity < 1 ? 1 : capacity) {
  text.reserve(textCapacity);
}

void Message::Clear() {
  const uint32_t keep = textCapacity;
  // The text is moved out and back around the reset, so the storage reserved for the capacity
  // survives while Message(1) returns every other member to its default.
  std::string buffer = std::move(text);
  buffer.clear();
  *this = Message(1);
  textCapacity = keep;
  text = std::move(buffer);
}

uint32_t Message::TextRoom() const {
  // With capacity 8000 and 7998 characters, used is 7999 and the room is 1.
  const uint32_t used = textLength() + 1;  // the terminator
  return used >= textCapacity ? 0 : textCapacity - used;
}

namespace {

// Going through uint16_t makes a negative field such as -1 print as ffff, four digits, instead of
// eight.
unsigned U16(int16_t v) { return static_cast<uint16_t>(v); }

}  // namespace

std::string MessageFingerprint(const Message& m) {
  char buf[kFingerprintLength + 1];
  if (m.msgId.seq != 0) {
    const address& a = m.msgId.addr;
    std::snprintf(buf, sizeof buf, "%04x%04x%04x%04x%08x", U16(a.zone), U16(a.net), U16(a.node),
                  U16(a.point), static_cast<unsigned>(m.msgId.seq));
  } else {
    const address& a = m.orig;
    DateStamp d = m.date;
    std::snprintf(buf, sizeof buf, "%04x%04x%04x%04x%08x", U16(a.zone), U16(a.net), U16(a.node),
                  U16(a.point), static_cast<unsigned>(DateStampPackDos(d)));
  }
  return buf;
}

}  // namespace ktb

/*
 * Builds stored-message headers by hand for the tests: HandHeaderBytes lays each HandHeader field
 * into a 190-byte string at its fixed offset through SetText and SetU16, leaving every byte not
 * written zero.
 */
#include "msgbase/tests/support/msg_test_util.h"

#include <algorithm>

namespace ktb::msgtest {

void SetU16(std::string& b, size_t offset, uint16_t v) {
  // Writing past the end grows the string with NULs, so a field can be set on an empty buffer.
  if (b.size() < offset + 2) b.resize(offset + 2, '\0');
  // Low byte first: v = 0x1234 gives 0x34 at offset and 0x12 at offset + 1.
  b[offset] = static_cast<char>(v & 0xFF);
  b[offset + 1] = static_cast<char>(v >> 8);
}

void SetText(std::string& b, size_t offset, std::string_view text) {
  if (b.size() < offset + text.size()) b.resize(offset + text.size(), '\0');
  std::copy(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::string HandHeaderBytes(const HandHeader& h) {
  // The 190 bytes are the whole header; the fill bytes 176..183 and each text's unused tail stay
  // NUL.
  std::string b(190, '\0');
  SetText(b, 0, h.from);
  SetText(b, 36, h.to);
  SetText(b, 72, h.subject);
  SetText(b, 144, h.date);
  SetU16(b, 164, h.timesRead);
  SetU16(b, 166, h.destNode);
  SetU16(b, 168, h.origNode);
  SetU16(b, 170, h.cost);
  SetU16(b, 172, h.origNet);
  SetU16(b, 174, h.destNet);
  SetU16(b, 184, h.replyTo);
  SetU16(b, 186, h.attribute);
  SetU16(b, 188, h.nextReply);
  return b;
}

}  // namespace ktb::msgtest

// Hand-built *.MSG files for the message-base tests (scratch directories and whole-file
// helpers are the shared ones of tests/support).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ktb::msgtest {

// Little-endian writers into a byte string at an offset.
void SetU16(std::string& b, size_t offset, uint16_t v);
void SetText(std::string& b, size_t offset, std::string_view text);

// An FTS-0001 stored-message header built by hand at the standard offsets (from 0, to
// 36, subject 72, date 144, times read 164, dest node 166, orig node 168, cost 170, orig
// net 172, dest net 174, fill 176..183, reply-to 184, attribute 186, next reply 188).
struct HandHeader {
  std::string from = "Sender";
  std::string to = "Receiver";
  std::string subject = "Subject";
  std::string date = "01 Jan 94  12:34:56";
  uint16_t timesRead = 0, destNode = 0, origNode = 0, cost = 0, origNet = 0, destNet = 0;
  uint16_t replyTo = 0, attribute = 0, nextReply = 0;
};
std::string HandHeaderBytes(const HandHeader& h);

}  // namespace ktb::msgtest

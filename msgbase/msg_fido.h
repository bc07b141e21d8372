// The Fido *.MSG format: one message per file "<number>.MSG" in one directory, each an
// FTS-0001 stored-message header of 190 bytes followed by the text, and a LASTREAD file
// whose first 16-bit word is the lastread number. The layout is declared here once and
// used by both the reader and the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/datestamp.h"

namespace ktb {

// Header layout: offsets and widths; all numbers 16-bit little-endian.
constexpr size_t kMsgFromOffset = 0;
constexpr size_t kMsgFromWidth = 36;
constexpr size_t kMsgToOffset = 36;
constexpr size_t kMsgToWidth = 36;
constexpr size_t kMsgSubjectOffset = 72;
constexpr size_t kMsgSubjectWidth = 72;
constexpr size_t kMsgDateOffset = 144;
constexpr size_t kMsgDateWidth = 20;
constexpr size_t kMsgTimesReadOffset = 164;
constexpr size_t kMsgDestNodeOffset = 166;
constexpr size_t kMsgOrigNodeOffset = 168;
constexpr size_t kMsgCostOffset = 170;
constexpr size_t kMsgOrigNetOffset = 172;
constexpr size_t kMsgDestNetOffset = 174;
constexpr size_t kMsgFillOffset = 176;  // written as zeros, never read
constexpr size_t kMsgFillWidth = 8;
constexpr size_t kMsgReplyToOffset = 184;
constexpr size_t kMsgAttributeOffset = 186;
constexpr size_t kMsgNextReplyOffset = 188;
constexpr size_t kMsgHeaderSize = 190;
static_assert(kMsgNextReplyOffset + 2 == kMsgHeaderSize);
static_assert(kMsgFillOffset + kMsgFillWidth == kMsgReplyToOffset);

constexpr std::string_view kMsgLastreadName = "LASTREAD";
// Extension of new message files when the directory holds none to copy the case from:
// Linux tossers look for lower-case names.
constexpr std::string_view kMsgDefaultExtension = "msg";

// The stored header as it is on disk; the texts are cut at their first NUL.
struct MsgHeader {
  std::string from;
  std::string to;
  std::string subject;
  std::string dateText;
  uint16_t timesRead = 0;
  uint16_t destNode = 0;
  uint16_t origNode = 0;
  uint16_t cost = 0;
  uint16_t origNet = 0;
  uint16_t destNet = 0;
  uint16_t replyTo = 0;
  uint16_t attribute = 0;
  uint16_t nextReply = 0;
};

// out and in hold kMsgHeaderSize bytes. Texts are cut to their field width less one.
void EncodeMsgHeader(const MsgHeader& h, uint8_t* out);
MsgHeader DecodeMsgHeader(const uint8_t* in);

// "%02d %-3s %02d  %02d:%02d:%02d": day, month name, two year digits, time.
std::string FormatMsgDate(const DateStamp& d);
// Both FTS-0001 forms ("01 Jan 94  12:34:56" and the weekday form "Mon  1 Jan 94 12:34");
// two-digit years by the century rule. Never reads past the text.
DateStamp ParseMsgDate(std::string_view text);

// A message file name: decimal digits, a dot and "MSG" in any case. False for every other
// name and for numbers above 32 bits.
bool MsgNumberFromName(std::string_view name, uint32_t& number);

}  // namespace ktb

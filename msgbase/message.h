// The in-memory message: header, kludge values and text (IBM PC character set, lines
// ended by CR), and the header summary of a stored message.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/address.h"
#include "config/datestamp.h"
#include "config/message_id.h"

namespace ktb {

// Message kinds: they decide which address fields, kludges and control lines are used.
constexpr uint8_t kKindEcho = 0;
constexpr uint8_t kKindLocal = 1;
constexpr uint8_t kKindNet = 2;

// Field sizes including the terminator: a field holds at most size - 1 characters.
constexpr size_t kFromSize = 36;
constexpr size_t kToSize = 36;
constexpr size_t kSubjectSize = 72;
constexpr size_t kTearLineSize = 43;
constexpr size_t kOriginTextSize = 73;
constexpr size_t kPidSize = 51;
constexpr size_t kFdnSize = 16;
constexpr size_t kMaxReplies = 20;

// Text buffer sizes: the work message and full reports, and short reports.
constexpr uint32_t kWorkTextCapacity = 8000;
constexpr uint32_t kShortTextCapacity = 3000;

// Charset levels (see kludges.h).
constexpr uint8_t kCharsetNone = 0;
constexpr uint8_t kCharsetNational = 1;
constexpr uint8_t kCharsetEightBit = 2;

// Assigns value to a field of the given size: cut at the first NUL and to size - 1
// characters.
void SetField(std::string& field, std::string_view value, size_t size);

struct Message {
  // textCapacity counts the terminator, as the buffer it stands for: the text holds at
  // most textCapacity - 1 characters. A capacity below 1 is taken as 1.
  explicit Message(uint32_t capacity = kWorkTextCapacity);

  // Empties every field, list, kludge value, the charset state and the text; the
  // capacity stays.
  void Clear();

  uint32_t textLength() const { return static_cast<uint32_t>(text.size()); }
  // Characters that may still be added to the text.
  uint32_t TextRoom() const;

  std::string from;     // at most kFromSize - 1
  std::string to;       // at most kToSize - 1
  std::string subject;  // at most kSubjectSize - 1
  DateStamp date;
  uint16_t timesRead = 0;
  address orig;
  address dest;
  uint16_t cost = 0;
  uint16_t replyTo = 0;     // index in the base's list, 0 none
  uint16_t firstReply = 0;  // index, 0 none
  std::array<uint16_t, kMaxReplies> replies{};
  uint16_t replyCount = 0;
  uint16_t attributes = 0;
  uint16_t extFlags = 0;
  std::string tearLine;    // after "--- ", at most kTearLineSize - 1
  std::string originText;  // at most kOriginTextSize - 1
  std::string pid;         // at most kPidSize - 1
  // Lines ended by CR; never holds a NUL and never more than textCapacity - 1 characters.
  std::string text;
  uint8_t charsetLevel = kCharsetNone;
  uint16_t charsetIndex = 0;
  bool textInExportForm = false;
  uint32_t textCapacity;
  MessageId msgId;
  MessageId replyId;
  std::string fdn;  // at most kFdnSize - 1
};

struct MessageSummary {
  std::string from;
  std::string to;
  std::string subject;
  uint16_t attributes = 0;
  uint16_t extFlags = 0;
  // The message looks like another program is still writing it (a *.MSG file without its
  // closing NUL, changed a moment ago): it is left for a later run. Bases with a lock
  // never show one half-written.
  bool stillWritten = false;
};

// The 24-character text that recognises a message already handled: the MSGID address and
// sequence number when the message has one, otherwise the origin address and the packed
// DOS date. Every 16-bit field prints as unsigned, so the length never varies.
std::string MessageFingerprint(const Message& m);
constexpr size_t kFingerprintLength = 24;

}  // namespace ktb

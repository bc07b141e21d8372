// Message identifiers: the value of MSGID and REPLY kludges.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/address.h"

namespace ktb {

struct MessageId {
  address addr;
  uint32_t seq = 0;  // 0 = no identifier
};

// Copies the address; a sequence number of 0 gets the next value of the process-wide
// counter (seeded from the clock on first use).
void MessageIdAssign(MessageId& id, const address& a);
// "<address> <hex sequence>"; without the second word the sequence number is kept.
void MessageIdParse(MessageId& id, std::string_view text);
// Full address, one space, "%08lX"; empty when the sequence number is 0.
std::string MessageIdFormat(const MessageId& id);

}  // namespace ktb

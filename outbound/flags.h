// The message attribute and extended-flag bits that choose what and how to queue.
#pragma once

#include <cstdint>

#include "config/misc.h"

namespace ktb::outbound_flags {

constexpr uint16_t kCrash = kAttrCrash;          // CRA
constexpr uint16_t kFileAttach = 0x0010;         // FIL
constexpr uint16_t kHold = kAttrHold;            // HLD
constexpr uint16_t kFileRequest = 0x0800;        // FRQ
constexpr uint16_t kImmediate = kExtraImmediate; // IMM
constexpr uint16_t kKillFileSent = 0x0004;       // KFS
constexpr uint16_t kTruncFileSent = 0x0008;      // TFS
constexpr uint16_t kDirect = kExtraDirect;       // DIR

}  // namespace ktb::outbound_flags

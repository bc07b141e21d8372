// Fixtures of the outbound tests: the message bits as headers store them, on top of the
// shared scratch directories and raw file helpers (tests/support) and test addresses.
#pragma once

#include <cstdint>

#include "tests/support/addresses.h"
#include "tests/support/scratch.h"

namespace ktb::testing {

// Message attribute bits and extended flags, written out as the message header stores
// them rather than taken from the code under test.
constexpr uint16_t CRA = 0x0002, FIL = 0x0010, HLD = 0x0200, FRQ = 0x0800;
constexpr uint16_t IMM = 0x0002, KFS = 0x0004, TFS = 0x0008, DIR = 0x0020;

}  // namespace ktb::testing

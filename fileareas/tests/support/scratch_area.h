// The scratch directories now live in the shared test support; this name stays for the
// tests that still include it.
#pragma once

#include "tests/support/scratch.h"

namespace ktb::testing {

using ScratchArea = ScratchDir;

}  // namespace ktb::testing

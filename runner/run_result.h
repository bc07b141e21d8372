// The result word of running a command, and the line that reports it.
//
// High byte the class, low byte the detail:
//   0x00nn  the command ran and exited with code nn
//   0x01nn  the command was ended by signal nn
//   0x0200  the command processor was not found
//   0x03nn  the command processor could not be started (nn: the system's error number)
//   0x0600  a redirection in the line without a name, or a stream redirected twice
//   0x06nn  a redirection file could not be opened (nn: the system's error number)
//   0x0700  a substituted word could not be kept one literal word: nothing ran
#pragma once

#include <cstdint>
#include <string>

namespace ktb {

constexpr uint16_t kRunSignalled = 0x0100;
constexpr uint16_t kRunShellNotFound = 0x0200;
constexpr uint16_t kRunSpawnFailed = 0x0300;
constexpr uint16_t kRunBadRedirection = 0x0600;
constexpr uint16_t kRunUnsafeLine = 0x0700;

// The error text of a number from a fixed table of the DOS run-time library's texts, the
// same on every system; "Unknown error" beyond it. A command's exit code is shown through
// it as if it were an error number.
const char* DosErrorText(int number);

// "" for 0; " !!! DOS failure: %s" with DosErrorText for 1 to 0xFF; for kRunUnsafeLine
// " !!! Unsafe argument in command line, nothing run !"; otherwise
// " !!! SWAP failure: %04Xh".
std::string RunResultLine(uint16_t result);

}  // namespace ktb

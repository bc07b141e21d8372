/*
 * Turns a result word into a report line. Exit codes 1 to 0xFF are shown through a fixed table of
 * error texts, the unsafe-line result has a sentence of its own, and every other word is printed
 * in hexadecimal.
 */
#include "runner/run_result.h"

#include <array>

#include "config/record_fields.h"

namespace ktb {

namespace {

// Fixed here rather than taken from the C library, whose texts differ between systems.
constexpr std::array<const char*, 37> kDosErrors = {
    "Error 0",
    "Invalid function number",
    "No such file or directory",
    "Path not found",
    "Too many open files",
    "Permission denied",
    "Bad file number",
    "Memory arena trashed",
    "Not enough memory",
    "Invalid memory block address",
    "Invalid environment",
    "Invalid format",
    "Invalid access code",
    "Invalid data",
    "Bad address",
    "No such device",
    "Attempted to remove current directory",
    "Not same device",
    "No more files",
    "Invalid argument",
    "Arg list too big",
    "Exec format error",
    "Cross-device link",
    "Too many open files",
    "No child processes",
    "Inappropriate I/O control operation",
    "Text file busy",
    "File too large",
    "No space left on device",
    "Illegal seek",
    "Read-only file system",
    "Too many links",
    "Broken pipe",
    "Math argument",
    "Result too large",
    "File already exists",
    "Possible deadlock",
};

}  // namespace

const char* DosErrorText(int number) {
  // The table holds 37 texts, numbered 0 to 36; a negative number or one of 37 and above gives
  // "Unknown error".
  if (number < 0 || number >= static_cast<int>(kDosErrors.size())) return "Unknown error";
  return kDosErrors[static_cast<size_t>(number)];
}

std::string RunResultLine(uint16_t result) {
  if (result == 0) return {};
  // For example, exit code 2 gives " !!! DOS failure: No such file or directory", and exit code
  // 200 gives "Unknown error".
  if (result <= 0xFF) return FormatText(" !!! DOS failure: %s", DosErrorText(result));
  if (result == kRunUnsafeLine) return " !!! Unsafe argument in command line, nothing run !";
  // This covers signals, the missing shell, spawn and redirection failures, and any 0x07nn other
  // than 0x0700. For example, 0x0602 gives " !!! SWAP failure: 0602h".
  return FormatText(" !!! SWAP failure: %04Xh", static_cast<unsigned>(result));
}

}  // namespace ktb

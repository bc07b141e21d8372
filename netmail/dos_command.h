// RunDosCommand: the one way the robot runs an external program (Dos and MDos, Batch and
// MBatch, macros, the packer and unpacker of shell packets).
#pragma once

#include <cstdint>
#include <string_view>

#include "netmail/netmail_run.h"
#include "runner/command_line.h"

namespace ktb {

// The file in the work directory that receives a captured command's output.
inline constexpr std::string_view kCaptureFileName = "#DOSOUT.KTB";

struct DosCommandRun {
  uint16_t result = 0;  // the result word of runner/run_result.h
  bool stop = false;    // the report was cut
};

// Runs the line through the command processor, with the console lent to it. With
// capture, its standard output goes into a fresh capture file and from there into the
// report. A failure's line (" !!! DOS failure: %s" or " !!! SWAP failure: %04Xh") goes
// to the log and, with capture, into the report. The verbose log shows the line with
// secret words masked. workingDir, when not empty, is the command's current directory.
DosCommandRun RunDosCommand(NetmailRun& run, const CommandLine& line, bool capture,
                            std::string_view workingDir = {});

}  // namespace ktb

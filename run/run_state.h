// The state of one run of ktb: created at start-up, kept until the program ends.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "outbound/run_mail.h"
#include "runshare/run_settings.h"

namespace ktb {

class ConfigFiles;

enum class RunMode {
  kNormal,   // no argument: every activity, netmail commands included
  kQuiet,    // "/Q": no netmail scan; InfoNet only on its daily schedule
  kUtility,  // any other argument list: the utility command line, then the finish
};

// At most this many netmail messages are listed for execution.
constexpr size_t kMessageListMax = 10000;

struct RunState {
  RunMode mode = RunMode::kNormal;
  RunSettings settings;  // derived at start-up; every activity reads them from here
  bool newDay = false;
  bool quiet = false;
  std::vector<uint16_t> messageList;

  std::unique_ptr<ConfigFiles> config;
  RunMail mail;  // the netmail base, work message, attaches, message-written flag, outbound

  // The console opens on a terminal only; false keeps it closed whatever the terminal.
  bool consoleOnTerminal = true;

  RunState();
  ~RunState();
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;
};

}  // namespace ktb

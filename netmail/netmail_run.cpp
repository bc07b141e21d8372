#include "netmail/netmail_run.h"

#include "config/config_files.h"
#include "config/general_config.h"

namespace ktb {

NetmailRun::NetmailRun() = default;

void NetmailRun::ConnectReport() {
  ReportSetup setup;
  setup.general = config ? &config->general() : nullptr;
  setup.base = &base;
  setup.messageWritten = messageWritten;
  setup.mainAddress = mainAddress;
  report.Connect(setup);
}

}  // namespace ktb

// The netmail robot's steps of a run: the base opened at the start, the purge of old shell
// packets, the scan, the message loop and AutoPack. The robot's state is made when the base opens and lives as long as the
// activities that share it.
#include <memory>

#include "netmail/netmail_run.h"
#include "netmail/netmail_scan.h"
#include "netmail/shell_packet.h"
#include "run/activities.h"
#include "run/run_state.h"

namespace ktb {

std::shared_ptr<std::unique_ptr<NetmailRun>> AddNetmailActivities(RunActivities& activities) {
  auto netmail = std::make_shared<std::unique_ptr<NetmailRun>>();
  activities.openNetmail = [netmail](RunState& state) {
    *netmail = std::make_unique<NetmailRun>(*state.config, state.settings, state.mail,
                                            state.messageList);
    OpenNetmail(**netmail);
  };
  activities.purgePackets = [](RunState& state) { PurgeOldPackets(*state.config, state.settings); };
  activities.netmailScan = [netmail](RunState&) {
    if (*netmail) NetmailScan(**netmail);
  };
  activities.messageLoop = [netmail](RunState&) {
    if (*netmail) MessageLoop(**netmail);
  };
  activities.autoPack = [netmail](RunState&) {
    if (*netmail) AutoPack(**netmail);
  };
  return netmail;
}

}  // namespace ktb

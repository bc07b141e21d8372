// InfoNet's step of a run: one InfoNet area at a time, answered through the netmail
// robot's state (its report and work message), so it shares the robot's lifetime.
#include <memory>

#include "infonet/infonet_scan.h"
#include "netmail/netmail_run.h"
#include "run/activities.h"

namespace ktb {

void AddInfoNetActivities(RunActivities& activities, std::shared_ptr<std::unique_ptr<NetmailRun>> netmail) {
  activities.infoNet = [netmail](RunState&, int record) {
    if (*netmail) ScanInfoNetArea(**netmail, record);
  };
}

}  // namespace ktb

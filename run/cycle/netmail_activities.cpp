// The netmail robot's steps of a run: the base opened at the start, the scan, and the
// message loop. The netmail state lives as long as the activities that share it.
#include <memory>

#include "netmail/netmail_run.h"
#include "netmail/netmail_scan.h"
#include "run/activities.h"
#include "run/run_state.h"
#include "run/utility.h"

namespace ktb {

namespace {

// The pieces of the run that the robot borrows.
void BorrowRunState(NetmailRun& netmail, RunState& state) {
  netmail.config = state.config.get();
  netmail.mainAddress = state.mainAddress;
  netmail.defaultZone = state.defaultZone;
  netmail.netmailPath = state.netmailPath;
  netmail.programDir = state.programDir;
  netmail.startDir = state.startDir;
  netmail.workDir = state.workDir;
  netmail.outboundKind = state.outboundKind;
  netmail.outboundPath = state.outboundPath;
  netmail.fileAreas = state.fileAreas;
  netmail.bannerLines = BannerLines();
  netmail.messageList = &state.messageList;
  netmail.messageWritten = &state.messageWritten;
}

}  // namespace

std::shared_ptr<NetmailRun> AddNetmailActivities(RunActivities& activities) {
  auto netmail = std::make_shared<NetmailRun>();
  activities.openNetmail = [netmail](RunState& state) {
    BorrowRunState(*netmail, state);
    OpenNetmail(*netmail);
  };
  activities.netmailScan = [netmail](RunState&) { NetmailScan(*netmail); };
  activities.messageLoop = [netmail](RunState&) { MessageLoop(*netmail); };
  return netmail;
}

}  // namespace ktb

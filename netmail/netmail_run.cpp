/*
 * Builds the run object from what the run lends it.
 */
#include "netmail/netmail_run.h"

#include "config/config_files.h"

namespace ktb {

// The report is built over the general configuration list and the run's mail.
NetmailRun::NetmailRun(ConfigFiles& config, const RunSettings& settings, RunMail& mail,
                       std::vector<uint16_t>& messageList)
    : config(config),
      settings(settings),
      mail(mail),
      messageList(messageList),
      report(config.general(), mail) {}

}  // namespace ktb

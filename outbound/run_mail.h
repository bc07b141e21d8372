// What the whole run shares for mail: the netmail base and its work message, the list of
// files attached by message, the flag that a message was written (the Rescan semaphore),
// the main address, and the mailer's outbound. One object, owned by the run state; the
// file echo, the netmail robot and InfoNet all borrow it, and AttachOrRequest hands files
// to the mailer through it.
#pragma once

#include <string>

#include "config/address.h"
#include "config/address_list.h"
#include "msgbase/message.h"
#include "msgbase/message_base.h"
#include "outbound/busy_flag.h"
#include "outbound/outbound.h"

namespace ktb {

// Outbound kinds as start-up decides them.
constexpr char kOutboundBinkley = 'B';
constexpr char kOutboundDBridge = 'D';
constexpr char kOutboundNone = 'N';

struct RunMail {
  address mainAddress;
  char outboundKind = kOutboundNone;
  std::string outboundPath;  // the outbound (BinkleyTerm) or queue (D'Bridge) directory
  BusyWait busyWait;         // for the mailer's busy flag on a node
  FlowFileCache flowFiles;   // what the outbound's flow files list, for the run
  BusyFlags busyFlags;       // the nodes' flags a pass keeps (KeepBusyFlags)

  Message work{kWorkTextCapacity};  // the netmail base's work message
  MessageBase netmail{+1};          // the netmail base (opened by the netmail robot)
  AttachList attaches;              // files attached by message (the scan's and the run's)
  bool messageWritten = false;      // a message was appended to a message base: Rescan

  RunMail() = default;
  RunMail(const RunMail&) = delete;
  RunMail& operator=(const RunMail&) = delete;
};

}  // namespace ktb

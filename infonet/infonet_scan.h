// InfoNet: the file-search requests posted in the InfoNet echomail areas, answered by the
// netmail robot on behalf of a pseudo user with the KINDLY levels; afterwards the area's
// new-file announcements when its interval has passed.
#pragma once

#include <string>

#include "config/address.h"
#include "config/users.h"

namespace ktb {

struct NetmailRun;

// Scans the InfoNet area of INFONET.KTB record `index` for new requests and answers each
// once: a request is marked received before anything else is done with it, and that mark
// is the only record of it. Then announces the area's queued files when it is due and
// notes the day when something was posted. Every outcome goes to the log.
void ScanInfoNetArea(NetmailRun& run, int index);

// The pseudo user a request runs as: the poster's name and address, the KINDLY password,
// levels and limits of the settings, flag P, message flags "N", no administered areas.
UserRecord InfoNetUser(const NetmailRun& run, const std::string& name, const address& orig);

}  // namespace ktb

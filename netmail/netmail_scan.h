// The netmail side of a run: opening the netmail base, the scan that lists the new
// command messages, and the message loop that checks each sender and executes its
// commands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/address.h"
#include "config/users.h"
#include "msgbase/message.h"
#include "netmail/netmail_run.h"

namespace ktb {

// Opens the run's netmail base: the format of the letter MsgBase, at MailPath (and Board
// for Hudson). A letter whose format this program does not have: FatalError kind 1,
// number 13; an open that fails: FatalError kind 2, number 1.
void OpenNetmail(NetmailRun& run);

// The own addresses: the main address, then every Alias that parses (zone defaulted).
std::vector<address> OwnAddresses(const NetmailRun& run);

// Lists the messages to execute into run.messageList and notes the file attaches of
// other programs in run.mail.attaches. The new resume point is kept in run.marker; it is
// written by WriteScanMarker. Returns the number of messages listed.
int NetmailScan(NetmailRun& run);

// Writes a pending scan marker into GENERAL.KTB (after the message loop).
void WriteScanMarker(NetmailRun& run);

// Executes every listed message: marks it received, classifies the sender, answers a
// refused one with a warning, runs the commands of an accepted one, deletes it when
// DelMsg says so. Writes the pending scan marker at its end.
void MessageLoop(NetmailRun& run);

// The sender check of the work message (after FakeNet): fills user and returns whether
// the sender is accepted. Logs and sends warnings 1 and 2 as WarnMsg allows.
// sender is the origin address as the check sees it.
bool ClassifySender(NetmailRun& run, const address& sender, UserRecord& user);

// Warning kinds.
constexpr int kWarnBadPassword = 1;
constexpr int kWarnNotListed = 2;
constexpr int kWarnUndesired = 3;

// Appends warning message kind (1, 2 or 3) to the sender of the work message at the
// given address.
void SendWarning(NetmailRun& run, int kind, const address& destination);

// The sender's class and limits: the "= Type:" log line, and the three console lines.
void ShowUser(const UserRecord& user);
void ShowUserOnConsole(const UserRecord& user);

// The identity text of a message (its MessageFingerprint): 24 lowercase hex digits.
std::string ScanIdentity(const Message& m);

}  // namespace ktb

// Opening the netmail base, the scan for new command messages, and the message loop.
#include "netmail/netmail_scan.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "config/address.h"
#include "config/address_list.h"
#include "config/config_files.h"
#include "config/files.h"
#include "config/general_config.h"
#include "config/record_fields.h"
#include "config/text.h"
#include "config/users.h"
#include "msgbase/attributes.h"
#include "msgbase/message.h"
#include "msgbase/message_base.h"
#include "netmail/interpreter.h"
#include "runshare/robot_message.h"
#include "platform/ascii.h"
#include "platform/path.h"
#include "log/console.h"
#include "log/log.h"

namespace ktb {

namespace {

// The subject text that names an attached file.
constexpr size_t kAttachSubjectMax = 71;

const GeneralConfig& Settings(const NetmailRun& run) { return run.config.general().record(); }

// "KTB" or the AlterName (an empty AlterName names nobody).
bool IsRobotName(const NetmailRun& run, std::string_view name) {
  if (EqualsNoCase(name, "KTB")) return true;
  const std::string& alter = Settings(run).AlterName;
  return !alter.empty() && EqualsNoCase(name, alter);
}

bool HasAttribute(uint16_t attributes, uint16_t bit) { return (attributes & bit) != 0; }

std::string Trimmed(std::string_view text) { return std::string(TrimSpace(text)); }

// Reads the message at the index into the work message; false when it cannot be read
// (a *.MSG base that moved on to another message counts as a failure).
bool ReadAt(MessageBase& base, uint32_t index) {
  return base.GoTo(index) && base.ReadCurrent() && base.current() == index;
}

// The resume point: the index of the message the last scan marked, 0 when none.
uint32_t FindResumePoint(NetmailRun& run) {
  const GeneralConfig& g = Settings(run);
  uint32_t start = 0;
  const std::vector<uint32_t>& numbers = run.mail.netmail.numbers();
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (numbers[i] != g.LastScanNumber) continue;
    const auto index = static_cast<uint32_t>(i + 1);
    if (ReadAt(run.mail.netmail, index) && EqualsNoCase(ScanIdentity(run.mail.work), g.LastScanMark))
      start = index;
  }
  return start;
}

// A file-attach message of another program: its first file goes into the attach list.
void NoteAttach(NetmailRun& run, uint32_t index) {
  if (!ReadAt(run.mail.netmail, index)) return;
  std::string path = Trimmed(std::string_view(run.mail.work.subject).substr(0, kAttachSubjectMax));
  path = path.substr(0, path.find(' '));
  if (path.empty()) return;
  AttachListAdd(run.mail.attaches, run.mail.work.dest, path, static_cast<int32_t>(FilesKilobytes(path)));
}

bool IsOwnAddress(const std::vector<address>& own, const address& a) {
  for (const address& mine : own)
    if (AddressEqual(mine, a)) return true;
  return false;
}

// Whether the message at the index is a command message for this node.
bool IsCommandMessage(NetmailRun& run, uint32_t index, const std::vector<address>& own) {
  if (!ReadAt(run.mail.netmail, index)) return false;
  const Message& m = run.mail.work;
  if (!IsRobotName(run, m.to) || HasAttribute(m.attributes, kMsgReceived)) return false;
  return IsOwnAddress(own, m.dest);
}

// The new resume point, written after the message loop: the last message of the base, or
// the one before the first message another program was still writing (the next run
// takes that one up again). `last` is the index it may reach; it never moves back.
void NoteScanMarker(NetmailRun& run, uint32_t last, uint32_t start) {
  MessageBase& base = run.mail.netmail;
  if (last == 0 || last < start || !base.GoTo(last) || !base.ReadCurrent() || base.current() != last)
    return;
  run.marker.pending = true;
  run.marker.number = run.mail.netmail.CurrentNumber();
  run.marker.mark = ScanIdentity(run.mail.work);
}

// The scan's last progress line, with the final percentage: that of the base's last
// message, also when the scan had nothing left to look at. (The console shows whole
// lines only, so the running percentage of the scan is not shown line by line.)
void ShowScanDone(uint32_t count) {
  const int percent = static_cast<int>(count * 100ULL / (count + 1ULL));
  ConsoleLine(kConsoleMain, FormatText("Scanning NetMail: %3d%%", percent));
}

bool SameNode(const address& a, const address& b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node;
}

// DelMsg for an executed (or refused) message from orig to dest.
bool ShouldDelete(const NetmailRun& run, const address& orig, const address& dest,
                  const UserRecord& user) {
  const char delMsg = Settings(run).DelMsg;
  switch (delMsg) {
    case 'N':
      return false;
    case 'A':
      return true;
    case 'L':
      return SameNode(orig, dest);
    case 'S':
      return user.flag == 'S';
    default: {
      const std::string text = FormatText("DelMsg ERROR --> %c", delMsg);
      LogLine(text);
      ConsoleLine(kConsoleMain, text);
      return false;
    }
  }
}

// Deletes the message at the position when it is still the one executed: the base is
// shared with tossers, which may have changed it meanwhile.
bool DeleteExecuted(NetmailRun& run, uint32_t position, uint32_t number) {
  if (!run.mail.netmail.GoTo(position) || run.mail.netmail.CurrentNumber() != number) {
    LogLine(FormatText("  !!! Msg #%lu not at position %lu any more: not deleted",
                       static_cast<unsigned long>(number), static_cast<unsigned long>(position)));
    return false;
  }
  if (!run.mail.netmail.DeleteCurrent()) {
    LogLine(FormatText("  !!! Error deleting msg #%lu", static_cast<unsigned long>(number)));
    return false;
  }
  return true;
}

// The KINDLY sender: the KINDLY levels and limits, lowered to a listed user's own.
void FillKindlyUser(NetmailRun& run, const address& sender, UserRecord& user) {
  const GeneralConfig& g = Settings(run);
  const Message& m = run.mail.work;
  user = UserRecord{};
  user.address = FormatAddress(sender, 4);
  user.name = m.from;
  user.password = m.subject;
  user.clvl = static_cast<uint8_t>(g.PleaseClvl);
  user.alvl = static_cast<uint8_t>(g.PleaseAlvl);
  user.flag = 'P';
  user.msgFlags = "N";
  user.maxMsg = static_cast<uint16_t>(g.PleaseMsgNum);
  user.maxKb = static_cast<int16_t>(g.PleaseKb);
  UserList& users = run.config.users();
  if (users.FindByLookups(Trimmed(m.from), user.address) < 0) return;
  const UserRecord& stored = users.record();
  user.clvl = std::min(user.clvl, stored.clvl);
  user.alvl = std::min(user.alvl, stored.alvl);
  user.maxMsg = std::min(user.maxMsg, stored.maxMsg);
  user.maxKb = std::min(user.maxKb, stored.maxKb);
  if (stored.flag == 'I' || stored.flag == 'U') user.flag = stored.flag;
}

// Warnings 1 and 3 go to listed users, warning 2 to senders not listed.
bool WarnsListedUser(char warnMsg) { return warnMsg == 'A' || warnMsg == 'P'; }
bool WarnsNotListed(char warnMsg) { return warnMsg == 'A' || warnMsg == 'U'; }

}  // namespace

std::string ScanIdentity(const Message& m) { return MessageFingerprint(m); }

void ShowUser(const UserRecord& user) {
  LogLine(FormatText("= Type: %c - Alvl: %d - Clvl: %d - MaxMsg: %d - MaxKb: %d", user.flag,
                     user.alvl, user.clvl, user.maxMsg, user.maxKb));
}

void ShowUserOnConsole(const UserRecord& user) {
  ConsoleLine(kConsoleMain, FormatText("Type: %c ", user.flag));
  ConsoleLine(kConsoleMain, FormatText("Alvl: %3d - Clvl: %3d", user.alvl, user.clvl));
  ConsoleLine(kConsoleMain, FormatText("MaxMsg: %3d - MaxKb: %3d", user.maxMsg, user.maxKb));
}

std::vector<address> OwnAddresses(const NetmailRun& run) {
  std::vector<address> own{run.mail.mainAddress};
  for (const std::string& alias : Settings(run).Alias) {
    address a;
    if (!alias.empty() && ParseAddressWithZone(a, alias, run.settings.defaultZone)) own.push_back(a);
  }
  return own;
}

void OpenNetmail(NetmailRun& run) {
  const GeneralConfig& g = Settings(run);
  if (!MessageBase::HasFormat(g.MsgBase)) FatalError(1, 13);
  BaseLocation where;
  where.letter = g.MsgBase;
  where.path = run.settings.netmailPath;
  where.board = g.Board;
  where.lastreadName = "KTB";  // whose JAM lastread record gives the first current message
  if (!run.mail.netmail.Open(where, run.mail.work, kKindNet)) FatalError(2, 1);
}

int NetmailScan(NetmailRun& run) {
  const std::vector<address> own = OwnAddresses(run);
  MessageBase& base = run.mail.netmail;
  LogVerbose(FormatText("Scanning netmail.... (%d msgs)", static_cast<int>(base.count())));
  base.SetDefaultZone(static_cast<uint16_t>(run.settings.defaultZone));
  const uint32_t start = FindResumePoint(run);
  ConsoleLine(kConsoleMain, "");
  const uint32_t count = base.count();
  std::vector<uint16_t>& list = run.messageList;
  uint32_t settled = count;  // the messages up to here are whole
  for (uint32_t p = start + 1; p <= count; ++p) {
    MessageSummary summary;
    if (!base.ReadSummary(p, summary)) continue;
    if (IsRobotName(run, summary.from)) continue;  // the robot's own messages
    if (summary.stillWritten) {
      // Executed on half its text it would lose the rest of its commands: left for a
      // later run, with the resume point before it.
      if (settled == count) settled = p - 1;
      LogVerbose(FormatText("Msg #%lu is still being written: left for the next run",
                            static_cast<unsigned long>(base.numbers()[p - 1])));
      continue;
    }
    if (HasAttribute(summary.attributes, kMsgFileAttached)) {
      NoteAttach(run, p);
      continue;
    }
    if (!IsRobotName(run, summary.to) || HasAttribute(summary.attributes, kMsgReceived)) continue;
    if (IsCommandMessage(run, p, own)) list.push_back(static_cast<uint16_t>(p));
  }
  ShowScanDone(count);
  NoteScanMarker(run, settled, start);
  return static_cast<int>(list.size());
}

void WriteScanMarker(NetmailRun& run) {
  if (!run.marker.pending) return;
  GeneralList& general = run.config.general();
  general.record().LastScanNumber = run.marker.number;
  general.record().LastScanMark = run.marker.mark;
  general.WriteRecord(0);
  run.marker.pending = false;
}

void SendWarning(NetmailRun& run, int kind, const address& destination) {
  const GeneralList& general = run.config.general();
  RobotMessage warning;
  warning.to = run.mail.work.from;
  warning.destination = destination;
  warning.replyTo = run.mail.work.msgId;
  warning.subject = "KTB warning !!!";
  warning.attributes = kMsgPrivate | kMsgLocal;
  if (MsgAttrHas(general, 'K')) warning.attributes |= kMsgKillSent;
  if (MsgAttrHas(general, 'X')) warning.extFlags |= kExtXma;
  switch (kind) {
    case kWarnBadPassword:
      warning.text = "Bad password, please contact Sysop !\r";
      break;
    case kWarnNotListed:
      warning.text = FormatText(
          "You're not a regular user of this KTB system: use %s universal password or contact "
          "Sysop !\r",
          general.record().EffectiveKindlyPwd().c_str());
      break;
    default:
      warning.text = "Sorry, you're an UNDESIRED user on this system !";
      break;
  }
  if (!AppendRobotMessage(run.mail, general, warning)) LogLine(" ! Error writing warning message");
}

bool ClassifySender(NetmailRun& run, const address& sender, UserRecord& user) {
  const Message& m = run.mail.work;
  const GeneralConfig& g = Settings(run);
  if (EqualsNoCase(m.subject, g.EffectiveKindlyPwd())) {
    FillKindlyUser(run, sender, user);
    return true;
  }
  UserList& users = run.config.users();
  if (users.FindByLookups(Trimmed(m.from), FormatAddress(sender, 4)) < 0) {
    user = UserRecord{};
    user.flag = 'N';
    LogLine("  ! User must use KINDLY pwd !");
    if (WarnsNotListed(g.WarnMsg)) SendWarning(run, kWarnNotListed, sender);
    return false;
  }
  user = users.record();
  if (user.flag == 'I' || user.flag == 'U') return true;  // refused by the loop
  if (ToUpperAscii(Trimmed(m.subject)) == ToUpperAscii(Trimmed(user.password))) return true;
  // What was typed stays out of the log: it may be another system's password.
  LogLine(" ! Bad password '****' !");
  if (WarnsListedUser(g.WarnMsg)) SendWarning(run, kWarnBadPassword, sender);
  user.flag = 'N';
  return false;
}

void MessageLoop(NetmailRun& run) {
  const GeneralConfig& g = Settings(run);
  MessageBase& base = run.mail.netmail;
  Message& m = run.mail.work;
  uint32_t deleted = 0;
  for (const uint16_t entry : run.messageList) {
    const uint32_t position = entry - deleted;
    if (!ReadAt(base, position)) {
      LogLine(FormatText("  !!! Error reading msg: %lu", static_cast<unsigned long>(position)));
      continue;
    }
    if (!IsRobotName(run, m.to) || HasAttribute(m.attributes, kMsgReceived)) continue;
    const uint32_t number = base.CurrentNumber();
    const std::string origText = FormatAddress(m.orig);
    ConsoleLine(kConsoleMain, FormatText("\nWorking on msg #%lu", static_cast<unsigned long>(number)));
    ConsoleLine(kConsoleMain, "From: " + m.from);
    ConsoleLine(kConsoleMain, "Of: " + origText);
    ConsoleLine(kConsoleMain, "To: " + m.to);
    LogLine(FormatText("* Running msg #%lu from %s of %s to %s", static_cast<unsigned long>(number),
                       m.from.c_str(), origText.c_str(), m.to.c_str()));

    // Received before anything runs: whatever happens next, it never runs again.
    m.attributes |= kMsgReceived;
    if (!base.SetAttributes(position, m.attributes, m.extFlags)) {
      LogLine(FormatText("  !!! Error writing msg: %lu", static_cast<unsigned long>(position)));
      continue;
    }

    if (m.orig.zone < 1) m.orig.zone = static_cast<int16_t>(run.settings.defaultZone);
    if (m.dest.zone < 1) m.dest.zone = static_cast<int16_t>(run.settings.defaultZone);
    m.orig.domain.clear();
    m.dest.domain.clear();
    const address orig = m.orig;  // the commands may reuse the work message
    const address dest = m.dest;

    // A point writing from its fake net is checked as the point of the main address.
    address sender = m.orig;
    const long fakeNet = ParseLong(g.FakeNet);
    const bool fakeNetUsed = fakeNet != 0 && m.orig.zone == run.settings.defaultZone && m.orig.net == fakeNet;
    if (fakeNetUsed) {
      sender = run.mail.mainAddress;
      sender.point = m.orig.node;
    }

    UserRecord user;
    bool accepted = ClassifySender(run, sender, user);
    if (user.flag == 'I') {
      ConsoleLine(kConsoleMain, " ! Ignored !");
      LogLine(" ! Ignored !");
      accepted = false;
    } else if (user.flag == 'U') {
      ConsoleLine(kConsoleMain, "  ! Undesired user !");
      LogLine("  ! Undesired user !");
      if (WarnsListedUser(g.WarnMsg)) SendWarning(run, kWarnUndesired, sender);
      accepted = false;
    }
    if (accepted) {
      ShowUser(user);
      if (fakeNetUsed) LogVerbose("FakeNet used for " + user.address);
      ShowUserOnConsole(user);
      ExecuteMessage(run, user);
      // The run works in the node directory (relative paths of the configuration refer
      // to it); whatever a command did to the current directory ends with the message.
      if (!run.settings.programDir.empty()) ChangeDirectory(run.settings.programDir);
    }

    if (ShouldDelete(run, orig, dest, user) && DeleteExecuted(run, position, number)) ++deleted;
    ConsoleLine(kConsoleMain, "OK");
    LogLine("@ OK");
  }
  WriteScanMarker(run);
}

}  // namespace ktb

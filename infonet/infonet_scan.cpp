#include "infonet/infonet_scan.h"

#include <string>
#include <vector>

#include "config/config_files.h"
#include "config/general_config.h"
#include "config/infonet_areas.h"
#include "config/record_fields.h"
#include "infonet/day_number.h"
#include "infonet/request_lines.h"
#include "infonet/vavavor.h"
#include "log/console.h"
#include "log/log.h"
#include "msgbase/attributes.h"
#include "msgbase/kludges.h"
#include "msgbase/message.h"
#include "msgbase/message_base.h"
#include "netmail/interpreter.h"
#include "netmail/netmail_run.h"
#include "netmail/netmail_scan.h"
#include "platform/ascii.h"
#include "platform/path.h"

namespace ktb {

namespace {

// Where the record's base is. Squish and JAM paths name the base without extension.
BaseLocation LocationOf(const InfoNetArea& area) {
  BaseLocation where;
  where.letter = area.base;
  const char letter = AsciiUpper(area.base);
  where.path = letter == 'S' || letter == 'J' ? StripTrailingSeparators(ToSlashes(area.path))
                                              : WithTrailingSeparator(ToSlashes(area.path));
  where.board = area.board;
  where.lastreadName = "KTB";
  return where;
}

// Reads request k into the area's work message; false when it is not there to be read.
bool ReadRequest(MessageBase& base, uint32_t k) {
  return base.GoTo(k) && base.ReadCurrent() && base.current() == k;
}

// The netmail work message as if the request had come by netmail: the poster's name and
// address, to "KTB", subject "KINDLY", the request's text without its control lines.
void PrepareWorkMessage(NetmailRun& run, Message& request) {
  StripControlLines(request);
  Message& work = run.mail.work;
  work.Clear();
  work.from = request.from;
  work.to = "KTB";
  work.dest = run.mail.mainAddress;
  work.orig = request.orig;
  work.orig.domain.clear();
  work.subject = "KINDLY";
}

// The command lines the request asks for, added to the work message. Their number.
size_t AddCommandLines(NetmailRun& run, const Message& request, RequestKind kind) {
  const std::string text = kind == RequestKind::kZiroze ? ZirozeRequestText(request.subject) : request.text;
  const std::vector<std::string> commands = RequestCommandLines(text);
  for (const std::string& command : commands) AddLine(run.mail.work, command, run.settings.defaultZone);
  return commands.size();
}

void ShowRequester(const UserRecord& user) {
  ShowUser(user);
  ConsoleLine(kConsoleMain, "");
  ConsoleLine(kConsoleMain, "From: " + user.name);
  ConsoleLine(kConsoleMain, "Of: " + user.address);
  ShowUserOnConsole(user);
}

// One request at position k: marked received, then answered when it asks for something.
void AnswerRequest(NetmailRun& run, MessageBase& base, Message& request, uint32_t k) {
  MessageSummary summary;
  if (!base.ReadSummary(k, summary) || summary.stillWritten) return;
  if ((summary.attributes & kMsgReceived) != 0) return;
  const RequestKind kind = ClassifyRequest(summary);
  if (kind == RequestKind::kNone) return;
  if (!ReadRequest(base, k)) {
    LogLine("!!! BAD MSG !!!");
    return;
  }
  // Received before anything else: whatever happens next, it is never looked at again.
  request.attributes |= kMsgReceived;
  if (!base.SetAttributes(k, request.attributes, request.extFlags)) {
    LogLine(FormatText("  !!! Error writing msg: %lu", static_cast<unsigned long>(k)));
    return;
  }
  const address given = request.orig;
  PrepareWorkMessage(run, request);
  Message& work = run.mail.work;
  if (work.orig.net < 1) return;                              // nobody to answer
  if (AddressEqual(work.orig, run.mail.mainAddress)) return;  // our own message
  if (work.orig.zone == 0) work.orig.zone = run.mail.mainAddress.zone;
  LogLine(FormatText("InfoNet: msg from %s (%s)", request.from.c_str(), FormatAddress(given, 5).c_str()));

  if (AddCommandLines(run, request, kind) == 0) {
    LogLine("InfoNet: Empty msg, skipping !");
    return;
  }
  UserRecord user = InfoNetUser(run, work.from, work.orig);
  ShowRequester(user);
  run.infoNetMode = true;
  ExecuteMessage(run, user);
  run.infoNetMode = false;
}

// Announces the area's queued files when its interval has passed, and notes the day.
void AnnounceWhenDue(NetmailRun& run, MessageBase& base, int index, const InfoNetArea& area) {
  const uint16_t today = DayNumber(run.settings.today);
  if (!AnnouncementDue(today, area.lastAnnounceDay, area.days)) return;
  if (!AnnounceArea(run.config, run.settings, run.mail, base, area.name)) return;
  InfoNetList& list = run.config.infoNet();
  if (list.ReadRecord(index) < 0) return;
  list.record().lastAnnounceDay = today;
  list.WriteRecord(index);
}

}  // namespace

UserRecord InfoNetUser(const NetmailRun& run, const std::string& name, const address& orig) {
  const GeneralConfig& g = run.config.general().record();
  UserRecord user;
  user.address = FormatAddress(orig, 5);
  user.name = name;
  user.password = "KINDLY";
  user.alvl = static_cast<uint8_t>(g.PleaseAlvl);
  user.clvl = static_cast<uint8_t>(g.PleaseClvl);
  user.flag = 'P';
  user.maxMsg = static_cast<uint16_t>(g.PleaseMsgNum);
  user.maxKb = static_cast<int16_t>(g.PleaseKb);
  user.msgFlags = "N";
  return user;
}

void ScanInfoNetArea(NetmailRun& run, int index) {
  InfoNetList& list = run.config.infoNet();
  if (list.ReadRecord(index) < 0) return;
  const InfoNetArea area = list.record();
  LogLine(FormatText("Infonet: working on area %s", area.name.c_str()));
  if (!MessageBase::HasFormat(area.base)) {
    LogLine("  !!! Error in InfoNet cfg !!!");
    return;
  }
  Message request(kWorkTextCapacity);
  MessageBase base(+1);
  base.SetDefaultZone(static_cast<uint16_t>(run.settings.defaultZone));
  if (!base.Open(LocationOf(area), request, kKindEcho)) {
    LogLine("  !!! Can't open InfoNet msg area !!!");
    return;
  }
  const uint32_t n = base.count();
  LogLine(FormatText("InfoNet: Scanning %d msgs", static_cast<int>(n)));
  for (uint32_t k = 1; k <= n; ++k) AnswerRequest(run, base, request, k);
  AnnounceWhenDue(run, base, index, area);
  base.Close();
}

}  // namespace ktb

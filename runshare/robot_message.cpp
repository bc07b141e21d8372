#include "runshare/robot_message.h"

#include <string_view>

#include "config/datestamp.h"
#include "config/general_config.h"
#include "config/script.h"
#include "msgbase/kludges.h"
#include "msgbase/message.h"
#include "config/record_fields.h"
#include "outbound/run_mail.h"

namespace ktb {

namespace {

// Room beside the collected text for the title line and what the base adds when it
// writes the message: the kludge lines (INTL, FMPT, TOPT, FLAGS, MSGID, REPLY with
// domains, CHRS) and the tear line. A message short of room silently loses the last of
// them, and a netmail without INTL or its tear line is a broken one.
constexpr uint32_t kTitleRoom = 1024;

}  // namespace

bool MsgAttrHas(const GeneralList& general, char letter) {
  return general.record().MsgAttr.find(letter) != std::string::npos;
}

std::string ReportTitleLine(const GeneralList& general) {
  const GeneralConfig& g = general.record();
  return FormatText(" + KTB V%s (%s) of %s (%s) +", std::string(kVersionText).c_str(),
                    g.Sysop.c_str(), g.Owner.c_str(), g.Address.c_str());
}

bool AppendRobotMessage(RunMail& mail, const GeneralList& general, const RobotMessage& message) {
  const address& mainAddress = mail.mainAddress;
  // Sized to the text: a long line never overruns the part.
  Message m(static_cast<uint32_t>(message.text.size()) + kTitleRoom);
  SetField(m.from, "KTB", kFromSize);
  SetField(m.to, message.to, kToSize);
  SetField(m.subject, message.subject, kSubjectSize);
  m.orig = mainAddress;
  m.dest = message.destination;
  m.attributes = message.attributes;
  m.extFlags = message.extFlags;
  m.date = DateStampNow();
  MessageIdAssign(m.msgId, mainAddress);
  m.replyId = message.replyTo;
  SetField(m.tearLine, "KTB V" + std::string(kVersionText), kTearLineSize);
  AddLine(m, ReportTitleLine(general));
  m.text.append(message.text);
  if (!mail.netmail.AppendMessage(m)) return false;
  mail.messageWritten = true;
  return true;
}

}  // namespace ktb

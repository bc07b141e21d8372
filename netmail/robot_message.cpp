#include "netmail/robot_message.h"

#include <string_view>

#include "config/datestamp.h"
#include "config/general_config.h"
#include "config/script.h"
#include "msgbase/kludges.h"
#include "msgbase/message.h"
#include "msgbase/message_base.h"
#include "netmail/report.h"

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

bool AppendRobotMessage(MessageBase& base, const GeneralList& general, const address& mainAddress,
                        const RobotMessage& message) {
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
  return base.AppendMessage(m);
}

}  // namespace ktb

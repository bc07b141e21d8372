/*
 * Collects what the robot says about one message and sends it as netmail parts through
 * AppendRobotMessage. Begin sets the addressee, ReportLine or Line feed text, and Finish closes
 * the report. WriteReportPart is where every part leaves, taking its subject, attributes and
 * extended flags from the private helpers. Reset clears text_, parts_, cut_ and number_ for the
 * next message.
 */
#include "netmail/report.h"

#include "config/general_config.h"
#include "config/record_fields.h"
#include "config/script.h"
#include "msgbase/attributes.h"
#include "msgbase/kludges.h"
#include "msgbase/message.h"
#include "outbound/run_mail.h"
#include "runshare/robot_message.h"
#include "log/console.h"
#include "log/log.h"

namespace ktb {

void Report::Reset() {
  addressee_ = ReportAddressee{};
  hasAddressee_ = false;
  text_.clear();
  parts_ = 0;
  cut_ = false;
  number_ = 0;
}

void Report::Begin(const ReportAddressee& addressee) {
  Reset();
  addressee_ = addressee;
  hasAddressee_ = true;
}

bool Report::ReportLine(std::string_view text) {
  ConsoleLine(kConsoleReport, text);
  if (cut_) return true;
  text_.append(text);
  text_.push_back('\r');
  if (text_.size() <= kReportPartThreshold) return false;
  // The cut comes when this would be part maxMsg + 1 counted from one. E.g. maxMsg 2: parts_ 0 and
  // 1 end with >>Continue, and at parts_ 2 (3 > 2) the third part ends with >>Cutting!, so at most
  // maxMsg + 1 parts go out; maxMsg 0 cuts at the first.
  if (parts_ + 1 > addressee_.maxMsg) {
    cut_ = true;
    text_.append(kReportCutting);
  } else {
    text_.append(kReportContinue);
  }
  text_.push_back('\r');
  return WriteReportPart();
}

bool Report::Finish() {
  cut_ = true;
  return WriteReportPart();
}

std::string Report::Subject() {
  // Only the first part of a report draws a number: ReportCount is raised and stored in record 0,
  // and later parts reuse number_. The second number is parts_ before this write, so the first
  // part reads (n/0) and the second (n/1).
  if (parts_ == 0) {
    GeneralList& general = general_;
    ++general.record().ReportCount;
    general.WriteRecord(0);
    number_ = general.record().ReportCount;
  }
  return FormatText("KTB report message. (%ld/%d)", static_cast<long>(number_), parts_);
}

uint16_t Report::Attributes() const {
  uint16_t attributes = kMsgPrivate | kMsgLocal;
  uint16_t unused = 0;
  // Only the crash and hold letters reach the attribute word.
  ParseMsgFlagLetters(addressee_.msgFlags, attributes, unused);
  if (MsgAttrHas(general_, 'K')) attributes |= kMsgKillSent;
  return attributes;
}

uint16_t Report::ExtFlags() const {
  uint16_t unused = 0;
  uint16_t extFlags = 0;
  ParseMsgFlagLetters(addressee_.msgFlags, unused, extFlags);
  if (MsgAttrHas(general_, 'X')) extFlags |= kExtXma;
  return extFlags;
}

bool Report::WriteReportPart() {
  const bool closed = cut_;
  if (cut_) {
    text_.append(kReportEnd);
    text_.push_back('\r');
  }
  if (!hasAddressee_) {
    // Nobody to send it to: a report of an activity that has no sender.
    text_.clear();
    return closed;
  }
  const std::string subject = Subject();
  LogVerbose("] Writing " + subject);

  RobotMessage part;
  part.to = addressee_.name;
  part.destination = addressee_.destination;
  part.replyTo = addressee_.replyTo;
  part.subject = subject;
  part.attributes = Attributes();
  part.extFlags = ExtFlags();
  // text_ is moved into the part, so it is cleared afterwards to leave it defined and empty. A
  // failed append is only logged and still counts as a part.
  part.text = std::move(text_);
  if (!AppendRobotMessage(mail_, general_, part))
    LogLine(" ! Error writing report part: " + SanitizeLogText(subject));
  ++parts_;
  text_.clear();
  return closed;
}

}  // namespace ktb

// The messages the robot writes to a sender (report parts and warnings): from "KTB" on
// the main address, with the title line, a new MSGID and the tear line "KTB V3.10".
#pragma once

#include <cstdint>
#include <string>

#include "config/address.h"
#include "config/message_id.h"

namespace ktb {

class GeneralList;
struct RunMail;

struct RobotMessage {
  std::string to;        // the sender name of the message being executed
  address destination;
  MessageId replyTo;     // the MSGID of the message being executed
  std::string subject;
  uint16_t attributes = 0;
  uint16_t extFlags = 0;
  std::string text;      // lines ended by CR, after the title line
};

// Appends the message to the run's netmail base, from the main address, and marks that a
// message was written. False when the base refuses it.
bool AppendRobotMessage(RunMail& mail, const GeneralList& general, const RobotMessage& message);

// The title line of reports and warnings, without its line end:
// " + KTB V3.10 (<Sysop>) of <Owner> (<Address>) +".
std::string ReportTitleLine(const GeneralList& general);

// MsgAttr holds the letter ('K' kill/sent, 'X' XMA).
bool MsgAttrHas(const GeneralList& general, char letter);

}  // namespace ktb

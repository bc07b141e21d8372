// What every message-base harness does with the files it was given: open the base as
// netmail and as echomail, read every header and message, then append, rewrite, change
// attributes and delete as the robot does, and read everything again.
#pragma once

#include <cstdint>

#include "msgbase/kludges.h"
#include "msgbase/message.h"
#include "msgbase/message_base.h"

namespace ktb::fuzz {

inline void ReadEveryMessage(MessageBase& base) {
  for (uint32_t i = 1; i <= base.count(); ++i) {
    MessageSummary summary;
    base.ReadSummary(i, summary);
    if (base.GoTo(i) && base.ReadCurrent()) MessageFingerprint(*base.work());
  }
}

// A report as the robot writes it.
inline Message RobotReport() {
  Message m;
  m.from = "KTB";
  m.to = "Fuzz Sender";
  m.subject = "KTB report message. (1/0)";
  m.date.year = 2024;
  m.date.month = 2;
  m.date.day = 29;
  m.orig = {2, 332, 100, 0, ""};
  m.dest = {2, 332, 200, 1, ""};
  m.attributes = 0x0101;
  m.msgId.addr = m.orig;
  m.msgId.seq = 0x12345678;
  m.tearLine = "KTB V3.10";
  AddLine(m, ">Files $FILES");
  AddLine(m, "C:\\TEMP\\A.ZIP backslashes");
  return m;
}

inline void ExerciseBase(const BaseLocation& where, uint8_t kind) {
  Message work;
  MessageBase base;
  if (!base.Open(where, work, kind)) return;
  ReadEveryMessage(base);
  Message report = RobotReport();
  base.AppendMessage(report);
  if (base.count() > 0 && base.GoTo(1) && base.ReadCurrent()) {
    base.SetAttributes(base.current(), work.attributes | 0x0004, work.extFlags);
    base.RewriteCurrent();
  }
  ReadEveryMessage(base);
  if (base.count() > 1 && base.GoTo(2)) base.DeleteCurrent();
  base.Close();
  // What was written opens and reads again.
  if (base.Open(where, work, kind)) ReadEveryMessage(base);
}

}  // namespace ktb::fuzz

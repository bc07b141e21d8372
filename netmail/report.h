// The report: everything the robot says back to one sender about one message, collected
// and sent as numbered netmail parts "KTB report message. (%ld/%d)".
//
// Lines are collected until more than kReportPartThreshold characters are held; then a
// part is written, ending with ">>Continue", or with ">>Cutting!" once the sender's
// MaxMsg parts are used up. The interpreter finishes every report with ">>EndReport".
// The report implements LineSink, so file listings and file operations write into it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/address.h"
#include "config/message_id.h"
#include "fileareas/line_sink.h"

namespace ktb {

class GeneralList;
struct RunMail;

// A part is written as soon as the collected text passes this many characters.
constexpr size_t kReportPartThreshold = 7500;

inline constexpr std::string_view kReportContinue = ">>Continue";
inline constexpr std::string_view kReportCutting = ">>Cutting!";
inline constexpr std::string_view kReportEnd = ">>EndReport";

// Who the report of the current message goes to, and the sender's limits.
struct ReportAddressee {
  std::string name;      // "to": the sender name of the message being executed
  address destination;   // the origin address of the message being executed
  MessageId replyTo;     // the MSGID of the message being executed
  std::string msgFlags;  // the user's MsgFlags (C H D I, either case; others add nothing)
  int maxMsg = 0;        // the user's MaxMsg: parts beyond MaxMsg + 1 are cut
};

class Report : public LineSink {
 public:
  // general: ReportCount, Sysop, Owner, Address, MsgAttr. The parts go into the run's
  // netmail base from the main address, and set its message-written flag.
  Report(GeneralList& general, RunMail& mail) : general_(general), mail_(mail) {}
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // Empties the report for the next message: part counter 0, not cut, no text, and no
  // addressee (a report without one never writes a part: nothing goes astray when an
  // activity that has no sender says something).
  void Reset();
  // Reset, then the report goes to this sender.
  void Begin(const ReportAddressee& addressee);
  bool hasAddressee() const { return hasAddressee_; }

  // One line (without a line end) into the report window and, unless the report is cut,
  // into the collected text; writes a part when one is due. Returns the stop flag: true
  // when the report is cut and the caller must say nothing more. Lines of any length are
  // safe.
  bool ReportLine(std::string_view text);
  // Writes the collected text as the next part (with ">>EndReport" when cut). Returns
  // true when this part closed the report.
  bool WriteReportPart();
  // The end of a message: cut, then the last part with ">>EndReport".
  bool Finish();

  // LineSink: the same as ReportLine.
  bool Line(std::string_view text) override { return ReportLine(text); }

  bool cut() const { return cut_; }
  int parts() const { return parts_; }
  const std::string& collected() const { return text_; }
  const ReportAddressee& addressee() const { return addressee_; }
  // The report number of the current report (0 before its first part was written).
  uint32_t number() const { return number_; }

 private:
  std::string Subject();
  uint16_t Attributes() const;
  uint16_t ExtFlags() const;

  GeneralList& general_;
  RunMail& mail_;
  ReportAddressee addressee_;
  bool hasAddressee_ = false;
  std::string text_;
  int parts_ = 0;
  bool cut_ = false;
  uint32_t number_ = 0;
};

}  // namespace ktb

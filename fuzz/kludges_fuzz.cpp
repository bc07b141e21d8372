// Message text lines: kludges (INTL, FMPT, TOPT, FLAGS, MSGID, REPLY, PID, CHRS, FDN),
// tear and origin lines, the charset import and export, and the regeneration of the
// control lines for a write. Input: byte 0 the kind, byte 1 the text capacity, then the
// lines (CR or LF ended).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "msgbase/kludges.h"
#include "msgbase/message.h"

namespace {

void CheckText(const ktb::Message& m) {
  if (m.text.size() >= m.textCapacity) ktb::fuzz::Fail("text past its capacity");
  if (m.text.find('\0') != std::string::npos) ktb::fuzz::Fail("NUL in the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ktb::fuzz::QuietLog();
  const uint8_t kind = static_cast<uint8_t>(data[0] % 3);
  // From a short report's room up to past the work message's.
  const uint32_t capacity = 16 + uint32_t{data[1]} * 40;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  ktb::Message m(capacity);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    ktb::AddLine(m, text.substr(start, end - start), data[1] & 1 ? 2 : 0);
    CheckText(m);
    start = end + 1;
  }
  ktb::MessageFingerprint(m);
  ktb::FormatCharset(m);

  ktb::Message written = m;
  ktb::StripControlLines(written);
  CheckText(written);
  ktb::ToExportForm(written);
  const bool fits = ktb::WriteKludges(written, kind, (data[0] & 4) != 0);
  CheckText(written);
  ktb::FromExportForm(written);
  CheckText(written);
  if (fits) {
    // What was written reads back as a message again.
    ktb::Message back(capacity + 1024);
    size_t at = 0;
    while (at < written.text.size()) {
      size_t end = written.text.find('\r', at);
      if (end == std::string::npos) end = written.text.size();
      ktb::AddLine(back, std::string_view(written.text).substr(at, end - at));
      at = end + 1;
    }
    CheckText(back);
  }
  ktb::Message inserted = m;
  ktb::InsertLine(inserted, text.substr(0, 200), data[1]);
  CheckText(inserted);
  return 0;
}

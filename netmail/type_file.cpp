#include "netmail/type_file.h"

#include <vector>

#include "platform/file.h"

namespace ktb {

namespace {

constexpr char kCtrlZ = 26;
constexpr size_t kChunk = 16384;

// The first byte to show: offsets past the end show nothing, offsets before the start
// start at the start.
uint64_t StartOffset(int64_t offset, uint64_t size) {
  if (offset >= 0) return static_cast<uint64_t>(offset);
  const uint64_t back = static_cast<uint64_t>(-(offset + 1)) + 1;
  return back >= size ? 0 : size - back;
}

// Collects a line's characters and hands out pieces of at most kTypeLineMax characters.
class PieceWriter {
 public:
  explicit PieceWriter(LineSink& sink) : sink_(sink) {}
  // False once the sink is full.
  bool Add(char c) {
    if (c == '\n') return Flush();
    if (piece_.size() == kTypeLineMax && !Flush()) return false;
    piece_ += c;
    return true;
  }
  // The last line when the text does not end with a line end.
  bool Finish() { return piece_.empty() || Flush(); }

 private:
  bool Flush() {
    const bool full = sink_.Line(CleanTypeLine(piece_));
    piece_.clear();
    return !full;
  }
  LineSink& sink_;
  std::string piece_;
};

}  // namespace

std::string CleanTypeLine(std::string_view piece) {
  std::string out;
  out.reserve(piece.size());
  for (char ch : piece) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\t') {
      out += ' ';
    } else if (c <= 12) {
      continue;
    } else if (c == '\r') {
      out += '\r';
    } else if (c < 32 || c > 126) {
      out += ' ';
    } else {
      out += ch;
    }
  }
  return out;
}

TypeResult TypeFile(std::string_view path, int64_t offset, LineSink& sink) {
  File file = File::Open(path, OpenMode::kRead);
  if (!file) return TypeResult::kCannotOpen;
  const uint64_t size = file.Size().value_or(0);
  uint64_t pos = StartOffset(offset, size);
  PieceWriter writer(sink);
  std::vector<char> buf(kChunk);
  bool pendingCr = false;  // a CR whose next byte decides: CR LF is one line end
  for (;;) {
    const ssize_t n = file.ReadAtMost(pos, buf.data(), buf.size());
    if (n <= 0) break;
    pos += static_cast<uint64_t>(n);
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[static_cast<size_t>(i)];
      if (pendingCr) {
        pendingCr = false;
        if (c != '\n' && !writer.Add('\r')) return TypeResult::kStopped;
      }
      if (c == kCtrlZ) return writer.Finish() ? TypeResult::kDone : TypeResult::kStopped;
      if (c == '\r') {
        pendingCr = true;
        continue;
      }
      if (!writer.Add(c)) return TypeResult::kStopped;
    }
  }
  if (pendingCr && !writer.Add('\r')) return TypeResult::kStopped;
  return writer.Finish() ? TypeResult::kDone : TypeResult::kStopped;
}

bool TypeFileToReport(Report& report, std::string_view path, int64_t offset) {
  switch (TypeFile(path, offset, report)) {
    case TypeResult::kCannotOpen:
      return report.ReportLine(" Can't open file !");
    case TypeResult::kStopped:
      return true;
    case TypeResult::kDone:
      break;
  }
  return report.cut();
}

}  // namespace ktb

#include "platform/textfile.h"

namespace ktb {

namespace {

constexpr size_t kReadBlock = 1 << 16;
constexpr char kCtrlZ = 26;

void DropOneCr(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace

TextReader::TextReader(std::string_view path) : file_(File::Open(path, OpenMode::kRead)) {
  eof_ = !file_.ok();
}

// Appends the next block of the file to the buffer, first dropping what was consumed.
// At the end of the file, on a read error, or at a Ctrl-Z the text ends (eof_).
bool TextReader::Fill() {
  if (eof_) return false;
  if (pos_ > 0) {
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  const size_t old = buf_.size();
  buf_.resize(old + kReadBlock);
  const ssize_t r = file_.Read(buf_.data() + old, kReadBlock);
  const size_t got = r > 0 ? static_cast<size_t>(r) : 0;
  buf_.resize(old + got);
  if (got == 0) {
    eof_ = true;
    return false;
  }
  // A short block is the end of the file (Read fills the block unless the file ends).
  if (got < kReadBlock) eof_ = true;
  const size_t z = buf_.find(kCtrlZ, old);
  if (z != std::string::npos) {
    buf_.resize(z);  // the text ends at the first Ctrl-Z
    eof_ = true;
  }
  return true;
}

bool TextReader::ReadLine(std::string& line) {
  size_t scan = pos_;
  for (;;) {
    const size_t nl = buf_.find('\n', scan);
    if (nl != std::string::npos) {
      line.assign(buf_, pos_, nl - pos_);
      pos_ = nl + 1;
      DropOneCr(line);
      return true;
    }
    scan = buf_.size();
    const size_t consumed = pos_;
    if (!Fill()) break;
    scan -= consumed;  // Fill moved the unread rest to the front
  }
  if (pos_ >= buf_.size()) return false;
  // The last line has no line end.
  line.assign(buf_, pos_, std::string::npos);
  pos_ = buf_.size();
  DropOneCr(line);
  return true;
}

std::optional<std::vector<std::string>> ReadTextLines(std::string_view path) {
  TextReader reader(path);
  if (!reader.ok()) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(std::move(line));
  return lines;
}

std::string JoinDosLines(const std::vector<std::string>& lines) {
  size_t total = 0;
  for (const std::string& l : lines) total += l.size() + 2;
  std::string out;
  out.reserve(total);
  for (const std::string& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

bool WriteTextLines(std::string_view path, const std::vector<std::string>& lines, unsigned mode_bits) {
  return WriteFileAtomic(path, JoinDosLines(lines), mode_bits);
}

}  // namespace ktb

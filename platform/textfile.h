// DOS text files: lines end in CR LF; a Ctrl-Z ends the text. Lines of any length are
// read whole; writers put CR LF explicitly.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace ktb {

// Reads one line at a time: splits at LF, drops one CR before it, stops at the first
// Ctrl-Z (26). Bytes above 127 pass through unchanged. A last line without a line end is
// still a line; a read error ends the text as the end of the file does.
class TextReader {
 public:
  explicit TextReader(std::string_view path);
  bool ok() const { return file_.ok(); }
  // False at the end of the text.
  bool ReadLine(std::string& line);

 private:
  bool Fill();
  File file_;
  std::string buf_;
  size_t pos_ = 0;
  bool eof_ = false;
};

// The whole text as lines; std::nullopt when the file cannot be opened.
std::optional<std::vector<std::string>> ReadTextLines(std::string_view path);

// Each line followed by CR LF.
std::string JoinDosLines(const std::vector<std::string>& lines);

// Writes the lines with CR LF, atomically (temporary file and rename).
bool WriteTextLines(std::string_view path, const std::vector<std::string>& lines,
                    unsigned mode_bits = 0644);

}  // namespace ktb

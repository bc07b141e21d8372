// Splits stored message text into lines for AddLine, the way every format stores it: CR
// ends a line, LF and soft returns (0x8D) are dropped, a NUL ends the text of its line,
// and a line without CR is handed on in pieces of 100 characters.
#pragma once

#include <string>
#include <string_view>

#include "msgbase/message.h"

namespace ktb {

constexpr size_t kTextPieceLength = 100;
constexpr char kSoftReturn = '\x8D';

class MessageTextReader {
 public:
  explicit MessageTextReader(Message& m, int defaultZone = 0) : m_(m), defaultZone_(defaultZone) {}

  void Feed(std::string_view bytes);
  // The end of the stored text ends a line that has begun.
  void Finish();

 private:
  void EndLine();

  Message& m_;
  int defaultZone_;
  std::string line_;
  bool begun_ = false;    // something of the current line was read
  bool cutOff_ = false;   // a NUL ended the line's text
};

}  // namespace ktb

/*
 * Feed may be called any number of times with pieces of the text, then Finish once; each finished
 * line goes to AddLine on the message.
 */
#include "msgbase/text_reader.h"

#include "msgbase/kludges.h"

namespace ktb {

void MessageTextReader::Feed(std::string_view bytes) {
  for (char c : bytes) {
    if (c == '\n' || c == kSoftReturn) continue;
    if (c == kLineEnd) {
      EndLine();
      continue;
    }
    begun_ = true;
    if (c == '\0') {
      cutOff_ = true;
      continue;
    }
    if (cutOff_) continue;
    line_.push_back(c);
    // Long lines go on through AppendText, not AddLine: 250 characters without CR give two pieces
    // of 100, then 50 when the line ends.
    if (line_.size() == kTextPieceLength) {
      AppendText(m_, line_);
      line_.clear();
    }
  }
}

void MessageTextReader::Finish() {
  if (begun_) EndLine();
}

void MessageTextReader::EndLine() {
  AddLine(m_, line_, defaultZone_);
  line_.clear();
  begun_ = false;
  cutOff_ = false;
}

}  // namespace ktb

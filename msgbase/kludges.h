// Message text: lines entering the text with their kludges, tear and origin lines
// recognised; the removal and regeneration of those control lines around a write; and
// the charset conversions of the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/message.h"

namespace ktb {

constexpr char kKludgeMark = '\x01';
constexpr char kLineEnd = '\r';
// Pieces longer than this are cut by AppendText.
constexpr size_t kMaxAppendPiece = 1000;

// Recognises the line (kludges after ^A, "--- ", " * Origin: "), stores what it names
// in the message, and appends the line through the charset import with a CR. A line too
// long for the text is cut so that its CR still fits; nothing goes past the capacity.
void AddLine(Message& m, std::string_view line, int defaultZone = 0);

// Appends a piece of text without a line end, translated by the charset import; at most
// kMaxAppendPiece characters of it, never more than the text has room for.
void AppendText(Message& m, std::string_view piece);

// Removes every line starting with ^A, "--- ", " * Origin: " or "SEEN-BY:", and every
// line that is just "---".
void StripControlLines(Message& m);

// Before a write: level 0 texts lose their codes from 0x80 to the 7-bit replacements (for
// good); level 1 texts go to their national 7-bit form until FromExportForm.
void ToExportForm(Message& m);
void FromExportForm(Message& m);

// Regenerates the kludge lines at the front of the text (unless the format keeps them in
// header subfields), and the tear line and, for echomail, the origin line at its end.
// False, and the text unchanged, when the text with all of them would not fit its
// capacity: no control line is ever dropped on its own.
[[nodiscard]] bool WriteKludges(Message& m, uint8_t kind, bool kludgesInSubfields);

// Inserts the line and a CR at the position (cut to the text's length). False, and the
// text unchanged, when the line and its CR do not fit.
bool InsertLine(Message& m, std::string_view line, size_t position);

// A CHRS or CHARSET kludge (the text after ^A): sets the charset level and index.
void ParseCharset(Message& m, std::string_view kludge);
// "CHRS: <name> <level>" for the message's charset; empty for level 0. A MAC or LATIN-1
// text has been imported into the IBM PC set, so it is labelled IBMPC.
std::string FormatCharset(const Message& m);

}  // namespace ktb

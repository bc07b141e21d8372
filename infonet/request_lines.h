// What an InfoNet request asks for: which messages of an echomail area are requests, and
// the Search and SSearch command lines made from their words. Everything here is pure text
// work, so the rules can be checked without a message base.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ktb {

struct MessageSummary;

enum class RequestKind {
  kNone,    // not a request
  kZiroze,  // to "ZIROZE": the words are in the subject
  kSearch,  // subject "SEARCH": the words are the lines of the text
};

// A search word is longer than this: the line is skipped.
constexpr size_t kMaxSearchWord = 30;
// An ZIROZE subject gives at most this many words; the rest are ignored.
constexpr size_t kMaxZirozeWords = 30;

// To "ZIROZE" wins over subject "SEARCH"; both compared without regard to case.
RequestKind ClassifyRequest(std::string_view to, std::string_view subject);
RequestKind ClassifyRequest(const MessageSummary& summary);

// The request lines of an ZIROZE subject: its words (split at every blank, empty words
// dropped, at most kMaxZirozeWords), each followed by a carriage return.
std::string ZirozeRequestText(std::string_view subject);

// The command lines of a request text (lines ended by CR): a line that begins with a
// blank is quoted text and skipped; otherwise it is trimmed and skipped when empty,
// longer than kMaxSearchWord, or still holding white space. "/word" gives
// "SSearch word", any other word "Search word". Lines are measured where they lie, so a
// line of any length costs nothing.
std::vector<std::string> RequestCommandLines(std::string_view text);

}  // namespace ktb

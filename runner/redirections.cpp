#include "runner/redirections.h"

#include <string_view>

namespace ktb {

namespace {

// DOS's separators, without '/': here it separates directories inside a name.
bool IsNameSeparator(char c) {
  return std::string_view(";,=+\"[]|<> \t").find(c) != std::string_view::npos;
}

// The redirection at text[pos] ('<' or '>'); pos moves past its name.
bool TakeRedirection(std::string_view text, size_t& pos, Redirections& r) {
  Redirection* target = &r.in;
  bool append = false;
  if (text[pos++] == '>') {
    target = &r.out;
    if (pos < text.size() && text[pos] == '&') {
      target = &r.err;
      ++pos;
    }
    if (pos < text.size() && text[pos] == '>') {
      append = true;
      ++pos;
    }
  }
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  const size_t start = pos;
  while (pos < text.size() && !IsNameSeparator(text[pos])) ++pos;
  if (pos == start || target->set) return false;
  target->set = true;
  target->append = append;
  target->name = std::string(text.substr(start, pos - start));
  return true;
}

}  // namespace

bool ParseRedirections(CommandLine& line, Redirections& redirections) {
  QuoteTracker tracker;
  for (CommandPiece& piece : line.pieces()) {
    if (piece.substituted) continue;  // a quoted word leaves the quoting as it found it
    const std::string_view text = piece.text;
    std::string kept;
    size_t pos = 0;
    while (pos < text.size()) {
      const char c = text[pos];
      if ((c == '<' || c == '>') && tracker.AtPlain()) {
        if (!TakeRedirection(text, pos, redirections)) return false;
        continue;
      }
      tracker.Feed(c);
      kept += c;
      ++pos;
    }
    piece.text = std::move(kept);
  }
  return true;
}

}  // namespace ktb

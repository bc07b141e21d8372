/*
 * Turns a CommandLine into the text handed to the shell. Fixed text is fed, one character at a
 * time, to a QuoteTracker, and substituted text is never fed to it. When a substituted piece comes
 * up, the tracker's context picks the quoting that keeps the word one literal word: ShellQuote
 * outside quotes, SingleQuotedBody inside '...', and DoubleQuoted inside "...". ParseRedirections
 * walks the same pieces with its own tracker.
 */
#include "runner/command_line.h"

namespace ktb {

namespace {

// Tab is allowed, while DEL and every byte below 32 counts as a control character; the unsigned
// cast makes bytes of 128 and above pass rather than compare as negative.
bool IsControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u < 32 && c != '\t') || u == 127;
}

bool HasLineEnd(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool HasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// Inside "...": only \ $ ` and " are special.
std::string DoubleQuoted(std::string_view word) {
  std::string out;
  for (char c : word) {
    if (c == '\\' || c == '$' || c == '`' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

// Inside '...': nothing is special but the closing quote.
std::string SingleQuotedBody(std::string_view word) {
  std::string out;
  for (char c : word) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out;
}

}  // namespace

// Fixed text is appended to the last piece when that piece is fixed, but a substituted word always
// gets a piece of its own, so adjacent words stay apart.
CommandLine& CommandLine::Fixed(std::string_view text) {
  if (!pieces_.empty() && !pieces_.back().substituted) {
    pieces_.back().text.append(text);
  } else {
    pieces_.push_back({std::string(text), false, false});
  }
  return *this;
}

CommandLine& CommandLine::Substituted(std::string_view word, bool secret) {
  pieces_.push_back({std::string(word), true, secret});
  return *this;
}

bool CommandLine::HasSubstituted() const {
  for (const CommandPiece& p : pieces_)
    if (p.substituted) return true;
  return false;
}

std::string ShellQuote(std::string_view word) { return "'" + SingleQuotedBody(word) + "'"; }

void QuoteTracker::Feed(char c) {
  // The dollar flag lasts one character only, and it is cleared before the escape check, so "\$("
  // never counts as a substitution.
  const bool wasDollar = dollar_;
  dollar_ = false;
  if (escaped_) {
    escaped_ = false;
    return;
  }
  switch (context_) {
    // Inside single quotes a backslash escapes nothing; only the closing quote changes state.
    case Context::kSingle:
      if (c == '\'') context_ = Context::kPlain;
      return;
    case Context::kPlain:
      if (c == '\'') {
        if (wasDollar) expansion_ = true;  // $'...' is a quoting of its own in bash
        context_ = Context::kSingle;
        return;
      }
      // Outside quotes, every character except the single quote is handled as it is inside double
      // quotes.
      [[fallthrough]];
    case Context::kDouble:
      if (c == '\\') {
        escaped_ = true;
      } else if (c == '"') {
        context_ = context_ == Context::kDouble ? Context::kPlain : Context::kDouble;
      } else if (c == '`' || (wasDollar && (c == '(' || c == '{'))) {
        expansion_ = true;
      } else if (c == '$') {
        dollar_ = true;
      }
      return;
  }
}

std::optional<std::string> ShellText(const CommandLine& line, bool showSecrets) {
  // A line with no substituted word is passed as written, line ends included.
  const bool guarded = line.HasSubstituted();
  QuoteTracker tracker;
  std::string out;
  for (const CommandPiece& p : line.pieces()) {
    if (HasNul(p.text)) return std::nullopt;
    if (!p.substituted) {
      // A line end would let a comment end, or a second command begin, before a word.
      if (guarded && HasLineEnd(p.text)) return std::nullopt;
      for (char c : p.text) tracker.Feed(c);
      out += p.text;
      continue;
    }
    // The check uses the state left by all the fixed text before the word, so "echo $" followed by
    // a word is refused.
    if (!tracker.WordMayFollow()) return std::nullopt;
    for (char c : p.text)
      if (IsControl(c)) return std::nullopt;
    // Masking comes after the control-character check, so a secret word that would be refused is
    // refused whether or not secrets are shown.
    const std::string_view word = (p.secret && !showSecrets) ? std::string_view("****") : p.text;
    switch (tracker.context()) {
      // Example: "it's" after "echo " becomes 'it'\''s'. Inside the sysop's own '...' only the
      // body is added, because the surrounding quotes are already there.
      case QuoteTracker::Context::kPlain: out += ShellQuote(word); break;
      case QuoteTracker::Context::kSingle: out += SingleQuotedBody(word); break;
      case QuoteTracker::Context::kDouble: out += DoubleQuoted(word); break;
    }
  }
  return out;
}

}  // namespace ktb

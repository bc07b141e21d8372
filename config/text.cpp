/*
 * Small string helpers for config parsing: white-space normalization, splitting into fields or
 * words, trimming, first-line and first-character extraction, and number reading. ReadLong does
 * atol-style scanning with saturation, and ParseLong and ParseLongStrict share it, differing only
 * in whether a text without digits is accepted. ParseHex32 reads hex digits after an optional 0x
 * prefix and clamps the result to 32 bits.
 */
#include "config/text.h"

#include <climits>

#include "platform/ascii.h"

namespace ktb {

// Each white-space run is collapsed to its own first character.
void NormalizeSpaces(std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool inRun = false;
  for (char c : text) {
    if (IsSpace(c)) {
      // Keep the first white-space character of an inner run; leading ones are dropped.
      if (!inRun && !out.empty()) out.push_back(c);
      inRun = true;
    } else {
      out.push_back(c);
      inRun = false;
    }
  }
  // This runs only when the text ended inside a run: the one character kept at that run's start is
  // dropped, so "  a   b  " gives "a b".
  if (inRun && !out.empty() && IsSpace(out.back())) out.pop_back();
  text = std::move(out);
}

// Only blanks and tabs separate words here, unlike IsSpace, and empty input yields no words.
std::vector<std::string> BlankSeparatedWords(std::string_view text) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    const size_t start = pos;
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t') ++pos;
    // This guard skips the empty match left when the text ends in blanks.
    if (pos > start) words.emplace_back(text.substr(start, pos - start));
  }
  return words;
}

// The text is taken by value so that normalizing it leaves the caller's string alone. An all-blank
// text gives 0 fields, and every separator starts a new field, so "," gives two empty fields.
int SplitFields(std::string text, char separator, std::vector<std::string>& fields) {
  fields.clear();
  NormalizeSpaces(text);
  if (text.empty()) return 0;
  size_t start = 0;
  for (;;) {
    size_t cut = text.find(separator, start);
    if (cut == std::string::npos) {
      fields.push_back(text.substr(start));
      break;
    }
    fields.push_back(text.substr(start, cut - start));
    start = cut + 1;
  }
  return static_cast<int>(fields.size());
}

std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

size_t TrimTrailingSpaces(std::string& text) {
  size_t n = text.size();
  while (n > 1 && text[n - 1] == ' ') --n;
  text.resize(n);
  return n;
}

void StripDollar(std::string& text) {
  std::erase(text, '$');
}

std::string CopyLine(std::string_view text) {
  // With no '\r', find gives npos, and the whole text is copied.
  return std::string(text.substr(0, text.find('\r')));
}

char FirstNonSpace(std::string_view text) {
  for (char c : text)
    if (!IsSpace(c)) return c;
  return '\0';
}

namespace {

// atol's reading: leading white space, optional sign, digits; saturates at LONG_MIN and
// LONG_MAX. digits receives the count of digits read.
long ReadLong(std::string_view text, size_t& digits) {
  size_t pos = 0;
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // Accumulate toward the sign's limit so LONG_MIN itself is reachable.
  long value = 0;
  digits = 0;
  // digits counts only the digits read, so a lone sign or a leading letter leaves it at 0.
  for (; pos < text.size() && IsDigit(text[pos]); ++pos, ++digits) {
    int d = text[pos] - '0';
    if (negative) {
      // Negatives accumulate downward. For "-9223372036854775808" the value is -922337203685477580
      // before the last digit, and (LONG_MIN+8)/10 equals it, so value*10-8 reaches LONG_MIN
      // exactly; any further digit keeps it at LONG_MIN.
      value = (value < (LONG_MIN + d) / 10) ? LONG_MIN : value * 10 - d;
    } else {
      // For "9223372036854775807", 922337203685477580 is not above (LONG_MAX-7)/10, giving exactly
      // LONG_MAX. A final 8 instead makes the bound 922337203685477579, so the value saturates.
      value = (value > (LONG_MAX - d) / 10) ? LONG_MAX : value * 10 + d;
    }
  }
  return value;
}

}  // namespace

long ParseLong(std::string_view text) {
  size_t digits = 0;
  return ReadLong(text, digits);
}

bool ParseLongStrict(std::string_view text, long& value) {
  size_t digits = 0;
  long v = ReadLong(text, digits);
  // A text with no digits leaves value untouched and is refused.
  if (digits == 0) return false;
  value = v;
  return true;
}

namespace {

// Returns -1 for any character that is not a hex digit, which ends the scan below.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseHex32(std::string_view text, uint32_t& value) {
  size_t pos = 0;
  // The prefix is skipped only when a hex digit follows it, so "0x" or "0xg" reads as the single
  // digit 0.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
      HexValue(text[2]) >= 0)
    pos = 2;
  uint64_t v = 0;
  size_t start = pos;
  while (pos < text.size() && HexValue(text[pos]) >= 0) {
    v = v * 16 + static_cast<uint64_t>(HexValue(text[pos]));
    // Clamping after each digit keeps v well inside 64 bits, so a long run of digits saturates at
    // 0xFFFFFFFF.
    if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
    ++pos;
  }
  // With no digits the result is false and value is unchanged; text after the digits is ignored.
  if (pos == start) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

}  // namespace ktb

/*
 * Implements the ASCII-only case helpers: only a-z and A-Z are folded and every other byte is
 * kept, so results do not depend on the locale.
 */
#include "platform/ascii.h"

namespace ktb {

std::string ToUpperAscii(std::string_view s) {
  std::string out(s);
  UpperInPlace(out);
  return out;
}

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

void UpperInPlace(std::string& s) {
  for (char& c : s) c = AsciiUpper(c);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Texts of different lengths can never match, and the loop below relies on equal sizes.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// Upper-cased bytes are compared as unsigned, so bytes above 127 sort after ASCII. When one text
// is a prefix of the other, the shorter sorts first, e.g. "ab" < "ABC".
int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
    const auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace ktb

#include "platform/wildcard.h"

#include "platform/ascii.h"

namespace ktb {

namespace {

struct Fields {
  std::string_view base;
  std::string_view ext;
};

// Base and extension split at the last dot.
Fields SplitAtLastDot(std::string_view s) {
  const size_t dot = s.rfind('.');
  if (dot == std::string_view::npos) return {s, {}};
  return {s.substr(0, dot), s.substr(dot + 1)};
}

// One field as the DOS file-control-block match does it: '*' accepts the rest of the
// field, '?' accepts one character or the end of the field, other characters must be
// equal without regard to case, and the name's field must be used up at the end.
bool MatchField(std::string_view pat, std::string_view name) {
  size_t n = 0;
  for (char pc : pat) {
    if (pc == '*') return true;
    if (pc == '?') {
      if (n < name.size()) ++n;
      continue;
    }
    if (n >= name.size() || AsciiUpper(pc) != AsciiUpper(name[n])) return false;
    ++n;
  }
  return n == name.size();
}

}  // namespace

bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*") return true;
  const Fields p = SplitAtLastDot(pattern);
  const Fields f = SplitAtLastDot(name);
  // A pattern without a dot has an empty extension: names with an extension fail there.
  return MatchField(p.base, f.base) && MatchField(p.ext, f.ext);
}

}  // namespace ktb

// DOS 8.3 wildcard matching, written by hand (fnmatch has other rules).
//
// Pattern and name are split at their last '.' into base and extension, each matched on
// its own without regard to case: '?' matches one character or the end of the field, '*'
// matches the rest of the field (characters after it inside the field are ignored).
// A pattern without a dot has an empty extension pattern, which matches only names
// without an extension, except "*" which matches everything. "*.*" matches every name,
// with or without a dot. Names longer than 8.3 are matched the same way on their whole
// base and extension.
#pragma once

#include <string_view>

namespace ktb {

bool DosWildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace ktb

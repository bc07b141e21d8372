// Paths inside an area made from names that came from outside (command arguments, *.TIC
// fields, search words): such a name is one plain component, so whatever it matches lies
// in the area's own directory and nowhere else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ktb {

// The area directory joined with the name. An empty name stands for the whole directory
// (the directory with a trailing separator). std::nullopt for a name with a separator,
// ".", "..", a drive colon or control characters, and for wildcards unless allowed.
std::optional<std::string> AreaFilePath(std::string_view areaDirectory, std::string_view name,
                                        bool allowWildcards);

}  // namespace ktb

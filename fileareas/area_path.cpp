/*
 * Joins an outside name to the normalised area directory, or returns std::nullopt when the name is
 * not one plain component or carries disallowed wildcards.
 */
#include "fileareas/area_path.h"

#include "platform/path.h"

namespace ktb {

std::optional<std::string> AreaFilePath(std::string_view areaDirectory, std::string_view name,
                                        bool allowWildcards) {
  const std::string dir = WithTrailingSeparator(ToSlashes(areaDirectory));
  if (name.empty()) return dir;
  if (!IsSafeComponent(name)) return std::nullopt;
  if (!allowWildcards && HasWildcard(name)) return std::nullopt;
  return JoinPath(dir, name);
}

}  // namespace ktb

/*
 * Out-of-line helpers of CommandContext: word lookup that yields "" past the end, this user's area
 * path and access checks, and the optional InfoNet found counter.
 */
#include "netmail/command_context.h"

#include "config/config_files.h"
#include "netmail/area_access.h"

namespace ktb {

const std::string& CommandContext::Word(size_t i) const {
  // A static empty string lets the function return a reference even for an index past the words.
  static const std::string kNone;
  return i < words.size() ? words[i] : kNone;
}

std::string CommandContext::ResolveAreaPath(std::string_view word) {
  return ktb::ResolveAreaPath(run.config.areas(), word);
}

bool CommandContext::AreaAccess(const AreaRecord& area) const { return ktb::AreaAccess(user, area); }

void CommandContext::CountFound(int n) {
  // With no counter set (found stays null), the count is simply dropped.
  if (found) *found += n;
}

}  // namespace ktb

// Walking the file areas on behalf of the current user: every record of AREAS.KTB in
// record order, leaving out deleted areas and those the user has no access to.
#pragma once

#include <functional>

#include "config/areas.h"
#include "netmail/command_context.h"

namespace ktb {

// Calls visit with a copy of each area the user may see (the list's buffer is free for the
// visitor to use). Stops as soon as visit returns true and returns true then.
bool WalkAreas(CommandContext& ctx, const std::function<bool(const AreaRecord&)>& visit);
// The same for any user (AutoPack has no command context).
bool WalkAreas(AreaList& areas, const UserRecord& user, const std::function<bool(const AreaRecord&)>& visit);

}  // namespace ktb

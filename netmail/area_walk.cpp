/*
 * Both overloads run one loop over the area list, and the context form takes the list and user
 * from the command context.
 */
#include "netmail/area_walk.h"

#include "config/config_files.h"
#include "netmail/area_access.h"

namespace ktb {

bool WalkAreas(CommandContext& ctx, const std::function<bool(const AreaRecord&)>& visit) {
  return WalkAreas(ctx.config().areas(), ctx.user, visit);
}

bool WalkAreas(AreaList& areas, const UserRecord& user, const std::function<bool(const AreaRecord&)>& visit) {
  const int count = areas.RecordCount();
  for (int i = 0; i < count; ++i) {
    // A record that cannot be read is skipped like a deleted one.
    if (areas.ReadRecord(i) != 0 || areas.IsDeleted()) continue;
    // A copy, because the visitor may use the list's buffer and so overwrite record().
    const AreaRecord area = areas.record();
    if (!AreaAccess(user, area)) continue;
    if (visit(area)) return true;
  }
  return false;
}

}  // namespace ktb

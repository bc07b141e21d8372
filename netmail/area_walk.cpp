#include "netmail/area_walk.h"

#include "config/config_files.h"
#include "netmail/area_access.h"

namespace ktb {

bool WalkAreas(CommandContext& ctx, const std::function<bool(const AreaRecord&)>& visit) {
  AreaList& areas = ctx.config().areas();
  const int count = areas.RecordCount();
  for (int i = 0; i < count; ++i) {
    if (areas.ReadRecord(i) != 0 || areas.IsDeleted()) continue;
    const AreaRecord area = areas.record();
    if (!ctx.AreaAccess(area)) continue;
    if (visit(area)) return true;
  }
  return false;
}

}  // namespace ktb

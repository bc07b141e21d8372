// FRoute: the sysop hatches a file of an area into the area's file echo, as `ktb ROUTE`
// does without switches.
#include "fileecho/hatch.h"
#include "netmail/command_bodies.h"
#include "platform/path.h"

namespace ktb::cmd {

bool FRoute(CommandContext& ctx) {
  const ArgumentValue& arg = ctx.args.at(0);
  // A sysop's plain path names no area to hatch into.
  if (arg.areaTag.empty()) return ctx.Say(" Unknown area !");
  if (!IsRegularFile(arg.path)) return ctx.Say(" File not found !");
  HatchOrder order;
  order.path = arg.path;
  order.areaTag = arg.areaTag;
  const int rc = HatchFile(ctx.config(), ctx.run.settings, ctx.run.mail, order);
  return ctx.Say(rc < 0 ? " FRouter error !" : "OK");
}

}  // namespace ktb::cmd

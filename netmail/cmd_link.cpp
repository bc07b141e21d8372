// The file-echo links users keep themselves: Link creates or resumes a link to an area
// within the area groups the sysop allowed, UnLink suspends it ('&' in its flags), and
// LinkList shows the state of every area the user may see.
#include <string>
#include <string_view>

#include "config/areas.h"
#include "config/config_files.h"
#include "config/record_fields.h"
#include "log/log.h"
#include "netmail/area_walk.h"
#include "netmail/command_bodies.h"
#include "netmail/config_answer.h"
#include "platform/ascii.h"

namespace ktb {

namespace {

constexpr char kSuspended = '&';
constexpr char kReceives = '*';

bool InGroups(const UserRecord& user, char group) {
  return user.ticGroups.find(AsciiUpper(group)) != std::string::npos;
}

std::string WithoutSuspension(std::string flags) {
  std::erase(flags, kSuspended);
  return flags;
}

// Stores the link of the area in the buffer and writes the area. The answer: "OK", or the
// refusal (the area then stays as it was).
std::string StoreLink(CommandContext& ctx, const std::string& password, const std::string& flags) {
  AreaList& areas = ctx.config().areas();
  const std::string link =
      FormatText("@%s,%s,%s", ctx.user.address.c_str(), password.c_str(), flags.c_str());
  const int rc = areas.SetRouteLink(link, ctx.run.settings.defaultZone);
  if (rc == -20) return " Too many Routings !";
  if (rc == 0 && areas.WriteRecord(areas.current()) < 0) return ConfigAnswer(kConfigNotWritten);
  return ConfigAnswer(rc);
}

// Finds the area of the A argument (the interpreter has checked that it exists and that
// the user may reach it) into the list's buffer.
bool FindArea(CommandContext& ctx) {
  return ctx.config().areas().FindByLookup1(std::string_view(ctx.args.at(0).areaTag)) >= 0;
}

}  // namespace

namespace cmd {

bool Link(CommandContext& ctx) {
  if (!FindArea(ctx)) return ctx.Say(" Unknown area !");
  AreaList& areas = ctx.config().areas();
  std::string password;
  std::string flags;
  if (areas.GetRouteLink(ctx.user.address, ctx.run.settings.defaultZone, password, flags) == 1)
    return ctx.Say(StoreLink(ctx, password, WithoutSuspension(flags)));
  if (!InGroups(ctx.user, areas.record().group)) {
    constexpr std::string_view kUnauthorized = " Unauthorized Link: please contact Sysop !";
    LogLine(kUnauthorized);
    return ctx.Say(kUnauthorized);
  }
  constexpr std::string_view kCreating = "Creating a new Link...";
  LogLine(kCreating);
  if (ctx.Say(kCreating)) return true;
  return ctx.Say(StoreLink(ctx, ctx.user.ticPassword, ctx.user.ticFlags));
}

bool UnLink(CommandContext& ctx) {
  if (!FindArea(ctx)) return ctx.Say(" Unknown area !");
  std::string password;
  std::string flags;
  if (ctx.config().areas().GetRouteLink(ctx.user.address, ctx.run.settings.defaultZone, password, flags) != 1)
    return ctx.Say(" Route not-existent, please contact Sysop !");
  if (flags.find(kSuspended) == std::string::npos) flags.push_back(kSuspended);
  return ctx.Say(StoreLink(ctx, password, flags));
}

bool LinkList(CommandContext& ctx) {
  AreaList& areas = ctx.config().areas();
  return WalkAreas(ctx, [&](const AreaRecord& area) {
    // The walk leaves the area it hands over in the list's buffer.
    std::string password;
    std::string flags;
    if (areas.GetRouteLink(ctx.user.address, ctx.run.settings.defaultZone, password, flags) == 1) {
      std::string status = flags.find(kSuspended) == std::string::npos ? "Linked   " : "UnLinked ";
      if (flags.find(kReceives) != std::string::npos) status += "Receive";
      return ctx.Say(FormatText("$%-25s %s", area.tag.c_str(), status.c_str()));
    }
    if (!InGroups(ctx.user, area.group)) return false;
    return ctx.Say(FormatText("$%-25s %s", area.tag.c_str(), "Link not-existent"));
  });
}

}  // namespace cmd

}  // namespace ktb

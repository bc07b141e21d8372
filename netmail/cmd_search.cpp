// Commands that look through every area the user may see: new files since a date, and
// searches by file name and by description. InfoNet runs the searches for its requests:
// then only the areas with hits are mentioned, and the hits are counted.
#include <optional>
#include <string>

#include "config/record_fields.h"
#include "fileareas/area_path.h"
#include "fileareas/listings.h"
#include "netmail/area_walk.h"
#include "netmail/command_bodies.h"
#include "platform/path.h"

namespace ktb {

namespace {

// Counts one area's hits; for an InfoNet request names the area that had some. True when
// the report is cut.
bool AreaHits(CommandContext& ctx, const AreaRecord& area, int found) {
  ctx.CountFound(found);
  if (ctx.report.cut()) return true;
  if (!ctx.infoNetMode() || found <= 0) return false;
  if (ctx.Say(FormatText("Found %d in area: %s", found, area.description.c_str()))) return true;
  return ctx.Say("");
}

bool SayAreaSearched(CommandContext& ctx, const AreaRecord& area) {
  if (ctx.infoNetMode()) return false;
  return ctx.Say(FormatText("- Searching area $%s ...", area.tag.c_str()));
}

// The files of the area whose names match the pattern. The pattern is one name inside the
// area's directory; anything else matches nothing.
int SearchByName(CommandContext& ctx, const AreaRecord& area, std::string_view pattern) {
  if (pattern.empty()) return 0;
  const std::optional<std::string> path = AreaFilePath(area.path, pattern, true);
  if (!path) return 0;
  return ListDescriptions(*path, "", ctx.fileAreas(), &ctx.report);
}

}  // namespace

namespace cmd {

bool GNew(CommandContext& ctx) {
  const std::string& date = ctx.args.at(0).word;
  WalkAreas(ctx, [&ctx, &date](const AreaRecord& area) {
    if (ctx.Say(FormatText("- Area $%s ...", area.tag.c_str()))) return true;
    ListDescriptions(WithTrailingSeparator(ToSlashes(area.path)), date, ctx.fileAreas(), &ctx.report);
    return ctx.report.cut();
  });
  return ctx.report.cut();
}

bool Search(CommandContext& ctx) {
  const std::string& pattern = ctx.args.at(0).word;
  WalkAreas(ctx, [&ctx, &pattern](const AreaRecord& area) {
    if (SayAreaSearched(ctx, area)) return true;
    return AreaHits(ctx, area, SearchByName(ctx, area, pattern));
  });
  return ctx.report.cut();
}

// Only the first word after the command is looked for; the rest of the line is ignored.
bool SSearch(CommandContext& ctx) {
  const std::string text = ctx.Word(1);
  WalkAreas(ctx, [&ctx, &text](const AreaRecord& area) {
    if (SayAreaSearched(ctx, area)) return true;
    const int found = SearchDescriptions(JoinPath(ToSlashes(area.path), "*.*"), text, ctx.fileAreas(), &ctx.report);
    return AreaHits(ctx, area, found);
  });
  return ctx.report.cut();
}

}  // namespace cmd

}  // namespace ktb

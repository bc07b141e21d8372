// Information commands: what the robot tells a user about himself, the areas, texts,
// macros and commands he may use. None of them changes anything.
#include <optional>
#include <string>
#include <vector>

#include "config/config_files.h"
#include "config/macros.h"
#include "config/record_fields.h"
#include "config/script.h"
#include "config/texts.h"
#include "netmail/area_access.h"
#include "netmail/area_walk.h"
#include "netmail/command_bodies.h"

namespace ktb {

namespace {

// Each record of the list, in record order, that lineOf gives a line for; stops when the
// report is cut.
template <class List, class LineOf>
bool SayEachRecord(CommandContext& ctx, List& list, LineOf lineOf) {
  const int count = list.RecordCount();
  for (int i = 0; i < count; ++i) {
    if (list.ReadRecord(i) != 0) continue;
    const std::optional<std::string> line = lineOf(list.record());
    if (line && ctx.Say(*line)) return true;
  }
  return false;
}

bool SayAdmAreas(CommandContext& ctx) {
  bool first = true;
  for (const AdmEntry& a : ctx.user.adm) {
    if (a.tag.empty()) continue;
    if (first && ctx.Say(" Adm areas:")) return true;
    first = false;
    if (ctx.Say(FormatText("  $%-25s  Clvl: %3d", a.tag.c_str(), a.clvl))) return true;
  }
  return false;
}

// The lines joined by CR: one report line that shows as several.
std::string JoinWithCr(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\r';
    text += lines[i];
  }
  return text;
}

}  // namespace

namespace cmd {

bool Status(CommandContext& ctx) {
  const UserRecord& u = ctx.user;
  if (ctx.Say(FormatText(" User %s of %s", u.name.c_str(), u.address.c_str()))) return true;
  if (ctx.Say(FormatText(" Flag: %c - Clvl: %3d - Alvl: %3d", u.flag, u.clvl, u.alvl))) return true;
  if (ctx.Say(FormatText(" MaxMsg: %3d - MaxKb: %d", u.maxMsg, u.maxKb))) return true;
  return SayAdmAreas(ctx);
}

bool KTB(CommandContext& ctx) { return ctx.Say(JoinWithCr(BannerLines())); }

bool Areas(CommandContext& ctx) {
  return WalkAreas(ctx, [&ctx](const AreaRecord& a) {
    return ctx.Say(FormatText("$%-25s %3d %c %s", a.tag.c_str(), a.alvl, a.flag, a.description.c_str()));
  });
}

bool Texts(CommandContext& ctx) {
  return SayEachRecord(ctx, ctx.config().texts(), [&ctx](const TextRecord& t) -> std::optional<std::string> {
    if (HiddenByFlag(ctx.user, t.flag) || t.level > ctx.user.alvl) return std::nullopt;
    return FormatText("!%-20s %3d %s", t.name.c_str(), t.level, t.description.c_str());
  });
}

bool Macros(CommandContext& ctx) {
  return SayEachRecord(ctx, ctx.config().macros(), [&ctx](const MacroRecord& m) -> std::optional<std::string> {
    if (HiddenByFlag(ctx.user, m.flag) || m.clvl > ctx.user.clvl) return std::nullopt;
    return FormatText("#%-20s %3d %s", m.name.c_str(), m.clvl, m.description.c_str());
  });
}

// By level, then by table position. The level counter is wider than a Clvl, so the loop
// also ends for a user of level 255.
bool Cmds(CommandContext& ctx) {
  const CommandList& commands = ctx.config().commands();
  for (int level = 0; level <= ctx.user.clvl; ++level) {
    for (int i = 0; i < kBuiltinCommandCount; ++i) {
      const CommandRecord& c = commands.entry(i);
      if (c.clvl != level || (c.flag == 'S' && !ctx.IsSysop())) continue;
      if (ctx.Say(FormatText("%-20s %c %3d", c.name.c_str(), c.flag, c.clvl))) return true;
    }
  }
  return false;
}

}  // namespace cmd

}  // namespace ktb

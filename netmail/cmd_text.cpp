// Text lines ("!name"): a text file the sysop configured, shown in the report.
#include <string>
#include <string_view>

#include "config/config_files.h"
#include "config/texts.h"
#include "netmail/command_bodies.h"
#include "netmail/type_file.h"
#include "platform/path.h"

namespace ktb {

namespace {

// A text is kept from the user as Texts keeps it from its list: sysop texts from
// non-sysops, reserved ones from KINDLY senders, and those above the user's Alvl.
bool Withheld(const CommandContext& ctx, const TextRecord& text) {
  if (text.flag == 'S' && !ctx.IsSysop()) return true;
  if (text.flag == 'R' && ctx.IsKindly()) return true;
  return text.level > ctx.user.alvl;
}

}  // namespace

namespace cmd {

bool TextLine(CommandContext& ctx, std::string_view name) {
  TextList& texts = ctx.config().texts();
  if (texts.FindByLookup1(name) < 0 || Withheld(ctx, texts.record())) return ctx.Say(" Not-existent text !");
  const std::string path = texts.record().file;
  if (!IsRegularFile(path)) return ctx.Say(" Error: file doesn't exist !");
  return TypeFileToReport(ctx.report, path, 0);
}

}  // namespace cmd

}  // namespace ktb

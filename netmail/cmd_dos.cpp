// The sysop's own commands for the command processor: Dos and MDos run the rest of the
// line, Batch and MBatch each line of the data block. They run as written: running them
// is their job. The first of each pair puts the output into the report.
#include <string>
#include <string_view>

#include "netmail/command_bodies.h"
#include "netmail/dos_command.h"
#include "runner/command_line.h"

namespace ktb {

namespace {

bool RunLine(CommandContext& ctx, bool capture) {
  return RunDosCommand(ctx.run, CommandLine(ctx.argumentText), capture).stop;
}

// Each line is said, then run, until the block ends or the report is cut.
bool RunBlock(CommandContext& ctx, bool capture) {
  const std::string_view block = ctx.dataBlock;
  size_t pos = 0;
  while (pos < block.size()) {
    size_t cr = block.find('\r', pos);
    if (cr == std::string_view::npos) cr = block.size();
    const std::string_view line = block.substr(pos, cr - pos);
    pos = cr + 1;
    if (ctx.Say(line)) return true;
    if (RunDosCommand(ctx.run, CommandLine(line), capture).stop) return true;
  }
  return false;
}

}  // namespace

namespace cmd {

bool Dos(CommandContext& ctx) { return RunLine(ctx, true); }
bool MDos(CommandContext& ctx) { return RunLine(ctx, false); }
bool Batch(CommandContext& ctx) { return RunBlock(ctx, true); }
bool MBatch(CommandContext& ctx) { return RunBlock(ctx, false); }

}  // namespace cmd

}  // namespace ktb

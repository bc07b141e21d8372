// File commands that show things: directory listings, file contents, area listings with
// descriptions, new files since a date, and file checksums.
#include <algorithm>
#include <climits>
#include <string>

#include "config/crc32.h"
#include "config/record_fields.h"
#include "config/text.h"
#include "fileareas/dir_list.h"
#include "fileareas/listings.h"
#include "netmail/command_bodies.h"
#include "netmail/type_file.h"
#include "platform/path.h"

namespace ktb {

namespace {

// The path of argument i (0-based) of an A, F or W type, as the interpreter resolved it.
const std::string& ArgumentPath(const CommandContext& ctx, size_t i) { return ctx.args.at(i).path; }

std::string DirLine(const DirListEntry& e) {
  const std::string size = e.isDirectory() ? FormatText("%10s", "<DIR>")
                                           : FormatText("%10lld", static_cast<long long>(e.size));
  return PadRight(e.name, 13) + " " + size + " " + FileDateText(e) + " " + FileTimeText(e);
}

// A BType offset: a signed 32-bit decimal number (any word is accepted; text that is not
// a number reads 0).
int64_t TypeOffset(std::string_view word) {
  return std::clamp<long>(ParseLong(word), INT32_MIN, INT32_MAX);
}

bool ShowFile(CommandContext& ctx, int64_t offset) {
  const std::string& path = ArgumentPath(ctx, 0);
  if (!IsRegularFile(path)) return ctx.Say(" File not found !");
  return TypeFileToReport(ctx.report, path, offset);
}

}  // namespace

namespace cmd {

bool Dir(CommandContext& ctx) {
  const DirList list = DirListOf(ArgumentPath(ctx, 0));
  if (list.empty()) return ctx.Say(" Not-existent or empty directory !");
  for (const DirListEntry& e : list.entries) {
    if (ctx.Say(DirLine(e))) return true;
  }
  return false;
}

bool Type(CommandContext& ctx) { return ShowFile(ctx, 0); }

bool BType(CommandContext& ctx) { return ShowFile(ctx, TypeOffset(ctx.args.at(1).word)); }

bool Files(CommandContext& ctx) {
  ListDescriptions(ArgumentPath(ctx, 0), "", ctx.fileAreas(), &ctx.report);
  return ctx.report.cut();
}

bool New(CommandContext& ctx) {
  ListDescriptions(ArgumentPath(ctx, 0), ctx.args.at(1).word, ctx.fileAreas(), &ctx.report);
  return ctx.report.cut();
}

bool Crc(CommandContext& ctx) {
  const DirList list = DirListOf(ArgumentPath(ctx, 0));
  if (list.empty()) return ctx.Say(" No files found !");
  for (const DirListEntry& e : list.entries) {
    if (e.isDirectory()) continue;
    const uint32_t crc = Crc32File(JoinPath(list.directory, e.realName));
    if (ctx.Say(FormatText("%-13s -> %010lu", e.name.c_str(), static_cast<unsigned long>(crc)))) return true;
  }
  return false;
}

}  // namespace cmd

}  // namespace ktb

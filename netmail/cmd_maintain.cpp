// File maintenance by netmail: copy, move, delete and rename area files with or without
// their description entries, move, delete and set descriptions alone, set file dates, and
// take an uploaded file from the inbound directory into an area. The work itself is done
// by the file-area operations; these bodies pick the operation and its mode and word the
// answer.
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <string_view>

#include "config/config_files.h"
#include "config/general_config.h"
#include "config/record_fields.h"
#include "fileareas/descriptions.h"
#include "fileareas/dir_list.h"
#include "fileareas/file_ops.h"
#include "fileareas/results.h"
#include "log/log.h"
#include "netmail/command_bodies.h"
#include "platform/clock.h"
#include "platform/dostime.h"
#include "platform/file.h"
#include "platform/path.h"

namespace ktb {

namespace {

const std::string& PathOf(const CommandContext& ctx, size_t i) { return ctx.args.at(i).path; }

// The answer of an operation that returns 1 (or a count) on success: "OK" or its error.
bool SayResult(CommandContext& ctx, int rc) {
  return ctx.Say(FileOpMessage(rc, ctx.fileAreas().listName)) || ctx.report.cut();
}

// The answer of an operation that counts files: the count in the given form, or its error.
bool SayCount(CommandContext& ctx, int rc, const char* countFormat) {
  const std::string line = rc >= 0 ? FormatText(countFormat, rc) : FileOpMessage(rc, ctx.fileAreas().listName);
  return ctx.Say(line) || ctx.report.cut();
}

bool CopyWithMode(CommandContext& ctx, unsigned mode) {
  const int rc = CopyFiles(PathOf(ctx, 0), PathOf(ctx, 1), mode, ctx.fileAreas(), &ctx.report);
  return SayCount(ctx, rc, " Copied: %d !");
}

bool DeleteWithMode(CommandContext& ctx, unsigned mode) {
  const int rc = DeleteFiles(PathOf(ctx, 0), mode, ctx.fileAreas(), &ctx.report);
  return SayCount(ctx, rc, " Deleted: %d !");
}

bool CopyDescriptionWithMode(CommandContext& ctx, unsigned mode) {
  return SayResult(ctx, CopyDescription(PathOf(ctx, 0), PathOf(ctx, 1), mode, ctx.fileAreas(), &ctx.report));
}

bool RenameWithMode(CommandContext& ctx, unsigned mode) {
  return SayResult(ctx, RenameFile(PathOf(ctx, 0), ctx.args.at(1).word, mode, ctx.fileAreas(), &ctx.report));
}

// The argument text after the first blank that follows the first argument.
std::string_view DescriptionText(const CommandContext& ctx) {
  const std::string_view text = ctx.argumentText;
  const size_t blank = text.find(' ');
  return blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
}

// Sets the file's time through its open descriptor, so the file that was opened is the
// one that changes.
bool SetOpenFileTime(const File& file, std::time_t when) {
  struct timespec times[2];
  times[0].tv_sec = when;
  times[0].tv_nsec = 0;
  times[1] = times[0];
  return futimens(file.fd(), times) == 0;
}

// Now as the DOS date and time word pair keeps it: seconds set to 0.
std::time_t TouchTime(const std::tm& now) {
  std::tm t = now;
  t.tm_sec = 0;
  return TimeFromDosDateTime(PackDosDateTime(t));
}

// The inbound file an upload names: FilesIn joined with the name; "" when FilesIn is not
// set or the name leads out of it.
std::string InboundFile(CommandContext& ctx, std::string_view name) {
  const std::string filesIn = StripTrailingSeparators(ToSlashes(ctx.config().general().record().FilesIn));
  if (filesIn.empty() || !IsSafeComponent(name) || !StaysInsideDirectory(filesIn, name)) return {};
  return JoinPath(filesIn, name);
}

}  // namespace

namespace cmd {

bool Copy(CommandContext& ctx) { return CopyWithMode(ctx, 0); }
bool FCopy(CommandContext& ctx) { return CopyWithMode(ctx, kOpDescription); }
bool Move(CommandContext& ctx) { return CopyWithMode(ctx, kOpMove); }
bool FMove(CommandContext& ctx) { return CopyWithMode(ctx, kOpMove | kOpDescription); }
bool Del(CommandContext& ctx) { return DeleteWithMode(ctx, 0); }
bool FDel(CommandContext& ctx) { return DeleteWithMode(ctx, kOpDescription); }
bool DCopy(CommandContext& ctx) { return CopyDescriptionWithMode(ctx, 0); }
bool DMove(CommandContext& ctx) { return CopyDescriptionWithMode(ctx, kOpMove); }

bool DDel(CommandContext& ctx) {
  return SayResult(ctx, DeleteDescription(PathOf(ctx, 0), 0, ctx.fileAreas(), &ctx.report));
}

bool Ren(CommandContext& ctx) { return RenameWithMode(ctx, kOpRenameFile); }
bool FRen(CommandContext& ctx) { return RenameWithMode(ctx, kOpRenameFile | kOpDescription); }
bool DRen(CommandContext& ctx) { return RenameWithMode(ctx, kOpDescription); }

bool Describe(CommandContext& ctx) {
  return SayResult(ctx, SetDescription(PathOf(ctx, 0), DescriptionText(ctx), 0, ctx.fileAreas(), &ctx.report));
}

bool Touch(CommandContext& ctx) {
  const DirList list = DirListOf(PathOf(ctx, 0));
  if (list.empty()) return ctx.Say(" No files found !");
  const std::tm now = LocalTime(Now());
  if (ctx.Say(FormatText("Actual date and time: %02d-%02d-%d %02d:%02d", now.tm_mday, now.tm_mon + 1,
                         now.tm_year + 1900, now.tm_hour, now.tm_min)))
    return true;
  const std::time_t when = TouchTime(now);
  for (const DirListEntry& e : list.entries) {
    if (e.isDirectory()) continue;
    const File file = File::OpenExact(list.directory + e.realName, OpenMode::kReadWrite);
    const bool touched = file && SetOpenFileTime(file, when);
    const std::string line =
        touched ? FormatText("-> %s", e.name.c_str()) : FormatText(" File open error: %s !", e.name.c_str());
    if (ctx.Say(line)) return true;
  }
  return false;
}

bool UpLoad(CommandContext& ctx) {
  const std::string& name = ctx.args.at(1).word;
  const std::string source = InboundFile(ctx, name);
  if (source.empty() || !IsRegularFile(source)) {
    const std::string line = FormatText(" Can't find file: %s !", name.c_str());
    LogVerbose(line);
    return ctx.Say(line);
  }
  // A move that failed is said so: the file is still in the inbound directory.
  const int rc = CopyFiles(source, PathOf(ctx, 0), kOpMove, ctx.fileAreas(), &ctx.report);
  return SayResult(ctx, rc);
}

}  // namespace cmd

}  // namespace ktb

// File requests from other nodes (Request, FReq), recorded for FileTrack so that the file
// is put into its area and the requester told once it arrives, and the list of requests
// still awaited (Track).
#include <cstdint>
#include <string>
#include <string_view>

#include "config/config_files.h"
#include "config/file_track.h"
#include "config/record_fields.h"
#include "log/log.h"
#include "msgbase/attributes.h"
#include "netmail/command_bodies.h"
#include "outbound/attach.h"

namespace ktb {

namespace {

// Sends the request for the file named by argument 2 to the node of argument 1 with the
// flavour of argument 0, records it for FileTrack, and answers.
bool SendRequest(CommandContext& ctx, std::string_view areaTag, std::string_view description) {
  const std::string& file = ctx.args.at(2).word;
  uint16_t attributes = kMsgFileRequest;
  uint16_t extFlags = 0;
  ParseMsgFlagLetters(ctx.args.at(0).word, attributes, extFlags);
  const AttachResult sent = AttachOrRequest(ctx.run.mail, ctx.args.at(1).word, "Sysop", file, attributes, extFlags);
  // The log has said why; the user must not read that it went.
  if (sent != AttachResult::kQueued && sent != AttachResult::kMessageWritten)
    return ctx.Say(" Request not sent !");
  const DateStamp& today = ctx.run.settings.today;
  const std::string date = FormatText("%02d-%02d-%04d", today.day, today.month, today.year);
  if (ctx.config().fileTrack().AddTrackRecord(file, ctx.user.address, ctx.user.name, areaTag, description,
                                              date) < 0)
    LogLine(FormatText("{ Request of %s not recorded for FileTrack !!!", SanitizeLogText(file).c_str()));
  return ctx.Say("Request sent.");
}

}  // namespace

namespace cmd {

bool Request(CommandContext& ctx) { return SendRequest(ctx, ctx.args.at(3).areaTag, ctx.args.at(4).rest); }

bool FReq(CommandContext& ctx) { return SendRequest(ctx, "", ""); }

bool Track(CommandContext& ctx) {
  TrackList& track = ctx.config().fileTrack();
  const int count = track.RecordCount();
  for (int i = 0; i < count; ++i) {
    if (track.ReadRecord(i) < 0 || track.IsDeleted()) continue;
    const TrackRecord& r = track.record();
    if (ctx.Say(FormatText("%3d - %s %s %s %s", i, r.fileName.c_str(), r.address.c_str(), r.name.c_str(),
                           r.date.c_str())))
      return true;
    if (!r.area.empty() && ctx.Say(FormatText("      $%s %s", r.area.c_str(), r.description.c_str()))) return true;
  }
  return false;
}

}  // namespace cmd

}  // namespace ktb

// Files from the areas to other nodes: DLoad sends files to the user himself within his
// MaxKb, Attach sends files to any node without a limit. Both hand each file to the
// mailer through AttachOrRequest.
#include <algorithm>
#include <cstdint>
#include <string>

#include "config/address.h"
#include "config/address_list.h"
#include "config/record_fields.h"
#include "fileareas/dir_list.h"
#include "msgbase/attributes.h"
#include "netmail/command_bodies.h"
#include "outbound/attach.h"
#include "outbound/outbound.h"
#include "platform/path.h"

namespace ktb {

namespace {

// Kilobytes a file counts for: its size / 1024, at least 1. 64 bits: a file past 32 MB
// must not wrap a total below a limit.
int64_t KilobytesOf(const DirListEntry& e) { return std::max<int64_t>(1, e.size / 1024); }

// What is on its way to the node already: files attached by message in this run and, with
// a direct outbound, the files queued there.
int64_t KilobytesUnderway(RunMail& mail, const address& to) {
  int64_t kb = AttachListKilobytes(mail.attaches, to);
  if (mail.outboundKind == kOutboundBinkley)
    kb += BinkleyOutbound(mail.outboundPath, mail.mainAddress, mail.busyWait).QueuedKilobytes(to);
  else if (mail.outboundKind == kOutboundDBridge)
    kb += DBridgeOutbound(mail.outboundPath, mail.mainAddress).QueuedKilobytes(to);
  return kb;
}

std::string FilePath(const DirList& list, const DirListEntry& e) { return JoinPath(list.directory, e.realName); }

}  // namespace

namespace cmd {

bool DLoad(CommandContext& ctx) {
  const DirList list = DirListOf(ctx.args.at(0).path);
  if (list.empty()) return ctx.Say(" No files found !");
  const UserRecord& u = ctx.user;
  address to;
  ParseAddressWithZone(to, u.address, ctx.run.settings.defaultZone);
  int64_t used = KilobytesUnderway(ctx.run.mail, to);
  for (const DirListEntry& e : list.entries) {
    if (e.isDirectory()) continue;
    const int64_t kb = KilobytesOf(e);
    used += kb;
    if (used > u.maxKb)
      return ctx.Say(FormatText("-> %-13s %5lld Kb << Limit reached, not sent !", e.name.c_str(),
                                static_cast<long long>(kb)));
    const bool stop = ctx.Say(FormatText("-> %-13s %5lld Kb (Remain: %lld)... ", e.name.c_str(),
                                         static_cast<long long>(kb), static_cast<long long>(u.maxKb - used)));
    AttachOrRequest(ctx.run.mail, u.address, u.name, FilePath(list, e), kMsgFileAttached | kMsgHold, 0);
    if (stop) return true;
  }
  return false;
}

bool Attach(CommandContext& ctx) {
  const DirList list = DirListOf(ctx.args.at(2).path);
  if (list.empty()) return ctx.Say(" No files found !");
  uint16_t attributes = kMsgFileAttached;
  uint16_t extFlags = 0;
  ParseMsgFlagLetters(ctx.args.at(0).word, attributes, extFlags);
  for (const DirListEntry& e : list.entries) {
    if (e.isDirectory()) continue;
    const bool stop =
        ctx.Say(FormatText("-> %-13s %5lld Kb... ", e.name.c_str(), static_cast<long long>(KilobytesOf(e))));
    AttachOrRequest(ctx.run.mail, ctx.args.at(1).word, "Sysop", FilePath(list, e), attributes, extFlags);
    if (stop) return true;
  }
  return false;
}

}  // namespace cmd

}  // namespace ktb

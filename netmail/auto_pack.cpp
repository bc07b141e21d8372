// AutoPack: at the end of a run, each shell user gets a packet of the administered areas
// that changed since his last one. The new signatures are stored only once the packet is
// on its way, so a failed packer or attach is tried again at the next run.
#include <string>
#include <vector>

#include "config/commands.h"
#include "config/config_files.h"
#include "config/record_fields.h"
#include "log/console.h"
#include "log/log.h"
#include "netmail/shell_packet.h"
#include "platform/ascii.h"

namespace ktb {

namespace {

// Deleted, ignored and undesired users are shut out everywhere else, and so here.
bool WantsPackets(const UserRecord& u) {
  return u.flag != 'D' && u.flag != 'I' && u.flag != 'U' && u.shellState != 'N';
}

// The directory of an area that exists (and is not deleted); "" otherwise.
std::string AreaDirectory(AreaList& areas, std::string_view tag) {
  if (areas.FindByLookup1(ToUpperAscii(tag)) < 0 || areas.IsDeleted()) return std::string();
  return areas.record().path;
}

void PackForUser(NetmailRun& run, int record, const UserRecord& user, int level) {
  ConsoleLine(kConsoleMain, FormatText("Checking: %s", user.name.c_str()));
  run.packetSent = false;
  std::vector<AreaStamp> changed;
  for (const AdmEntry& a : user.adm) {
    if (a.tag.empty() || a.clvl < level) continue;
    const std::string dir = AreaDirectory(run.config.areas(), a.tag);
    if (dir.empty()) continue;
    const uint32_t signature = AreaSignature(dir);
    if (signature == a.packStamp) continue;
    if (changed.empty()) WriteShellInfo(run, user);
    LogVerbose(FormatText("AutoPack: user %s (%s) area %s", user.name.c_str(), user.address.c_str(),
                          a.tag.c_str()));
    AddAreaToPacket(run, a.tag);
    // The packet may have made the area's missing description list: what was sent counts.
    changed.push_back({a.tag, AreaSignature(dir)});
  }
  if (changed.empty()) return;
  if (SendPacket(run, user).ok) StorePackStamps(run.config.users(), record, changed);
}

}  // namespace

void AutoPack(NetmailRun& run) {
  const int level = run.config.commands().entry(FindBuiltinCommand("ReqPack")).clvl;
  ConsoleLine(kConsoleMain, "AutoPack working...");
  LogLine("AutoPack working...");
  UserList& users = run.config.users();
  for (int i = 0; i < users.RecordCount(); ++i) {
    EmptyWorkDirectory(run.settings);
    if (users.ReadRecord(i) != 0) continue;
    const UserRecord user = users.record();
    if (WantsPackets(user)) PackForUser(run, i, user, level);
  }
  EmptyWorkDirectory(run.settings);
}

}  // namespace ktb

#include "fileecho/forward.h"

#include <cerrno>
#include <optional>

#include "config/config_files.h"
#include "config/files.h"
#include "config/record_fields.h"
#include "config/script.h"
#include "msgbase/attributes.h"
#include "outbound/attach.h"
#include "outbound/run_mail.h"
#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/new_file.h"
#include "platform/path.h"
#include "log/log.h"

namespace ktb {
namespace {

// Names tried in FilesOut before giving up (each one taken by a file still waiting).
constexpr int kTicNameTries = 1000;
constexpr std::string_view kAddressee = "Sysop";

// Our own addresses that go into the seen-bys with the one used towards a node: every
// Alias that is set and lies in the same zone.
void AddOwnSeenBys(TicFile& tic, const address& own, const GeneralConfig& g, int defaultZone) {
  SeenByAdd(tic, own);
  for (const std::string& alias : g.Alias) {
    address a;
    if (!alias.empty() && ParseAddressWithZone(a, alias, defaultZone) && a.zone == own.zone)
      SeenByAdd(tic, a);
  }
}

// The TIC one target gets.
TicFile TicFor(const TicFile& current, const ForwardTarget& target, const GeneralConfig& g,
               int defaultZone) {
  TicFile copy = current;
  copy.created = "by KTB V" + std::string(kVersionText) + std::string(kCreatedCredit);
  copy.from = target.own;
  if (copy.origin.zone == 0) copy.origin = target.own;
  AddPath(copy, target.own);
  AddOwnSeenBys(copy, target.own, g, defaultZone);
  copy.password = target.password;
  return copy;
}

void SendTo(RunMail& mail, const GeneralConfig& g, const TicFile& current,
            const ForwardTarget& target, std::string_view filePath, int defaultZone,
            DirectoryNames* names) {
  const std::string path(filePath);
  const std::string node = FormatAddress(target.node, 5);
  LogLine(FormatText("FileRouter: routing file %s to %s...", path.c_str(), node.c_str()));
  uint16_t attributes = kMsgFileAttached;
  uint16_t extFlags = 0;
  ParseMsgFlagLetters(target.flags, attributes, extFlags);
  AttachOrRequest(mail, node, kAddressee, filePath, attributes, extFlags,
                  FormatAddress(mail.mainAddress, 5));
  if (HasLinkFlag(target.flags, 'T')) return;

  const TicFile tic = TicFor(current, target, g, defaultZone);
  const std::string ticPath = WriteOutgoingTic(tic, HasLinkFlag(target.flags, 'S'), g.FilesOut, g.Address, names);
  if (ticPath.empty()) {
    LogLine(FormatText("FileRouter error: can't write a .TIC file for %s in '%s' !", node.c_str(),
                       g.FilesOut.c_str()));
    return;
  }
  AttachOrRequest(mail, node, kAddressee, ticPath, attributes,
                  static_cast<uint16_t>(extFlags | kExtKillFile), FormatAddress(target.own, 5));
}

}  // namespace

address OwnAddressFor(std::string_view linkFlags, const address& mainAddress,
                      const std::array<std::string, kAliasSlots>& aliases, int defaultZone) {
  int slot = -1;
  for (char c : linkFlags)
    if (c >= '0' && c <= '5') slot = std::max(slot, c - '0');
  address own = mainAddress;
  if (slot <= 0) return own;
  address alias;
  const std::string& text = aliases[static_cast<size_t>(slot - 1)];
  if (!text.empty() && ParseAddressWithZone(alias, text, defaultZone)) own = alias;
  return own;
}

std::vector<ForwardTarget> ForwardTargets(ConfigFiles& config, const address& mainAddress,
                                          TicFile& tic) {
  const AreaRecord& area = config.areas().record();
  const GeneralConfig& g = config.general().record();
  std::vector<ForwardTarget> targets;
  for (int slot = 0; slot < area.linkCount; ++slot) {
    const RouteLink& link = area.links[static_cast<size_t>(slot)];
    address node;
    if (!ParseAddressWithZone(node, link.address, tic.defaultZone)) continue;
    if (HasLinkFlag(link.flags, '&') || SeenByContains(tic, node) || PathContains(tic, node)) continue;
    // The node the TIC came from never gets its own file back, listed or not.
    if (!tic.from.empty() && AddressEqual(node, tic.from)) continue;
    targets.push_back(ForwardTarget{node, ToUpperAscii(link.password), link.flags,
                                    OwnAddressFor(link.flags, mainAddress, g.Alias, tic.defaultZone)});
    SeenByAdd(tic, node);
  }
  return targets;
}

void ForwardFile(ConfigFiles& config, RunMail& mail, TicFile& tic, std::string_view filePath,
                 std::string_view areaTag, DirectoryNames* names) {
  if (config.areas().FindByLookup1(areaTag) >= 0) {
    const GeneralConfig& g = config.general().record();
    for (const ForwardTarget& target : ForwardTargets(config, mail.mainAddress, tic))
      SendTo(mail, g, tic, target, filePath, tic.defaultZone, names);
  }
  tic.Clear();
}

namespace {

// Whether a name is free in the directory in every letter case; with the names of the
// directory kept for the run, answered without reading it for every TIC.
bool NameIsFree(const std::string& dir, const std::string& name, DirectoryNames* names) {
  if (names == nullptr) return !ResolveExisting(JoinPath(dir, name));
  // An entry of exactly that name makes Publish fail, so only other spellings matter here.
  return names->PathForCreate(dir, name) == JoinPath(dir, name);
}

}  // namespace

std::string WriteOutgoingTic(const TicFile& tic, bool tinySeenBy, std::string_view directory,
                             std::string_view mainAddressText, DirectoryNames* names) {
  if (directory.empty()) return {};
  const std::optional<std::string> found = ResolveExisting(ToSlashes(directory));
  if (!found) return {};
  const std::string& dir = *found;
  const std::string bytes = RenderTic(tic, tinySeenBy);
  // Written whole before it gets its name: a mailer or a purge never sees half a TIC, and
  // a run killed before the name leaves nothing visible.
  NewFile f = NewFile::Create(dir);
  if (!f.ok() || !f.Write(bytes)) return {};
  for (int i = 0; i < kTicNameTries; ++i) {
    // A new name only (one taken in any letter case counts): a TIC still waiting to be
    // sent is never overwritten, whatever the counter of this run starts from.
    const std::string name = NewTicName(mainAddressText, tic.defaultZone);
    if (!NameIsFree(dir, name, names)) continue;
    if (f.Publish(name)) {
      if (names != nullptr) names->Added(dir, name);
      return JoinPath(dir, name);
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace ktb

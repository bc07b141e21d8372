// The commands of the companion shell: packets of areas on request (ReqPack, AllPack),
// files sent back in a packet (Receive), and the removal of a waiting packet (DelKTS).
//
// Receive never lets the archive decide where a file goes: the unpacker runs in an empty
// scratch directory of its own, and only regular files with a plain name move from there
// into the area. Whatever else the archive held (paths, links, devices, odd names) is
// dropped and logged.
#include <optional>
#include <string>
#include <vector>

#include "config/config_files.h"
#include "config/general_config.h"
#include "config/record_fields.h"
#include "config/text.h"
#include "fileecho/place_file.h"
#include "log/log.h"
#include "netmail/area_access.h"
#include "netmail/area_walk.h"
#include "netmail/command_bodies.h"
#include "netmail/dos_command.h"
#include "netmail/shell_packet.h"
#include "platform/ascii.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/path.h"
#include "runner/run_result.h"

namespace ktb {

namespace {

constexpr std::string_view kScratchName = "#RECEIVE";

// Remembers the area's signature for an area the user administers (never for a KINDLY
// sender): it goes into his record once the packet is on its way. Taken after the area
// went into the packet, which makes a missing description list: the list counts.
void NoteAdministered(CommandContext& ctx, const std::string& tag, const std::string& areaDir,
                      std::vector<AreaStamp>& stamps) {
  if (ctx.IsKindly() || AdmEntryFor(ctx.user, tag) == nullptr) return;
  stamps.push_back({tag, AreaSignature(areaDir)});
}

void StoreInSenderRecord(CommandContext& ctx, const std::vector<AreaStamp>& stamps) {
  if (stamps.empty()) return;
  for (const AreaStamp& s : stamps) {
    for (AdmEntry& a : ctx.user.adm)
      if (EqualsNoCase(a.tag, s.tag)) a.packStamp = s.signature;
  }
  UserList& users = ctx.config().users();
  if (users.FindByLookups(std::string_view(ctx.user.name), std::string_view(ctx.user.address)) < 0) return;
  StorePackStamps(users, users.current(), stamps);
}

// Packs and answers: "OK", or the packer's failure line (then nothing is stored).
bool SendAndAnswer(CommandContext& ctx, const std::vector<AreaStamp>& stamps) {
  const PacketSent sent = SendPacket(ctx.run, ctx.user);
  if (sent.result != 0) return ctx.Say(RunResultLine(sent.result));
  if (sent.ok) StoreInSenderRecord(ctx, stamps);
  return ctx.Say("OK");
}

void StartPacket(CommandContext& ctx) {
  EmptyWorkDirectory(ctx.run.settings);
  if (!ctx.run.packetSent) WriteShellInfo(ctx.run, ctx.user);
}

// The scratch directory under the work directory, new and empty for one packet, and gone
// with everything in it when the object goes.
class Scratch {
 public:
  explicit Scratch(const CommandContext& ctx)
      : path_(JoinPath(WorkDirectory(ctx.run.settings), kScratchName)) {
    RemoveTree(path_);
    made_ = MakeDirectory(path_);
  }
  ~Scratch() { RemoveTree(path_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  bool made() const { return made_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool made_ = false;
};

// A file of the unpacked packet that may go into the area: a regular file (not a link)
// whose name is one plain, visible name.
bool MayEnterArea(const RawEntry& e) {
  return e.kind == EntryKind::kRegular && IsSafeAreaRest(e.name) && e.name[0] != '.';
}

// Moves what may enter the area there; false when a file could not be placed.
bool PlaceUnpacked(const std::string& scratch, const std::string& areaDir, const std::string& packetName) {
  bool placedAll = true;
  for (const RawEntry& e : ListRawEntries(scratch)) {
    if (!MayEnterArea(e)) {
      LogLine(FormatText("   !!! Receive: '%s' of %s is no plain file, dropped !!!",
                         SanitizeLogText(e.name).c_str(), packetName.c_str()));
      continue;
    }
    std::string placed;
    if (PlaceFile(JoinPath(scratch, e.name), areaDir, e.name, placed) != 0) {
      LogLine(FormatText("   !!! Receive: can't place %s in %s !!!", e.name.c_str(), areaDir.c_str()));
      placedAll = false;
    }
  }
  return placedAll;
}

}  // namespace

namespace cmd {

bool ReqPack(CommandContext& ctx) {
  const std::string& word = ctx.args.at(0).word;
  if (word.empty() || word[0] != '$') return ctx.Say(" Unknown area !");
  const std::string tag = AreaNameOf(word);
  StartPacket(ctx);
  std::vector<AreaStamp> stamps;
  AreaList& areas = ctx.config().areas();
  AddAreaToPacket(ctx.run, tag);
  if (areas.FindByLookup1(std::string_view(tag)) >= 0) NoteAdministered(ctx, tag, areas.record().path, stamps);
  return SendAndAnswer(ctx, stamps);
}

bool AllPack(CommandContext& ctx) {
  StartPacket(ctx);
  std::vector<AreaStamp> stamps;
  WalkAreas(ctx, [&](const AreaRecord& area) {
    AddAreaToPacket(ctx.run, area.tag);
    NoteAdministered(ctx, area.tag, area.path, stamps);
    return false;
  });
  return SendAndAnswer(ctx, stamps);
}

bool Receive(CommandContext& ctx) {
  const std::string areaDir = StripTrailingSeparators(ctx.args.at(0).path);
  const std::string& name = ctx.args.at(1).word;
  const GeneralConfig& g = ctx.config().general().record();
  std::optional<std::string> packet;
  if (IsSafeAreaRest(name)) packet = ResolveExisting(JoinPath(NodePath(ctx.run.settings, g.FilesIn), name));
  if (!packet || !IsRegularFile(*packet)) {
    const std::string line = FormatText(" Can't find file: %s !", name.c_str());
    LogVerbose(line);
    return ctx.Say(line);
  }
  if (TrimSpace(g.ShellUnPack).empty()) return ctx.Say(" ShellUnPack not defined !");
  const std::string kept = FormatText(" Can't place the files of %s, kept !", name.c_str());
  Scratch scratch(ctx);
  if (!scratch.made()) {
    LogLine(FormatText("   !!! Receive: can't make %s !!!", scratch.path().c_str()));
    return ctx.Say(kept);
  }
  // The unpacker is given the packet only: it unpacks into its current directory.
  CommandLine line;
  line.Fixed(g.ShellUnPack + " ").Substituted(*packet).Fixed(" >NUL");
  const DosCommandRun run = RunDosCommand(ctx.run, line, false, scratch.path());
  if (run.result != 0) return ctx.Say(RunResultLine(run.result));
  if (!PlaceUnpacked(scratch.path(), areaDir, name)) return ctx.Say(kept);
  RemoveFile(*packet);
  return ctx.Say("OK");
}

bool DelKTS(CommandContext& ctx) {
  RemoveFile(PacketPath(ctx.config().general().record(), ctx.run.settings, ctx.user));
  return ctx.Say("Ok");
}

}  // namespace cmd

}  // namespace ktb

/*
 * Builds and sends shell packets. ShellInfoText assembles SHINFO.KTB from a checksummed header,
 * the user line, the listing style and the area, command, macro and text lines; the highest area
 * level found by AreaLines limits the commands and macros. WriteShellInfo and AddAreaToPacket fill
 * the work directory, and SendPacket packs it with ShellPack, attaches the packet at most once per
 * run and empties the directory. StorePackStamps keeps area signatures in the user's AdmEntry
 * records, and PurgeOldPackets clears stale packets from FilesOut.
 */
#include "netmail/shell_packet.h"

#include <algorithm>
#include <cinttypes>

#include "config/commands.h"
#include "config/config_files.h"
#include "config/crc32.h"
#include "config/general_config.h"
#include "config/macros.h"
#include "config/record_fields.h"
#include "config/text.h"
#include "config/texts.h"
#include "fileareas/dir_list.h"
#include "fileareas/listings.h"
#include "fileecho/file_router.h"
#include "log/console.h"
#include "log/log.h"
#include "msgbase/attributes.h"
#include "netmail/area_access.h"
#include "netmail/area_walk.h"
#include "netmail/dos_command.h"
#include "outbound/attach.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/dostime.h"
#include "platform/file.h"
#include "platform/path.h"

namespace ktb {

namespace {

constexpr int kPurgeDays = 15;
constexpr const char* kLineEnd = "\r\n";

std::string HeaderLine(const GeneralConfig& g, std::time_t now) {
  const std::tm t = LocalTime(now);
  const std::string header = FormatText("<%s,%02d-%02d-%04d,%02d:%02d", g.Address.c_str(), t.tm_mday,
                                        t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min);
  // The checksum covers exactly the text before the bar, so the shell can recompute it; it is
  // written in decimal.
  return header + FormatText("|%" PRIu32, Crc32Text(header));
}

// The largest of the user's Clvl and the Clvl of every AdmEntry naming the area.
int AreaLevel(const UserRecord& user, const AreaRecord& area) {
  int level = user.clvl;
  for (const AdmEntry& a : user.adm) {
    // Entries with an empty tag never match, and tags compare without regard to case. E.g. Clvl 10
    // with an AdmEntry of Clvl 50 for this area gives 50.
    if (!a.tag.empty() && EqualsNoCase(a.tag, area.tag)) level = std::max<int>(level, a.clvl);
  }
  return level;
}

// Area lines; maxLevel becomes the highest level written (at least the user's Clvl).
std::string AreaLines(AreaList& areas, const UserRecord& user, int& maxLevel) {
  std::string lines;
  // Starts at the user's Clvl, so a user with no areas still gets commands and macros up to that
  // level.
  maxLevel = user.clvl;
  WalkAreas(areas, user, [&](const AreaRecord& area) {
    const int level = AreaLevel(user, area);
    maxLevel = std::max(maxLevel, level);
    lines += FormatText("$%s,%d,%s,%" PRIu32, area.tag.c_str(), level, area.description.c_str(),
                        AreaSignature(area.path)) +
             kLineEnd;
    return false;
  });
  return lines;
}

std::string CommandLines(const CommandList& commands, const UserRecord& user, int maxLevel) {
  std::string lines;
  for (int i = 0; i < kBuiltinCommandCount; ++i) {
    const CommandRecord& c = commands.entry(i);
    // Only the built-in commands are listed. A command is hidden above maxLevel (the highest area
    // level, not just Clvl), when flagged S for a user who is not S, or when flagged R for a user
    // flagged P.
    if (c.clvl > maxLevel || (c.flag == 'S' && user.flag != 'S') || (c.flag == 'R' && user.flag == 'P'))
      continue;
    lines += FormatText(":%s,%d", c.name.c_str(), c.clvl) + kLineEnd;
  }
  return lines;
}

std::string MacroLines(MacroList& macros, const UserRecord& user, int maxLevel) {
  std::string lines;
  for (int i = 0; i < macros.RecordCount(); ++i) {
    // A record that cannot be read is skipped; the list goes on.
    if (macros.ReadRecord(i) != 0) continue;
    const MacroRecord& m = macros.record();
    if (HiddenByFlag(user, m.flag) || m.clvl > maxLevel) continue;
    const std::string head = "#" + m.name + " " + PlaceholderLetters(m.command);
    lines += FormatText("%s,%d,%s", head.c_str(), m.clvl, m.description.c_str()) + kLineEnd;
  }
  return lines;
}

std::string TextLines(TextList& texts, const UserRecord& user) {
  std::string lines;
  for (int i = 0; i < texts.RecordCount(); ++i) {
    if (texts.ReadRecord(i) != 0) continue;
    const TextRecord& t = texts.record();
    // Texts are limited by the user's Alvl, not by the area level.
    if (HiddenByFlag(user, t.flag) || t.level > user.alvl) continue;
    lines += FormatText("!%s,%s", t.name.c_str(), t.description.c_str()) + kLineEnd;
  }
  return lines;
}

bool AttachSucceeded(AttachResult r) {
  // A duplicate attach counts as success, along with queued and message written.
  return r == AttachResult::kQueued || r == AttachResult::kMessageWritten || r == AttachResult::kDuplicate;
}

// The packer's line: ShellPack, the packet, then every file of the work directory by name
// (the packer runs in the work directory, so the archive is flat whatever ShellPack says).
CommandLine PackerLine(const GeneralConfig& g, const std::string& packet, const std::string& workDir) {
  CommandLine line;
  line.Fixed(g.ShellPack + " ").Substituted(packet);
  std::vector<std::string> names;
  for (const NamedEntry& e : ListNames(workDir, kListFiles)) names.push_back(e.name);
  // Sorted so the packer line names the files in the same order on every run, whatever order the
  // directory listing gives.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) line.Fixed(" ").Substituted(name);
  line.Fixed(" >NUL");
  return line;
}

}  // namespace

std::string NodePath(const RunSettings& settings, std::string_view path) {
  const std::string p = ToSlashes(path);
  // An empty path stays empty, so callers can tell an unset setting. Only relative paths are
  // joined to programDir.
  if (p.empty() || IsAbsolutePath(p)) return p;
  return JoinPath(settings.programDir, p);
}

std::string WorkDirectory(const RunSettings& settings) {
  const std::string dir = NodePath(settings, settings.workDir);
  return dir.empty() ? dir : StripTrailingSeparators(dir);
}

std::string PacketName(const UserRecord& user) {
  // The widths are minimums, so a longer address or name is kept whole. Upper-casing gives the
  // same packet name for the same user written in another case.
  const std::string key = ToUpperAscii(FormatText("%-25s%-36s", user.address.c_str(), user.name.c_str()));
  return FormatText("%" PRIx32 ".KTS", Crc32Text(key));
}

std::string PacketPath(const GeneralConfig& g, const RunSettings& settings, const UserRecord& user) {
  return ResolveForCreate(JoinPath(NodePath(settings, g.FilesOut), PacketName(user)));
}

uint32_t AreaSignature(std::string_view areaDir) {
  uint32_t signature = 0;
  for (const DirListEntry& e : DirListOf(WithTrailingSeparator(ToSlashes(areaDir))).entries)
    signature ^= Crc32Text(e.name) ^ static_cast<uint32_t>(e.size);
  return signature;
}

std::string CounterFormatText(const CounterForm& counter) {
  if (!counter.on) return std::string();
  // E.g. with open '[' and close ']': width 0 gives "[%d]", width 3 gives "[%3d]", and width 4
  // with zeroPad gives "[%04d]"; %% writes the literal percent sign.
  if (counter.width == 0) return FormatText("%c%%d%c", counter.open, counter.close);
  return FormatText("%c%%%s%dd%c", counter.open, counter.zeroPad ? "0" : "", counter.width, counter.close);
}

std::string PlaceholderLetters(std::string_view dosString) {
  std::string letters;
  for (const std::string& w : BlankSeparatedWords(dosString)) {
    // E.g. "XCOPY %s %d /Y" gives "SD"; words such as "%sx" or a lone "%" add nothing.
    if (w.size() == 2 && w[0] == '%') letters += AsciiUpper(w[1]);
  }
  return letters;
}

std::string ShellInfoText(ConfigFiles& config, const RunSettings& settings, const UserRecord& user,
                          std::time_t now) {
  const GeneralConfig& g = config.general().record();
  std::string text = HeaderLine(g, now) + kLineEnd;
  text += FormatText(">%s,%s,%d", user.address.c_str(), user.name.c_str(), user.clvl) + kLineEnd;
  text += FormatText("=%c%d,%s", g.FBBSType, g.FBBSIndent,
                     CounterFormatText(settings.fileAreas.style.counter).c_str()) +
          kLineEnd;
  int maxLevel = 0;
  text += AreaLines(config.areas(), user, maxLevel);
  text += CommandLines(config.commands(), user, maxLevel);
  text += MacroLines(config.macros(), user, maxLevel);
  text += TextLines(config.texts(), user);
  return text;
}

void WriteShellInfo(NetmailRun& run, const UserRecord& user) {
  LogVerbose(FormatText("Creating SHINFO.KTB for %s (%s)", user.name.c_str(), user.address.c_str()));
  const std::string path = JoinPath(WorkDirectory(run.settings), kShellInfoName);
  // The old file is removed first. A failed open or write is only logged, and the caller gets no
  // result.
  RemoveFile(path);
  File f = File::Open(path, OpenMode::kCreateTruncate);
  if (!f || !f.Write(ShellInfoText(run.config, run.settings, user, Now())))
    LogLine("   !!! Error in creating SHINFO.KTB !!!");
}

bool AddAreaToPacket(NetmailRun& run, std::string_view tag) {
  return !AreaSnapshot(run.config.areas(), tag, WorkDirectory(run.settings), run.settings.fileAreas).empty();
}

PacketSent SendPacket(NetmailRun& run, const UserRecord& user) {
  const GeneralConfig& g = run.config.general().record();
  const std::string workDir = WorkDirectory(run.settings);
  const std::string packet = PacketPath(g, run.settings, user);
  PacketSent sent;
  // The packer runs in the work directory with the packet path as its archive; a result word of 0
  // is the only success.
  sent.result = RunDosCommand(run, PackerLine(g, packet, workDir), false, workDir).result;
  sent.ok = sent.result == 0;
  // Attaching happens at most once per run: once a packet is attached, later calls only pack. A
  // failed attach leaves the flag clear, so the next call tries again.
  if (sent.ok && !run.packetSent) {
    sent.ok = AttachSucceeded(AttachOrRequest(run.mail, user.address, user.name, packet,
                                              kMsgFileAttached | kMsgHold, kExtKillFile));
    run.packetSent = sent.ok;
  }
  // Emptied whether packing worked or not, so the next packet starts without old files.
  EmptyWorkDirectory(run.settings);
  return sent;
}

void EmptyWorkDirectory(const RunSettings& settings) {
  const std::string workDir = WorkDirectory(settings);
  // An empty setting names no directory, so nothing is deleted.
  if (workDir.empty()) return;
  for (const RawEntry& e : ListRawEntries(workDir)) {
    // Subdirectories and their contents are left alone.
    if (e.kind != EntryKind::kDirectory) RemoveFile(JoinPath(workDir, e.name));
  }
}

void StorePackStamps(UserList& users, int record, const std::vector<AreaStamp>& stamps) {
  // Nothing happens without stamps or when the record cannot be read.
  if (stamps.empty() || users.ReadRecord(record) != 0) return;
  UserRecord& u = users.record();
  bool changed = false;
  for (const AreaStamp& s : stamps) {
    for (AdmEntry& a : u.adm) {
      // Every AdmEntry whose tag matches is updated. The record is written once at the end, and
      // only when a signature actually changed.
      if (a.tag.empty() || !EqualsNoCase(a.tag, s.tag) || a.packStamp == s.signature) continue;
      a.packStamp = s.signature;
      changed = true;
    }
  }
  if (changed) users.WriteRecord(record);
}

int PurgeOldPackets(ConfigFiles& config, const RunSettings& settings) {
  const std::string dir = NodePath(settings, config.general().record().FilesOut);
  if (dir.empty()) return 0;
  const DateStamp& today = settings.today;
  int deleted = 0;
  for (const DirEntry& e : ListDirectory(dir, kPacketPattern, kListFiles)) {
    const std::tm d = LocalTime(e.mtime);
    // Packets 15 days old or less are kept. E.g. with today the 26th, a packet from the 10th of
    // the same month (16 days) is deleted and one from the 11th (15 days) is kept.
    if (AgeInDays(d.tm_mday, d.tm_mon + 1, d.tm_year + 1900, today.day, today.month, today.year) <= kPurgeDays)
      continue;
    // Only removals that succeed are counted.
    if (RemoveFile(JoinPath(dir, e.name))) ++deleted;
  }
  return deleted;
}

}  // namespace ktb

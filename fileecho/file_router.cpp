#include "fileecho/file_router.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <optional>
#include <vector>

#include "config/config_files.h"
#include "config/crc32.h"
#include "config/files.h"
#include "config/record_fields.h"
#include "config/text.h"
#include "fileareas/descriptions.h"
#include "fileareas/file_ops.h"
#include "fileareas/results.h"
#include "fileecho/announce.h"
#include "fileecho/description_batch.h"
#include "fileecho/dupes.h"
#include "fileecho/forward.h"
#include "fileecho/place_file.h"
#include "fileecho/tic_file.h"
#include "log/console.h"
#include "log/log.h"
#include "outbound/run_mail.h"
#include "platform/ascii.h"
#include "platform/dir.h"
#include "platform/dostime.h"
#include "platform/file.h"
#include "platform/path.h"
#include "runshare/run_settings.h"

namespace ktb {
namespace {

constexpr std::string_view kTicPattern = "*.TIC";
constexpr std::string_view kMask = "****";

struct Router {
  ConfigFiles& config;
  const RunSettings& settings;
  RunMail& mail;
  const GeneralConfig& g;
  TicFile tic;
  std::vector<std::string> deleteList;  // inbound files imported in this run
  DescriptionBatch descriptions;        // also holds the imported TICs until written
  DirectoryNames names;                 // of the directories files and TICs go into
  DupeBook dupes;                       // the areas' duplicate databases
  std::vector<std::string> placedDirectories;  // where files were put, to be synced
};

// What a TIC names once its checks are passed.
struct Accepted {
  std::string fileName;  // the TIC's File, upper case
  std::string source;    // the file in FilesIn
  AreaRecord area;
  uint32_t crc = 0;
};

std::string Normalized(std::string text) {
  NormalizeSpaces(text);
  return text;
}

// The TIC goes to FilesBad; only once it is safely there does it leave FilesIn.
void Reject(const Router& r, const DirEntry& ticEntry, const std::string& ticPath,
            const std::string& reason) {
  LogLine(reason);
  if (!r.g.FilesBad.empty() && CopyFile(ticPath, JoinPath(ToSlashes(r.g.FilesBad), ticEntry.name)) == 0) {
    RemoveFile(ticPath);
    return;
  }
  LogLine(FormatText("FileRouter error: can't copy %s to FilesBad '%s', left in FilesIn !",
                     ticEntry.name.c_str(), r.g.FilesBad.c_str()));
}

// The checks in their order; the reason of the first that fails, or the accepted file.
std::optional<std::string> Check(Router& r, const std::string& ticPath, Accepted& a) {
  TicFile& tic = r.tic;
  if (!ReadTic(tic, ticPath)) return "FileRouter: error in reading file !";
  a.fileName = Normalized(tic.file);
  // Nothing outside FilesIn may be read, sent on or deleted in the name of a TIC.
  if (!IsPlainFileName(a.fileName))
    return FormatText("FileRouter error: bad file name '%s' !", a.fileName.c_str());
  if (TypeOfEntry(JoinPath(ToSlashes(r.g.FilesIn), a.fileName), &a.source) != EntryType::kFile)
    return FormatText("FileRouter error: file '%s' doesn't exist !", a.fileName.c_str());
  const std::string tag = Normalized(tic.area);
  AreaList& areas = r.config.areas();
  if (areas.FindByLookup1(tag) < 0)
    return FormatText("FileRouter error: area '%s' doesn't exist !", tag.c_str());
  a.area = areas.record();
  const std::string from = FormatAddress(tic.from, 5);
  std::string password, flags;
  if (areas.GetRouteLink(from, r.settings.defaultZone, password, flags) == 0)
    return FormatText("FileRouter error: unknown address %s !", from.c_str());
  const std::string presented = Normalized(tic.password);
  if (!EqualsNoCase(presented, password))
    return FormatText("FileRouter error: bad password '%s' !", MaskedPassword(presented).c_str());
  if (!HasLinkFlag(flags, '*'))
    return FormatText("FileRouter error: can't accept files from %s !", from.c_str());
  a.crc = Crc32File(a.source);
  if (r.g.CheckCRC == 'Y' && a.crc != tic.crc)
    return FormatText("FileRouter error: bad CRC, presented %x - computed %x !", tic.crc, a.crc);
  if (a.area.noDupe != 'I') {
    const int seen = r.dupes.Seen(a.area.tag, a.fileName, a.crc);
    const bool dupe = a.area.noDupe == 'C' ? seen == kNameAndCrcSeen : seen != kNotSeen;
    if (dupe) return FormatText("FileRouter error: DUPE FILE '%s' !", a.fileName.c_str());
  }
  // A held-back file needs its record, or nothing would ever release it; the record has
  // room for an 8.3 name only.
  if (tic.release > 0 && !r.config.release().usable())
    return FormatText("FileRouter error: can't hold back file '%s', FRELEASE.KTB not usable !",
                      a.fileName.c_str());
  if (tic.release > 0 && !release_layout::kFileName.Fits(a.fileName))
    return FormatText("FileRouter error: can't hold back file '%s', name too long !", a.fileName.c_str());
  return std::nullopt;
}

// The Replaces pattern, when it may delete anything: a plain name or wildcard pattern.
std::string UsableReplaces(const TicFile& tic) {
  const std::string replaces = Normalized(tic.replaces);
  if (replaces.empty() || IsPlainFilePattern(replaces)) return replaces;
  LogLine(FormatText("FileRouter warning: Replaces '%s' is not a plain file name, nothing replaced !",
                     replaces.c_str()));
  return {};
}

void HoldBack(Router& r, const Accepted& a, const std::string& replaces) {
  std::string pattern = replaces;
  if (!release_layout::kReplaces.Fits(pattern)) {
    LogLine(FormatText("FileRouter warning: Replaces '%s' too long for FRELEASE.KTB, nothing replaced !",
                       pattern.c_str()));
    pattern.clear();
  }
  const auto release = static_cast<int32_t>(std::clamp<int64_t>(r.tic.release, 0, INT32_MAX));
  if (r.config.release().AddReleaseRecord(a.fileName, a.area.tag, pattern, release) < 0)
    LogLine(FormatText("FileRouter error: can't write the release record of %s !", a.fileName.c_str()));
  const std::tm tm = LocalTime(release);
  LogLine(FormatText("FileRouter: file will be released on %02d-%02d-%04d", tm.tm_mday, tm.tm_mon + 1,
                     tm.tm_year + 1900));
}

std::string DescriptionOf(const Router& r) {
  if (r.g.UseLDesc == 'Y' && !r.tic.longDescription.empty()) {
    std::string text;
    for (const std::string& line : r.tic.longDescription) {
      if (!text.empty()) text += '\r';
      text += line;
    }
    return text;
  }
  return r.tic.description;
}

void Import(Router& r, const DirEntry& ticEntry, const std::string& ticPath, const Accepted& a) {
  const std::string& tag = a.area.tag;
  LogLine(FormatText("FileRouter: importing file '%s' in area '%s'...", a.fileName.c_str(), tag.c_str()));
  for (const std::string& line : r.tic.logs) LogLine("FileRouter Log: " + line);
  const bool heldBack = r.tic.release > 0;
  const std::string replaces = UsableReplaces(r.tic);
  if (!heldBack && !replaces.empty()) LogLine(FormatText("FileRouter: replaces %s...", replaces.c_str()));

  // The new file first; only once it is in place do the files it replaces go.
  const std::string directory = heldBack ? r.g.FilesRel : a.area.path;
  std::string placed;
  const int copied = directory.empty() ? kFileOpCannotCreate
                                       : PlaceFile(a.source, directory, BaseName(a.source), placed, &r.names);
  if (copied < 0) {
    Reject(r, ticEntry, ticPath, "FileRouter error: copy error !");
    return;
  }
  const std::string placedName(BaseName(placed));
  const std::string placedDir(DirPart(placed));
  if (std::find(r.placedDirectories.begin(), r.placedDirectories.end(), placedDir) == r.placedDirectories.end())
    r.placedDirectories.push_back(placedDir);
  if (heldBack) {
    HoldBack(r, a, replaces);
  } else if (!replaces.empty()) {
    // The deletions change the list on disk: the held one goes first, and is read again.
    r.descriptions.Flush();
    DeleteReplacedFiles(a.area.path, replaces, placedName, r.settings.fileAreas);
  }
  // The inbound file is its own target when the directory is FilesIn: it stays.
  std::vector<std::string>& done = r.deleteList;
  if (copied != kCopySameFile && std::find(done.begin(), done.end(), a.source) == done.end())
    done.push_back(a.source);

  const int described = r.descriptions.Describe(placed, DescriptionOf(r));
  if (described < 0)
    LogLine("FileRouter warning: Describe -> " + FileOpMessage(described, r.settings.fileAreas.listName));
  // Seen from now on; recorded in the database once the TIC is gone.
  if (a.area.noDupe != 'I') r.dupes.Note(ticPath, tag, a.fileName, a.crc);
  if (!heldBack) AddAnnouncements(r.config, placedName, tag, a.area.group);
  ForwardFile(r.config, r.mail, r.tic, placed, tag, &r.names);
  // Everything the TIC carried is out of it: it goes once the description is written.
  r.descriptions.DeleteAfterFlush(ticPath);
}

void RouteOne(Router& r, const DirEntry& ticEntry) {
  const std::string ticPath = JoinPath(ToSlashes(r.g.FilesIn), ticEntry.name);
  LogLine("FileRouter: working on file " + ticEntry.name);
  Accepted accepted;
  if (std::optional<std::string> reason = Check(r, ticPath, accepted)) {
    Reject(r, ticEntry, ticPath, *reason);
    return;
  }
  Import(r, ticEntry, ticPath, accepted);
}

}  // namespace

int AgeInDays(int day, int month, int year, int todayDay, int todayMonth, int todayYear) {
  return (todayMonth * 30 + todayYear * 365 + todayDay) - (month * 30 + year * 365 + day);
}

int PurgeOldTics(ConfigFiles& config, const RunSettings& settings) {
  const GeneralConfig& g = config.general().record();
  if (g.RouteDays <= 0 || g.FilesOut.empty()) return 0;
  const DateStamp& today = settings.today;
  const std::string dir = ToSlashes(g.FilesOut);
  int deleted = 0;
  for (const DirEntry& e : ListDirectory(dir, kTicPattern, kListFiles)) {
    const std::tm d = LocalTime(e.mtime);
    if (AgeInDays(d.tm_mday, d.tm_mon + 1, d.tm_year + 1900, today.day, today.month, today.year) <=
        g.RouteDays)
      continue;
    if (RemoveFile(JoinPath(dir, e.name))) ++deleted;
  }
  return deleted;
}

void RunFileRouter(ConfigFiles& config, const RunSettings& settings, RunMail& mail) {
  const GeneralConfig& g = config.general().record();
  if (g.FilesIn.empty()) return;
  const std::vector<DirEntry> tics = ListDirectory(ToSlashes(g.FilesIn), kTicPattern, kListFiles);
  if (tics.empty()) return;
  Router r{config, settings, mail, g, TicFile(settings.defaultZone, g.TimeZone), {},
           DescriptionBatch(settings.fileAreas), {}, DupeBook(settings.programDir), {}};
  ConsoleLine(kConsoleMain, "FileRouter working...");
  {
    // A node the pass sends to is flagged busy once, until its files are all handed over.
    const KeepBusyFlags keep(mail.busyFlags);
    for (const DirEntry& e : tics) {
      if (e.size == 0) continue;
      RouteOne(r, e);
    }
  }
  // The inbound files go only after their copies are synced with the rest.
  std::vector<std::string> written = r.placedDirectories;
  for (const std::string& dir : {g.FilesOut, mail.outboundPath, settings.programDir})
    if (!dir.empty()) written.push_back(ToSlashes(dir));
  const auto recordDupes = [&r](const std::vector<std::string>& tics) {
    if (!r.dupes.Record(tics)) LogLine(" ! Error opening dupe file !");
  };
  if (r.descriptions.Finish(std::move(written), recordDupes))
    for (const std::string& path : r.deleteList) RemoveFile(path);
  r.tic.Clear();
}

std::string MaskedPassword(std::string_view password) {
  return password.empty() ? std::string() : std::string(kMask);
}

}  // namespace ktb

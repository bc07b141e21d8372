/*
 * Hatches a file that already lies in a file area. HatchFile resolves the order's path to exactly
 * one readable file and checks Replaces and the area. It then fills a fresh TicFile with Log,
 * Release, Replaces (deleting the matching files), Desc (given, or taken from the directory's
 * description list through DescribeFromEntry) and the CRC. Finally the file is recorded as a dupe,
 * queued for announcement and forwarded.
 */
#include "fileecho/hatch.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "config/config_files.h"
#include "config/crc32.h"
#include "config/datestamp.h"
#include "config/record_fields.h"
#include "config/text.h"
#include "fileareas/descriptions.h"
#include "fileecho/announce.h"
#include "fileecho/dupes.h"
#include "fileecho/forward.h"
#include "fileecho/place_file.h"
#include "fileecho/tic_file.h"
#include "log/log.h"
#include "platform/ascii.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/path.h"
#include "runshare/run_settings.h"

namespace ktb {
namespace {

// The one file the path names (a pattern must match exactly one), or "".
std::string TheOneFile(std::string_view path) {
  // Slashes come first so the checks and the listing see one separator. A trailing slash or a
  // directory names no single file, and a pattern matching two files is refused rather than one of
  // them being picked.
  const std::string p = ToSlashes(path);
  if (p.empty() || p.back() == '/' || IsDirectory(p)) return {};
  const std::vector<DirEntry> found = ListMatching(p, kListFiles);
  if (found.size() != 1) return {};
  const std::optional<std::string> real = ResolveExisting(JoinPath(DirPart(p), found[0].name));
  return real ? *real : std::string();
}

// The file can be read: an unreadable one would go out with a CRC that every link rejects.
bool Readable(const std::string& path) { return static_cast<bool>(File::Open(path, OpenMode::kRead)); }

// Desc and LDesc from the description list of the file's directory; nothing when the
// list has no entry for the file.
void DescribeFromList(TicFile& tic, const std::string& directory, std::string_view name,
                      const FileAreaSettings& settings) {
  DescriptionList list;
  const std::string listPath = JoinPath(directory, settings.listName);
  // A negative result means the list could not be read; the error is logged and the TIC goes out
  // with no Desc from the list.
  if (list.ReadDescriptions(listPath, settings.style) < 0) {
    LogLine(FormatText("Error opening '%s'!", listPath.c_str()));
    return;
  }
  const DescriptionEntry* entry = list.FindEntry(name);
  if (entry == nullptr) return;
  HatchDescription d = DescribeFromEntry(*entry);
  tic.description = std::move(d.desc);
  tic.longDescription = std::move(d.longDescription);
}

}  // namespace

HatchDescription DescribeFromEntry(const DescriptionEntry& entry) {
  DescriptionEntry wrapped;
  std::string text;
  // Each line gets a trailing blank so neighbouring lines never run together; the blanks are then
  // normalised and the whole text is rewrapped as one paragraph.
  for (const std::string& line : entry.lines) text += line + " ";
  NormalizeSpaces(text);
  wrapped.lines = {text};
  WrapDescription(wrapped, kHatchWrapWidth);
  HatchDescription d;
  for (const std::string& line : wrapped.lines) {
    if (line.empty()) continue;
    if (!d.desc.empty()) d.desc += ' ';
    d.desc += line;
  }
  // The cut comes after joining, so Desc keeps the first 240 characters of the whole text. A
  // 300-character description gives a 240-character Desc and, being wrapped into several lines, a
  // full LDesc.
  if (d.desc.size() > kHatchDescMax) d.desc.resize(kHatchDescMax);
  if (d.desc.empty()) d.desc = kDescriptionNotFound;
  if (wrapped.lines.size() > 1) d.longDescription = wrapped.lines;
  return d;
}

int64_t ReleaseTimeOf(std::string_view text) {
  const std::string t(text);
  // atol stops at the first non-digit, so "24-12-94" reads as 24 and counts. "0-12-94" reads as 0
  // and, like an empty or letter-first text, means no release.
  if (t.empty() || !std::isdigit(static_cast<unsigned char>(t[0])) || std::atol(t.c_str()) == 0) return 0;
  const DateStamp d = DateStampParse(t);
  std::tm tm{};
  tm.tm_mday = d.day;
  tm.tm_mon = d.month - 1;
  tm.tm_year = d.year - 1900;
  // -1 lets mktime decide whether summer time applies, so the result is local midnight either way.
  tm.tm_isdst = -1;
  const std::time_t when = std::mktime(&tm);
  // mktime moves 31-02 to March: such a date was not a date.
  if (when == static_cast<std::time_t>(-1) || tm.tm_mday != d.day || tm.tm_mon != d.month - 1) return -1;
  return when;
}

int HatchFile(ConfigFiles& config, const RunSettings& settings, RunMail& mail, const HatchOrder& order) {
  const std::string path = TheOneFile(order.path);
  if (path.empty() || !Readable(path)) return kHatchFailed;
  const std::string replaces = ToUpperAscii(order.replaces);
  // Nothing outside the area is ever deleted in the name of a hatch.
  if (!replaces.empty() && !IsPlainFilePattern(replaces)) {
    LogLine(FormatText("FileRouter new: bad Replaces '%s' !", replaces.c_str()));
    return kHatchFailed;
  }
  AreaList& areas = config.areas();
  if (areas.FindByLookup1(ToUpperAscii(order.areaTag)) < 0) return kHatchFailed;
  // A copy, not a reference: ForwardFile looks the area up again in the same list.
  const AreaRecord area = areas.record();
  const std::string directory(DirPart(path));
  const std::string name = ToUpperAscii(BaseName(path));
  LogLine(FormatText("FileRouter new: file %s, area %s", name.c_str(), area.tag.c_str()));

  const GeneralConfig& g = config.general().record();
  TicFile tic(settings.defaultZone, g.TimeZone);
  tic.area = area.tag;
  tic.file = name;
  if (!order.log.empty()) tic.logs.push_back(order.log);
  if (order.release > 0) tic.release = order.release;
  // Replaces is written into the TIC, and the matching files are deleted from the area's directory
  // here; the hatched file's own name is passed along to DeleteReplacedFiles.
  if (!replaces.empty()) {
    tic.replaces = replaces;
    DeleteReplacedFiles(directory, replaces, BaseName(path), settings.fileAreas);
  }
  if (!order.description.empty()) {
    tic.description = order.description;
  } else {
    DescribeFromList(tic, directory, BaseName(path), settings.fileAreas);
  }
  tic.crc = Crc32File(path);

  // A dupe file that cannot be written is only logged: the hatch still goes out and still returns
  // kHatched.
  if (area.noDupe != 'I' && AddDupe(settings.programDir, area.tag, name, tic.crc) != 0)
    LogLine(" ! Error opening dupe file !");
  AddAnnouncements(config, name, area.tag, area.group);
  // ForwardFile clears the TIC, so nothing may read it after this call.
  ForwardFile(config, mail, tic, path, area.tag);
  return kHatched;
}

}  // namespace ktb

/*
 * Builds what a user sees of a file area. ListDescriptions and SearchDescriptions read the area's
 * description list beside the files a pattern matches, choose entries, and pass each one through
 * SayEntry to a LineSink. Each stops as soon as the sink reports full. A present file's head comes
 * from its directory listing line; a missing file's head is built from its name and the "<Not
 * Found>" text, and both are cut to kListingHeadWidth. AreaSnapshot writes a copy of the
 * description list and a fixed-column directory file into a work directory, under a name taken
 * from the tag's CRC-32.
 */
#include "fileareas/listings.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "config/areas.h"
#include "config/crc32.h"
#include "config/datestamp.h"
#include "fileareas/descriptions.h"
#include "fileareas/dir_list.h"
#include "fileareas/file_ops.h"
#include "platform/ascii.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/path.h"

namespace ktb {

namespace {

// Fills the size and date columns of a file that is listed but absent. It is 22 characters: 4
// blanks, "<Not Found>" and 7 blanks.
constexpr std::string_view kNotFoundHead = "    <Not Found>       ";
// Width of the name column in the .DIR snapshot. FitsSnapshot leaves out longer names rather than
// cutting them.
constexpr size_t kSnapshotNameWidth = 12;

// The head and the description wrapped at the listing width; further lines are indented
// under the description. True when the report is full.
bool SayEntry(LineSink* report, const std::string& head, const DescriptionEntry& entry) {
  // A null report never counts as full, so callers still count entries when there is no receiver.
  if (report == nullptr) return false;
  // Wrapping works on a copy, so the entries held by the caller's list keep their unwrapped lines.
  DescriptionEntry wrapped = entry;
  WrapDescription(wrapped, kListingWrap);
  // The head and the first wrapped line share one output line. When that line fills the report, no
  // continuation lines follow.
  if (report->Line(head + GetDescriptionLine(wrapped, 0))) return true;
  // Continuation lines start at column 33 (kListingHeadWidth), under the description text of the
  // first line.
  const std::string indent(kListingHeadWidth, ' ');
  for (size_t i = 1; i < wrapped.lines.size(); ++i) {
    if (report->Line(indent + wrapped.lines[i])) return true;
  }
  return false;
}

std::string PresentHead(const DirList& files, std::string_view name) {
  // Keeps only the name, size and date part of the full listing line, at exactly kListingHeadWidth
  // characters.
  return ListingLine(files, name).first.substr(0, kListingHeadWidth);
}

std::string MissingHead(std::string_view name) {
  // Example: "tool.zip" becomes "TOOL.ZIP" padded to 13 columns, plus the 22-character not-found
  // text. That makes 35 characters, which are cut to 33.
  return (PadRight(ToUpperAscii(name), 13) + std::string(kNotFoundHead)).substr(0, kListingHeadWidth);
}

// Each line wrapped at kSearchWrap (80) is searched on its own, so text that wrapping splits over
// two lines does not match. The caller passes upperText already upper-cased.
bool ContainsText(const DescriptionEntry& entry, const std::string& upperText) {
  DescriptionEntry wrapped = entry;
  WrapDescription(wrapped, kSearchWrap);
  for (const std::string& line : wrapped.lines) {
    if (ToUpperAscii(line).find(upperText) != std::string::npos) return true;
  }
  return false;
}

// The names of all matched directory entries, handed to ReadDescriptions so that only their
// entries are parsed.
std::vector<std::string> NamesOf(const DirList& files) {
  std::vector<std::string> names;
  names.reserve(files.entries.size());
  for (const DirListEntry& e : files.entries) names.push_back(e.name);
  return names;
}

// The packed DOS date of a user's "DD-MM-YY"; files compare by their DOS date word.
uint16_t DosDateOf(std::string_view dateText) {
  DateStamp d = DateStampParse(dateText);
  // The packed value carries the date word in its high 16 bits, and the shift keeps only that
  // word.
  return static_cast<uint16_t>(DateStampPackDos(d) >> 16);
}

// Seconds since 1970 in local time of a directory entry, with the DOS time's two-second
// field taken as seconds: the companion shell reads the value that way.
std::time_t SnapshotTime(const DirListEntry& e) {
  DateStamp d;
  // DOS date word: bits 0-4 hold the day, 5-8 the month and 9-15 the years since 1980. Example:
  // (44<<9)|(1<<5)|1 = 22561 gives 1 January 2024.
  d.day = static_cast<uint8_t>(e.date & 0x1F);
  d.month = static_cast<uint8_t>((e.date >> 5) & 0x0F);
  d.year = static_cast<int16_t>(1980 + (e.date >> 9));
  d.hour = static_cast<uint8_t>(e.time >> 11);
  d.minute = static_cast<uint8_t>((e.time >> 5) & 0x3F);
  // The low five bits of a DOS time count two-second steps. Here they are taken as plain seconds
  // (0 to 31), as the comment above the function requires.
  d.second = static_cast<uint8_t>(e.time & 0x1F);
  return DateStampToTime(d);
}

// Only names the shell's 12-column field and its blank-separated reading can carry.
bool FitsSnapshot(std::string_view name) {
  // A longer name would push the size column out of place, and a blank would split the name when
  // the shell reads blank-separated fields.
  return name.size() <= kSnapshotNameWidth && name.find(' ') == std::string_view::npos;
}

std::string SnapshotDirLine(const DirListEntry& e) {
  char buf[64];
  // Line layout: name padded to 12, a blank, the size right-aligned in 10 columns, a blank, the
  // time as 8 upper-case hex digits, then CR LF.
  std::snprintf(buf, sizeof buf, " %10" PRId64 " %08" PRIX64 "\r\n", e.size,
                static_cast<uint64_t>(SnapshotTime(e)));
  return PadRight(e.name, kSnapshotNameWidth) + buf;
}

}  // namespace

int ListDescriptions(std::string_view pattern, std::string_view dateText, const FileAreaSettings& settings,
                     LineSink* report) {
  const std::string p = ToSlashes(pattern);
  // Comment blocks and missing files are shown only for a whole-directory pattern given without a
  // date. A dated listing never shows them.
  const bool wholeDirectory = NamesDirectory(p) && dateText.empty();
  const DirList files = DirListOf(p);
  // When nothing matched, the description list is not read at all.
  if (files.empty()) return 0;
  const bool dated = !dateText.empty();
  // Without comments and missing files only the matching files' entries are shown: a
  // few names out of a long list need not cost a parse of all of it.
  std::vector<std::string> names;
  // Whole-directory and dated listings need every entry, so names stays empty. An empty names
  // passes nullptr below, which means a full parse.
  if (!wholeDirectory && !dated) names = NamesOf(files);
  DescriptionList list;
  if (list.ReadDescriptions(JoinPath(files.directory, settings.listName), settings.style,
                            names.empty() ? nullptr : &names) < 0) {
    // A list that cannot be read is reported as zero files listed.
    return 0;
  }
  // since is only compared when dated is true, so the 0 of an undated listing never filters
  // anything.
  const uint16_t since = dated ? DosDateOf(dateText) : 0;
  int listed = 0;
  for (const DescriptionEntry& e : list.entries()) {
    if (e.kind == kCommentBlock) {
      if (!wholeDirectory) continue;
      for (const std::string& line : e.lines) {
        // Comment lines go out as they are, unwrapped, and are not counted in listed.
        if (report != nullptr && report->Line(line)) return listed;
      }
      continue;
    }
    const int pos = files.Find(e.name);
    std::string head;
    if (pos >= 0) {
      // DOS date words compare in calendar order because the year is in the high bits. A file
      // dated on the given day is kept.
      if (dated && files.entries[static_cast<size_t>(pos)].date < since) continue;
      head = PresentHead(files, e.name);
    } else {
      if (!wholeDirectory) continue;
      head = MissingHead(e.name);
    }
    // The count goes up before printing, so the entry that filled the report is still counted.
    ++listed;
    if (SayEntry(report, head, e)) break;
  }
  return listed;
}

int SearchDescriptions(std::string_view pattern, std::string_view text, const FileAreaSettings& settings,
                       LineSink* report) {
  const DirList files = DirListOf(ToSlashes(pattern));
  if (files.empty()) return 0;
  DescriptionList list;
  if (list.ReadDescriptions(JoinPath(files.directory, settings.listName), settings.style) < 0) return 0;
  const std::string needle = ToUpperAscii(text);
  int listed = 0;
  for (const DescriptionEntry& e : list.entries()) {
    // Only file entries whose file is present are searched. Comment blocks and missing files never
    // match.
    if (e.kind != kFileEntry || files.Find(e.name) < 0 || !ContainsText(e, needle)) continue;
    ++listed;
    if (SayEntry(report, PresentHead(files, e.name), e)) break;
  }
  return listed;
}

std::string SnapshotName(std::string_view tag) {
  char buf[16];
  // The tag is upper-cased before the CRC, so tags that differ only in case share one snapshot
  // name.
  std::snprintf(buf, sizeof buf, "%08" PRIX32, Crc32Text(ToUpperAscii(tag)));
  return buf;
}

std::string AreaSnapshot(AreaList& areas, std::string_view tag, std::string_view workDirectory,
                         const FileAreaSettings& settings) {
  // An unknown tag gives "". record() below is read right after this lookup and depends on it.
  if (areas.FindByLookup1(ToUpperAscii(tag)) < 0) return std::string();
  const std::string areaDir = WithTrailingSeparator(ToSlashes(areas.record().path));
  const std::string name = SnapshotName(tag);
  const std::string work = WithTrailingSeparator(ToSlashes(workDirectory));

  const std::string listPath = JoinPath(areaDir, settings.listName);
  // When no list resolves at this path, an empty one is created in the area, so the copy has a
  // source and the .BBS may be empty.
  if (!ResolveExisting(listPath)) File::Open(listPath, OpenMode::kCreate);
  CopyFile(listPath, work + name + ".BBS");

  // The .DIR file is truncated on each snapshot.
  File dir = File::Open(work + name + ".DIR", OpenMode::kCreateTruncate);
  if (!dir) return std::string();
  std::string lines;
  // Names that FitsSnapshot refuses are left out. All lines are collected first and stored with a
  // single Write.
  for (const DirListEntry& e : DirListOf(areaDir).entries) {
    if (FitsSnapshot(e.name)) lines += SnapshotDirLine(e);
  }
  // When this write fails, "" is returned, although the .BBS copy is already in the work
  // directory.
  if (!dir.Write(lines)) return std::string();
  return name;
}

}  // namespace ktb

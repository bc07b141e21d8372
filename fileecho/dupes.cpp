/*
 * Keeps per-area duplicate databases of file names and CRC-32s. The free functions read and append
 * a database file on each call. DupeBook loads each path once into a map. Note updates that map at
 * once and parks the line under a key, and Record later appends the parked lines grouped per file.
 */
#include "fileecho/dupes.h"

#include "config/crc32.h"
#include "config/files.h"
#include "config/record_fields.h"
#include "config/text.h"
#include "platform/ascii.h"
#include "platform/path.h"
#include "platform/textfile.h"

namespace ktb {
namespace {

constexpr size_t kTagPrefix = 4;

// The first two blank-separated words of a line.
bool NameAndCrcOf(std::string_view line, std::string_view& name, std::string_view& crc) {
  // Skips blanks, then takes the run of non-blanks, leaving pos after it for the next word.
  auto word = [&line](size_t& pos) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const size_t start = pos;
    while (pos < line.size() && line[pos] != ' ') ++pos;
    return line.substr(start, pos - start);
  };
  size_t pos = 0;
  name = word(pos);
  crc = word(pos);
  // "X.ZIP 1234ABCD" gives name "X.ZIP" and crc "1234ABCD"; a line with only one word is skipped.
  return !name.empty() && !crc.empty();
}

std::string DupePath(std::string_view nodeDir, std::string_view areaTag) {
  const std::string name = DupeFileName(areaTag);
  // An empty file name stays empty, so callers treat the tag as unusable.
  return name.empty() ? name : JoinPath(nodeDir, name);
}

std::string DupeLine(std::string_view fileName, uint32_t crc) {
  // %-15s pads but never truncates, so longer names widen the line.
  return FormatText("%-15s %08X", ToUpperAscii(fileName).c_str(), crc);
}

}  // namespace

std::string DupeFileName(std::string_view areaTag) {
  const std::string tag = ToUpperAscii(areaTag);
  // Tags shorter than four characters give a shorter prefix, since substr stops at the end.
  const std::string name =
      tag.substr(0, kTagPrefix) + FormatText("%04X.KTD", Crc32Text(tag) & 0xFFFFu);
  return IsSafeComponent(name) ? name : std::string();
}

int IsDupe(std::string_view nodeDir, std::string_view areaTag, std::string_view fileName,
           uint32_t crc) {
  // A new DupeBook is built for each call, so the file is read every time.
  return DupeBook(std::string(nodeDir)).Seen(areaTag, fileName, crc);
}

int AddDupe(std::string_view nodeDir, std::string_view areaTag, std::string_view fileName,
            uint32_t crc) {
  const std::string path = DupePath(nodeDir, areaTag);
  if (path.empty()) return -1;
  return AppendTextLine(path, DupeLine(fileName, crc)) ? 0 : -1;
}

DupeBook::Entries& DupeBook::Database(const std::string& path) {
  // The entry is created before reading, so a file that cannot be read leaves an empty database
  // that is cached for the pass.
  auto [it, added] = databases_.try_emplace(path);
  if (!added) return it->second;
  TextReader reader(path);
  std::string line;
  while (reader.ok() && reader.ReadLine(line)) {
    std::string_view name, crcText;
    if (!NameAndCrcOf(line, name, crcText)) continue;
    uint32_t crc = 0;
    // A CRC that does not read still makes the name seen.
    std::vector<uint32_t>& crcs = it->second[ToUpperAscii(name)];
    if (ParseHex32(crcText, crc)) crcs.push_back(crc);
  }
  return it->second;
}

int DupeBook::Seen(std::string_view areaTag, std::string_view fileName, uint32_t crc) {
  const std::string path = DupePath(nodeDir_, areaTag);
  // A tag that cannot name a file counts as never seen.
  if (path.empty()) return kNotSeen;
  const Entries& entries = Database(path);
  const auto found = entries.find(ToUpperAscii(fileName));
  if (found == entries.end()) return kNotSeen;
  for (uint32_t seen : found->second)
    if (seen == crc) return kNameAndCrcSeen;
  return kNameSeen;
}

void DupeBook::Note(const std::string& key, std::string_view areaTag, std::string_view fileName,
                    uint32_t crc) {
  const std::string path = DupePath(nodeDir_, areaTag);
  if (path.empty()) return;
  // Database loads the file first, so the note joins what is already on disk.
  Database(path)[ToUpperAscii(fileName)].push_back(crc);
  // A second Note under the same key replaces the line waiting there.
  waiting_[key] = Line{path, DupeLine(fileName, crc)};
}

bool DupeBook::Record(const std::vector<std::string>& keys) {
  // In the order of the keys, so each database keeps the order files were imported in.
  std::map<std::string, std::string> textByPath;
  std::vector<std::string> order;
  for (const std::string& key : keys) {
    const auto found = waiting_.find(key);
    if (found == waiting_.end()) continue;
    std::string& text = textByPath[found->second.path];
    // The first line for a path fixes that path's write order, and later lines are joined with
    // CRLF.
    if (text.empty()) order.push_back(found->second.path);
    else text += "\r\n";
    text += found->second.text;
    // Erased so that recording the same key again appends nothing.
    waiting_.erase(found);
  }
  bool ok = true;
  // The append comes before && ok, so every database is still written after one failure.
  for (const std::string& path : order) ok = AppendTextLine(path, textByPath[path]) && ok;
  return ok;
}

}  // namespace ktb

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
  auto word = [&line](size_t& pos) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const size_t start = pos;
    while (pos < line.size() && line[pos] != ' ') ++pos;
    return line.substr(start, pos - start);
  };
  size_t pos = 0;
  name = word(pos);
  crc = word(pos);
  return !name.empty() && !crc.empty();
}

std::string DupePath(std::string_view nodeDir, std::string_view areaTag) {
  const std::string name = DupeFileName(areaTag);
  return name.empty() ? name : JoinPath(nodeDir, name);
}

}  // namespace

std::string DupeFileName(std::string_view areaTag) {
  const std::string tag = ToUpperAscii(areaTag);
  const std::string name =
      tag.substr(0, kTagPrefix) + FormatText("%04X.KTD", Crc32Text(tag) & 0xFFFFu);
  return IsSafeComponent(name) ? name : std::string();
}

int IsDupe(std::string_view nodeDir, std::string_view areaTag, std::string_view fileName,
           uint32_t crc) {
  const std::string path = DupePath(nodeDir, areaTag);
  if (path.empty()) return kNotSeen;
  TextReader reader(path);
  if (!reader.ok()) return kNotSeen;
  int result = kNotSeen;
  std::string line;
  while (reader.ReadLine(line)) {
    std::string_view name, crcText;
    if (!NameAndCrcOf(line, name, crcText) || !EqualsNoCase(name, fileName)) continue;
    uint32_t seen = 0;
    if (ParseHex32(crcText, seen) && seen == crc) return kNameAndCrcSeen;
    result = kNameSeen;
  }
  return result;
}

int AddDupe(std::string_view nodeDir, std::string_view areaTag, std::string_view fileName,
            uint32_t crc) {
  const std::string path = DupePath(nodeDir, areaTag);
  if (path.empty()) return -1;
  const std::string line = FormatText("%-15s %08X", ToUpperAscii(fileName).c_str(), crc);
  return AppendTextLine(path, line) ? 0 : -1;
}

}  // namespace ktb

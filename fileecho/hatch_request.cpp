#include "fileecho/hatch_request.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include "config/crc32.h"
#include "platform/file.h"
#include "platform/new_file.h"
#include "platform/path.h"

namespace ktb {
namespace {

constexpr char kEndOfText = 26;  // Ctrl-Z
// A name is tried with this many clock values before the writer gives up.
constexpr int kNameAttempts = 1 << 16;

bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) return true;
  }
  return false;
}

// Area and File as NewRoute will read them from a request's text (the later statement
// wins, values upper-cased and cut, the text ends at Ctrl-Z).
struct AreaAndFile {
  std::string area;
  std::string file;
  bool operator==(const AreaAndFile&) const = default;
};

AreaAndFile AreaAndFileOf(std::string_view text) {
  text = text.substr(0, text.find(kEndOfText));
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    lines.emplace_back(text.substr(0, lf));
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
  }
  HatchRequest read = ParseHatchRequest(lines);
  return {std::move(read.area), std::move(read.file)};
}

}  // namespace

std::string& RouteRequest::value(size_t i) {
  std::string* values[] = {&area, &file, &replaces, &release, &log, &description};
  return *values[i];
}

const std::string& RouteRequest::value(size_t i) const {
  return const_cast<RouteRequest*>(this)->value(i);
}

std::string HatchRequestName(uint16_t clockValue, std::string_view areaTag,
                             std::string_view fileName) {
  const unsigned b = (Crc32Text(areaTag) ^ Crc32Text(fileName)) & 0xFFFFu;
  char name[16];
  std::snprintf(name, sizeof name, "%04X%04X", static_cast<unsigned>(clockValue), b);
  return std::string(name) + std::string(kHatchRequestExtension);
}

std::string HatchRequestText(const RouteRequest& request) {
  if (request.area.empty() || request.file.empty()) return "";
  std::string text;
  for (size_t i = 0; i < kHatchKeywords.size(); ++i) {
    const std::string& value = request.value(i);
    // Area and File always; the others only with a value.
    if (value.empty() && i > 1) continue;
    const std::string line = std::string(kHatchKeywords[i]) + " " + value;
    if (HasControlCharacter(value) || line.size() > kHatchRequestLineMax) return "";
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string WriteHatchRequest(std::string_view directory, const RouteRequest& request,
                              uint16_t clockValue) {
  const std::string text = HatchRequestText(request);
  if (text.empty()) return "";
  const std::string dir(directory);
  const AreaAndFile ours = AreaAndFileOf(text);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt, ++clockValue) {
    const std::string name = HatchRequestName(clockValue, request.area, request.file);
    const std::optional<std::string> existing = ResolveExisting(JoinPath(dir, name));
    if (existing) {
      const std::optional<std::string> old = ReadWholeFile(*existing);
      if (!old) return "";
      if (AreaAndFileOf(*old) != ours) continue;
      // The same request again: its statements go after the old ones, in a copy that
      // replaces the file whole.
      std::string joined = *old;
      const size_t end = joined.find(kEndOfText);
      if (end != std::string::npos) joined.resize(end);
      if (!joined.empty() && joined.back() != '\n') joined += "\r\n";
      if (!WriteFileAtomic(*existing, joined + text)) return "";
      return std::string(BaseName(*existing));
    }
    NewFile file = NewFile::Create(dir);
    if (!file.ok() || !file.Write(text)) return "";
    if (file.Publish(name)) return name;
    if (errno != EEXIST) return "";
  }
  return "";
}

}  // namespace ktb

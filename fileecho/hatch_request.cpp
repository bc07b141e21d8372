#include "fileecho/hatch_request.h"

#include <cerrno>
#include <cstdio>
#include <optional>

#include "config/crc32.h"
#include "config/text.h"
#include "platform/ascii.h"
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

int FindStatement(std::string_view keyword) {
  for (size_t i = 0; i < kHatchStatements.size(); ++i) {
    if (EqualsNoCase(keyword, kHatchStatements[i].keyword)) return static_cast<int>(i);
  }
  return -1;
}

std::string KeptValue(const HatchStatement& s, std::string_view value) {
  std::string kept(value.substr(0, s.kept));
  if (s.upper) UpperInPlace(kept);
  if (s.cut > 0 && kept.size() > s.cut) kept.resize(s.cut);
  return kept;
}

void Note(std::vector<HatchRequestProblem>* problems, HatchRequestProblem::Kind kind,
          std::string text) {
  if (problems != nullptr) problems->push_back({kind, std::move(text)});
}

// True when the text read as a request names this area and file.
bool SameAreaAndFile(std::string_view existing, const HatchRequest& request) {
  const HatchRequest old = ParseHatchRequest(existing);
  return old.area == KeptValue(kHatchStatements[0], request.area) &&
         old.file == KeptValue(kHatchStatements[1], request.file);
}

}  // namespace

std::string& HatchRequest::value(size_t i) {
  std::string* values[] = {&area, &file, &replaces, &release, &log, &description};
  return *values[i];
}

const std::string& HatchRequest::value(size_t i) const {
  return const_cast<HatchRequest*>(this)->value(i);
}

std::string HatchRequestName(uint16_t clockValue, std::string_view areaTag,
                             std::string_view fileName) {
  const unsigned b = (Crc32Text(areaTag) ^ Crc32Text(fileName)) & 0xFFFFu;
  char name[16];
  std::snprintf(name, sizeof name, "%04X%04X", static_cast<unsigned>(clockValue), b);
  return std::string(name) + std::string(kHatchRequestExtension);
}

std::string HatchRequestText(const HatchRequest& request) {
  if (request.area.empty() || request.file.empty()) return "";
  std::string text;
  for (size_t i = 0; i < kHatchStatements.size(); ++i) {
    const std::string& value = request.value(i);
    // Area and File always; the others only with a value.
    if (value.empty() && i > 1) continue;
    const std::string line = std::string(kHatchStatements[i].keyword) + " " + value;
    if (HasControlCharacter(value) || line.size() > kHatchLineMax) return "";
    text += line;
    text += "\r\n";
  }
  return text;
}

HatchRequest ParseHatchRequest(std::string_view text, std::vector<HatchRequestProblem>* problems) {
  HatchRequest request;
  const size_t end = text.find(kEndOfText);
  if (end != std::string_view::npos) text = text.substr(0, end);
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string line(text.substr(0, lf));
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kHatchLineMax) {
      Note(problems, HatchRequestProblem::kLineTooLong, line);
      continue;
    }
    NormalizeSpaces(line);
    if (line.empty() || line.front() == ';') continue;
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) {
      Note(problems, HatchRequestProblem::kBadLine, line);
      continue;
    }
    const std::string_view keyword = std::string_view(line).substr(0, blank);
    const std::string_view value = std::string_view(line).substr(blank + 1);
    const int statement = FindStatement(keyword);
    if (statement < 0) {
      Note(problems, HatchRequestProblem::kUnknownStatement, std::string(keyword));
      continue;
    }
    const auto i = static_cast<size_t>(statement);
    request.value(i) = KeptValue(kHatchStatements[i], value);
  }
  return request;
}

std::string WriteHatchRequest(std::string_view directory, const HatchRequest& request,
                              uint16_t clockValue) {
  const std::string text = HatchRequestText(request);
  if (text.empty()) return "";
  const std::string dir(directory);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt, ++clockValue) {
    const std::string name = HatchRequestName(clockValue, request.area, request.file);
    const std::optional<std::string> existing = ResolveExisting(JoinPath(dir, name));
    if (existing) {
      const std::optional<std::string> old = ReadWholeFile(*existing);
      if (!old) return "";
      if (!SameAreaAndFile(*old, request)) continue;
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

/*
 * Imports file areas from other programs' configurations into the area list. ImportTickConfig
 * reads a TICK-style text file line by line through TickImport, and ImportLoraAreas walks
 * fixed-size Lora records. Both build a '$' area line for AddAreaLine, which parses it into the
 * list's buffer after SetDefaults and appends it. A tag already in the list is skipped. TickImport
 * remembers the outcome of the last AREA line, so the numbered lines that follow are added to that
 * area as '@' route links. Both imports call TrimIndex once at the end.
 */
#include "setup/imports.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "config/record_fields.h"
#include "config/text.h"
#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/textfile.h"

namespace ktb {
namespace {

constexpr std::string_view kTickLinkFlags = "CIDHTS&*0123456789";
constexpr std::string_view kUploadTagPrefix = "U_";
constexpr std::string_view kUploadSuffix = " (UP)";

// Control characters other than the tab: a line of another program's file that holds one
// is damaged or not text.
bool HasControlCharacter(std::string_view text) {
  // The check is unsigned, so bytes 128 to 255 are not treated as control characters.
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 32 && c != '\t') || u == 127;
  });
}

// The letters of a TICK flags word that are link flags, in their order. Repeats are kept
// unless they make the flags too long for the link's field; then each letter is kept once,
// which means the same and fits.
std::string TickLinkFlags(std::string_view word) {
  std::string flags;
  for (char c : ToUpperAscii(word)) {
    if (kTickLinkFlags.find(c) != std::string_view::npos) flags += c;
  }
  // Repeats are reduced only when the full string does not fit the link-flags field.
  if (area_layout::kLinkFlags.Fits(flags)) return flags;
  std::string once;
  for (char c : flags) {
    if (once.find(c) == std::string::npos) once += c;
  }
  return once;
}

std::string CutToTag(std::string tag) {
  if (tag.size() > area_layout::kTag.capacity()) tag.resize(area_layout::kTag.capacity());
  return tag;
}

// Adds the area line for a new tag. The record is added only for a line the parser took
// (with or without the missing-directory warning); any other result is an error.
bool AddAreaLine(AreaList& areas, const std::string& line, const ImportPrint& print) {
  areas.SetDefaults();
  const int code = areas.ParseAreaLine(line);
  // Result 0 and results from 100 up are taken. Only results above 100 print the warning, and 100
  // itself is added silently.
  if (code != 0 && code < 100) {
    print(FormatText("ERROR: %d !!!\n", code));
    return false;
  }
  if (code > 100) print("Warning: not-existent path !\n");
  if (areas.AddRecord() < 0) {
    print("ERROR: can't write " + areas.dataPath() + " !!!\n");
    return false;
  }
  return true;
}

class TickImport {
 public:
  TickImport(AreaList& areas, int mainZone, const ImportPrint& print)
      : areas_(areas), mainZone_(mainZone), print_(print) {}

  void Line(const std::string& raw, int number) {
    // Lines that are too long or not text are reported and skipped.
    if (raw.size() > kTickLineMax) return Skip(number, "too long");
    if (HasControlCharacter(raw)) return Skip(number, "not text");
    std::vector<std::string> words;
    SplitFields(raw, ' ', words);
    // Lines starting with ';' are comments, ignored silently.
    if (words.empty() || words[0].front() == ';') return;
    const bool areaLine = EqualsNoCase(words[0], "AREA");
    const bool linkLine = IsDigit(words[0].front());
    // Lines that are neither AREA lines nor link lines are ignored without a message.
    if (!areaLine && !linkLine) return;
    if (words.size() != 3) {
      // A malformed AREA line ends the current area, so the link lines after it are not added to
      // the area before it.
      if (areaLine) current_ = kNone;
      return Skip(number, "not 3 words");
    }
    // The AREA line reads "AREA directory tag". The tag is upper-cased.
    if (areaLine) return Area(words[1], ToUpperAscii(words[2]));
    Link(words);
  }

 private:
  enum State { kNone, kTaken, kRefused };

  void Skip(int number, const char* why) {
    print_(FormatText("Line %d skipped (%s) !\n", number, why));
  }

  void Area(const std::string& directory, const std::string& tag) {
    print_(FormatText("\nArea -> %s %s\n", tag.c_str(), directory.c_str()));
    // Reset first, so the links that follow an existing area are ignored as well.
    current_ = kNone;
    if (areas_.FindByLookup1(std::string_view(tag)) >= 0) {
      print_("Existing area: skipping...\n");
      return;
    }
    tag_ = tag;
    const std::string line =
        FormatText("$%s,%s,Area %s,255,N,I,0", tag.c_str(), directory.c_str(), tag.c_str());
    // After kRefused the link lines are still printed but end in "Error", because no position is
    // looked up.
    current_ = AddAreaLine(areas_, line, print_) ? kTaken : kRefused;
  }

  void Link(const std::vector<std::string>& words) {
    // Link lines before any taken or refused AREA line are dropped silently.
    if (current_ == kNone) return;
    std::string flags = TickLinkFlags(words[2]);
    const std::string line =
        FormatText("@%s,%s,%s", words[0].c_str(), ToUpperAscii(words[1]).c_str(), flags.c_str());
    print_(FormatText("       %s\n", line.c_str()));
    // The area's position is found again by tag for each link line.
    const int position = current_ == kTaken ? areas_.FindByLookup1(std::string_view(tag_)) : -1;
    // The checks run in order, so nothing is written when the link is refused.
    if (position < 0 || areas_.SetRouteLink(line, mainZone_) != 0 ||
        areas_.WriteRecord(position) != 0) {
      print_("Error\n");
    }
  }

  AreaList& areas_;
  int mainZone_;
  const ImportPrint& print_;
  State current_ = kNone;
  std::string tag_;
};

// A text of a Lora record: up to its NUL, at most `taken` characters, control characters
// made blanks.
std::string LoraTextAt(const uint8_t* record, lora_layout::LoraText field) {
  // strnlen stops at a NUL or after `taken` bytes, so a field with no terminator is cut at
  // `taken`.
  const char* text = reinterpret_cast<const char*>(record + field.offset);
  std::string out(text, strnlen(text, field.taken));
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = ' ';
  }
  return out;
}

}  // namespace

bool AddImportedArea(AreaList& areas, std::string_view tag, std::string_view directory,
                     std::string description, const ImportPrint& print) {
  print(FormatText("\nArea -> %s %s\n", std::string(tag).c_str(), std::string(directory).c_str()));
  if (areas.FindByLookup1(tag) >= 0) {
    print("Existing area: skipping...\n");
    return false;
  }
  // Commas would split the area line into extra fields, so they become blanks.
  std::replace(description.begin(), description.end(), ',', ' ');
  return AddAreaLine(areas,
                     FormatText("$%s,%s,%s,255,N,I,0", std::string(tag).c_str(),
                                std::string(directory).c_str(), description.c_str()),
                     print);
}

std::string LoraAreaTag(std::string_view shortName, unsigned areaNumber) {
  // The short name is cut to its field before tidying. For example "my area" becomes "MY_AREA",
  // and a blank name with area number 12 becomes "AREA12".
  std::string tag(shortName.substr(0, lora_layout::kShortName.taken));
  NormalizeSpaces(tag);
  UpperInPlace(tag);
  for (char& c : tag) {
    if (IsSpace(c)) c = '_';
  }
  if (tag.empty()) tag = FormatText("AREA%u", areaNumber);
  return CutToTag(std::move(tag));
}

bool ImportTickConfig(AreaList& areas, int mainZone, std::string_view fileName,
                      const ImportPrint& print) {
  TextReader reader(fileName);
  if (!reader.ok()) {
    print("File not found !\n");
    return false;
  }
  TickImport import(areas, mainZone, print);
  std::string line;
  for (int number = 1; reader.ReadLine(line); ++number) import.Line(line, number);
  areas.TrimIndex();
  return true;
}

bool ImportLoraAreas(AreaList& areas, std::string_view fileName, const ImportPrint& print) {
  const File file = File::Open(fileName, OpenMode::kRead);
  if (!file.ok()) {
    print("File not found !\n");
    return false;
  }
  using namespace lora_layout;
  uint8_t record[kLoraRecordSize];
  // Reads record after record until ReadAt fails.
  for (uint64_t at = 0; file.ReadAt(at, record, sizeof record); at += sizeof record) {
    const std::string description = LoraTextAt(record, kDescription);
    const unsigned number = GetU16(record + kAreaNumber);
    // Records with an empty description or area number 0 are skipped.
    if (description.empty() || number == 0) continue;
    const std::string tag = LoraAreaTag(LoraTextAt(record, kShortName), number);
    AddImportedArea(areas, tag, LoraTextAt(record, kDirectory), description, print);
    // The upload area is tried whether or not the main area was added. Its tag is "U_" plus the
    // tag, cut to the tag's capacity, and " (UP)" is added to its description.
    const std::string upload = LoraTextAt(record, kUploadDirectory);
    if (!upload.empty()) {
      AddImportedArea(areas, CutToTag(std::string(kUploadTagPrefix) + tag), upload,
                      description + std::string(kUploadSuffix), print);
    }
  }
  areas.TrimIndex();
  return true;
}

}  // namespace ktb

/*
 * Converts text records to and from their 172-byte layout and their
 * "!name,file,description,level,flag" line form. TextList calls Open on construction, with its
 * file in the given directory. ParseTextLine fills a copy of the record buffer and assigns it only
 * when all five fields pass, so an error leaves rec_ as it was.
 */
#include "config/texts.h"

#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/path.h"

namespace ktb {
namespace {

using namespace text_layout;

// The flag letters a text line may carry; D, the deleted mark, is not among them.
constexpr std::string_view kTextFlagLetters = "NSR";

}  // namespace

void TextRecord::Encode(uint8_t* bytes) const {
  PutTextField(bytes, kName, name);
  PutTextField(bytes, kFile, file);
  PutTextField(bytes, kDescription, description);
  PutU8(bytes + kLevel, level);
  PutU8(bytes + kFlag, static_cast<uint8_t>(flag));
}

void TextRecord::Decode(const uint8_t* bytes) {
  name = GetTextField(bytes, kName);
  file = GetTextField(bytes, kFile);
  description = GetTextField(bytes, kDescription);
  level = GetU8(bytes + kLevel);
  flag = static_cast<char>(GetU8(bytes + kFlag));
}

TextList::TextList(std::string_view dir)
    : RecordListOf(ListFilePath(dir, "TEXTS.KTB"), kTextRecordSize) { Open(); }
TextList::~TextList() = default;

void TextList::MakeLookups(std::string& lookup1, std::string& lookup2) const {
  lookup1 = rec_.name;
  lookup2 = rec_.file;
}

int TextList::ParseTextLine(std::string_view line) {
  const std::vector<std::string> f = SplitRecordFields(SkipTypeCharacter(line));
  if (const int bad = FieldCountResult(f.size(), 5, 5)) return bad;
  TextRecord r = rec_;
  if (!StoreText(r.name, ToUpperAscii(f[0]), kName)) return 1;
  if (!StoreText(r.file, f[1], kFile)) return 2;
  // The file is looked up but not required: a missing file still lets the record be stored, and
  // only the result changes.
  const bool fileMissing = !IsRegularFile(r.file);
  if (!StoreText(r.description, f[2], kDescription)) return 3;
  long level = 0;
  if (!ParseNumberField(f[3], 0, 255, level)) return 4;
  r.level = static_cast<uint8_t>(level);
  if (!ParseLetterField(f[4], kTextFlagLetters, r.flag)) return 5;
  rec_ = std::move(r);
  // 101 reports that the record was stored although its file does not exist.
  return fileMissing ? 101 : 0;
}

std::string TextList::FormatTextLine() const {
  return FormatText("!%s,%s,%s,%d,%c", rec_.name.c_str(), rec_.file.c_str(),
                    rec_.description.c_str(), rec_.level, rec_.flag);
}

}  // namespace ktb

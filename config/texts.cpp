#include "config/texts.h"

#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/path.h"

namespace ktb {
namespace {

using namespace text_layout;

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

TextList::TextList() : RecordListOf("TEXTS.KTB", kTextRecordSize) { Open(); }
TextList::~TextList() = default;

void TextList::MakeLookups(std::string& lookup1, std::string& lookup2) const {
  lookup1 = rec_.name;
  lookup2 = rec_.file;
}

int TextList::ParseTextLine(std::string_view line) {
  const std::vector<std::string> f = SplitRecordFields(SkipTypeCharacter(line));
  if (f.size() < 5) return -1;
  if (f.size() > 5) return -2;
  TextRecord r = rec_;
  r.name = ToUpperAscii(f[0]);
  if (!kName.Fits(r.name)) return 1;
  if (!kFile.Fits(f[1])) return 2;
  r.file = f[1];
  const bool fileMissing = !IsRegularFile(r.file);
  if (!kDescription.Fits(f[2])) return 3;
  r.description = f[2];
  long level = 0;
  if (!ParseNumberField(f[3], 0, 255, level)) return 4;
  r.level = static_cast<uint8_t>(level);
  if (!ParseLetterField(f[4], kTextFlagLetters, r.flag)) return 5;
  rec_ = std::move(r);
  return fileMissing ? 101 : 0;
}

std::string TextList::FormatTextLine() const {
  return FormatText("!%s,%s,%s,%d,%c", rec_.name.c_str(), rec_.file.c_str(),
                    rec_.description.c_str(), rec_.level, rec_.flag);
}

}  // namespace ktb

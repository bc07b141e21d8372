/*
 * Helpers the record parsers share: fixed-width fields are read and written through the byte
 * helpers at a field's offset and width, and the Store and Parse checks each validate one field,
 * writing their output only on success and leaving it unchanged on failure.
 */
#include "config/record_fields.h"

#include <cstdarg>
#include <cstdio>

#include "config/text.h"
#include "platform/ascii.h"
#include "platform/bytes.h"

namespace ktb {

std::string GetTextField(const uint8_t* record, TextField field) {
  return GetFixedText(record + field.offset, field.width);
}

void PutTextField(uint8_t* record, TextField field, std::string_view text) {
  PutFixedText(record + field.offset, field.width, text);
}

std::string NormalizeGroups(std::string_view text) {
  const std::string upper = ToUpperAscii(text);
  std::string groups;
  // Walking kGroupLetters instead of the input drops duplicates and unknown characters and sorts
  // the result: "b1a1!" gives "1AB".
  for (char g : kGroupLetters) {
    if (upper.find(g) != std::string::npos) groups.push_back(g);
  }
  return groups;
}

int FieldCountResult(size_t count, size_t minFields, size_t maxFields) {
  if (count < minFields) return -1;
  if (count > maxFields) return -2;
  return 0;
}

bool StoreText(std::string& value, std::string_view text, TextField field) {
  if (!field.Fits(text)) return false;
  value = text;
  return true;
}

bool ParseLetterField(std::string_view field, std::string_view allowed, char& letter) {
  if (field.empty()) return false;
  const char c = AsciiUpper(field.front());
  if (allowed.find(c) == std::string_view::npos) return false;
  letter = c;
  return true;
}

bool ParseNumberField(std::string_view field, long lo, long hi, long& value) {
  // Text that is not a number reads 0, so it passes whenever 0 lies within lo..hi.
  const long v = ParseLong(field);
  if (v < lo || v > hi) return false;
  value = v;
  return true;
}

bool AllCharsIn(std::string_view text, std::string_view allowed) {
  for (char c : text) {
    if (allowed.find(c) == std::string_view::npos) return false;
  }
  return true;
}

std::string_view SkipTypeCharacter(std::string_view line) {
  return line.empty() ? line : line.substr(1);
}

std::vector<std::string> SplitRecordFields(std::string_view text) {
  std::vector<std::string> fields;
  SplitFields(std::string(text), ',', fields);
  return fields;
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first pass, with no buffer, only measures; it uses a copy because a va_list can be
  // consumed only once.
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (needed > 0) {
    // One extra byte for vsnprintf's terminator, cut off afterwards; a needed length of 0 or an
    // error leaves the result empty.
    out.resize(static_cast<size_t>(needed) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(needed));
  }
  va_end(args);
  return out;
}

}  // namespace ktb

// Shared pieces of the configuration records: fixed-width text fields described once as
// (offset, width), and the field rules of the one-line text forms (letters, numbers in a
// range, group texts, letter sets).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ktb {

// A NUL-terminated text field of a record; the width includes the terminator.
struct TextField {
  size_t offset;
  size_t width;
  // Longest text the field holds with its terminator.
  constexpr size_t capacity() const { return width - 1; }
  bool Fits(std::string_view text) const { return text.size() <= capacity(); }
};

// Bounded by the field's width: a full-width field without NUL reads whole.
std::string GetTextField(const uint8_t* record, TextField field);
// At most width - 1 bytes, NUL-padded to the field's end.
void PutTextField(uint8_t* record, TextField field, std::string_view text);

// The file-area groups in their fixed order; group texts are kept in this order.
inline constexpr std::string_view kGroupLetters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Upper-cased, then rebuilt as the group letters that occur in it, in order, each once.
std::string NormalizeGroups(std::string_view text);

// A record line's field count is checked before its fields: 0 within minFields..maxFields,
// else -1 (too few) or -2 (too many).
int FieldCountResult(size_t count, size_t minFields, size_t maxFields);
// A text field's value: stored when it fits the field (its width less the terminator);
// false, with nothing stored, when it is longer (a cut value would mean something else).
bool StoreText(std::string& value, std::string_view text, TextField field);
// A letter field: its first character upper-cased, one of allowed; empty is invalid.
bool ParseLetterField(std::string_view field, std::string_view allowed, char& letter);
// A number field: decimal (text that is not a number reads 0), within lo..hi.
bool ParseNumberField(std::string_view field, long lo, long hi, long& value);
// Every character of text is one of allowed (true for the empty text).
bool AllCharsIn(std::string_view text, std::string_view allowed);

// The text after the type character of a record line ("" for an empty line).
std::string_view SkipTypeCharacter(std::string_view line);
// Cuts a record line at its commas (spaces normalised, as the parsers see it).
std::vector<std::string> SplitRecordFields(std::string_view text);

// printf into a std::string.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ktb

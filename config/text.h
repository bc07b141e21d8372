// Text routines shared by the configuration parsers, the file-area operations and the
// command interpreter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ktb {

// Trailing and leading white space removed; every inner run reduced to its first character.
void NormalizeSpaces(std::string& text);
// Normalises the spaces, then cuts at every separator. Returns the number of fields (0 for
// an empty text). Spaces next to a separator stay part of the field.
int SplitFields(std::string text, char separator, std::vector<std::string>& fields);
// The words between runs of blanks and tabs; no word is empty.
std::vector<std::string> BlankSeparatedWords(std::string_view text);
// The text without white space (IsSpace) at either end.
std::string_view TrimSpace(std::string_view text);
// Removes trailing spaces (the space character only), keeping the first character.
// Returns the new length.
size_t TrimTrailingSpaces(std::string& text);
void StripDollar(std::string& text);
// The text up to the first carriage return or the end.
std::string CopyLine(std::string_view text);
// The first character that is not white space ('\0' when none).
char FirstNonSpace(std::string_view text);

// A decimal number as atol reads it (leading white space, optional sign, digits; text that
// is not a number reads as 0), saturating at the limits of long instead of overflowing.
long ParseLong(std::string_view text);
// Same, but false when the text holds no digits at all.
bool ParseLongStrict(std::string_view text, long& value);
// Hexadecimal as "%lX" reads it: an optional "0x", then the hex digits, saturating at 32
// bits. False, with value unchanged, when there is no digit.
bool ParseHex32(std::string_view text, uint32_t& value);

}  // namespace ktb

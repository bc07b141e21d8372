// ASCII-only case folding. Names, tags and lookup texts are compared without regard to
// the case of the letters a-z only; bytes above 127 (the node's code page) pass through.
#pragma once

#include <string>
#include <string_view>

namespace ktb {

constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string ToUpperAscii(std::string_view s);
std::string ToLowerAscii(std::string_view s);
void UpperInPlace(std::string& s);
bool EqualsNoCase(std::string_view a, std::string_view b);
// <0, 0, >0 as strcmp on the upper-cased texts (byte values compared unsigned).
int CompareNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// White space as the C library's isspace in the "C" locale: space, \t \n \v \f \r.
constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace ktb

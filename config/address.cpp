#include "config/address.h"

#include <cstdio>

#include "platform/ascii.h"

namespace ktb {
namespace {

// Digits of one address number are read up to this count; the next character must then
// be the expected separator.
constexpr size_t kMaxAddressDigits = 8;
constexpr long kMaxAddressNumber = 65535;

// Reads up to kMaxAddressDigits digits at pos. digits receives how many were read.
long ReadAddressNumber(std::string_view text, size_t& pos, size_t& digits) {
  long value = 0;
  digits = 0;
  while (pos < text.size() && digits < kMaxAddressDigits && IsDigit(text[pos])) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++digits;
  }
  return value;
}

char CharAt(std::string_view text, size_t pos) { return pos < text.size() ? text[pos] : '\0'; }

// A number above 65535 does not fit its field and makes the address invalid; others keep
// their low 16 bits (the field is printed back as unsigned).
bool StoreField(int16_t& field, long value) {
  if (value > kMaxAddressNumber) return false;
  field = static_cast<int16_t>(static_cast<uint16_t>(value));
  return true;
}

// Relative words keep at most this many digits; further digits are skipped.
constexpr size_t kMaxRelativeDigits = 10;

// Reads a run of digits, keeping at most kMaxRelativeDigits. False when there were none.
bool ReadRelativeNumber(std::string_view text, size_t& pos, long long& value) {
  size_t kept = 0;
  size_t start = pos;
  value = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    if (kept < kMaxRelativeDigits) {
      value = value * 10 + (text[pos] - '0');
      ++kept;
    }
    ++pos;
  }
  return pos > start;
}

// One %d conversion of sscanf: optional white space, optional sign, digits. The value
// saturates instead of overflowing. False when no digit was found.
bool ScanInt(std::string_view text, size_t& pos, long& value) {
  size_t p = pos;
  while (p < text.size() && IsSpace(text[p])) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  if (p >= text.size() || !IsDigit(text[p])) return false;
  constexpr long kLimit = 1000000000L;  // far beyond any 16-bit field
  long v = 0;
  while (p < text.size() && IsDigit(text[p])) {
    if (v < kLimit) v = v * 10 + (text[p] - '0');
    ++p;
  }
  value = negative ? -v : v;
  pos = p;
  return true;
}

int FieldOrder(int16_t a, int16_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// -1, 0, 1 by zone (only when both are given and differ), then net, node and point.
int CompareAddresses(const address& a, const address& b) {
  if (a.zone != 0 && b.zone != 0 && a.zone != b.zone) return FieldOrder(a.zone, b.zone);
  if (int c = FieldOrder(a.net, b.net)) return c;
  if (int c = FieldOrder(a.node, b.node)) return c;
  return FieldOrder(a.point, b.point);
}

unsigned Unsigned16(int16_t v) { return static_cast<uint16_t>(v); }

}  // namespace

bool ParseAddress(address& a, std::string_view text) {
  a.Clear();
  size_t pos = 0;
  size_t digits = 0;
  long first = ReadAddressNumber(text, pos, digits);
  char c = CharAt(text, pos);
  if (c == ':') {
    if (!StoreField(a.zone, first)) return false;
    ++pos;
    long net = ReadAddressNumber(text, pos, digits);
    if (CharAt(text, pos) != '/') return false;
    if (!StoreField(a.net, net)) return false;
  } else if (c == '/') {
    if (!StoreField(a.net, first)) return false;
  } else {
    return false;
  }
  ++pos;  // the '/'
  long node = ReadAddressNumber(text, pos, digits);
  if (digits == 0) return false;
  if (!StoreField(a.node, node)) return false;
  if (CharAt(text, pos) == '.') {
    ++pos;
    long point = ReadAddressNumber(text, pos, digits);
    if (!StoreField(a.point, point)) return false;
  }
  if (CharAt(text, pos) == '@') {
    ++pos;
    while (pos < text.size() && text[pos] != ')' && text[pos] != ' ' &&
           a.domain.size() < kDomainMax) {
      a.domain.push_back(text[pos]);
      ++pos;
    }
  }
  return true;
}

bool ParseAddressWithZone(address& a, std::string_view text, int defaultZone) {
  if (!ParseAddress(a, text)) return false;
  if (a.zone == 0) a.zone = static_cast<int16_t>(defaultZone);
  return true;
}

bool ParseRelativeAddress(address& a, std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && (IsDigit(text[pos]) || text[pos] == ':' || text[pos] == '.')) ++pos;
  if (CharAt(text, pos) == '/') {
    address full;
    if (!ParseAddressWithZone(full, text, a.zone)) return false;
    a = full;
    return true;
  }
  pos = 0;
  long long node = 0;
  bool hasNode = ReadRelativeNumber(text, pos, node);
  long long point = 0;
  bool hasPoint = false;
  if (CharAt(text, pos) == '.') {
    ++pos;
    hasPoint = ReadRelativeNumber(text, pos, point);
  }
  if ((hasNode && node > kMaxAddressNumber) || (hasPoint && point > kMaxAddressNumber))
    return false;
  if (hasNode) {
    a.node = static_cast<int16_t>(static_cast<uint16_t>(node));
    a.point = 0;
  }
  if (hasPoint) a.point = static_cast<int16_t>(static_cast<uint16_t>(point));
  return true;
}

int ScanAddressParts(std::string_view text, int defaultZone, int& zone, int& net, int& node,
                     int& point) {
  zone = defaultZone;
  net = node = point = 0;
  int mask = 0;
  if (text.find(':') != std::string_view::npos) mask |= 1;
  if (text.find('/') != std::string_view::npos) mask |= 2;
  if (text.find('.') != std::string_view::npos) mask |= 4;

  // Each shape is a scan format: numbers (by slot) and the literal between them.
  struct Step {
    int* slot;
    char before;  // literal that must precede the number ('\0' for none)
  };
  Step steps[4];
  int count = 0;
  switch (mask) {
    case 2: steps[0] = {&net, '\0'}; steps[1] = {&node, '/'}; count = 2; break;
    case 3: steps[0] = {&zone, '\0'}; steps[1] = {&net, ':'}; steps[2] = {&node, '/'}; count = 3; break;
    case 4: steps[0] = {&point, '.'}; count = 1; break;
    case 6: steps[0] = {&net, '\0'}; steps[1] = {&node, '/'}; steps[2] = {&point, '.'}; count = 3; break;
    case 7:
      steps[0] = {&zone, '\0'}; steps[1] = {&net, ':'}; steps[2] = {&node, '/'};
      steps[3] = {&point, '.'}; count = 4;
      break;
    default: return 0;
  }
  size_t pos = 0;
  for (int i = 0; i < count; ++i) {
    if (steps[i].before != '\0') {
      if (CharAt(text, pos) != steps[i].before) break;
      ++pos;
    }
    long value = 0;
    if (!ScanInt(text, pos, value)) break;
    // A number that does not fit a 16-bit address field is no address.
    if (value < 0 || value > kMaxAddressNumber) return 0;
    *steps[i].slot = static_cast<int>(value);
  }
  return mask;
}

std::string FormatAddress(const address& a, int detail) {
  if (a.net == 0) return {};
  char buf[64];
  std::string out;
  if (a.zone != 0) {
    std::snprintf(buf, sizeof buf, "%u:", Unsigned16(a.zone));
    out += buf;
  }
  std::snprintf(buf, sizeof buf, "%u/%u", Unsigned16(a.net), Unsigned16(a.node));
  out += buf;
  if (a.point != 0) {
    std::snprintf(buf, sizeof buf, ".%u", Unsigned16(a.point));
    out += buf;
  }
  if (detail == 5 && !a.domain.empty()) {
    out += '@';
    out += a.domain;
  }
  return out;
}

bool AddressEqual(const address& a, const address& b) {
  return a.net == b.net && a.node == b.node && a.point == b.point &&
         (a.zone == b.zone || a.zone == 0 || b.zone == 0);
}

bool AddressLess(const address& a, const address& b) { return CompareAddresses(a, b) < 0; }

bool AddressLessOrEqual(const address& a, const address& b) {
  return CompareAddresses(a, b) <= 0;
}

bool AddressGreater(const address& a, const address& b) { return !AddressLessOrEqual(a, b); }

}  // namespace ktb

// FidoNet addresses: zone:net/node.point@domain, with the zone wildcard (zone 0 matches
// any zone) and the empty address (net 0).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ktb {

constexpr size_t kDomainMax = 30;

struct address {
  int16_t zone = 0;   // 0 = not given
  int16_t net = 0;    // 0 = the address is empty
  int16_t node = 0;
  int16_t point = 0;  // 0 = not a point
  std::string domain; // at most kDomainMax characters

  void Clear() { *this = address{}; }
  bool empty() const { return net == 0; }
};

// [zone ":"] net "/" node ["." point] ["@" domain]; the address is cleared first.
// Numbers above 65535 are rejected; others keep their low 16 bits.
bool ParseAddress(address& a, std::string_view text);
// As ParseAddress; on success a zone of 0 becomes defaultZone.
bool ParseAddressWithZone(address& a, std::string_view text, int defaultZone);
// SEEN-BY / PATH words: "net/node[.point]" (full, zone defaults to a's), "node[.point]" or
// ".point"; changes only the parts the text gives. False, with a unchanged, when the word
// is a malformed full address or holds a number above 65535.
bool ParseRelativeAddress(address& a, std::string_view text);

// The configuration parsers' address check. zone is preset to defaultZone, the others to
// 0. Returns the mask of the parts present (2, 3, 4, 6 or 7), 0 for no accepted shape or
// a number outside 0..65535. Numbers that do not convert keep their preset values.
int ScanAddressParts(std::string_view text, int defaultZone, int& zone, int& net, int& node,
                     int& point);

// detail 5: full form with "@domain"; detail 4: without the domain. Empty when net is 0.
// Numbers are printed as unsigned 16-bit values.
std::string FormatAddress(const address& a, int detail = 5);

// Net, node and point equal; zones equal or one of them 0. The domain is not compared.
bool AddressEqual(const address& a, const address& b);
// Not a strict weak ordering (the zone wildcard): never hand these to std::sort or an
// ordered container; AddressList keeps its own insertion order.
bool AddressLess(const address& a, const address& b);
bool AddressLessOrEqual(const address& a, const address& b);
bool AddressGreater(const address& a, const address& b);

}  // namespace ktb

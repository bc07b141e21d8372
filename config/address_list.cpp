#include "config/address_list.h"

#include <new>

#include "platform/ascii.h"

namespace ktb {
namespace {

// The previous address of a run of SEEN-BY / PATH words: a word may give only a node or a
// point, the rest comes from the word before it (also across lines).
address& PreviousRelative() {
  static address previous;
  return previous;
}

}  // namespace

bool AddressListContains(const AddressList& list, const address& a) {
  for (const address& e : list.items)
    if (AddressEqual(e, a)) return true;
  return false;
}

int AddressListAdd(AddressList& list, const address& a) {
  if (AddressListContains(list, a)) return 2;
  // Linear insertion before the first greater entry: the order is not a strict weak
  // ordering (zone wildcard), so no sorted container or binary search may be used.
  auto it = list.items.begin();
  while (it != list.items.end() && !AddressGreater(*it, a)) ++it;
  try {
    list.items.insert(it, a);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int AddressListAddRelative(AddressList& list, std::string_view text) {
  address parsed = PreviousRelative();
  // A word that is no address (a malformed full address, a number beyond 16 bits) is not
  // added and leaves the previous address as it was.
  if (!ParseRelativeAddress(parsed, text)) return 2;
  int result = AddressListAdd(list, parsed);
  if (result != 0) PreviousRelative() = parsed;
  return result;
}

void AddressListResetRelative() { PreviousRelative().Clear(); }

int AttachListAdd(AttachList& list, const address& a, std::string_view name, int32_t kilobytes) {
  std::string upper = ToUpperAscii(name);
  for (const AttachEntry& e : list.items)
    if (AddressEqual(e.addr, a) && e.name == upper) return 2;
  try {
    list.items.push_back(AttachEntry{a, std::move(upper), kilobytes});
  } catch (const std::bad_alloc&) {
    return 3;
  }
  return 1;
}

bool AttachListContains(const AttachList& list, const address& a, std::string_view name) {
  for (const AttachEntry& e : list.items)
    if (AddressEqual(e.addr, a) && EqualsNoCase(e.name, name)) return true;
  return false;
}

int64_t AttachListKilobytes(const AttachList& list, const address& a) {
  int64_t sum = 0;
  for (const AttachEntry& e : list.items)
    if (AddressEqual(e.addr, a)) sum += e.kilobytes;
  return sum;
}

}  // namespace ktb

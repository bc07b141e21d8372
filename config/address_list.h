// SEEN-BY style address sets and the run-wide list of file attaches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/address.h"

namespace ktb {

// Ascending address order (AddressLess), no two entries equal under AddressEqual.
struct AddressList {
  std::vector<address> items;
};

bool AddressListContains(const AddressList& list, const address& a);
// 1 added, 2 already present, 0 no memory.
int AddressListAdd(AddressList& list, const address& a);
// Parses the word against the process-wide previous address, adds it, and makes it the
// previous address. 1 added, 2 already present (or a word that is no address: nothing
// added, previous kept), 0 no memory.
int AddressListAddRelative(AddressList& list, std::string_view text);
// Clears the previous address of AddressListAddRelative (start of a new SEEN-BY block).
void AddressListResetRelative();

struct AttachEntry {
  address addr;
  std::string name;      // upper-cased
  int32_t kilobytes = 0; // kept in 32 bits in memory: 16-bit sums wrap past 32 MB
};

struct AttachList {
  std::vector<AttachEntry> items;
};

// 1 added, 2 already present (equal address and name), 3 no memory.
int AttachListAdd(AttachList& list, const address& a, std::string_view name, int32_t kilobytes);
bool AttachListContains(const AttachList& list, const address& a, std::string_view name);
// Sum of the kilobytes of every entry whose address is equal.
int64_t AttachListKilobytes(const AttachList& list, const address& a);

}  // namespace ktb

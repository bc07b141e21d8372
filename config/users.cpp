/*
 * Converts user records to and from their 822-byte layout and their comma-separated line form, and
 * edits the area-admin slots of the record buffer rec_. UserList calls Open on construction, with
 * its file in the given directory. ParseUserLine fills a copy of rec_ and assigns it only after
 * every field passes. The admin slots stay packed, used ones first: SetAdmEntry searches only the
 * first admCount slots and appends after them, and RemoveAdmEntry moves the later slots down.
 */
#include "config/users.h"

#include <algorithm>

#include "config/address.h"
#include "config/areas.h"
#include "config/text.h"
#include "platform/ascii.h"
#include "platform/bytes.h"

namespace ktb {
namespace {

using namespace user_layout;

constexpr std::string_view kUserFlagLetters = "NSIPU";
constexpr std::string_view kMsgFlagLetters = "NHCID";
constexpr long kMaxMaxMsg = 100;
// MaxKb shares the signed 16-bit range of PleaseKb.
constexpr long kMaxMaxKb = 32767;

// Slot offsets follow the 172-byte header at 26 bytes each; slot 2 starts at 172 + 2 * 26 = 224.
size_t AdmOffset(int slot) { return kAdmEntries + static_cast<size_t>(slot) * kAdmEntrySize; }

}  // namespace

void UserRecord::Encode(uint8_t* bytes) const {
  PutTextField(bytes, kAddress, address);
  PutTextField(bytes, kName, name);
  PutTextField(bytes, kPassword, password);
  PutU8(bytes + kClvl, clvl);
  PutU8(bytes + kAlvl, alvl);
  PutU8(bytes + kFlag, static_cast<uint8_t>(flag));
  PutU16(bytes + kMaxMsg, maxMsg);
  PutI16(bytes + kMaxKb, maxKb);
  PutTextField(bytes, kMsgFlags, msgFlags);
  PutTextField(bytes, kTicGroups, ticGroups);
  PutTextField(bytes, kTicFlags, ticFlags);
  PutTextField(bytes, kTicPassword, ticPassword);
  PutU8(bytes + kShellState, static_cast<uint8_t>(shellState));
  PutU16(bytes + kAdmCount, static_cast<uint16_t>(admCount));
  // All 25 slots are written, the empty ones beyond admCount included, so every byte of the record
  // is set.
  for (int i = 0; i < kMaxAdmEntries; ++i) {
    uint8_t* e = bytes + AdmOffset(i);
    // A tag of the full 20 characters is stored without a terminator.
    PutFixedTextFull(e + kAdmTag, kAdmTagWidth, adm[i].tag);
    PutU8(e + kAdmClvl, adm[i].clvl);
    PutU32(e + kAdmPackStamp, adm[i].packStamp);
  }
}

void UserRecord::Decode(const uint8_t* bytes) {
  address = GetTextField(bytes, kAddress);
  name = GetTextField(bytes, kName);
  password = GetTextField(bytes, kPassword);
  clvl = GetU8(bytes + kClvl);
  alvl = GetU8(bytes + kAlvl);
  flag = static_cast<char>(GetU8(bytes + kFlag));
  maxMsg = GetU16(bytes + kMaxMsg);
  maxKb = GetI16(bytes + kMaxKb);
  msgFlags = GetTextField(bytes, kMsgFlags);
  ticGroups = GetTextField(bytes, kTicGroups);
  ticFlags = GetTextField(bytes, kTicFlags);
  ticPassword = GetTextField(bytes, kTicPassword);
  shellState = static_cast<char>(GetU8(bytes + kShellState));
  // The stored count is capped at 25, so a damaged count can never make the slot loops read past
  // adm.
  admCount = std::min<int>(GetU16(bytes + kAdmCount), kMaxAdmEntries);
  for (int i = 0; i < kMaxAdmEntries; ++i) {
    const uint8_t* e = bytes + AdmOffset(i);
    adm[i].tag = GetFixedText(e + kAdmTag, kAdmTagWidth);
    adm[i].clvl = GetU8(e + kAdmClvl);
    adm[i].packStamp = GetU32(e + kAdmPackStamp);
  }
}

UserList::UserList(std::string_view dir)
    : RecordListOf(ListFilePath(dir, "USERS.KTB"), kUserRecordSize) { Open(); }
UserList::~UserList() = default;

void UserList::MakeLookups(std::string& lookup1, std::string& lookup2) const {
  lookup1 = rec_.name;
  lookup2 = rec_.address;
}

int UserList::ParseUserLine(std::string_view line) {
  const std::vector<std::string> f = SplitRecordFields(line);
  // Only the short and the long form are accepted; 10 or 11 fields give -1.
  if (f.size() != 9 && f.size() != 12) return -1;
  UserRecord r = rec_;

  int zone, net, node, point;
  // The address must scan, but the text is stored as typed, not rebuilt from its parts.
  if (ScanAddressParts(f[0], 0, zone, net, node, point) == 0) return 1;
  if (!StoreText(r.address, f[0], kAddress)) return 1;
  std::string name = f[1];
  // The name is normalised before its width is checked, so "John   Smith" is stored and measured
  // as "John Smith".
  NormalizeSpaces(name);
  if (!StoreText(r.name, name, kName)) return 2;
  if (!StoreText(r.password, f[2], kPassword)) return 3;

  long n = 0;
  if (!ParseNumberField(f[3], 0, 255, n)) return 4;
  r.clvl = static_cast<uint8_t>(n);
  if (!ParseNumberField(f[4], 0, 255, n)) return 5;
  r.alvl = static_cast<uint8_t>(n);
  if (!ParseLetterField(f[5], kUserFlagLetters, r.flag)) return 6;
  // MaxMsg is limited to 0..100; MaxKb to 0..32767 so that the cast to int16_t keeps its value.
  if (!ParseNumberField(f[6], 0, kMaxMaxMsg, n)) return 7;
  r.maxMsg = static_cast<uint16_t>(n);
  if (!ParseNumberField(f[7], 0, kMaxMaxKb, n)) return 8;
  r.maxKb = static_cast<int16_t>(n);
  // Message flags are upper-cased first, so "nh" is accepted as "NH"; any letter outside N H C I D
  // gives 9.
  const std::string msgFlags = ToUpperAscii(f[8]);
  if (!AllCharsIn(msgFlags, kMsgFlagLetters) || !StoreText(r.msgFlags, msgFlags, kMsgFlags)) {
    return 9;
  }

  if (f.size() == 12) {
    // The groups field has no error result of its own; it is stored in the form NormalizeGroups
    // returns.
    r.ticGroups = NormalizeGroups(f[9]);
    const std::string ticFlags = ToUpperAscii(f[10]);
    if (!AllCharsIn(ticFlags, kLinkFlagLetters) || !StoreText(r.ticFlags, ticFlags, kTicFlags)) {
      return 11;
    }
    if (!StoreText(r.ticPassword, ToUpperAscii(f[11]), kTicPassword)) return 12;
  }
  // Only here does the parsed record replace the buffer.
  rec_ = std::move(r);
  return 0;
}

std::string UserList::FormatUserLine() const {
  std::string line =
      FormatText("%s,%s,%s,%d,%d,%c,%d,%d,%s", rec_.address.c_str(), rec_.name.c_str(),
                 rec_.password.c_str(), rec_.clvl, rec_.alvl, rec_.flag, rec_.maxMsg, rec_.maxKb,
                 rec_.msgFlags.c_str());
  // The TIC fields go with the groups in the text form; they are written whenever any of
  // them is set, so that an exported user imports back unchanged.
  if (!rec_.ticGroups.empty() || !rec_.ticFlags.empty() || !rec_.ticPassword.empty()) {
    line += FormatText(",%s,%s,%s", rec_.ticGroups.c_str(), rec_.ticFlags.c_str(),
                       rec_.ticPassword.c_str());
  }
  return line;
}

int UserList::SetAdmEntry(std::string_view text) {
  const std::vector<std::string> f = SplitRecordFields(text);
  if (const int bad = FieldCountResult(f.size(), 2, 2)) return bad;
  const std::string tag = ToUpperAscii(f[0]);
  if (tag.size() > kAdmTagWidth) return 1;
  long clvl = 0;
  if (!ParseNumberField(f[1], 0, 255, clvl)) return 2;

  int slot = 0;
  while (slot < rec_.admCount && rec_.adm[slot].tag != tag) ++slot;
  // No slot holds the tag, so the next slot after the used ones is taken; with all 25 in use the
  // record stays unchanged and -30 is returned.
  if (slot == rec_.admCount) {
    if (rec_.admCount >= kMaxAdmEntries) return -30;
    ++rec_.admCount;
  }
  // The pack stamp is reset to 0 even when an existing tag is only given a new Clvl.
  rec_.adm[slot] = AdmEntry{tag, static_cast<uint8_t>(clvl), 0};
  return 0;
}

int UserList::RemoveAdmEntry(std::string_view tag) {
  const std::string upper = ToUpperAscii(tag);
  for (int slot = 0; slot < rec_.admCount; ++slot) {
    if (rec_.adm[slot].tag != upper) continue;
    // The slots after the match move down by one; with three used slots, removing slot 0 moves
    // slots 1 and 2 to 0 and 1.
    std::move(rec_.adm.begin() + slot + 1, rec_.adm.begin() + rec_.admCount,
              rec_.adm.begin() + slot);
    --rec_.admCount;
    // The freed last slot is cleared, keeping every slot beyond admCount empty.
    rec_.adm[rec_.admCount] = AdmEntry{};
    return 1;
  }
  return 0;
}

std::string UserList::FormatAdmEntry(int slot) const {
  if (slot < 0 || slot >= rec_.admCount) return {};
  // "%%" writes a literal '%' before the tag, giving "%TAG,Clvl".
  return FormatText("%%%s,%d", rec_.adm[slot].tag.c_str(), rec_.adm[slot].clvl);
}

}  // namespace ktb

/*
 * Converts AREAS.KTB records between the 2936-byte layout and AreaRecord, parses and formats the
 * text line that defines an area, and edits the record's route-link slots. Every operation works
 * on the base list's buffer rec_, so a record is read before these calls and written through the
 * base afterwards. Links are found by parsing each stored address text with the caller's default
 * zone and comparing with AddressEqual, so a link typed with or without its zone still matches.
 */
#include "config/areas.h"

#include <algorithm>

#include "config/address.h"
#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/path.h"

namespace ktb {
namespace {

using namespace area_layout;

// The letters ParseAreaLine accepts for the flag field; D, the deleted mark, is not among them.
constexpr std::string_view kAreaFlagLetters = "NSR";
constexpr std::string_view kNoDupeLetters = "INC";

// Slot 0 starts at 136 and slot 49 at 136 + 49 * 56 = 2880, so the last slot ends exactly at byte
// 2936.
size_t LinkOffset(int slot) { return kLinks + static_cast<size_t>(slot) * kRouteLinkSize; }

}  // namespace

void AreaRecord::Encode(uint8_t* bytes) const {
  PutTextField(bytes, kTag, tag);
  PutTextField(bytes, kPath, path);
  PutTextField(bytes, kDescription, description);
  PutU8(bytes + kAlvl, alvl);
  PutU8(bytes + kFlag, static_cast<uint8_t>(flag));
  PutU8(bytes + kNoDupe, static_cast<uint8_t>(noDupe));
  PutU8(bytes + kGroup, static_cast<uint8_t>(group));
  PutU16(bytes + kLinkCount, static_cast<uint16_t>(linkCount));
  // All 50 slots are written, used or not, so every record fills its full size; unused slots hold
  // empty texts.
  for (int i = 0; i < kMaxRouteLinks; ++i) {
    uint8_t* l = bytes + LinkOffset(i);
    PutTextField(l, kLinkAddress, links[i].address);
    PutTextField(l, kLinkPassword, links[i].password);
    PutTextField(l, kLinkFlags, links[i].flags);
  }
}

void AreaRecord::Decode(const uint8_t* bytes) {
  tag = GetTextField(bytes, kTag);
  path = GetTextField(bytes, kPath);
  description = GetTextField(bytes, kDescription);
  alvl = GetU8(bytes + kAlvl);
  flag = static_cast<char>(GetU8(bytes + kFlag));
  noDupe = static_cast<char>(GetU8(bytes + kNoDupe));
  group = static_cast<char>(GetU8(bytes + kGroup));
  // The count is capped at 50 so a damaged value never reaches past the links array; a stored 300
  // reads as 50.
  linkCount = std::min<int>(GetU16(bytes + kLinkCount), kMaxRouteLinks);
  for (int i = 0; i < kMaxRouteLinks; ++i) {
    const uint8_t* l = bytes + LinkOffset(i);
    links[i].address = GetTextField(l, kLinkAddress);
    links[i].password = GetTextField(l, kLinkPassword);
    links[i].flags = GetTextField(l, kLinkFlags);
  }
}

AreaList::AreaList(std::string_view dir)
    : RecordListOf(ListFilePath(dir, "AREAS.KTB"), kAreaRecordSize) { Open(); }
AreaList::~AreaList() = default;

void AreaList::MakeLookups(std::string& lookup1, std::string& lookup2) const {
  lookup1 = rec_.tag;
  lookup2 = rec_.path;
}

int AreaList::ParseAreaLine(std::string_view line) {
  const std::vector<std::string> f = SplitRecordFields(SkipTypeCharacter(line));
  if (const int bad = FieldCountResult(f.size(), 5, 7)) return bad;
  // Fields go into a copy, and rec_ is replaced only after every field passed, so any error return
  // leaves the buffer unchanged; the links come along untouched.
  AreaRecord r = rec_;

  if (!StoreText(r.tag, ToUpperAscii(f[0]), kTag)) return 1;
  // The directory keeps the case it was typed in; only trailing separators go.
  if (!StoreText(r.path, StripTrailingSeparators(f[1]), kPath)) return 2;
  // A missing directory is not an error: the line is still stored and the call returns 102 instead
  // of 0.
  const bool directoryMissing = !IsDirectory(r.path);
  if (!StoreText(r.description, f[2], kDescription)) return 3;
  long alvl = 0;
  if (!ParseNumberField(f[3], 0, 255, alvl)) return 4;
  r.alvl = static_cast<uint8_t>(alvl);
  if (!ParseLetterField(f[4], kAreaFlagLetters, r.flag)) return 5;
  r.noDupe = 'I';
  if (f.size() > 5 && !ParseLetterField(f[5], kNoDupeLetters, r.noDupe)) return 6;
  r.group = '0';
  if (f.size() > 6 && !ParseLetterField(f[6], kGroupLetters, r.group)) return 7;

  rec_ = std::move(r);
  return directoryMissing ? 102 : 0;
}

std::string AreaList::FormatAreaLine() const {
  // The leading '$' matches the character ParseAreaLine skips; alvl, a uint8_t, is promoted to int
  // for %d.
  return FormatText("$%s,%s,%s,%d,%c,%c,%c", rec_.tag.c_str(), rec_.path.c_str(),
                    rec_.description.c_str(), rec_.alvl, rec_.flag, rec_.noDupe, rec_.group);
}

int AreaList::FindRouteLink(std::string_view addressText, int defaultZone) const {
  address wanted;
  if (!ParseAddressWithZone(wanted, addressText, defaultZone)) return -1;
  // Only slots 0..linkCount-1 are searched; a stored address that no longer parses is skipped
  // rather than ending the search.
  for (int slot = 0; slot < rec_.linkCount; ++slot) {
    address stored;
    if (ParseAddressWithZone(stored, rec_.links[slot].address, defaultZone) &&
        AddressEqual(stored, wanted)) {
      return slot;
    }
  }
  return -1;
}

int AreaList::SetRouteLink(std::string_view text, int defaultZone) {
  const std::vector<std::string> f = SplitRecordFields(SkipTypeCharacter(text));
  if (const int bad = FieldCountResult(f.size(), 3, 3)) return bad;
  address parsed;
  // The address must both fit its 25-character field and parse; it is stored as typed, not
  // reformatted.
  if (!kLinkAddress.Fits(f[0]) || !ParseAddressWithZone(parsed, f[0], defaultZone)) return 1;
  int slot = FindRouteLink(f[0], defaultZone);
  // A full list is reported before the password and flags are checked, so replacing an existing
  // link still works when all 50 slots are used.
  if (slot < 0 && rec_.linkCount >= kMaxRouteLinks) return -20;
  const std::string password = ToUpperAscii(f[1]);
  if (!kLinkPassword.Fits(password)) return 2;
  const std::string flags = ToUpperAscii(f[2]);
  if (!kLinkFlags.Fits(flags) || !AllCharsIn(flags, kLinkFlagLetters)) return 3;

  // A new link goes right after the used ones, which keeps used slots first.
  if (slot < 0) slot = rec_.linkCount++;
  rec_.links[slot] = RouteLink{f[0], password, flags};
  return 0;
}

int AreaList::RemoveRouteLink(std::string_view addressText, int defaultZone) {
  // For example "@2:240/5" becomes "2:240/5".
  if (!addressText.empty() && !IsDigit(addressText.front())) addressText.remove_prefix(1);
  const int slot = FindRouteLink(addressText, defaultZone);
  if (slot < 0) return 0;
  // Later links move down one slot to keep the used slots contiguous; the freed last slot is then
  // emptied so Encode writes blanks there.
  std::move(rec_.links.begin() + slot + 1, rec_.links.begin() + rec_.linkCount,
            rec_.links.begin() + slot);
  --rec_.linkCount;
  rec_.links[rec_.linkCount] = RouteLink{};
  return 1;
}

int AreaList::GetRouteLink(std::string_view addressText, int defaultZone, std::string& password,
                           std::string& flags) const {
  const int slot = FindRouteLink(addressText, defaultZone);
  if (slot < 0) return 0;
  password = rec_.links[slot].password;
  flags = rec_.links[slot].flags;
  return 1;
}

std::string AreaList::FormatRouteLink(int slot) const {
  if (slot < 0 || slot >= rec_.linkCount) return {};
  const RouteLink& l = rec_.links[slot];
  return FormatText("@%s,%s,%s", l.address.c_str(), l.password.c_str(), l.flags.c_str());
}

}  // namespace ktb

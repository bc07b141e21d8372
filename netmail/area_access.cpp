/*
 * Decides a user's reach from the user and area flags, Alvl and the user's adm entries. It also
 * maps "$AREA[\rest]" words to area names and directories, checking names against an area's
 * directory.
 */
#include "netmail/area_access.h"

#include <algorithm>

#include "log/log.h"
#include "platform/ascii.h"
#include "platform/path.h"

namespace ktb {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsKindlyUser(const UserRecord& user) { return user.flag == 'P'; }

}  // namespace

const AdmEntry* AdmEntryFor(const UserRecord& user, std::string_view tag) {
  // The count is clamped to 0..kMaxAdmEntries, so a negative or oversized count reads no slot past
  // the array.
  const int used = std::clamp(user.admCount, 0, kMaxAdmEntries);
  for (int i = 0; i < used; ++i) {
    const AdmEntry& entry = user.adm[static_cast<size_t>(i)];
    if (!entry.tag.empty() && EqualsNoCase(entry.tag, tag)) return &entry;
  }
  return nullptr;
}

std::string AreaNameOf(std::string_view word) {
  // Skips the leading '$'; the word must not be empty. "$dl\x" gives "DL".
  std::string_view name = word.substr(1);
  const size_t sep = std::find_if(name.begin(), name.end(), IsSeparator) - name.begin();
  return ToUpperAscii(name.substr(0, sep));
}

bool IsSafeAreaRest(std::string_view rest) { return IsSafeComponent(rest); }

bool NameStaysInArea(const AreaRecord& area, std::string_view name) {
  return StaysInsideDirectory(ToSlashes(area.path), name);
}

bool HiddenByFlag(const UserRecord& user, char flag) {
  if (flag == 'D') return true;
  if (flag == 'S' && user.flag != 'S') return true;
  return flag == 'R' && IsKindlyUser(user);
}

bool AreaAccess(const UserRecord& user, const AreaRecord& area) {
  if (user.flag == 'S') return true;
  // The adm entry is tested before the area flags, so an administrator reaches even an S area.
  if (!IsKindlyUser(user) && AdmEntryFor(user, area.tag)) return true;
  if (area.flag == 'S') return false;
  if (area.flag == 'R' && IsKindlyUser(user)) return false;
  return area.alvl <= user.alvl;
}

std::string ResolveAreaPath(AreaList& areas, std::string_view word) {
  const std::string stripped = StripTrailingSeparators(word);
  if (stripped.empty() || stripped[0] != '$') return stripped;
  const std::string name = AreaNameOf(stripped);
  // A found area becomes the list's current record, which the next line reads.
  if (name.empty() || areas.FindByLookup1(name) < 0) FatalError(1, 4);
  const std::string directory = StripTrailingSeparators(areas.record().path);
  // With "$DL\foo" and the area's path "C:\FILES\", the directory becomes "C:\FILES" and is joined
  // with "foo"; "$DL" or "$DL\" give the directory alone.
  const size_t sep = std::find_if(stripped.begin(), stripped.end(), IsSeparator) - stripped.begin();
  if (sep >= stripped.size()) return directory;
  return JoinPath(directory, std::string_view(stripped).substr(sep + 1));
}

}  // namespace ktb

// Which areas a user may reach, and what an area word of a command names.
#pragma once

#include <string>
#include <string_view>

#include "config/areas.h"
#include "config/users.h"

namespace ktb {

// Access of a user to an area: a sysop always; the area's administrator (never a KINDLY
// user) always; otherwise not for area flag S, not for flag R and a KINDLY user, not when
// the area's Alvl is above the user's.
bool AreaAccess(const UserRecord& user, const AreaRecord& area);

// A text, macro or area flag that keeps the entry from this user: deleted, sysop only for
// a non-sysop, reserved for a KINDLY sender.
bool HiddenByFlag(const UserRecord& user, char flag);

// The user's AdmEntry for the area tag, or nullptr.
const AdmEntry* AdmEntryFor(const UserRecord& user, std::string_view tag);

// "$NAME" or "$NAME\rest": the upper-cased area name.
std::string AreaNameOf(std::string_view word);

// "$AREA[\rest]" becomes the area's directory (trailing separators removed), '/' and the
// rest; any other word stays as it is. Trailing separators of the word go first. An area
// that does not exist is FatalError kind 1, number 4 (the argument checks exclude it).
std::string ResolveAreaPath(AreaList& areas, std::string_view word);

// A name from a netmail, inside the area's directory, stays inside it: a symbolic link
// in the area that leads out of it is refused like "..".
bool NameStaysInArea(const AreaRecord& area, std::string_view name);

// The word after "$AREA" and one separator, or an N or S word, is one name inside a
// directory: not empty, not "." or "..", no separator, ':' or control character.
bool IsSafeAreaRest(std::string_view rest);

}  // namespace ktb

// The record editors of ktbsetup: one per record file (commands, users with their
// administered areas, areas with their file-echo links, macros, texts, InfoNet areas) and
// the editor of link flags, shared by an area's links and a user's default link flags.
//
// Each editor works on one record: the one at the position, or, for a position equal to
// the record count, a new record with the file's defaults. A field menu shows one line per
// field; Enter on a line asks for its value with a prompt that only takes what the record
// can hold; Esc leaves and writes the record (a new one is added, even when nothing was
// typed). What the editors store is what the record's text form stores through
// `ktb IMPORT`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/general_config.h"
#include "setup/setup_files.h"
#include "setup/ui.h"

namespace ktb {

void EditCommand(Ui& ui, SetupFiles& files, int position);
void EditUser(Ui& ui, SetupFiles& files, int position);
void EditArea(Ui& ui, SetupFiles& files, int position);
void EditMacro(Ui& ui, SetupFiles& files, int position);
void EditText(Ui& ui, SetupFiles& files, int position);
void EditInfoNet(Ui& ui, SetupFiles& files, int position);

// Link flags: eight switches and the AKA, edited in place; the result holds the
// characters of kRouteFlagOrder that are set, in that order, each once, and fits
// `capacity` characters.
std::string EditRouteFlags(Ui& ui, const GeneralConfig& general, std::string_view flags,
                           size_t capacity);

// The order and the only characters of an edited flags text.
inline constexpr std::string_view kRouteFlagOrder = "CIDHTS&*0123456789";

struct RouteSwitch {
  std::string_view label;  // "Crash: %s"
  char letter;
  bool yesWhenPresent;     // false: the letter takes something away (T, &)
  std::string_view help;
};
inline constexpr RouteSwitch kRouteSwitches[] = {
    {"Crash: %s", 'C', true, "Send files with CRASH priority"},
    {"Immediate: %s", 'I', true, "Send files with IMMEDIATE priority"},
    {"Direct: %s", 'D', true, "Send files with DIRECT priority"},
    {"Hold: %s", 'H', true, "Send files with HOLD priority"},
    {"Send .TIC: %s", 'T', false, "Send *.TIC files to this node"},
    {"Use TINY SeenBys: %s", 'S', true, "Use TINY SeenBys ('NO' for TICK compatibility)"},
    {"Send to: %s", '&', false, "Send files to this node"},
    {"Receive from: %s", '*', true, "Receive files from this node"},
};

// The characters of kRouteFlagOrder that occur in the text, in that order, each once.
// When that is longer than capacity, the digits are reduced to the one that selects the
// AKA (only the highest of 0 to 5 counts).
std::string CanonicalRouteFlags(std::string_view text, size_t capacity);
// The menu lines for a flags text: the eight switches ("YES"/"NO"), then "AKA: %d (%s)".
std::vector<std::string> RouteFlagLines(std::string_view flags, const GeneralConfig& general);
// The AKA a flags text selects: its highest digit 0 to 5, 0 when none.
int RouteFlagsAka(std::string_view flags);
// Enter on switch i: removes its letter when present, else adds it (canonical result).
std::string ToggleRouteSwitch(std::string_view flags, size_t i, size_t capacity);
// Enter on the AKA line: the next AKA whose Alias is set (after 5, or when none is left,
// 0), as the only digit (canonical result).
std::string NextRouteAka(std::string_view flags, const GeneralConfig& general, size_t capacity);

}  // namespace ktb

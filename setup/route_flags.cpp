// EditRouteFlags: the link flags as eight switches and the AKA.
#include <string>

#include "config/record_fields.h"
#include "platform/ascii.h"
#include "setup/field_menu.h"
#include "setup/record_editors.h"

namespace ktb {
namespace {

constexpr int kFlagsColumn = 40, kFlagsRow = 11;
constexpr int kAkaLast = 5;
constexpr std::string_view kAkaLine = "AKA: %d (%s)";
constexpr std::string_view kAkaHelp = "AKA used in this area to this node";

bool Has(std::string_view flags, char c) { return flags.find(c) != std::string_view::npos; }

// AKA 0 is the main Address and AKA n for 1 to 5 is Alias[n - 1], so aka must stay within 0 to
// kAkaLast.
const std::string& AkaAddress(const GeneralConfig& general, int aka) {
  return aka == 0 ? general.Address : general.Alias[static_cast<size_t>(aka - 1)];
}

}  // namespace

// Walking kRouteFlagOrder instead of the text both orders the result and drops duplicates and
// unknown characters: "CSx31C" gives "CS13".
std::string CanonicalRouteFlags(std::string_view text, size_t capacity) {
  std::string out;
  for (char c : kRouteFlagOrder) {
    if (Has(text, c)) out += c;
  }
  if (out.size() <= capacity) return out;
  // Only the highest digit up to 5 means anything: the others go when room is short.
  const int aka = RouteFlagsAka(out);
  std::string reduced;
  for (char c : out) {
    if (!IsDigit(c)) reduced += c;
  }
  if (Has(out, static_cast<char>('0' + aka))) reduced += static_cast<char>('0' + aka);
  if (reduced.size() > capacity) reduced.resize(capacity);
  return reduced;
}

int RouteFlagsAka(std::string_view flags) {
  int aka = 0;
  for (char c : flags) {
    // Digits above 5 are ignored, so "79" selects AKA 0.
    if (c >= '0' && c <= '0' + kAkaLast) aka = std::max(aka, c - '0');
  }
  return aka;
}

std::vector<std::string> RouteFlagLines(std::string_view flags, const GeneralConfig& general) {
  std::vector<std::string> lines;
  for (const RouteSwitch& s : kRouteSwitches) {
    // For switches whose letter takes something away, presence means NO: a "T" in the flags shows
    // "Send .TIC: NO".
    const bool yes = Has(flags, s.letter) == s.yesWhenPresent;
    lines.push_back(FormatText(std::string(s.label).c_str(), yes ? "YES" : "NO"));
  }
  const int aka = RouteFlagsAka(flags);
  lines.push_back(FormatText(std::string(kAkaLine).c_str(), aka, AkaAddress(general, aka).c_str()));
  return lines;
}

std::string ToggleRouteSwitch(std::string_view flags, size_t i, size_t capacity) {
  const char letter = kRouteSwitches[i].letter;
  std::string text(flags);
  if (Has(text, letter)) {
    // Every copy of the letter is removed, so a duplicate in the input cannot leave the switch on.
    std::erase(text, letter);
  } else {
    text += letter;
  }
  return CanonicalRouteFlags(text, capacity);
}

std::string NextRouteAka(std::string_view flags, const GeneralConfig& general, size_t capacity) {
  int next = 0;
  // The search starts after the current AKA and takes the first non-empty Alias; from 5, or with
  // none left, next stays 0.
  for (int aka = RouteFlagsAka(flags) + 1; aka <= kAkaLast; ++aka) {
    if (!general.Alias[static_cast<size_t>(aka - 1)].empty()) {
      next = aka;
      break;
    }
  }
  std::string text(flags);
  // Old digits are blanked rather than erased; CanonicalRouteFlags drops the spaces, since space
  // is not in kRouteFlagOrder, so the new digit is the only one left.
  for (char& c : text) {
    if (IsDigit(c)) c = ' ';
  }
  text += static_cast<char>('0' + next);
  return CanonicalRouteFlags(text, capacity);
}

std::string EditRouteFlags(Ui& ui, const GeneralConfig& general, std::string_view flags,
                           size_t capacity) {
  const ColorScheme& c = ui.colors();
  Window window(ui.stack(), WindowLook::Framed(30, 11, c.Attr(kYellow, kBlue), "Route flags"));
  window.Open(kFlagsColumn, kFlagsRow);

  std::string text(flags);
  std::vector<FieldLine> lines;
  for (size_t i = 0; i < std::size(kRouteSwitches); ++i) {
    // Labels are built from text each time they are asked for; the lambdas hold text and general
    // by reference, which stays valid only while RunFieldMenu runs inside this function.
    lines.push_back({[&text, &general, i] { return RouteFlagLines(text, general)[i]; },
                     std::string(kRouteSwitches[i].help),
                     [&text, i, capacity] {
                       text = ToggleRouteSwitch(text, i, capacity);
                       return true;
                     }});
  }
  lines.push_back({[&text, &general] { return RouteFlagLines(text, general).back(); },
                   std::string(kAkaHelp),
                   [&text, &general, capacity] {
                     text = NextRouteAka(text, general, capacity);
                     return true;
                   }});
  RunFieldMenu(ui, window, MenuPlace{1, 1, 28, 9}, MenuColors::Of(c, kYellow, kBlue, kRed), lines);
  // The text is returned whatever key ended the menu: canonical once any line was changed, else
  // the input as given.
  return text;
}

}  // namespace ktb

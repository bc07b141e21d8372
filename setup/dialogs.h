// Alerts, the yes/no question and the standard prompts.
//
// Each prompt opens a framed window (width + 4) x 5 with a shadow, white on red, with an
// optional left-aligned title, at column (76 - width) / 2 of row 16, and edits one field
// of the given width at (2, 2) with the shared enabled keys (only Esc). Enter and Esc
// both accept what is typed; the prompt repeats (with a beep) until its rule takes the
// text, then the window closes. New prompts are made with RunPrompt and a rule of their
// own.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "config/address.h"
#include "setup/field_editor.h"
#include "setup/ui.h"

namespace ktb {

// The row and the look of the prompt windows.
constexpr int kPromptRow = 16;

// "ALERT - Press ESC": the fixed 50 x 5 window at column 15, row 10, with the message
// centred on row 2 (cut to 48 characters). Keys typed ahead are dropped, then keys are
// read until Esc.
void ShowAlert(Ui& ui, std::string_view message);

// "ALERT - Press Y or N": a window as wide as the message plus 4 (the message cut to 74
// characters so that it fits the screen), centred on row 10. Keys are read until Y or N
// in either case; returns 'Y' or 'N'.
char AskYesNo(Ui& ui, std::string_view message);

// The rule of a prompt: takes the typed text (true), or refuses it (false) after putting
// into `text` what the repeated prompt shows.
using PromptRule = std::function<bool(std::string& text)>;

// The prompt machinery: a window for a field of `width` columns holding up to maxLength
// characters (0: the width), repeated until the rule takes the text; returns the text as
// the rule left it.
std::string RunPrompt(Ui& ui, std::string_view title, int width, std::string_view initial,
                      FieldType type, const PromptRule& rule, int maxLength = 0);

// Any text; at most maxLength characters (0: the width), so that a record field's text
// always fits, and repeated while it holds one of the refused characters (a comma would
// split a record's text form).
std::string PromptText(Ui& ui, std::string_view title, std::string_view value, int width,
                       int maxLength = 0, std::string_view refused = {});
// An integer field; repeated, showing the number read, until min <= value <= max.
long PromptNumber(Ui& ui, std::string_view title, long value, long min, long max);
// The first character typed, upper-cased; repeated until it is one of the letters (an
// empty answer is refused).
char PromptLetter(Ui& ui, std::string_view title, char value, std::string_view letters);
// The text upper-cased; repeated until every character is one of the letters (an empty
// text is taken). At most maxLength characters (0: the width).
std::string PromptLetters(Ui& ui, std::string_view title, std::string_view value,
                          std::string_view letters, int maxLength = 0);
// The text upper-cased and rebuilt as the characters of "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
// that occur in it, in that order, each once; anything else is dropped.
std::string PromptGroups(Ui& ui, std::string_view title, std::string_view value);
std::string CanonicalGroups(std::string_view text);
// Y or N (PromptLetter from "YN").
bool PromptYesNo(Ui& ui, std::string_view title, bool value);
// Repeated until ScanAddressParts finds an address shape; a missing net comes from the
// main address, and so does the node when only a point is typed. The address in full;
// with maxLength, repeated also while the full form is longer than that.
std::string PromptAddress(Ui& ui, std::string_view title, std::string_view value,
                          const address& main, int maxLength = 0);
// The typed address completed from the main address as PromptAddress does; "" when the
// text has no address shape.
std::string CompleteAddress(std::string_view text, const address& main);
// A date "DD-MM-YYYY" (also typed with a two-digit year or with '/'), repeated until it
// is a real calendar date; an empty text is taken as no date. Returns "DD-MM-YYYY" or "".
std::string PromptDate(Ui& ui, std::string_view title, std::string_view value);
// "DD-MM-YYYY" of a typed date, "" when it is not a calendar date from 1980 to 2107.
std::string CheckedDate(std::string_view text);

// What a path prompt looks for (the codes of PathKind).
enum class PathWanted { kFile = 1, kDirectory = 2 };
struct PathAnswer {
  std::string path;
  bool exists = false;  // names an existing file or directory of the wanted kind
};
// Any text, 60 wide (up to maxLength characters, scrolling; 0: 60), repeated while it
// holds one of the refused characters; says whether it names what was wanted.
PathAnswer PromptPath(Ui& ui, std::string_view title, std::string_view value, PathWanted kind,
                      int maxLength = 0, std::string_view refused = {});

}  // namespace ktb

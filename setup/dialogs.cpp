/*
 * Provides the setup program's modal dialogs, each a red alert window opened on the UI's window
 * stack. Alerts and yes/no questions loop until an accepted key arrives. Every typed prompt goes
 * through RunPrompt, which reruns the edit field until a rule accepts the text and beeps on each
 * refusal. Each Prompt function supplies a rule that may also rewrite the text into its normal
 * form (number, group letters, full address, date), and the rewritten text is what the prompt
 * returns.
 */
#include "setup/dialogs.h"

#include <algorithm>
#include <cstdio>

#include "config/datestamp.h"
#include "config/files.h"
#include "config/text.h"
#include "platform/ascii.h"

namespace ktb {
namespace {

constexpr int kAlertColumn = 15;
constexpr int kAlertRow = 10;
constexpr int kAlertWidth = 50;
constexpr int kAlertHeight = 5;
constexpr int kQuestionMax = kScreenColumns - 6;  // the window (message + 4) and its shadow fit
constexpr int kNumberWidth = 10;
constexpr int kLetterWidth = 10;
constexpr int kGroupsWidth = 36;
constexpr int kAddressWidth = 25;
constexpr int kDateWidth = 10;
constexpr int kPathWidth = 60;
// This order is the order CanonicalGroups writes group letters in.
constexpr std::string_view kGroupLetters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

WindowLook AlertLook(const Ui& ui, int width, std::string_view title, TitleAlign align) {
  WindowLook look;
  look.width = width;
  look.height = kAlertHeight;
  look.attr = ui.colors().Attr(kWhite, kRed);
  look.title = std::string(title);
  look.align = align;
  return look;
}

// The message centred on row 2 of the window's contents.
void WriteCentred(Window& w, std::string_view message) {
  // Example: content width 46 and a 10-character message give column 19; a message wider than the
  // content starts at column 1.
  const int column = std::max(1, (w.contentWidth() - static_cast<int>(message.size())) / 2 + 1);
  w.Write(column, 2, message);
  w.Repaint();
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12. CheckedDate tests the month before calling, and 2100 is in its range
// but is not a leap year.
int DaysInMonth(int month, int year) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The rule of a text prompt: any text without the refused characters.
PromptRule TakesNone(std::string_view refused) {
  // The refused set is copied into the lambda because the rule outlives the string_view passed in.
  return [refused = std::string(refused)](std::string& text) {
    return text.find_first_of(refused) == std::string::npos;
  };
}

}  // namespace

void ShowAlert(Ui& ui, std::string_view message) {
  Window w(ui.stack(), AlertLook(ui, kAlertWidth, "ALERT - Press ESC", TitleAlign::kCentre));
  w.Open(kAlertColumn, kAlertRow);
  WriteCentred(w, message.substr(0, static_cast<size_t>(w.contentWidth())));
  // Keys typed ahead are discarded so that one pressed before the alert appeared cannot close it;
  // only ESC closes it.
  ui.DiscardKeys();
  while (ui.ReadKey() != kKeyEsc) {
  }
}

char AskYesNo(Ui& ui, std::string_view message) {
  // The message is cut first, and the window width comes from the cut length, so the window is
  // centred on what is actually shown.
  message = message.substr(0, kQuestionMax);
  const int width = static_cast<int>(message.size()) + 4;
  Window w(ui.stack(), AlertLook(ui, width, "ALERT - Press Y or N", TitleAlign::kCentre));
  w.Open(std::max(1, (kScreenColumns - width) / 2), kAlertRow);
  WriteCentred(w, message);
  for (;;) {
    const int key = ui.ReadKey();
    // Every other key is ignored; the answer is always upper case.
    if (key == 'y' || key == 'Y') return 'Y';
    if (key == 'n' || key == 'N') return 'N';
  }
}

std::string RunPrompt(Ui& ui, std::string_view title, int width, std::string_view initial,
                      FieldType type, const PromptRule& rule, int maxLength) {
  WindowLook look = AlertLook(ui, width + 4, title, TitleAlign::kLeft);
  if (title.empty()) look.align = TitleAlign::kNone;
  Window w(ui.stack(), look);
  w.Open(std::max(1, (76 - width) / 2), kPromptRow);
  FieldSpec field;
  field.x = 2;
  field.y = 2;
  field.width = width;
  field.maxLength = maxLength;
  field.attr = ui.colors().Attr(kWhite, kBlue);
  field.type = type;
  std::string shown(initial);
  for (;;) {
    // Each round starts with the cursor position set to the end of the shown text.
    FieldState state{static_cast<int>(shown.size()), true};
    std::string text;
    EditField(ui, w, field, shown, text, ui.keys(), state);
    // The rule may rewrite the text in place. A refused text is shown again for correction rather
    // than retyped, and the function returns only with text the rule accepted.
    if (rule(text)) return text;
    shown = std::move(text);
    ui.screen().Beep();
  }
}

std::string PromptText(Ui& ui, std::string_view title, std::string_view value, int width,
                       int maxLength, std::string_view refused) {
  return RunPrompt(ui, title, width, value, FieldType::kText, TakesNone(refused), maxLength);
}

long PromptNumber(Ui& ui, std::string_view title, long value, long min, long max) {
  long number = value;
  RunPrompt(ui, title, kNumberWidth, std::to_string(value), FieldType::kInteger,
            [&](std::string& text) {
              number = ParseLong(text);
              text = std::to_string(number);
              return number >= min && number <= max;
            });
  return number;
}

char PromptLetter(Ui& ui, std::string_view title, char value, std::string_view letters) {
  char letter = value;
  RunPrompt(ui, title, kLetterWidth, value != '\0' ? std::string(1, value) : std::string(),
            FieldType::kText, [&](std::string& text) {
              // Only the first character counts, upper-cased, so "ya" is taken as 'Y'; empty text
              // is refused.
              if (text.empty()) return false;
              letter = AsciiUpper(text[0]);
              return letters.find(letter) != std::string_view::npos;
            });
  return letter;
}

std::string PromptLetters(Ui& ui, std::string_view title, std::string_view value,
                          std::string_view letters, int maxLength) {
  return RunPrompt(
      ui, title, kLetterWidth, value, FieldType::kText,
      [&](std::string& text) {
        // The whole text is upper-cased and every character must be an allowed letter; empty text
        // passes because all_of is true on an empty range.
        UpperInPlace(text);
        return std::all_of(text.begin(), text.end(),
                           [&](char c) { return letters.find(c) != std::string_view::npos; });
      },
      maxLength);
}

// Example: "b1a1z?" gives "1ABZ": case is ignored, duplicates and unknown characters drop out, and
// the letters follow kGroupLetters.
std::string CanonicalGroups(std::string_view text) {
  const std::string upper = ToUpperAscii(text);
  std::string out;
  for (char c : kGroupLetters) {
    if (upper.find(c) != std::string::npos) out += c;
  }
  return out;
}

std::string PromptGroups(Ui& ui, std::string_view title, std::string_view value) {
  return RunPrompt(ui, title, kGroupsWidth, value, FieldType::kText, [](std::string& text) {
    text = CanonicalGroups(text);
    return true;
  });
}

bool PromptYesNo(Ui& ui, std::string_view title, bool value) {
  return PromptLetter(ui, title, value ? 'Y' : 'N', "YN") == 'Y';
}

std::string CompleteAddress(std::string_view text, const address& main) {
  int zone = 0, net = 0, node = 0, point = 0;
  const int parts = ScanAddressParts(text, main.zone, zone, net, node, point);
  // Nothing recognisable gives an empty string, which PromptAddress refuses.
  if (parts == 0) return "";
  if (net == 0) net = main.net;
  if (parts == 4) node = main.node;  // only a point was typed
  address a;
  a.zone = static_cast<int16_t>(zone);
  a.net = static_cast<int16_t>(net);
  a.node = static_cast<int16_t>(node);
  a.point = static_cast<int16_t>(point);
  return FormatAddress(a);
}

std::string PromptAddress(Ui& ui, std::string_view title, std::string_view value,
                          const address& main, int maxLength) {
  return RunPrompt(ui, title, kAddressWidth, value, FieldType::kText, [&](std::string& text) {
    const std::string full = CompleteAddress(text, main);
    if (full.empty()) return false;
    text = full;
    // The completed form is what gets measured, since it can be longer than what was typed; a
    // maxLength of 0 or less means no limit.
    return maxLength <= 0 || static_cast<int>(full.size()) <= maxLength;
  });
}

std::string CheckedDate(std::string_view text) {
  const DateStamp d = DateStampParse(text);
  // The year, then the month, are checked before DaysInMonth is called, so it only sees months 1
  // to 12. Example: 29-02-2100 is refused.
  if (d.year < 1980 || d.year > 2107 || d.month < 1 || d.month > 12 || d.day < 1 ||
      d.day > DaysInMonth(d.month, d.year)) {
    return "";
  }
  char out[16];
  // The accepted date is written back as DD-MM-YYYY with zero padding.
  std::snprintf(out, sizeof out, "%02d-%02d-%04d", d.day, d.month, d.year);
  return out;
}

std::string PromptDate(Ui& ui, std::string_view title, std::string_view value) {
  return RunPrompt(ui, title, kDateWidth, value, FieldType::kText, [](std::string& text) {
    // Blank input is accepted and returned as an empty date.
    if (TrimSpace(text).empty()) {
      text.clear();
      return true;
    }
    const std::string date = CheckedDate(text);
    if (date.empty()) return false;
    text = date;
    return true;
  });
}

PathAnswer PromptPath(Ui& ui, std::string_view title, std::string_view value, PathWanted kind,
                      int maxLength, std::string_view refused) {
  PathAnswer answer;
  answer.path = RunPrompt(ui, title, kPathWidth, value, FieldType::kText, TakesNone(refused),
                          maxLength);
  // The path is returned even when it is not of the wanted kind; exists tells the caller whether
  // PathKind matched.
  answer.exists = PathKind(answer.path) == static_cast<int>(kind);
  return answer;
}

}  // namespace ktb

/*
 * Turns raw general settings into a DescriptionStyle. Each Derive function handles one setting on
 * its own, and DeriveDescriptionStyle combines them. CounterForm::Format later draws counters from
 * the derived form.
 */
#include "fileareas/settings.h"

#include "platform/ascii.h"

namespace ktb {

std::string CounterForm::Format(long n) const {
  if (!on) return std::string();
  std::string digits = std::to_string(n);
  std::string out(1, open);
  // Padding is added only when the digits are shorter than width. Example: width 3 with blanks and
  // n=7 gives "[  7]"; n=1000 gives "[1000]", uncut.
  if (static_cast<int>(digits.size()) < width) {
    out.append(static_cast<size_t>(width) - digits.size(), zeroPad ? '0' : ' ');
  }
  out += digits;
  out += close;
  return out;
}

CounterForm DeriveCounterForm(char addCounter, std::string_view dCountForm) {
  CounterForm form;
  // AsciiUpper lets a lower-case 'y' switch counters on as well.
  if (AsciiUpper(addCounter) != 'Y' || dCountForm.empty()) return form;
  const size_t len = dCountForm.size();
  form.on = true;
  form.open = dCountForm.front();
  form.close = dCountForm.back();
  // Examples: "[  0]" (5 characters) gives width 3, padded with blanks since T[1] is a blank.
  // "[00]" gives width 2, zero-padded. "[0]" gives width 0, plain digits.
  if (len >= 4) {
    form.width = static_cast<int>(len - 2);
    form.zeroPad = dCountForm[1] == '0';
  }
  return form;
}

char DeriveContinuation(char fbbsType) {
  switch (fbbsType) {
    case '>':
    case ']':
    case '+':
    case '|':
      return fbbsType;
    default:
      return 0;
  }
}

int DeriveIndent(long fbbsIndent) {
  // Any value outside 1 to 60, including 0 and negatives, falls back to kIndentMin.
  return (fbbsIndent < kIndentMin || fbbsIndent > kIndentMax) ? kIndentMin : static_cast<int>(fbbsIndent);
}

DescriptionStyle DeriveDescriptionStyle(char addCounter, std::string_view dCountForm, char fbbsType,
                                        long fbbsIndent) {
  DescriptionStyle style;
  style.counter = DeriveCounterForm(addCounter, dCountForm);
  style.continuation = DeriveContinuation(fbbsType);
  style.indent = DeriveIndent(fbbsIndent);
  return style;
}

}  // namespace ktb

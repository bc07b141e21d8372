// The settings that shape description lists and file-area operations, derived once from
// the general settings (LstName, AddCounter, DCountForm, FBBSType, FBBSIndent) and handed
// to every operation, so this folder does not care how the run keeps them.
#pragma once

#include <string>
#include <string_view>

namespace ktb {

// The download counter written in front of a description: an opening character, the
// number right-aligned in a field (blank- or zero-padded), a closing character.
struct CounterForm {
  bool on = false;
  char open = '[';
  char close = ']';
  int width = 0;         // 0: just the digits
  bool zeroPad = false;

  // The counter text of n; empty when counters are off. Wider numbers are never cut.
  std::string Format(long n) const;
  // The counter text of 0 (a new file's counter).
  std::string ZeroText() const { return Format(0); }
};

// How continuation lines of a multi-line description are written and recognised.
struct DescriptionStyle {
  CounterForm counter;
  char continuation = 0;  // 0: plain lines; otherwise one of > ] + |
  int indent = 1;         // blanks before a continuation line, 1 to 60
};

struct FileAreaSettings {
  std::string listName = "FILES.BBS";  // LstName: the description list of every area
  DescriptionStyle style;
};

constexpr int kIndentMin = 1;
constexpr int kIndentMax = 60;

// DCountForm text T of length L: opening T[0], closing T[L-1]; below 4 characters the
// number has no field width, otherwise the width is L-2, zero-padded when T[1] is '0'.
// Counters are off unless addCounter is 'Y' (and with an empty form).
CounterForm DeriveCounterForm(char addCounter, std::string_view dCountForm);
// FBBSType: one of > ] + | gives that character; anything else ('*') plain lines.
char DeriveContinuation(char fbbsType);
// FBBSIndent outside 1 to 60 gives 1.
int DeriveIndent(long fbbsIndent);

DescriptionStyle DeriveDescriptionStyle(char addCounter, std::string_view dCountForm, char fbbsType,
                                        long fbbsIndent);

}  // namespace ktb

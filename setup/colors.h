// The setup program's colours: every colour it uses is taken through three tables of 16
// entries, Fore (text), Back (background) and Bar (menu highlights). In colour each
// table maps a colour to itself; in monochrome every text is white, every background
// black and every highlight dark grey, so the screens need no second design.
#pragma once

#include <array>
#include <cstdint>

#include "platform/screen.h"

namespace ktb {

class ColorScheme {
 public:
  static ColorScheme Colour();
  static ColorScheme Monochrome();

  bool monochrome() const { return monochrome_; }
  int Fore(Color c) const { return fore_[c]; }
  int Back(Color c) const { return back_[c]; }
  int Bar(Color c) const { return bar_[c]; }
  // Fore[fore] on Back[back], as one attribute ("white on red": Attr(kWhite, kRed)).
  uint8_t Attr(Color fore, Color back) const { return MakeAttr(Fore(fore), Back(back)); }
  // Fore[fore] on the highlight Bar[bar].
  uint8_t BarAttr(Color fore, Color bar) const { return MakeAttr(Fore(fore), Bar(bar)); }

 private:
  bool monochrome_ = false;
  std::array<uint8_t, 16> fore_{}, back_{}, bar_{};
};

}  // namespace ktb

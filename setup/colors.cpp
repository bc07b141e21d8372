/*
 * Builds the two schemes: colour maps each table to itself, and monochrome fixes white text on
 * black with dark-grey bars.
 */
#include "setup/colors.h"

namespace ktb {

ColorScheme ColorScheme::Colour() {
  ColorScheme s;
  for (uint8_t i = 0; i < 16; ++i) s.fore_[i] = s.back_[i] = s.bar_[i] = i;
  return s;
}

ColorScheme ColorScheme::Monochrome() {
  ColorScheme s;
  s.monochrome_ = true;
  s.fore_.fill(kWhite);
  s.back_.fill(kBlack);
  s.bar_.fill(kDarkGray);
  return s;
}

}  // namespace ktb

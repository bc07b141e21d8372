/*
 * Ui holds the screen, the colour scheme, the window stack and the help-line window made in the
 * constructor. ReadKey turns the screen's kKeyNone into InputEnded, and ShowHelp rewrites and
 * repaints the help line.
 */
#include "setup/ui.h"

#include <algorithm>

namespace ktb {

// The text is cut to width, then filled with blanks; a negative width gives an empty string. For
// example, ("Main", 6) gives "Main  ".
std::string PadTo(std::string_view text, int width) {
  std::string out(text.substr(0, static_cast<size_t>(std::max(0, width))));
  out.resize(static_cast<size_t>(std::max(0, width)), ' ');
  return out;
}

Ui::Ui(Screen& screen, ColorScheme colors) : screen_(screen), colors_(colors), stack_(screen) {
  WindowLook look;
  look.width = kHelpLineWidth;
  look.height = 1;
  look.attr = colors_.Attr(kWhite, kRed);
  look.border = Border::kNone;
  look.shadow = false;
  helpLine_ = std::make_unique<Window>(stack_, look);
}

Ui::~Ui() = default;

int Ui::ReadKey() {
  const int key = screen_.ReadKey();
  if (key == kKeyNone) throw InputEnded();
  return key;
}

void Ui::DiscardKeys() {
  // The loop also stops when a waiting key reads as kKeyNone.
  while (screen_.KeyWaiting()) {
    if (screen_.ReadKey() == kKeyNone) return;
  }
}

void Ui::OpenHelpLine() { helpLine_->Open(kHelpLineColumn, kHelpLineRow); }

void Ui::ShowHelp(std::string_view text) {
  helpLine_->Write(1, 1, " : " + PadTo(text, kHelpTextWidth) + " : ", helpLine_->attr());
  helpLine_->Repaint();
}

}  // namespace ktb

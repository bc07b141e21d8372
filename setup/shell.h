// The setup shell: the screen behind the windows, the main menu and its states, the
// compression of the record files and the checks of the essential settings on exit.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "config/general_config.h"
#include "setup/setup_files.h"
#include "setup/ui.h"

namespace ktb {

// The main menu's entries, in their order (each text exactly as shown).
constexpr std::array<std::string_view, 10> kMainMenu = {
    " General config ", " Internal commands ", " Users ",    " Areas ",
    " Macro commands ", " Text files ",        " InfoNet areas", " Compress cfg files ",
    " Route files ",    " Exit ",
};

// The states of the main loop: the main menu, or the entry of that position + 1.
enum SetupState {
  kStateMainMenu = 0,
  kStateGeneral = 1,
  kStateCommands = 2,
  kStateUsers = 3,
  kStateAreas = 4,
  kStateMacros = 5,
  kStateTexts = 6,
  kStateInfoNet = 7,
  kStateCompress = 8,
  kStateRouteFiles = 9,
  kStateExit = 10,
};

// The question asked on Exit for the first essential setting that is missing or wrong
// ("Address not defined ! Exit ?", ..., "Can't find '%s' ! Exit ?"), "" when all pass.
std::string ExitQuestion(const GeneralConfig& config);

class SetupShell {
 public:
  SetupShell(Ui& ui, SetupFiles& files) : ui_(ui), files_(files) {}

  // The blue screen with the title "- KTB 3.10 SetUp -" on row 2, and the help line.
  void DrawBackground();
  // The main loop, from the main menu until Exit is confirmed.
  void Run();

  // One visit of the main menu: the next state.
  int MainMenu();
  // Packs USERS, AREAS, MACRO, TEXTS and INFONET (deleted records removed), showing each.
  void Compress();
  // True when the program may end: every check passes, or the sysop answers Y.
  bool ConfirmExit();

  int mainSelection() const { return mainSelection_; }

 private:
  Ui& ui_;
  SetupFiles& files_;
  int mainSelection_ = 0;  // survives between visits
};

}  // namespace ktb

/*
 * Runs the interactive setup as a state machine: the main menu returns the next state, each state
 * opens one editor, a list browser or the compaction step, and control then returns to the main
 * menu. Exit is checked against the general settings, and the first failed check becomes a yes/no
 * question; declining leads into the general editor. The background and help line are drawn once,
 * and the main menu keeps its selection between visits.
 */
#include "setup/shell.h"

#include "config/script.h"
#include "config/script_checks.h"
#include "config/text.h"
#include "platform/path.h"
#include "setup/dialogs.h"
#include "setup/general_editor.h"
#include "setup/list_browser.h"
#include "setup/menu.h"
#include "setup/window.h"

namespace ktb {
namespace {

constexpr int kTitleRow = 2;
constexpr int kMainColumn = 25, kMainRow = 6;
constexpr int kMessageColumn = 15, kMessageRow = 10;
// The question with a long command setting still ends in " ! Exit ?".
constexpr size_t kQuestionCommandMax = 49;

std::string CantFind(const std::string& setting) {
  std::string shown = setting;
  // A long setting is cut to 46 characters plus "...", 49 in all; e.g. a 60-character ShellPack
  // shows its first 46 characters.
  if (shown.size() > kQuestionCommandMax) shown = shown.substr(0, kQuestionCommandMax - 3) + "...";
  return FormatText("Can't find '%s' ! Exit ?", shown.c_str());
}

}  // namespace

std::string ExitQuestion(const GeneralConfig& config) {
  // Only the first failing check is asked about; an empty string means exit needs no question.
  switch (FirstFailingGeneralCheck(config)) {
    case GeneralCheck::kPassed: return "";
    case GeneralCheck::kNoAddress: return "Address not defined ! Exit ?";
    case GeneralCheck::kNoMailPath: return "MailPath not defined ! Exit ?";
    case GeneralCheck::kNoFilesIn: return "FilesIn not defined ! Exit ?";
    case GeneralCheck::kNoFilesOut: return "FilesOut not defined ! Exit ?";
    case GeneralCheck::kFilesInIsFilesOut: return "FilesIn equal to FilesOut ! Exit ?";
    case GeneralCheck::kNoShellPack: return CantFind(config.ShellPack);
    case GeneralCheck::kNoShellUnPack: return CantFind(config.ShellUnPack);
  }
  // Reached only for a value outside the listed checks.
  return "";
}

void SetupShell::DrawBackground() {
  const ColorScheme& c = ui_.colors();
  Screen& screen = ui_.screen();
  screen.Fill(kWholeScreen, Cell{' ', c.Attr(kWhite, kBlue)});
  const std::string title = FormatText("- KTB %s SetUp -", std::string(kVersionText).c_str());
  // Centres the title using 1-based columns: on an 80-column screen a 20-character title starts at
  // (80 - 20) / 2 + 1 = 31.
  screen.PutText((kScreenColumns - static_cast<int>(title.size())) / 2 + 1, kTitleRow, title,
                 c.Attr(kWhite, kRed));
  // The cursor stays hidden for the menus; RunSetupScreens sets it back to normal on the way out.
  screen.SetCursorShape(CursorShape::kHidden);
  screen.Refresh();
  ui_.OpenHelpLine();
}

int SetupShell::MainMenu() {
  const ColorScheme& c = ui_.colors();
  Window window(ui_.stack(), WindowLook::Framed(30, 14, c.Attr(kYellow, kMagenta), "Main Menu"));
  window.Open(kMainColumn, kMainRow);
  ui_.ShowHelp(FormatText("KTB SetUp %s - node directory %s", std::string(kVersionText).c_str(),
                          CurrentDirectory().c_str()));
  std::vector<std::string> items(kMainMenu.begin(), kMainMenu.end());
  Menu menu(ui_, window, MenuPlace{4, 2, 20, 12}, items, ui_.keys(),
            MenuColors::Of(c, kYellow, kMagenta, kBlue), false);
  menu.Select(mainSelection_);
  const int chosen = menu.Run();
  mainSelection_ = menu.selected();
  // Menu item i maps to state i + 1, so kMainMenu's order must follow the state numbering; any
  // negative code stays in the main menu.
  return chosen >= 0 ? chosen + 1 : kStateMainMenu;
}

void SetupShell::Compress() {
  ui_.ShowHelp("Compressing cfg files....");
  Window window(ui_.stack(), WindowLook::Framed(50, 5, ui_.colors().Attr(kWhite, kRed)));
  window.Open(kMessageColumn, kMessageRow);
  window.Write(5, 2, "Compressing cfg files....");
  struct Step {
    const char* label;
    RecordList& list;
  };
  // USERS, AREAS, MACROS, TEXTS and INFONET are compacted in this order; GENERAL and CMDS are not
  // compacted.
  const Step steps[] = {{"USERS   ", files_.users()},  {"AREAS   ", files_.areas()},
                        {"MACROS  ", files_.macros()}, {"TEXTS   ", files_.texts()},
                        {"INFONET ", files_.infoNet()}};
  for (const Step& step : steps) {
    // The label is repainted before Compact runs, so it names the file being worked on.
    window.Write(30, 2, step.label);
    window.Repaint();
    step.list.Compact();
  }
}

bool SetupShell::ConfirmExit() {
  // The general record is read again, so the check sees the stored settings rather than an earlier
  // copy.
  files_.general().ReadRecord(0);
  const std::string question = ExitQuestion(files_.general().record());
  return question.empty() || AskYesNo(ui_, question) == 'Y';
}

void SetupShell::Run() {
  int state = kStateMainMenu;
  for (;;) {
    switch (state) {
      case kStateMainMenu:
        state = MainMenu();
        continue;
      case kStateGeneral:
        EditGeneral(ui_, files_.general());
        // The main address is parsed again, since the general settings may have changed.
        files_.ReadMainAddress();
        break;
      case kStateCommands: BrowseList(ui_, files_, ListKind::kCommands); break;
      case kStateUsers: BrowseList(ui_, files_, ListKind::kUsers); break;
      case kStateAreas: BrowseList(ui_, files_, ListKind::kAreas); break;
      case kStateMacros: BrowseList(ui_, files_, ListKind::kMacros); break;
      case kStateTexts: BrowseList(ui_, files_, ListKind::kTexts); break;
      case kStateInfoNet: BrowseList(ui_, files_, ListKind::kInfoNet); break;
      case kStateRouteFiles: BrowseList(ui_, files_, ListKind::kRouteFiles); break;
      case kStateCompress:
        Compress();
        break;
      case kStateExit:
        if (ConfirmExit()) return;
        // Declining exit goes straight to the general settings, which hold every setting the exit
        // check looks at.
        state = kStateGeneral;
        continue;
      default:
        break;
    }
    // Every other state returns to the main menu; only kStateMainMenu and kStateExit skip this
    // with continue.
    state = kStateMainMenu;
  }
}

}  // namespace ktb

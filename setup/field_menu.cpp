/*
 * Runs the two editor shapes on top of Menu. RunFieldMenu rebuilds the items from each FieldLine's
 * text function after every action and rewrites the help line on idle polls. RunSubList drives a
 * SubList's callbacks, with Ins and Del enabled on a copy of the shared keys. In both, the items
 * are refilled and the previous choice is selected again after each action, so the highlight stays
 * where it was.
 */
#include "setup/field_menu.h"

#include "setup/dialogs.h"

namespace ktb {
namespace {

std::vector<std::string> TextsOf(const std::vector<FieldLine>& lines) {
  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (const FieldLine& line : lines) texts.push_back(line.text());
  return texts;
}

}  // namespace

void RunFieldMenu(Ui& ui, Window& window, const MenuPlace& place, const MenuColors& colors,
                  const std::vector<FieldLine>& lines) {
  Menu menu(ui, window, place, TextsOf(lines), ui.keys(), colors, true);
  // -1 matches no item, so the first idle poll always writes the help.
  int helpShown = -1;
  for (;;) {
    const int chosen = menu.Run();
    if (chosen == kMenuEsc) return;
    if (chosen == kMenuIdle) {
      if (menu.selected() >= 0 && menu.selected() != helpShown) {
        helpShown = menu.selected();
        ui.ShowHelp(lines[static_cast<size_t>(helpShown)].help);
      }
      continue;
    }
    // Any other negative menu code is ignored.
    if (chosen < 0) continue;
    const bool goOn = lines[static_cast<size_t>(chosen)].edit();
    // The items are rebuilt before the result is checked, so even a closing action leaves the menu
    // current.
    menu.SetItems(TextsOf(lines));
    menu.Select(chosen);
    helpShown = -1;  // a dialog may have used the help line
    if (!goOn) return;
  }
}

void RunSubList(Ui& ui, Window& window, const MenuPlace& place, const MenuColors& colors,
                const SubList& list) {
  EnabledKeys keys = ui.keys();
  // The copy leaves the shared keys without Ins and Del.
  keys.ins = true;
  keys.del = true;
  Menu menu(ui, window, place, list.lines(), keys, colors, false);
  for (;;) {
    // Rewritten on every pass, because the edit and insert dialogs may have used the help line.
    ui.ShowHelp(kSubListHelp);
    const int chosen = menu.Run();
    // Read before the action so the same index can be selected again afterwards.
    const int selected = menu.selected();
    if (chosen == kMenuEsc) return;
    if (chosen == kMenuIns) {
      list.insert();
    } else if (chosen == kMenuDel) {
      // Del does nothing when nothing is selected.
      if (selected >= 0 && AskYesNo(ui, kDeleteQuestion) == 'Y') list.remove(selected);
    } else if (chosen >= 0) {
      list.edit(chosen);
    }
    menu.SetItems(list.lines());
    menu.Select(selected);
  }
}

}  // namespace ktb

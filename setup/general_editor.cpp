/*
 * Edits GENERAL.KTB one setting at a time. The menu lists the formatted setting lines in the order
 * that GeneralEditorOrder gives. Choosing one opens a value window whose field starts with the
 * value read back out of that menu line. The new value goes through ApplyEditedSetting; then
 * record 0 is read again and only that menu line is replaced, so the line shows what was stored.
 * `order` maps menu indexes to keyword-table positions, and every GeneralSettings lookup from a
 * menu index goes through it.
 */
#include "setup/general_editor.h"

#include "setup/field_editor.h"
#include "setup/dialogs.h"
#include "setup/menu.h"
#include "setup/window.h"

namespace ktb {
namespace {

// Settings whose group is not in 0 to 9 never appear in the editor.
constexpr int kGroups = 10;
constexpr int kGeneralColumn = 5, kGeneralRow = 4;
constexpr int kValueColumn = 7, kValueRow = 10;
// The value field stays inside its 70-column window; it holds up to five full aliases
// (the longest value), scrolling sideways.
constexpr int kValueWidth = 66;
constexpr int kValueMax = kAliasSlots * 25 - 1;

std::string LineOf(const GeneralList& general, int position) {
  return FormatSettingLine(general.record(), position);
}

}  // namespace

std::vector<int> GeneralEditorOrder() {
  const auto settings = GeneralSettings();
  std::vector<int> order;
  for (int group = 0; group < kGroups; ++group) {
    for (size_t i = 0; i < settings.size(); ++i) {
      if (settings[i].group == group) order.push_back(static_cast<int>(i));
    }
  }
  return order;
}

// Example: "Path   C:\KTB" gives "C:\KTB". Blanks inside the value are kept, and a line without a
// value gives "".
std::string SettingValueOf(const std::string& line) {
  const size_t space = line.find(' ');
  if (space == std::string::npos) return "";
  const size_t value = line.find_first_not_of(' ', space);
  return value == std::string::npos ? "" : line.substr(value);
}

int ApplyEditedSetting(Ui& ui, GeneralList& general, int position, const std::string& value) {
  const std::string line = std::string(GeneralSettings()[static_cast<size_t>(position)].keyword) +
                           " " + value;
  // The setting is first tried on a copy to tell why the real apply failed. If the copy takes the
  // value, with result 0 or the missing-directory 102, a failure of the real apply is reported as
  // a write error; otherwise the value is reported as invalid.
  GeneralConfig trial = general.record();
  const int check = ApplySetting(trial, line, general.MainZone());
  const int result = general.ApplySettingLine(line);
  if (result == 102) {
    ShowAlert(ui, "Not-existent dir !");
  } else if (result != 0 && (check == 0 || check == 102)) {
    ShowAlert(ui, "Can't write " + general.dataPath() + " !");
  } else if (result != 0) {
    ShowAlert(ui, "Invalid value !");
  }
  return result;
}

void EditGeneral(Ui& ui, GeneralList& general) {
  const ColorScheme& c = ui.colors();
  const std::vector<int> order = GeneralEditorOrder();
  // The settings live in record 0.
  general.ReadRecord(0);
  std::vector<std::string> lines;
  for (int position : order) lines.push_back(LineOf(general, position));

  Window window(ui.stack(), WindowLook::Framed(70, 18, c.Attr(kYellow, kMagenta), "General cfg"));
  window.Open(kGeneralColumn, kGeneralRow);
  Menu menu(ui, window, MenuPlace{1, 1, 68, 16}, lines, ui.keys(),
            MenuColors::Of(c, kYellow, kMagenta, kBlue), true);

  int helpShown = -1;
  for (;;) {
    const int chosen = menu.Run();
    if (chosen == kMenuEsc) return;
    if (chosen == kMenuIdle) {
      if (menu.selected() != helpShown && menu.selected() >= 0) {
        helpShown = menu.selected();
        ui.ShowHelp(GeneralSettings()[static_cast<size_t>(order[static_cast<size_t>(helpShown)])].help);
      }
      continue;
    }
    if (chosen < 0) continue;
    const int position = order[static_cast<size_t>(chosen)];
    const WindowLook valueLook = WindowLook::Framed(
        70, 5, c.Attr(kWhite, kCyan), GeneralSettings()[static_cast<size_t>(position)].keyword);
    std::string value;
    {
      Window valueWindow(ui.stack(), valueLook);
      valueWindow.Open(kValueColumn, kValueRow);
      FieldSpec field;
      field.x = 2;
      field.y = 2;
      field.width = kValueWidth;
      field.maxLength = kValueMax;
      field.attr = c.Attr(kWhite, kBlue);
      const std::string initial = SettingValueOf(menu.item(chosen));
      // The cursor starts after the last character, in insert mode.
      FieldState state{static_cast<int>(initial.size()), true};
      // The exit code is not looked at, so the typed value is applied however the field was left.
      EditField(ui, valueWindow, field, initial, value, ui.keys(), state);
    }
    ApplyEditedSetting(ui, general, position, value);
    // Read again so the menu line shows the stored value, which stays the old one after a refusal.
    general.ReadRecord(0);
    menu.SetItem(chosen, LineOf(general, position));
  }
}

}  // namespace ktb

/*
 * Lets the sysop hatch files from one area's directory. RouteFile lists the directory's entries in
 * a Menu and passes each chosen plain file with a short enough real name to HatchOneFile.
 * HatchOneFile shows the file's description, takes four optional text fields in a Form, asks for
 * confirmation and writes a hatch request into the current directory. The listing, the description
 * list and the menu live for the whole visit, so several files can be routed in turn.
 * HatchClockValue supplies the clock value that goes into each request's name.
 */
#include "setup/route_file.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "config/record_fields.h"
#include "fileareas/descriptions.h"
#include "fileareas/dir_list.h"
#include "fileareas/settings.h"
#include "fileecho/hatch_request.h"
#include "platform/path.h"
#include "setup/dialogs.h"
#include "setup/form.h"
#include "setup/menu.h"
#include "setup/window.h"

namespace ktb {
namespace {

constexpr int kListColumn = 25, kListRow = 5;
constexpr int kFileColumn = 5, kFileRow = 6;
constexpr int kDescriptionWidth = 60;
constexpr auto kNamePause = std::chrono::milliseconds(100);

// Placement of one form field: label column, field column, the shared row and the field width in
// characters.
struct FormField {
  const char* label;
  int labelX;
  int fieldX;
  int y;
  int width;
};
// Replace, release date, log and new description, in the order of RouteRequest's values
// after area and file.
constexpr FormField kFormFields[] = {
    {"Replace:", 1, 10, 11, 12},
    {"Release date (gg-mm-aaaa):", 30, 57, 11, 10},
    {"Log:", 1, 6, 13, 61},
    {"New desc:", 1, 11, 15, 56},
};

// The file's description, one line for each row of the window from the first.
void ShowDescription(Window& window, const DescriptionList& descriptions, const std::string& name) {
  // A file absent from the description list gets a placeholder line instead.
  const DescriptionEntry* found = descriptions.FindEntry(name);
  if (found == nullptr) {
    window.Write(1, 1, "[No description found]");
    window.Repaint();
    return;
  }
  DescriptionEntry entry = *found;
  // Continuation marks of the list's own style go before the text is joined.
  for (size_t i = 1; i < entry.lines.size(); ++i) {
    std::string& line = entry.lines[i];
    if (!line.empty() && (line.front() == '>' || line.front() == ']')) line.erase(0, 1);
  }
  FlattenDescription(entry);
  WrapDescription(entry, kDescriptionWidth);
  // Lines beyond the window's content height are dropped.
  for (size_t n = 0; n < entry.lines.size() && static_cast<int>(n) < window.contentHeight(); ++n) {
    window.Write(1, static_cast<int>(n) + 1, GetDescriptionLine(entry, n));
    window.Repaint();
  }
}

// The file window: description, the four fields, the question, the request.
void HatchOneFile(Ui& ui, const AreaRecord& area, const DirListEntry& file,
                  const DescriptionList& descriptions) {
  const ColorScheme& c = ui.colors();
  Window window(ui.stack(), WindowLook::Framed(70, 17, c.Attr(kYellow, kCyan), file.name));
  window.Open(kFileColumn, kFileRow);
  ShowDescription(window, descriptions, file.name);

  ui.ShowHelp("Fill in (if you need) and press <ESC>");
  Form form(ui, window);
  for (const FormField& f : kFormFields) {
    // Fields are added in table order, so form value i matches kFormFields[i].
    window.Write(f.labelX, f.y, f.label, window.attr());
    form.AddField(FieldType::kText, f.fieldX, f.y, f.width, "", c.Attr(kWhite, kBlue));
  }
  form.Run();
  // The typed values are discarded unless the answer is 'Y'; any other answer returns to the file
  // list.
  if (AskYesNo(ui, "Do you want to hatch this file ?") != 'Y') return;

  RouteRequest request;
  request.area = area.tag;
  request.file = file.realName;
  // Form value i becomes request value i + 2, after the area tag and real file name; e.g. Log,
  // form index 2, lands at request value 4.
  for (int i = 0; i < form.count(); ++i) request.value(static_cast<size_t>(i) + 2) = form.value(i);
  const std::string written = WriteHatchRequest(CurrentDirectory(), request, HatchClockValue());
  // An empty returned name means the request was not written.
  ShowAlert(ui, written.empty() ? "Route failed !!!" : "OK: file hatched !");
}

}  // namespace

uint16_t HatchClockValue() {
  // The pause comes before reading the clock, so two calls in a row differ by at least 10
  // hundredths.
  std::this_thread::sleep_for(kNamePause);
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Milliseconds divided by 10 give hundredths; the mask keeps the low 16 bits, so the value wraps
  // every 65536 hundredths, about 11 minutes.
  const auto hundredths = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() / 10;
  return static_cast<uint16_t>(hundredths & 0xFFFF);
}

void RouteFile(Ui& ui, SetupFiles& files, int areaPosition) {
  AreaList& areas = files.areas();
  // A position out of range or a record that fails to read ends the dialog silently.
  if (areaPosition < 0 || areaPosition >= areas.RecordCount() ||
      areas.ReadRecord(areaPosition) != 0) {
    return;
  }
  const AreaRecord area = areas.record();
  if (area.path.empty()) return;  // no directory: nothing to list, nowhere for a FILES.BBS
  const GeneralConfig& g = files.general().record();
  // Forward slashes and a trailing separator let the listing pattern and the description file name
  // be appended directly.
  const std::string directory = WithTrailingSeparator(ToSlashes(area.path));

  const ColorScheme& c = ui.colors();
  Window window(ui.stack(), WindowLook::Framed(30, 14, c.Attr(kWhite, kCyan), area.tag));
  window.Open(kListColumn, kListRow);

  const DirList listing = DirListOf(directory + "*.*");
  DescriptionList descriptions;
  descriptions.OpenDescriptions(
      directory + g.LstName,
      DeriveDescriptionStyle(g.AddCounter, g.DCountForm, g.FBBSType, g.FBBSIndent));
  std::vector<std::string> names;
  for (const DirListEntry& e : listing.entries) names.push_back(e.name);
  Menu menu(ui, window, MenuPlace{4, 1, 20, 12}, names, ui.keys(),
            MenuColors::Of(c, kWhite, kCyan, kRed), false);
  for (;;) {
    ui.ShowHelp("Select a file to Route");
    const int chosen = menu.Run();
    if (chosen == kMenuEsc) return;
    // Any other negative code just runs the menu again.
    if (chosen < 0) continue;
    const DirListEntry& file = listing.entries[static_cast<size_t>(chosen)];
    // Directories are listed but cannot be routed; choosing one does nothing.
    if (file.isDirectory()) continue;
    // The limit is checked on realName, the name written into the request, not the displayed name.
    if (file.realName.size() > kRoutableNameMax) {
      ShowAlert(ui, FormatText("Name longer than %zu: can't be hatched !", kRoutableNameMax));
      continue;
    }
    HatchOneFile(ui, area, file, descriptions);
  }
}

}  // namespace ktb

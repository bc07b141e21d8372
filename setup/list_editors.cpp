// The editors of the smaller records: the level and flag of a built-in command, macros,
// texts and InfoNet areas.
#include <string>
#include <vector>

#include "config/commands.h"
#include "config/files.h"
#include "config/text.h"
#include "platform/ascii.h"
#include "platform/path.h"
#include "setup/editor_frame.h"
#include "setup/field_menu.h"
#include "setup/record_editors.h"

namespace ktb {
namespace {

constexpr int kCommandColumn = 25, kCommandRow = 6;
constexpr int kListColumn = 15;
constexpr int kMacroRow = 6, kTextRow = 6, kInfoNetRow = 5;
// One help line serves the flag fields of both macros and texts, which take the same four letters.
constexpr std::string_view kFlagHelp = "Flags: N=Normal R=Reserved S=SysopOnly D=Deleted";

// Every editor here uses white on cyan, with the highlight bar in red.
MenuColors EditorColors(const Ui& ui) { return MenuColors::Of(ui.colors(), kWhite, kCyan, kRed); }

// The record editors' common frame: the record (or the defaults) in the list's buffer, the
// window titled with the position, the field menu, and the record written on Esc.
template <typename List, typename MakeLines>
void EditRecord(Ui& ui, List& list, int position, std::string_view titleFormat, int height, int row,
                MakeLines makeLines) {
  // Whether the position held a record is taken before the menu runs and handed to StoreEdited
  // afterwards.
  const bool existed = LoadForEdit(list, position);
  Window window(ui.stack(),
                WindowLook::Framed(50, height, ui.colors().Attr(kWhite, kCyan),
                                   EditorTitle(titleFormat, position, list.RecordCount())));
  window.Open(kListColumn, row);
  // The menu fills the window inside its frame: 48 columns and height - 2 rows, so the macro
  // editor's height of 8 leaves six rows for its six lines. The lines get a reference to the
  // list's record buffer, so their edits land in what StoreEdited writes.
  RunFieldMenu(ui, window, MenuPlace{1, 1, 48, height - 2}, EditorColors(ui),
               makeLines(list.record()));
  StoreEdited(ui, list, position, existed);
}

// A macro may not take a command's name: the command would be hidden behind it.
bool PromptMacroName(Ui& ui, MacroRecord& m) {
  const std::string name = PromptField(ui, m.name, 20, macro_layout::kName, true);
  // A name that matches a built-in command is refused with an alert, and the old name stays.
  if (FindBuiltinCommand(name) >= 0) {
    ShowAlert(ui, "Illegal keyword !");
  } else {
    m.name = name;
  }
  return true;
}

bool PromptTextFile(Ui& ui, TextRecord& t) {
  PathAnswer answer =
      PromptPath(ui, "", t.file, PathWanted::kFile, static_cast<int>(text_layout::kFile.capacity()),
                 kRecordTextRefused);
  NormalizeSpaces(answer.path);
  // A missing file is only reported; the path is stored anyway.
  if (!answer.exists) ShowAlert(ui, "Not-existent file !");
  t.file = answer.path;
  return true;
}

// Squish and JAM bases are named by their files, the other kinds by a directory.
bool PromptInfoNetPath(Ui& ui, InfoNetArea& area) {
  PathAnswer answer =
      PromptPath(ui, "", area.path, PathWanted::kDirectory,
                 static_cast<int>(infonet_layout::kPath.capacity()), kRecordTextRefused);
  NormalizeSpaces(answer.path);
  // For a Squish base entered as C:\MSG\SALES, the check below is on C:\MSG\SALES.SQD; a JAM base
  // is checked with .JHR.
  const std::string path = StripTrailingSeparators(answer.path);
  // The check follows the base letter as it stands when the path is entered; choosing another
  // MsgBase later does not check the path again.
  if (area.base == 'S' || area.base == 'J') {
    // Any PathKind other than 1 raises the alert, but the path is stored all the same.
    if (PathKind(path + (area.base == 'S' ? ".SQD" : ".JHR")) != 1) {
      ShowAlert(ui, "     Not-existent file !!!     ");
    }
  } else if (!answer.exists && !path.empty()) {
    // For the directory kinds, an empty path is left alone, and a missing one is offered for
    // creation.
    OfferToCreate(ui, path);
  }
  area.path = path;
  return true;
}

}  // namespace

// Commands are edited in place only: a position that cannot be read returns at once, nothing is
// inserted, and the record is written straight back at its position instead of going through
// StoreEdited.
void EditCommand(Ui& ui, SetupFiles& files, int position) {
  CommandList& commands = files.commands();
  if (commands.ReadRecord(position) != 0) return;
  CommandRecord& command = commands.record();
  Window window(ui.stack(),
                WindowLook::Framed(20, 6, ui.colors().Attr(kWhite, kCyan), command.name));
  window.Open(kCommandColumn, kCommandRow);
  const std::vector<FieldLine> lines = {
      NumberLine(ui, "  Clvl: %3d", "Command's Access Level (0-255)", command.clvl, 0, 255),
      LetterLine(ui, "  Flag:   %c", "Command's flag: N=Normal R=Reserved S=SysopOnly",
                 command.flag, "NRS"),
  };
  RunFieldMenu(ui, window, MenuPlace{2, 2, 13, 2}, EditorColors(ui), lines);
  // A failed write is only reported, with the file's data path.
  if (commands.WriteRecord(position) != 0)
    ShowAlert(ui, "Can't write " + commands.dataPath() + " !");
}

void EditMacro(Ui& ui, SetupFiles& files, int position) {
  EditRecord(ui, files.macros(), position, "Macro (%d/%d)", 8, kMacroRow, [&ui](MacroRecord& m) {
    using namespace macro_layout;
    return std::vector<FieldLine>{
        {[&m] { return "Name: " + m.name; }, "Macro name",
         [&ui, &m] { return PromptMacroName(ui, m); }},
        TextLine(ui, "Dos: ", "Dos string", m.command, 70, kCommand),
        TextLine(ui, "Desc: ", "Description", m.description, 49, kDescription),
        LetterLine(ui, "Output: %c", "Redirect output: Y=Yes N=No", m.redirect, "YN"),
        NumberLine(ui, "Clvl: %d", "Macro Command Access Level (0-255)", m.clvl, 0, 255),
        LetterLine(ui, "Flag: %c", std::string(kFlagHelp), m.flag, "NSRD"),
    };
  });
}

void EditText(Ui& ui, SetupFiles& files, int position) {
  // Height 7 leaves five menu rows, one for each line.
  EditRecord(ui, files.texts(), position, "Text (%d/%d)", 7, kTextRow, [&ui](TextRecord& t) {
    using namespace text_layout;
    return std::vector<FieldLine>{
        TextLine(ui, "Name: ", "Text name", t.name, 19, kName, true),
        {[&t] { return "File: " + t.file; }, "File full path and name",
         [&ui, &t] { return PromptTextFile(ui, t); }},
        TextLine(ui, "Desc: ", "Description", t.description, 49, kDescription),
        NumberLine(ui, "Alvl: %d", "Text access level (0-255)", t.level, 0, 255),
        LetterLine(ui, "Flag: %c", std::string(kFlagHelp), t.flag, "NSRD"),
    };
  });
}

void EditInfoNet(Ui& ui, SetupFiles& files, int position) {
  // Height 9 gives seven menu rows for the seven lines.
  EditRecord(
      ui, files.infoNet(), position, "InfoNet area (%d/%d)", 9, kInfoNetRow, [&ui](InfoNetArea& a) {
        using namespace infonet_layout;
        return std::vector<FieldLine>{
            TextLine(ui, "Name: ", "InfoNet area name", a.name, 19, kName, true),
            LetterLine(ui, "MsgBase: %c",
                       "MsgBase: D=Delete O=Opus (*.MSG) Q=QuickBBS S=Squish J=JAM", a.base,
                       "DOQSJ"),
            {[&a] { return "Path: " + a.path; },
             "MsgBase FULL path (if Squish-base insert filename w/o extension)",
             [&ui, &a] { return PromptInfoNetPath(ui, a); }},
            NumberLine(ui, "Board: %d", "Board 1-200 (only for QuickBBS msgbase)", a.board, 1, 200),
            NumberLine(ui, "Days: %d",
                       "When announce new files (0-30) 0=Never, 1=Daily, 2=every 2 days...",
                       a.days, 0, 30),
            {[&a] { return "Groups: " + a.groups; },
             "File area groups to announce in this msg area",
             [&ui, &a] {
               // The groups are replaced by whatever the prompt returns.
               a.groups = PromptGroups(ui, "", a.groups);
               return true;
             }},
            TextLine(ui,
                     "Text file name: ", "Name of .HDR and .FTR files to use in this InfoNet area",
                     a.announceTemplate, 8, TextField{0, kAnnounceTemplateMax + 1}, true),
        };
      });
}

}  // namespace ktb

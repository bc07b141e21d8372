// EditUser: a user of USERS.KTB with the areas it administers.
#include <algorithm>
#include <string>
#include <vector>

#include "config/text.h"
#include "platform/ascii.h"
#include "setup/editor_frame.h"
#include "setup/field_menu.h"
#include "setup/record_editors.h"

namespace ktb {
namespace {

using namespace user_layout;

// Top-left corners of the 50 x 15 user window and of the 30 x 4 ADM area dialog.
constexpr int kUserColumn = 15, kUserRow = 6;
constexpr int kAdmColumn = 40, kAdmRow = 10;
constexpr std::string_view kUserTitle = "User (%d/%d)";
constexpr long kMaxMaxMsg = 100;  // the record's range; the script refuses more
// The MaxKb prompt takes 0 to this value, matching its help text.
constexpr long kMaxMaxKb = 30000;

// The used entries first, without the emptied ones; the slots after them blank.
void CompactAdm(UserRecord& user) {
  // A compaction that keeps the order. For example, with admCount 3 and slot 1's tag cleared, slot
  // 2 moves to 1, slots from 2 on are reset and admCount becomes 2.
  int used = 0;
  for (int slot = 0; slot < user.admCount; ++slot) {
    if (!user.adm[static_cast<size_t>(slot)].tag.empty()) {
      user.adm[static_cast<size_t>(used++)] = user.adm[static_cast<size_t>(slot)];
    }
  }
  for (int slot = used; slot < kMaxAdmEntries; ++slot)
    user.adm[static_cast<size_t>(slot)] = AdmEntry{};
  user.admCount = used;
}

class UserEditor {
 public:
  UserEditor(Ui& ui, SetupFiles& files, int position)
      : ui_(ui), files_(files), users_(files.users()), position_(position) {}

  void Run() {
    // LoadForEdit reports whether the position held a record, and StoreEdited gets that back. The
    // menu edits users_' record in place in between, and CompactAdm removes gaps before the record
    // is stored.
    const bool existed = LoadForEdit(users_, position_);
    Window window(ui_.stack(),
                  WindowLook::Framed(50, 15, ui_.colors().Attr(kWhite, kCyan), Title()));
    window.Open(kUserColumn, kUserRow);
    RunFieldMenu(ui_, window, MenuPlace{1, 1, 48, 13}, Colors(), Lines(window));
    CompactAdm(user());
    StoreEdited(ui_, users_, position_, existed);
  }

 private:
  UserRecord& user() { return users_.record(); }
  std::string Title() const { return EditorTitle(kUserTitle, position_, users_.RecordCount()); }
  MenuColors Colors() const { return MenuColors::Of(ui_.colors(), kWhite, kCyan, kRed); }

  std::vector<FieldLine> Lines(Window& window) {
    UserRecord& u = user();
    // The lines capture the record and this by reference, so they are valid only while
    // RunFieldMenu runs inside Run.
    return {
        {[&u] { return "Address: " + u.address; }, "User address (4D)",
         [this, &u] {
           // The prompt gets the node's main address and the field's capacity as its limit.
           u.address = PromptAddress(ui_, "", u.address, files_.mainAddress(),
                                     static_cast<int>(kAddress.capacity()));
           return true;
         }},
        TextLine(ui_, "Name: ", "User name", u.name, 35, kName),
        TextLine(ui_, "Password: ", "User password", u.password, 25, kPassword, true),
        NumberLine(ui_, "Clvl: %d", "Command Access Level (0-255)", u.clvl, 0, 255),
        NumberLine(ui_, "Alvl: %d", "Area Access Level (0-255)", u.alvl, 0, 255),
        LetterLine(ui_, "Flag: %c", "User flag: N=Normal U=Undesired I=Ignored S=Sysop D=Deleted",
                   u.flag, "NSIUD"),
        NumberLine(ui_, "MaxMsg: %d", "Max msgs per report (1-100)", u.maxMsg, 0, kMaxMaxMsg),
        NumberLine(ui_, "MaxKb: %d", "Max file-request kbytes (0-30000)", u.maxKb, 0, kMaxMaxKb),
        {[&u] { return "MsgFlags: " + u.msgFlags; },
         "FidoNet flags N=Normal H=Hold C=Crash I=Immediate D=Direct",
         [this, &u] {
           u.msgFlags =
               PromptLetters(ui_, "", u.msgFlags, "NCHDI", static_cast<int>(kMsgFlags.capacity()));
           return true;
         }},
        {[&u] { return "Tic Area Group: " + u.ticGroups; }, "Linkable Tic area groups (0-9 A-Z)",
         [this, &u] {
           u.ticGroups = PromptGroups(ui_, "", u.ticGroups);
           return true;
         }},
        TextLine(ui_, "Tic default Pwd: ", "Default Tic Pwd used in new links", u.ticPassword, 15,
                 kTicPassword, true),
        {[&u] { return "Tic default Attr: " + u.ticFlags; }, "Default Tic flags used in new links",
         [this, &u] {
           u.ticFlags =
               EditRouteFlags(ui_, files_.general().record(), u.ticFlags, kTicFlags.capacity());
           return true;
         }},
        {[] { return std::string("Adm. Areas"); }, "List of administrated areas",
         [this, &window] {
           AdministeredAreas(window);
           return true;
         }},
    };
  }

  void AdministeredAreas(Window& window) {
    UserRecord& u = user();
    // While the list runs, the window shows the user's name as its title; the "User (n/m)" title
    // comes back afterwards.
    window.SetTitle(u.name);
    SubList list;
    list.lines = [&u] {
      // Compacting before every listing makes a removed entry (tag cleared) vanish the next time
      // the list is drawn.
      CompactAdm(u);
      std::vector<std::string> lines;
      for (int slot = 0; slot < u.admCount; ++slot) {
        const AdmEntry& e = u.adm[static_cast<size_t>(slot)];
        lines.push_back(FormatText("%-25s %3d", e.tag.c_str(), e.clvl));
      }
      return lines;
    };
    list.edit = [this, &u](int slot) {
      // The dialog edits a copy, which is written back to the same slot.
      AdmEntry entry = u.adm[static_cast<size_t>(slot)];
      EditAdmEntry(entry, slot);
      u.adm[static_cast<size_t>(slot)] = entry;
    };
    list.insert = [this, &u] {
      // A new entry is refused once every slot is used. It is stored only when it leaves the
      // dialog with a tag, since EditAdmTag either sets a known area or leaves the tag empty.
      if (u.admCount >= kMaxAdmEntries) {
        ShowAlert(ui_, FormatText("No more than %d administered areas !", kMaxAdmEntries));
        return;
      }
      AdmEntry entry;
      EditAdmEntry(entry, -1);
      if (!entry.tag.empty()) u.adm[static_cast<size_t>(u.admCount++)] = entry;
    };
    list.remove = [&u](int slot) { u.adm[static_cast<size_t>(slot)].tag.clear(); };
    RunSubList(ui_, window, MenuPlace{1, 1, 48, 13}, Colors(), list);
    window.SetTitle(Title());
  }

  // The "ADM area" dialog on one entry (slot -1: a new one).
  void EditAdmEntry(AdmEntry& entry, int slot) {
    Window window(ui_.stack(),
                  WindowLook::Framed(30, 4, ui_.colors().Attr(kWhite, kCyan), "ADM area"));
    window.Open(kAdmColumn, kAdmRow);
    const std::vector<FieldLine> lines = {
        {[&entry] { return "Area: " + entry.tag; }, "Name of administrated area",
         [this, &entry, slot] { return EditAdmTag(entry, slot); }},
        NumberLine(ui_, "Clvl: %d", "Clvl earned in this area", entry.clvl, 0, 255),
    };
    RunFieldMenu(ui_, window, MenuPlace{1, 1, 28, 2}, Colors(), lines);
  }

  // False ends the dialog: an area AREAS.KTB does not hold (nothing stored), or one the
  // user administers already (the entry is emptied).
  bool EditAdmTag(AdmEntry& entry, int slot) {
    // The tag is cut to 20 characters, then spaces are normalised and letters upper-cased before
    // the lookup in AREAS.KTB; a negative index means no such area.
    std::string tag = PromptText(ui_, "", entry.tag, 20);
    NormalizeSpaces(tag);
    UpperInPlace(tag);
    if (tag.empty() || files_.areas().FindByLookup1(std::string_view(tag)) < 0) return false;
    if (tag != entry.tag) entry.packStamp = 0;  // the stamp belonged to the other area
    entry.tag = tag;
    const UserRecord& u = user();
    // The entry's own slot is skipped; a new entry has slot -1, so every used slot is compared,
    // without regard to case.
    for (int other = 0; other < u.admCount; ++other) {
      if (other != slot && EqualsNoCase(u.adm[static_cast<size_t>(other)].tag, tag)) {
        entry.tag.clear();
        return false;
      }
    }
    return true;
  }

  Ui& ui_;
  SetupFiles& files_;
  UserList& users_;
  int position_;
};

}  // namespace

// Each call builds a fresh editor for the record at that position.
void EditUser(Ui& ui, SetupFiles& files, int position) { UserEditor(ui, files, position).Run(); }

}  // namespace ktb

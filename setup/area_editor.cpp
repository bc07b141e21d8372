// EditArea: a file area of AREAS.KTB with the nodes it is linked to for its file echo.
#include <algorithm>
#include <string>
#include <vector>

#include "config/address.h"
#include "config/text.h"
#include "setup/editor_frame.h"
#include "setup/field_menu.h"
#include "setup/record_editors.h"

namespace ktb {
namespace {

using namespace area_layout;

// Screen columns and rows where the area window and the smaller link dialog open, so the dialog
// sits over the right part of the area window.
constexpr int kAreaColumn = 15, kAreaRow = 6;
constexpr int kLinkColumn = 38, kLinkRow = 8;
constexpr std::string_view kAreaTitle = "Area (%d/%d)";

// Edits the area record at position_ in place: every field line and the route list write through
// references into areas_.record(), and links[0..linkCount) holds the used route slots.
class AreaEditor {
 public:
  AreaEditor(Ui& ui, SetupFiles& files, int position)
      : ui_(ui), files_(files), areas_(files.areas()), position_(position) {}

  void Run() {
    // Whether the record already existed is taken before the window opens and handed on to
    // StoreEdited once the menu is left.
    const bool existed = LoadForEdit(areas_, position_);
    Window window(ui_.stack(),
                  WindowLook::Framed(50, 10, ui_.colors().Attr(kWhite, kCyan), Title()));
    window.Open(kAreaColumn, kAreaRow);
    // Returns when the user leaves the menu; by then every change is already in the record, so
    // StoreEdited needs nothing from the menu.
    RunFieldMenu(ui_, window, MenuPlace{1, 1, 48, 8},
                 MenuColors::Of(ui_.colors(), kWhite, kCyan, kRed), Lines(window));
    StoreEdited(ui_, areas_, position_, existed);
  }

 private:
  AreaRecord& area() { return areas_.record(); }
  std::string Title() const { return EditorTitle(kAreaTitle, position_, areas_.RecordCount()); }

  // The lines hold references to the record and to Run's window, so they are only used while Run
  // is on the stack.
  std::vector<FieldLine> Lines(Window& window) {
    AreaRecord& a = area();
    return {
        TextLine(ui_, "Name: ", "Area tag (Use max 8 chars if you need TICK(tm) compatibility)",
                 a.tag, 20, kTag, true),
        {[&a] { return "Path: " + a.path; }, "FULL area path",
         [this, &a] {
           a.path = PromptDirectory(ui_, a.path, kPath);
           return true;
         }},
        TextLine(ui_, "Desc: ", "Description", a.description, 49, kDescription),
        NumberLine(ui_, "Alvl: %d", "Area Access Level (0-255)", a.alvl, 0, 255),
        LetterLine(ui_, "Flag: %c", "Area flag: N=Normal R=Reserved S=SysopOnly D=Deleted", a.flag,
                   "NSRD"),
        LetterLine(ui_, "NoDup: %c", "Stop Tic Duplicate: I=Ignore N=Name only C=Name and CRC",
                   a.noDupe, "INC"),
        LetterLine(ui_, "Group: %c", "Tic group (0-9 A-Z)", a.group, kGroupLetters),
        {[] { return std::string("Routes"); }, "Route this area to/from (*.TIC cfg)",
         [this, &window] {
           Links(window);
           return true;
         }},
    };
  }

  void Links(Window& window) {
    AreaRecord& a = area();
    // The window shows the area's tag while the route list is open; the "Area (n/m)" title comes
    // back when the list closes.
    window.SetTitle(a.tag);
    SubList list;
    // One row per used slot: address padded to 25 columns, password to 15, then the flags.
    list.lines = [&a] {
      std::vector<std::string> lines;
      for (int slot = 0; slot < a.linkCount; ++slot) {
        const RouteLink& l = a.links[static_cast<size_t>(slot)];
        lines.push_back(
            FormatText("%-25s %-15s %s", l.address.c_str(), l.password.c_str(), l.flags.c_str()));
      }
      return lines;
    };
    // The dialog works on a copy so that Place decides where the result lands; a copy left with an
    // empty address is dropped and the slot keeps its old link.
    list.edit = [this, &a](int slot) {
      RouteLink link = a.links[static_cast<size_t>(slot)];
      EditLink(link);
      Place(link, slot);
    };
    list.insert = [this, &a] {
      // The limit is checked before the dialog opens, which is what lets Place append at linkCount
      // without a bounds check.
      if (a.linkCount >= kMaxRouteLinks) {
        ShowAlert(ui_, FormatText("No more than %d links in an area !", kMaxRouteLinks));
        return;
      }
      RouteLink link;
      EditLink(link);
      Place(link, -1);
    };
    list.remove = [this](int slot) { RemoveSlot(slot); };
    RunSubList(ui_, window, MenuPlace{1, 1, 48, 8},
               MenuColors::Of(ui_.colors(), kWhite, kCyan, kRed), list);
    window.SetTitle(Title());
  }

  // The "Route cfg" dialog on one link.
  void EditLink(RouteLink& link) {
    Window window(ui_.stack(),
                  WindowLook::Framed(30, 5, ui_.colors().Attr(kYellow, kBlue), "Route cfg"));
    window.Open(kLinkColumn, kLinkRow);
    const std::vector<FieldLine> lines = {
        {[&link] { return "Address: " + link.address; },
         "Route this area to/from (Fidonet address)",
         [this, &link] {
           link.address = PromptAddress(ui_, "", link.address, files_.mainAddress(),
                                        static_cast<int>(kLinkAddress.capacity()));
           return true;
         }},
        TextLine(ui_, "Password: ", "Password for *.TIC files (max 8 chars for TICK compatibility)",
                 link.password, 14, kLinkPassword, true),
        {[&link] { return "Flags: " + link.flags; }, "Route flags",
         [this, &link] {
           link.flags =
               EditRouteFlags(ui_, files_.general().record(), link.flags, kLinkFlags.capacity());
           return true;
         }},
    };
    RunFieldMenu(ui_, window, MenuPlace{1, 1, 28, 3},
                 MenuColors::Of(ui_.colors(), kYellow, kBlue, kRed), lines);
  }

  // The slot, other than `except`, of a link to the same node; -1 when none.
  int SameNode(const std::string& addressText, int except) {
    const int zone = files_.general().MainZone();
    address wanted;
    if (!ParseAddressWithZone(wanted, addressText, zone)) return -1;
    const AreaRecord& a = area();
    for (int slot = 0; slot < a.linkCount; ++slot) {
      address stored;
      if (slot != except &&
          ParseAddressWithZone(stored, a.links[static_cast<size_t>(slot)].address, zone) &&
          AddressEqual(stored, wanted)) {
        return slot;
      }
    }
    return -1;
  }

  // An edited link goes back into its slot (-1: a new one, added when it got an
  // address). One node has one link: when another link already goes to the node, that
  // one takes the edited values and the edited slot goes.
  void Place(const RouteLink& link, int slot) {
    AreaRecord& a = area();
    // No address: nothing changes, so an edit that clears the address keeps the old link and an
    // insert adds nothing.
    if (link.address.empty()) return;
    const int other = SameNode(link.address, slot);
    // Example: A in slot 0, B in slot 1, and slot 1 is edited to A's address. SameNode gives 0,
    // slot 0 takes the edited values, slot 1 is removed, and linkCount drops from 2 to 1. A new
    // link that matches slot 0 overwrites it and leaves the count as it was.
    if (other >= 0) {
      a.links[static_cast<size_t>(other)] = link;
      if (slot >= 0) RemoveSlot(slot);
    } else if (slot >= 0) {
      a.links[static_cast<size_t>(slot)] = link;
    } else {
      // Only reached from insert, whose limit check leaves a free slot at linkCount.
      a.links[static_cast<size_t>(a.linkCount++)] = link;
    }
  }

  // Later links shift down one place and the freed last slot is reset, so unused slots stay
  // default. Example: count 3, removing slot 0 moves slots 1 and 2 to 0 and 1, resets slot 2, and
  // leaves a count of 2.
  void RemoveSlot(int slot) {
    AreaRecord& a = area();
    std::move(a.links.begin() + slot + 1, a.links.begin() + a.linkCount, a.links.begin() + slot);
    a.links[static_cast<size_t>(--a.linkCount)] = RouteLink{};
  }

  Ui& ui_;
  SetupFiles& files_;
  AreaList& areas_;
  int position_;
};

}  // namespace

void EditArea(Ui& ui, SetupFiles& files, int position) { AreaEditor(ui, files, position).Run(); }

}  // namespace ktb

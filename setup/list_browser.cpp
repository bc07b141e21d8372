/*
 * Run drives the browser: on each key it counts the records again, pulls the selection and the
 * view's top row back into range, lets FollowCache decide whether the cache must be read again,
 * and draws the view. list() picks the record file for the mode, and LineOf formats one record
 * from it. OpenEditor hands a position to the mode's editor and marks the cache stale, so the next
 * pass reads it again even when its start has not moved.
 */
#include "setup/list_browser.h"

#include <algorithm>

#include "config/record_fields.h"
#include "setup/record_editors.h"
#include "setup/route_file.h"
#include "setup/window.h"

namespace ktb {
namespace {

constexpr int kBrowserColumn = 10, kBrowserRow = 4;
constexpr int kWaitColumn = 20, kWaitRow = 10;
constexpr int kFirstRow = 2;
// Going up, the cache is read from this many records above the view; going down, from
// two above it.
constexpr int kCacheAbove = 33;
constexpr int kCacheBelowMargin = 2;

const char* TitleOf(ListKind kind) {
  switch (kind) {
    case ListKind::kCommands: return "Commands cfg";
    case ListKind::kUsers: return "Users cfg";
    case ListKind::kAreas: return "Areas cfg";
    case ListKind::kMacros: return "Macros cfg";
    case ListKind::kTexts: return "Texts cfg";
    case ListKind::kRouteFiles: return "Route files";
    case ListKind::kInfoNet: return "InfoNet areas";
  }
  return "";
}

std::string Columns(const std::string& first, const std::string& second) {
  return FormatText("%-25s %-30s", first.c_str(), second.c_str());
}

}  // namespace

// The areas and the route-files modes both browse the areas file; they differ only in what
// OpenEditor does with the chosen record.
RecordList& ListBrowser::list() {
  switch (kind_) {
    case ListKind::kCommands: return files_.commands();
    case ListKind::kUsers: return files_.users();
    case ListKind::kMacros: return files_.macros();
    case ListKind::kTexts: return files_.texts();
    case ListKind::kInfoNet: return files_.infoNet();
    case ListKind::kAreas:
    case ListKind::kRouteFiles: break;
  }
  return files_.areas();
}

int ListBrowser::Count() { return list().RecordCount(); }

bool ListBrowser::Insertable() const {
  return kind_ != ListKind::kCommands && kind_ != ListKind::kRouteFiles;
}

std::string ListBrowser::LineOf(int position) {
  // Positions outside the file and records that fail to read give an empty line, so a cache
  // reaching past the end fills with blanks.
  if (position < 0 || position >= Count() || list().ReadRecord(position) != 0) return "";
  switch (kind_) {
    case ListKind::kCommands: {
      const CommandRecord& c = files_.commands().record();
      return Columns(c.name, FormatText("%3d %c", c.clvl, c.flag));
    }
    case ListKind::kUsers: {
      const UserRecord& u = files_.users().record();
      return Columns(u.address, u.name);
    }
    case ListKind::kMacros: {
      const MacroRecord& m = files_.macros().record();
      return Columns(m.name, m.command);
    }
    case ListKind::kTexts: {
      const TextRecord& t = files_.texts().record();
      return Columns(t.name, t.file);
    }
    case ListKind::kInfoNet: {
      const InfoNetArea& i = files_.infoNet().record();
      return Columns(i.name, i.path);
    }
    case ListKind::kAreas:
    case ListKind::kRouteFiles: break;
  }
  const AreaRecord& a = files_.areas().record();
  return Columns(a.tag, a.path);
}

void ListBrowser::FollowCache(int count) {
  int start = cacheStart_;
  if (first_ < start) {
    // Example going up: with the cache at 30 and the view moved to 10, the cache starts at max(0,
    // 10 - 33) = 0, keeping a long stretch above the view.
    start = std::max(0, first_ - kCacheAbove);
  } else if (start + kBrowserCacheSize < first_ + kBrowserRows) {
    // Example going down: cache at 0, view at 40 (rows 40..54 reach past 49), so the start becomes
    // 38; with only 80 records, 80 < 40 + 50 - 2 pulls it back to 80 - 50 = 30, and the cache ends
    // on the last record.
    start = first_ - kCacheBelowMargin;
    if (count < first_ + kBrowserCacheSize - kCacheBelowMargin) start = count - kBrowserCacheSize;
    start = std::max(0, start);
  }
  if (cacheValid_ && start == cacheStart_) return;
  cacheStart_ = start;
  ReadCache();
}

void ListBrowser::ReadCache() {
  Window wait(ui_.stack(), WindowLook::Framed(33, 5, ui_.colors().Attr(kWhite, kRed)));
  wait.Open(kWaitColumn, kWaitRow);
  wait.Write(2, 2, "Wait please: reading file....");
  wait.Repaint();
  for (int i = 0; i < kBrowserCacheSize; ++i) cache_[i] = LineOf(cacheStart_ + i);
  ++cacheReads_;
  cacheValid_ = true;
  // Keys pressed while the file was being read are dropped, so they cannot move the highlight once
  // the new lines appear.
  ui_.DiscardKeys();
}

void ListBrowser::Draw(Window& window, int count) {
  const ColorScheme& c = ui_.colors();
  for (int row = 0; row < kBrowserRows; ++row) {
    const int position = first_ + row;
    std::string line;
    uint8_t attr = c.Attr(kYellow, kMagenta);
    if (position < count) {
      const int at = position - cacheStart_;
      // Lines inside the cache come from it; any other position is read straight from the file.
      line = at >= 0 && at < kBrowserCacheSize ? cache_[at] : LineOf(position);
      if (position == selected_) attr = c.BarAttr(kYellow, kBlue);
    }
    window.Write(1, kFirstRow + row, PadTo(line, window.contentWidth()), attr);
  }
  window.Repaint();
}

void ListBrowser::OpenEditor(int position) {
  switch (kind_) {
    case ListKind::kCommands: EditCommand(ui_, files_, position); break;
    case ListKind::kUsers: EditUser(ui_, files_, position); break;
    case ListKind::kAreas: EditArea(ui_, files_, position); break;
    case ListKind::kMacros: EditMacro(ui_, files_, position); break;
    case ListKind::kTexts: EditText(ui_, files_, position); break;
    case ListKind::kRouteFiles: RouteFile(ui_, files_, position); break;
    case ListKind::kInfoNet: EditInfoNet(ui_, files_, position); break;
  }
  cacheValid_ = false;
}

void ListBrowser::Run() {
  Window window(ui_.stack(),
                WindowLook::Framed(60, 18, ui_.colors().Attr(kYellow, kMagenta), TitleOf(kind_)));
  window.Open(kBrowserColumn, kBrowserRow);
  for (;;) {
    const int count = Count();
    ui_.ShowHelp(Insertable() ? "Use ENTER to select, INS to insert, ESC to exit"
                              : "Use ENTER to select, ESC to exit");
    // Keys move the selection freely below and it is clamped here on the next pass, so PgDn past
    // the end lands on the last record and an empty file gives 0. The top row then stays within 15
    // rows above the selection: with the selection at 20, first_ stays in 6..20.
    selected_ = std::clamp(selected_, 0, std::max(0, count - 1));
    first_ = std::clamp(first_, std::max(0, selected_ - kBrowserRows + 1), selected_);
    FollowCache(count);
    Draw(window, count);
    switch (ui_.ReadKey()) {
      case kKeyEsc: return;
      case kKeyEnter: OpenEditor(selected_); break;
      case kKeyIns:
        // A new record is edited at position count, one past the last.
        if (Insertable()) OpenEditor(count);
        break;
      case kKeyHome: selected_ = 0; break;
      case kKeyEnd: selected_ = count - 1; break;
      case kKeyUp: --selected_; break;
      case kKeyDown: ++selected_; break;
      case kKeyPgUp: selected_ -= kBrowserRows; break;
      case kKeyPgDn: selected_ += kBrowserRows; break;
      default: break;
    }
  }
}

// Each call starts a fresh browser, so the selection and the cache are not kept from one browse to
// the next.
void BrowseList(Ui& ui, SetupFiles& files, ListKind kind) { ListBrowser(ui, files, kind).Run(); }

}  // namespace ktb

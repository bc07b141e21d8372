// The list browser shared by every record file: 15 rows of "%-25s %-30s" in a 60 x 18
// window, moved with Home, End, Up, Down, PgUp and PgDn; Enter opens the record's editor
// (in the route-files mode the route-a-file dialog on the area), Ins a new record (not for
// the commands and the route files), Esc ends.
//
// The lines come from a cache of 50 records that is read again, behind a "Wait please:
// reading file...." window, only when the view leaves it, and after every editor.
#pragma once

#include <string>

#include "setup/setup_files.h"
#include "setup/ui.h"

namespace ktb {

enum class ListKind {
  kCommands = 1,
  kUsers = 2,
  kAreas = 3,
  kMacros = 4,
  kTexts = 5,
  kRouteFiles = 6,
  kInfoNet = 7,
};

constexpr int kBrowserRows = 15;
constexpr int kBrowserCacheSize = 50;

class ListBrowser {
 public:
  ListBrowser(Ui& ui, SetupFiles& files, ListKind kind) : ui_(ui), files_(files), kind_(kind) {}

  // Until Esc.
  void Run();

  // The browser line of the record at a position ("" past the end).
  std::string LineOf(int position);

  int selected() const { return selected_; }
  int cacheStart() const { return cacheStart_; }
  // How often the cache was read (each time behind the wait window).
  int cacheReads() const { return cacheReads_; }

 private:
  RecordList& list();
  int Count();
  // Moves the cache when the view left it (or reads it when it is not valid).
  void FollowCache(int count);
  void ReadCache();
  void Draw(class Window& window, int count);
  bool Insertable() const;
  void OpenEditor(int position);

  Ui& ui_;
  SetupFiles& files_;
  ListKind kind_;
  std::string cache_[kBrowserCacheSize];
  bool cacheValid_ = false;
  int cacheStart_ = 0;
  int cacheReads_ = 0;
  int selected_ = 0;
  int first_ = 0;
};

void BrowseList(Ui& ui, SetupFiles& files, ListKind kind);

}  // namespace ktb

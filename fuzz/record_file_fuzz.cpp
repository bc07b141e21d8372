// Record files and their hash index: the header (id, record size, count), records of every
// list read, formatted as their script lines and looked up, a record size that differs
// (converted on open), then additions, deletions and compaction. Input: byte 0 chooses the
// list, then the data file and the index file (fuzz_support.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "config/announcements.h"
#include "config/areas.h"
#include "config/commands.h"
#include "config/file_track.h"
#include "config/general_config.h"
#include "config/infonet_areas.h"
#include "config/macros.h"
#include "config/releases.h"
#include "config/texts.h"
#include "config/users.h"
#include "fuzz/fuzz_support.h"

namespace {

// Reads every record, formats it and finds it again by its lookup texts; then changes the
// list the ways the program does.
template <typename List, typename Format>
void Exercise(List& list, Format format) {
  if (!list.usable()) return;
  const int count = list.count();
  for (int pos = 0; pos < count && pos < 4096; ++pos) {
    if (list.ReadRecord(pos) != 0) continue;
    format(list);
    const std::string a = list.lookupText1(), b = list.lookupText2();
    list.FindByLookup1(std::string_view(a));
    list.FindByLookups(std::string_view(a), std::string_view(b));
  }
  if (count > 0 && list.ReadRecord(count / 2) == 0) {
    list.MarkDeleted();
    list.WriteRecord(count / 2);
  }
  list.SetDefaults();
  list.AddRecord();
  list.Compact();
  list.RebuildIndex();
}

// Byte 0 of an input chooses the list by its position here.
constexpr int kLists = 10;
const char* const kNames[kLists] = {"USERS.KTB",   "AREAS.KTB", "MACRO.KTB", "TEXTS.KTB",    "INFONET.KTB",
                                    "INFANN.KTB",  "CMDS.KTB",  "FTRACK.KTB", "FRELEASE.KTB", "GENERAL.KTB"};

void Run(uint8_t which) {
  switch (which % kLists) {
    case 0: {
      ktb::UserList l;
      Exercise(l, [](ktb::UserList& u) {
        u.FormatUserLine();
        for (int slot = 0; slot < 25; ++slot) u.FormatAdmEntry(slot);
      });
      break;
    }
    case 1: {
      ktb::AreaList l;
      Exercise(l, [](ktb::AreaList& a) {
        a.FormatAreaLine();
        for (int slot = 0; slot < 50; ++slot) a.FormatRouteLink(slot);
      });
      break;
    }
    case 2: {
      ktb::MacroList l;
      Exercise(l, [](ktb::MacroList& m) { m.FormatMacroLine(); });
      break;
    }
    case 3: {
      ktb::TextList l;
      Exercise(l, [](ktb::TextList& t) { t.FormatTextLine(); });
      break;
    }
    case 4: {
      ktb::InfoNetList l;
      Exercise(l, [](ktb::InfoNetList& i) { i.FormatInfoNetLine(); });
      break;
    }
    case 5: {
      ktb::AnnounceList l;
      Exercise(l, [](ktb::AnnounceList&) {});
      break;
    }
    case 6: {
      ktb::CommandList l;
      for (int pos = 0; pos < l.RecordCount(); ++pos) {
        l.FormatCommand(pos);
        l.FormatCommandListing(pos);
      }
      l.FindCommand("FILES");
      l.SetCommandLevel(3, 7, 'S');
      break;
    }
    case 7: {
      // FTRACK.KTB: requests added over a live record of the same name and into free slots.
      ktb::TrackList l;
      Exercise(l, [](ktb::TrackList&) {});
      l.AddTrackRecord("FILE1.ZIP", "2:332/200", "Ann Example", "FILES", "A requested file", "24-12-1994");
      l.AddTrackRecord("file1.zip", "2:332/201", "Bob Example", "", "Again", "25-12-1994");
      break;
    }
    case 8: {
      // FRELEASE.KTB: held-back files.
      ktb::ReleaseList l;
      Exercise(l, [](ktb::ReleaseList&) {});
      l.AddReleaseRecord("NODEDIFF.A01", "NODEDIFF", "NODEDIFF.*", 788227200);
      l.AddReleaseRecord("nodediff.a01", "NODEDIFF", "", 0);
      break;
    }
    default: {
      ktb::GeneralList l;
      l.ReadRecord(0);
      std::string line;
      for (int pos = 0; l.FormatSetting(pos, line); ++pos) {
      }
      l.MainZone();
      l.ApplySettingLine("Sysop Fuzz Sysop");
      break;
    }
  }
}



}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ktb::fuzz::QuietLog();
  const std::vector<std::string> parts = ktb::fuzz::SplitParts(data + 1, size - 1, 2);
  ktb::fuzz::FuzzDir& dir = ktb::fuzz::FuzzDir::Get();
  dir.Fresh();
  const std::string name = kNames[data[0] % kLists];
  dir.Put(name, parts[0]);
  if (!parts[1].empty()) dir.Put(name.substr(0, name.size() - 1) + "X", parts[1]);
  Run(data[0]);
  return 0;
}

/*
 * Builds and holds the configuration record lists of one directory. recovery_ is declared before
 * every list, so RecoverImport settles a half-finished import before any file is opened, and the
 * lists then open in member order. The constructor loads the single general record. StateMessages
 * reports the lists that are not usable. CompressionOrder and ImportedLists hand out raw pointers
 * into the owned lists in fixed orders, and Reopen refreshes the imported lists.
 */
#include "config/config_files.h"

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

namespace ktb {

ConfigFiles::ConfigFiles(std::string_view dir)
    : recovery_(RecoverImport(dir)),
      general_(std::make_unique<GeneralList>(ListFilePath(dir, "GENERAL.KTB"))),
      users_(std::make_unique<UserList>(dir)),
      areas_(std::make_unique<AreaList>(dir)),
      macros_(std::make_unique<MacroList>(dir)),
      texts_(std::make_unique<TextList>(dir)),
      commands_(std::make_unique<CommandList>(dir)),
      fileTrack_(std::make_unique<TrackList>(dir)),
      release_(std::make_unique<ReleaseList>(dir)),
      infoNet_(std::make_unique<InfoNetList>(dir)),
      announcements_(std::make_unique<AnnounceList>(dir)) {
  // A new GENERAL.KTB has no record yet: reading position 0 then leaves the defaults.
  general_->ReadRecord(0);
}

ConfigFiles::~ConfigFiles() = default;

std::vector<std::string> ConfigFiles::StateMessages() const {
  // Plain pointers for a local scan only; the lists stay owned by the unique_ptr members.
  const RecordList* lists[] = {general_.get(), users_.get(),     areas_.get(),
                               macros_.get(),  texts_.get(),     commands_.get(),
                               fileTrack_.get(), release_.get(), infoNet_.get(),
                               announcements_.get()};
  std::vector<std::string> messages;
  for (const RecordList* list : lists) {
    if (!list->usable()) messages.push_back(list->StateMessage());
  }
  return messages;
}

std::vector<RecordList*> ConfigFiles::CompressionOrder() {
  return {users_.get(),   areas_.get(),   macros_.get(),  texts_.get(),
          fileTrack_.get(), release_.get(), infoNet_.get(), announcements_.get()};
}

int ConfigFiles::MainZone() { return general_->MainZone(); }

std::vector<RecordList*> ConfigFiles::ImportedLists() {
  return {areas_.get(), users_.get(), texts_.get(), macros_.get(), infoNet_.get(), general_.get(), commands_.get()};
}

// Only the lists ImportedLists names are reopened; FTRACK, FRELEASE and INFANN are left as they
// are.
void ConfigFiles::Reopen() {
  for (RecordList* list : ImportedLists()) list->Reopen();
  // Reading record 0 again puts the new file's settings into general_, which MainZone and the
  // accessors read.
  general_->ReadRecord(0);
}

}  // namespace ktb

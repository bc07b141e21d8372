#include "config/config_files.h"

#include "config/announcements.h"
#include "config/areas.h"
#include "config/commands.h"
#include "config/general_config.h"
#include "config/infonet_areas.h"
#include "config/macros.h"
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
      infoNet_(std::make_unique<InfoNetList>(dir)),
      announcements_(std::make_unique<AnnounceList>(dir)) {
  // A new GENERAL.KTB has no record yet: reading position 0 then leaves the defaults.
  general_->ReadRecord(0);
}

ConfigFiles::~ConfigFiles() = default;

void ConfigFiles::SetFileTrackList(std::unique_ptr<RecordList> list) { fileTrack_ = std::move(list); }
void ConfigFiles::SetReleaseList(std::unique_ptr<RecordList> list) { release_ = std::move(list); }

std::vector<std::string> ConfigFiles::StateMessages() const {
  const RecordList* lists[] = {general_.get(), users_.get(),     areas_.get(),
                               macros_.get(),  texts_.get(),     commands_.get(),
                               fileTrack_.get(), release_.get(), infoNet_.get(),
                               announcements_.get()};
  std::vector<std::string> messages;
  for (const RecordList* list : lists) {
    if (list != nullptr && !list->usable()) messages.push_back(list->StateMessage());
  }
  return messages;
}

std::vector<RecordList*> ConfigFiles::CompressionOrder() {
  std::vector<RecordList*> order = {users_.get(), areas_.get(), macros_.get(), texts_.get()};
  if (fileTrack_) order.push_back(fileTrack_.get());
  if (release_) order.push_back(release_.get());
  order.push_back(infoNet_.get());
  order.push_back(announcements_.get());
  return order;
}

int ConfigFiles::MainZone() { return general_->MainZone(); }

std::vector<RecordList*> ConfigFiles::ImportedLists() {
  return {areas_.get(), users_.get(), texts_.get(), macros_.get(), infoNet_.get(), general_.get(), commands_.get()};
}

void ConfigFiles::Reopen() {
  for (RecordList* list : ImportedLists()) list->Reopen();
  general_->ReadRecord(0);
}

}  // namespace ktb

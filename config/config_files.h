// The configuration record files of the node directory, opened together for a whole run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "config/announcements.h"
#include "config/areas.h"
#include "config/commands.h"
#include "config/file_track.h"
#include "config/general_config.h"
#include "config/infonet_areas.h"
#include "config/macros.h"
#include "config/record_list.h"
#include "config/releases.h"
#include "config/staged_import.h"
#include "config/texts.h"
#include "config/users.h"

namespace ktb {

// Owns one list per configuration file of the current (node) directory, opened in this
// order: GENERAL.KTB, USERS.KTB, AREAS.KTB, MACRO.KTB, TEXTS.KTB, CMDS.KTB, FTRACK.KTB,
// FRELEASE.KTB, INFONET.KTB and INFANN.KTB.
class ConfigFiles {
 public:
  // Opens (creating when missing) every file in the directory (the current directory when
  // empty) and reads the general settings record. A configuration import that a killed run
  // left halfway is finished or discarded first (recovery() tells which).
  explicit ConfigFiles(std::string_view dir = {});
  ~ConfigFiles();
  ConfigFiles(const ConfigFiles&) = delete;
  ConfigFiles& operator=(const ConfigFiles&) = delete;

  GeneralList& general() { return *general_; }
  UserList& users() { return *users_; }
  AreaList& areas() { return *areas_; }
  MacroList& macros() { return *macros_; }
  TextList& texts() { return *texts_; }
  CommandList& commands() { return *commands_; }
  InfoNetList& infoNet() { return *infoNet_; }
  AnnounceList& announcements() { return *announcements_; }

  TrackList& fileTrack() { return *fileTrack_; }
  ReleaseList& release() { return *release_; }

  // One sentence per file that was not taken (wrong id, unreadable, ...), for the
  // start-up log; empty when every file is in use.
  std::vector<std::string> StateMessages() const;
  // Every list in the order of the configuration compression: USERS, AREAS, MACRO,
  // TEXTS, FTRACK, FRELEASE, INFONET, INFANN.
  std::vector<RecordList*> CompressionOrder();
  // The main address's zone (its default 2 when the address does not parse), the default
  // zone of every other address text.
  int MainZone();

  // The files an import rebuilds, in the order of the import: AREAS, USERS, TEXTS, MACRO,
  // INFONET, GENERAL; and CMDS, whose levels it changes.
  std::vector<RecordList*> ImportedLists();
  // Opens every list again (after an import put new files in place) and reads the general
  // settings record.
  void Reopen();
  ImportRecovery recovery() const { return recovery_; }

 private:
  ImportRecovery recovery_ = ImportRecovery::kNone;
  std::unique_ptr<GeneralList> general_;
  std::unique_ptr<UserList> users_;
  std::unique_ptr<AreaList> areas_;
  std::unique_ptr<MacroList> macros_;
  std::unique_ptr<TextList> texts_;
  std::unique_ptr<CommandList> commands_;
  std::unique_ptr<TrackList> fileTrack_;
  std::unique_ptr<ReleaseList> release_;
  std::unique_ptr<InfoNetList> infoNet_;
  std::unique_ptr<AnnounceList> announcements_;
};

}  // namespace ktb

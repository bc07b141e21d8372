// The record files that ktbsetup edits, opened together in the node directory (the
// current directory) for the whole interactive run: GENERAL, USERS, AREAS, MACRO, TEXTS,
// CMDS and INFONET, in this order. INFANN and the file-echo lists are ktb's alone.
#pragma once

#include <string>
#include <vector>

#include "config/address.h"
#include "config/areas.h"
#include "config/commands.h"
#include "config/general_config.h"
#include "config/infonet_areas.h"
#include "config/macros.h"
#include "config/texts.h"
#include "config/users.h"

namespace ktb {

class SetupFiles {
 public:
  // Opens (creating when missing) the seven files and reads the general settings.
  SetupFiles();
  SetupFiles(const SetupFiles&) = delete;
  SetupFiles& operator=(const SetupFiles&) = delete;

  GeneralList& general() { return general_; }
  UserList& users() { return users_; }
  AreaList& areas() { return areas_; }
  MacroList& macros() { return macros_; }
  TextList& texts() { return texts_; }
  CommandList& commands() { return commands_; }
  InfoNetList& infoNet() { return infoNet_; }

  // One sentence per file that was not taken (wrong id, damaged header, ...).
  std::vector<std::string> StateMessages() const;

  // The main address: the general settings' Address, parsed with the default zone 2; the
  // default of the address prompts. Read again after the general settings change.
  const address& mainAddress() const { return mainAddress_; }
  void ReadMainAddress();

 private:
  GeneralList general_;
  UserList users_;
  AreaList areas_;
  MacroList macros_;
  TextList texts_;
  CommandList commands_;
  InfoNetList infoNet_;
  address mainAddress_;
};

}  // namespace ktb

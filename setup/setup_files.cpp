#include "setup/setup_files.h"

namespace ktb {

SetupFiles::SetupFiles() {
  // A new GENERAL.KTB has no record yet: reading position 0 then leaves the defaults.
  general_.ReadRecord(0);
  ReadMainAddress();
}

void SetupFiles::ReadMainAddress() {
  if (!ParseAddressWithZone(mainAddress_, general_.record().Address, 2)) mainAddress_.Clear();
}

std::vector<std::string> SetupFiles::StateMessages() const {
  const RecordList* lists[] = {&general_, &users_, &areas_, &macros_,
                               &texts_,   &commands_, &infoNet_};
  std::vector<std::string> messages;
  for (const RecordList* list : lists) {
    if (!list->usable()) messages.push_back(list->StateMessage());
  }
  return messages;
}

}  // namespace ktb

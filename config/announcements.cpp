/*
 * Converts INFANN.KTB announcement records between their fixed 82-byte layout and AnnounceRecord,
 * and queues new announcements. Encode and Decode place each field at its announce_layout offset.
 * AddAnnouncement fills the list's buffer rec_ and hands it to AddRecord.
 */
#include "config/announcements.h"

#include "platform/bytes.h"

namespace ktb {
namespace {

using namespace announce_layout;

}  // namespace

void AnnounceRecord::Encode(uint8_t* bytes) const {
  PutTextField(bytes, kFileName, fileName);
  PutTextField(bytes, kAreaTag, areaTag);
  PutTextField(bytes, kInfoNetName, infoNetName);
  PutU8(bytes + kState, static_cast<uint8_t>(state));
}

void AnnounceRecord::Decode(const uint8_t* bytes) {
  fileName = GetTextField(bytes, kFileName);
  areaTag = GetTextField(bytes, kAreaTag);
  infoNetName = GetTextField(bytes, kInfoNetName);
  // Any state byte is kept as it is read; since IsDeleted tests only for 'D', any other letter
  // counts as a live record.
  state = static_cast<char>(GetU8(bytes + kState));
}

AnnounceList::AnnounceList(std::string_view dir)
    : RecordListOf(ListFilePath(dir, "INFANN.KTB"), kAnnounceRecordSize) { Open(); }
AnnounceList::~AnnounceList() = default;

void AnnounceList::MakeLookups(std::string& lookup1, std::string& lookup2) const {
  lookup1 = rec_.fileName;
  lookup2 = rec_.infoNetName;
}

int AnnounceList::AddAnnouncement(std::string_view fileName, std::string_view areaTag,
                                  std::string_view infoNetName) {
  // All three texts are checked before any field of rec_ is set, so a rejected call leaves the
  // buffer exactly as it was.
  if (!kFileName.Fits(fileName) || !kAreaTag.Fits(areaTag) || !kInfoNetName.Fits(infoNetName)) {
    return kAnnounceTooLong;
  }
  rec_.fileName = fileName;
  rec_.areaTag = areaTag;
  rec_.infoNetName = infoNetName;
  // N marks the file as waiting; only D would let the slot be reused.
  rec_.state = 'N';
  return AddRecord();
}

}  // namespace ktb

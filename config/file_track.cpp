/*
 * Encodes and decodes TrackRecord against the fixed FTRACK.KTB layout and adds new requests to the
 * list. AddTrackRecord fills the list's current record rec_. It then hands placement to
 * ReplaceOrAdd, with a comparison of file names that ignores case.
 */
#include "config/file_track.h"

#include "platform/ascii.h"
#include "platform/bytes.h"

namespace ktb {
namespace {

using namespace track_layout;

}  // namespace

void TrackRecord::Encode(uint8_t* bytes) const {
  PutTextField(bytes, kFileName, fileName);
  PutTextField(bytes, kAddress, address);
  PutTextField(bytes, kName, name);
  PutTextField(bytes, kDate, date);
  PutTextField(bytes, kArea, area);
  PutTextField(bytes, kDescription, description);
  PutU8(bytes + kState, static_cast<uint8_t>(state));
}

void TrackRecord::Decode(const uint8_t* bytes) {
  fileName = GetTextField(bytes, kFileName);
  address = GetTextField(bytes, kAddress);
  name = GetTextField(bytes, kName);
  date = GetTextField(bytes, kDate);
  area = GetTextField(bytes, kArea);
  description = GetTextField(bytes, kDescription);
  // The state byte is taken as it is; any value other than 'D' counts as live for IsDeleted.
  state = static_cast<char>(GetU8(bytes + kState));
}

TrackList::TrackList(std::string_view dir)
    : RecordListOf(ListFilePath(dir, "FTRACK.KTB"), kTrackRecordSize) { Open(); }
TrackList::~TrackList() = default;

int TrackList::AddTrackRecord(std::string_view fileName, std::string_view address,
                              std::string_view name, std::string_view areaTag,
                              std::string_view description, std::string_view date) {
  // The description is the one text not checked: it is cut instead, so an overlong line loses its
  // tail but never names another file.
  if (!kFileName.Fits(fileName) || !kAddress.Fits(address) || !kName.Fits(name) ||
      !kArea.Fits(areaTag) || !kDate.Fits(date)) {
    return kTrackTooLong;
  }
  // The initialiser follows the struct's member order: fileName, address, name, date, area,
  // description, state.
  rec_ = TrackRecord{ToUpperAscii(fileName),
                     std::string(address),
                     std::string(name),
                     std::string(date),
                     ToUpperAscii(areaTag),
                     std::string(description.substr(0, kDescription.capacity())),
                     'N'};
  // The lambda only decides what counts as the same request; where the record lands is up to
  // ReplaceOrAdd.
  return ReplaceOrAdd([](const TrackRecord& stored, const TrackRecord& wanted) {
    return EqualsNoCase(stored.fileName, wanted.fileName);
  });
}

}  // namespace ktb

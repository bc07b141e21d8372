// FTRACK.KTB: file requests whose files are awaited in the inbound directory, each to be
// moved into a file area and reported to the requester once it has arrived.
//
// TrackRecord, 315 bytes (texts NUL-terminated within their field):
//     0  13  file name, upper-case           89  25  area tag, upper-case ("" stays inbound)
//    13  25  requester's address text       114 200  description, one line
//    38  36  requester's name               314   1  state N live, D deleted
//    74  15  date of the request "DD-MM-YYYY"
// The list has no lookup fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "config/record_fields.h"
#include "config/record_list_of.h"

namespace ktb {

constexpr size_t kTrackRecordSize = 315;
// AddTrackRecord: a name, address, user name, date or area tag did not fit its field.
constexpr int kTrackTooLong = -10;

namespace track_layout {
constexpr TextField kFileName{0, 13};
constexpr TextField kAddress{13, 25};
constexpr TextField kName{38, 36};
constexpr TextField kDate{74, 15};
constexpr TextField kArea{89, 25};
constexpr TextField kDescription{114, 200};
constexpr size_t kState = 314;
}  // namespace track_layout

struct TrackRecord {
  std::string fileName;
  std::string address;
  std::string name;
  std::string date;
  std::string area;
  std::string description;
  char state = 'D';

  void Encode(uint8_t* bytes) const;
  void Decode(const uint8_t* bytes);
};

class TrackList : public RecordListOf<TrackRecord> {
 public:
  // The file in the directory (the current directory when empty).
  explicit TrackList(std::string_view dir = {});
  ~TrackList() override;

  bool IsDeleted() const override { return rec_.state == 'D'; }
  void MarkDeleted() override { rec_.state = 'D'; }

  // Records a request (state N): the file name and area tag upper-cased, the description
  // cut to its field. A live record of the same file name is overwritten, otherwise the
  // record goes into a free slot or at the end. Returns the position written, or
  // kTrackTooLong (nothing written) when another text does not fit: a cut file name,
  // address or tag would name something else.
  int AddTrackRecord(std::string_view fileName, std::string_view address, std::string_view name,
                     std::string_view areaTag, std::string_view description,
                     std::string_view date);
};

}  // namespace ktb

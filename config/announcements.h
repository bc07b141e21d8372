// INFANN.KTB: files waiting to be announced in an InfoNet area.
//
// AnnounceRecord, 82 bytes: file name (20) at 0; file-area tag (30) at 20; InfoNet area
// name (30) at 50; state letter at 80 (N waiting, D done or deleted); 1 reserved byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/record_fields.h"
#include "config/record_list_of.h"

namespace ktb {

constexpr size_t kAnnounceRecordSize = 82;
// AddAnnouncement: a text did not fit its field.
constexpr int kAnnounceTooLong = -10;

namespace announce_layout {
constexpr TextField kFileName{0, 20};
constexpr TextField kAreaTag{20, 30};
constexpr TextField kInfoNetName{50, 30};
constexpr size_t kState = 80;
}  // namespace announce_layout

struct AnnounceRecord {
  std::string fileName;
  std::string areaTag;
  std::string infoNetName;
  char state = 'D';

  void Encode(uint8_t* bytes) const;
  void Decode(const uint8_t* bytes);
};

class AnnounceList : public RecordListOf<AnnounceRecord> {
 public:
  // The file in the directory (the current directory when empty).
  explicit AnnounceList(std::string_view dir = {});
  ~AnnounceList() override;

  bool IsDeleted() const override { return rec_.state == 'D'; }
  void MarkDeleted() override { rec_.state = 'D'; }
  // File name and InfoNet area name.
  void MakeLookups(std::string& lookup1, std::string& lookup2) const override;

  // Queues one file for one InfoNet area (state N) in a free slot or at the end.
  // Returns the position written; kAnnounceTooLong (nothing written) when a text does
  // not fit its field: a cut file name would name another file.
  int AddAnnouncement(std::string_view fileName, std::string_view areaTag,
                      std::string_view infoNetName);
};

}  // namespace ktb

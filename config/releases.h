// FRELEASE.KTB: files held back in FilesRel until their release date, each with the area
// it goes to and the files it replaces there.
//
// ReleaseRecord, 56 bytes:
//     0  13  file name, upper-case (the file waits in FilesRel)
//    13  13  replaces: a file-name pattern (wildcards allowed) in the area; "" none
//    26  25  area tag, upper-case
//    51   4  release time, signed 32-bit seconds since 1970 (the TIC's Release)
//    55   1  state N live, D deleted
// The list has no lookup fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/record_fields.h"
#include "config/record_list_of.h"

namespace ktb {

constexpr size_t kReleaseRecordSize = 56;
// AddReleaseRecord: the file name, pattern or area tag did not fit its field.
constexpr int kReleaseTooLong = -10;

namespace release_layout {
constexpr TextField kFileName{0, 13};
constexpr TextField kReplaces{13, 13};
constexpr TextField kArea{26, 25};
constexpr size_t kReleaseTime = 51;
constexpr size_t kState = 55;
}  // namespace release_layout

struct ReleaseRecord {
  std::string fileName;
  std::string replaces;
  std::string area;
  int32_t releaseTime = 0;
  char state = 'D';

  void Encode(uint8_t* bytes) const;
  void Decode(const uint8_t* bytes);
};

class ReleaseList : public RecordListOf<ReleaseRecord> {
 public:
  // The file in the directory (the current directory when empty).
  explicit ReleaseList(std::string_view dir = {});
  ~ReleaseList() override;

  bool IsDeleted() const override { return rec_.state == 'D'; }
  void MarkDeleted() override { rec_.state = 'D'; }

  // Records a held-back file (state N), its name upper-cased. A live record of the same
  // file name is overwritten, otherwise the record goes into a free slot or at the end.
  // Returns the position written, or kReleaseTooLong (nothing written) when a text does
  // not fit its field: a cut name or pattern would name other files.
  int AddReleaseRecord(std::string_view fileName, std::string_view areaTag,
                       std::string_view replaces, int32_t releaseTime);
};

}  // namespace ktb

// INFONET.KTB: the echomail areas scanned for file-search requests and used for new-file
// announcements.
//
// InfoNetArea, 178 bytes:
//     0  20  message area name, as typed    123   2  days between announcements (0..30)
//    20 100  message base path              125  40  groups announced here (0-9 A-Z)
//   120   2  Hudson board                   165   2  last announce day (u16 day number)
//   122   1  base O M Q S J, D deleted      167  11  announce template, upper-case, <= 8
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/record_fields.h"
#include "config/record_list_of.h"

namespace ktb {

constexpr size_t kInfoNetRecordSize = 178;
constexpr size_t kAnnounceTemplateMax = 8;

namespace infonet_layout {
constexpr TextField kName{0, 20};
constexpr TextField kPath{20, 100};
constexpr size_t kBoard = 120;
constexpr size_t kBase = 122;
constexpr size_t kDays = 123;
constexpr TextField kGroups{125, 40};
constexpr size_t kLastAnnounceDay = 165;
constexpr TextField kTemplate{167, 11};
}  // namespace infonet_layout

struct InfoNetArea {
  std::string name;
  std::string path;
  int16_t board = 1;
  char base = 'D';
  int16_t days = 0;  // 0 never announce, n every n days
  std::string groups;
  uint16_t lastAnnounceDay = 0;
  std::string announceTemplate;

  void Encode(uint8_t* bytes) const;
  void Decode(const uint8_t* bytes);
};

class InfoNetList : public RecordListOf<InfoNetArea> {
 public:
  // The file in the directory (the current directory when empty).
  explicit InfoNetList(std::string_view dir = {});
  ~InfoNetList() override;

  bool IsDeleted() const override { return rec_.base == 'D'; }
  void MarkDeleted() override { rec_.base = 'D'; }
  // Area name and message base path.
  void MakeLookups(std::string& lookup1, std::string& lookup2) const override;

  // "?name,base,path,board[,days[,groups[,template]]]" (first character skipped); days,
  // groups and template are cleared first. 0; 1..7 the invalid field; -1 / -2 field count.
  int ParseInfoNetLine(std::string_view line);
  std::string FormatInfoNetLine() const;
};

}  // namespace ktb

// AREAS.KTB: the file areas, each with the nodes it is linked to for file echoes.
//
// AreaRecord, 2936 bytes:
//     0  20  tag, upper-case                 132   1  no-dupe letter I N C
//    20  60  directory, no trailing separator 133   1  group 0-9 A-Z
//    80  50  description                    134   2  link count (0..50)
//   130   1  Alvl                           136  50 x 56  RouteLink slots, used ones first
//   131   1  flag N S R, D deleted
// RouteLink, 56 bytes: address as typed (25), password upper-case (16), flags (15).
// Link flag letters: C H D I flavour, T no *.TIC, S tiny SEEN-BYs, & no files sent,
// * files accepted, 0-9 own address slot, N nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/record_fields.h"
#include "config/record_list_of.h"

namespace ktb {

constexpr size_t kAreaRecordSize = 2936;
constexpr size_t kRouteLinkSize = 56;
constexpr int kMaxRouteLinks = 50;
// The letters a link's flags and a user's default TIC flags may hold.
inline constexpr std::string_view kLinkFlagLetters = "NCIDHTS&*0123456789";

namespace area_layout {
constexpr TextField kTag{0, 20};
constexpr TextField kPath{20, 60};
constexpr TextField kDescription{80, 50};
constexpr size_t kAlvl = 130;
constexpr size_t kFlag = 131;
constexpr size_t kNoDupe = 132;
constexpr size_t kGroup = 133;
constexpr size_t kLinkCount = 134;
constexpr size_t kLinks = 136;
// Within one RouteLink.
constexpr TextField kLinkAddress{0, 25};
constexpr TextField kLinkPassword{25, 16};
constexpr TextField kLinkFlags{41, 15};
}  // namespace area_layout

struct RouteLink {
  std::string address;   // as typed
  std::string password;  // upper-case
  std::string flags;     // upper-case letters of kLinkFlagLetters
};

struct AreaRecord {
  std::string tag;
  std::string path;
  std::string description;
  uint8_t alvl = 0;
  char flag = 'D';
  char noDupe = 'I';
  char group = '0';
  int linkCount = 0;  // used slots, 0..50
  std::array<RouteLink, kMaxRouteLinks> links;

  void Encode(uint8_t* bytes) const;  // exactly kAreaRecordSize bytes
  void Decode(const uint8_t* bytes);
};

class AreaList : public RecordListOf<AreaRecord> {
 public:
  // The file in the directory (the current directory when empty).
  explicit AreaList(std::string_view dir = {});
  ~AreaList() override;

  bool IsDeleted() const override { return rec_.flag == 'D'; }
  void MarkDeleted() override { rec_.flag = 'D'; }
  // Tag and path.
  void MakeLookups(std::string& lookup1, std::string& lookup2) const override;

  // "$tag,path,description,Alvl,flag[,nodupe[,group]]" (the first character is skipped)
  // into the record buffer; the links are not touched. 0; 102 stored although the
  // directory does not exist; 1..7 the invalid field; -1 / -2 too few / many fields.
  int ParseAreaLine(std::string_view line);
  std::string FormatAreaLine() const;

  // "@address,password,flags" (the first character is skipped). A link whose address
  // equals the given one (zones defaulted to defaultZone) is replaced, else one is added.
  // 0; -1 / -2 field count; 1 address; 2 password too long; 3 flags; -20 50 links exist.
  int SetRouteLink(std::string_view text, int defaultZone);
  // A leading character that is not a digit (such as '@') is skipped. 1 removed, 0 not.
  int RemoveRouteLink(std::string_view addressText, int defaultZone);
  // 1 found (password and flags filled), 0 not found.
  int GetRouteLink(std::string_view addressText, int defaultZone, std::string& password,
                   std::string& flags) const;
  // The slot of the link with that address, -1 when none.
  int FindRouteLink(std::string_view addressText, int defaultZone) const;
  // "@address,password,flags" of a used slot, "" outside 0..linkCount-1.
  std::string FormatRouteLink(int slot) const;
};

}  // namespace ktb

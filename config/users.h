// USERS.KTB: the users the robot knows, with the areas each one administers.
//
// UserRecord, 822 bytes (texts NUL-terminated within their field, numbers little-endian):
//     0  25  address as typed             93   5  message flags (N H C I D)
//    25  36  name, spaces normalised      98  40  TIC groups (0-9 A-Z, in order)
//    61  25  password (clear, as typed)  138  15  default TIC link flags
//    86   1  Clvl                        153  16  default TIC link password
//    87   1  Alvl                        169   1  shell state letter (N: no shell)
//    88   1  flag N S I P U, D deleted   170   2  adm count (0..25)
//    89   2  MaxMsg (0..100)             172  25 x 26  AdmEntry slots, used ones first
//    91   2  MaxKb
// AdmEntry, 26 bytes: area tag (20, upper-case, no NUL when 20 characters long), Clvl (u8),
// pack stamp (u32), 1 reserved byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/record_fields.h"
#include "config/record_list_of.h"

namespace ktb {

constexpr size_t kUserRecordSize = 822;
constexpr size_t kAdmEntrySize = 26;
constexpr int kMaxAdmEntries = 25;

namespace user_layout {
constexpr TextField kAddress{0, 25};
constexpr TextField kName{25, 36};
constexpr TextField kPassword{61, 25};
constexpr size_t kClvl = 86;
constexpr size_t kAlvl = 87;
constexpr size_t kFlag = 88;
constexpr size_t kMaxMsg = 89;
constexpr size_t kMaxKb = 91;
constexpr TextField kMsgFlags{93, 5};
constexpr TextField kTicGroups{98, 40};
constexpr TextField kTicFlags{138, 15};
constexpr TextField kTicPassword{153, 16};
constexpr size_t kShellState = 169;
constexpr size_t kAdmCount = 170;
constexpr size_t kAdmEntries = 172;
// Within one AdmEntry.
constexpr size_t kAdmTag = 0;
constexpr size_t kAdmTagWidth = 20;
constexpr size_t kAdmClvl = 20;
constexpr size_t kAdmPackStamp = 21;
}  // namespace user_layout

struct AdmEntry {
  std::string tag;         // at most 20 characters, upper-case
  uint8_t clvl = 0;        // the user's command level for commands on this area
  uint32_t packStamp = 0;  // signature of the last shell packet of the area; 0 never
};

struct UserRecord {
  std::string address;
  std::string name;
  std::string password;
  uint8_t clvl = 0;
  uint8_t alvl = 0;
  char flag = 'D';
  uint16_t maxMsg = 1;
  int16_t maxKb = 0;
  std::string msgFlags = "N";
  std::string ticGroups;
  std::string ticFlags;
  std::string ticPassword;
  char shellState = 'N';
  int admCount = 0;                          // used slots, 0..25
  std::array<AdmEntry, kMaxAdmEntries> adm;  // slots beyond admCount are empty

  void Encode(uint8_t* bytes) const;  // exactly kUserRecordSize bytes
  void Decode(const uint8_t* bytes);
};

class UserList : public RecordListOf<UserRecord> {
 public:
  // The file in the directory (the current directory when empty).
  explicit UserList(std::string_view dir = {});
  ~UserList() override;

  bool IsDeleted() const override { return rec_.flag == 'D'; }
  void MarkDeleted() override { rec_.flag = 'D'; }
  // Name and address text.
  void MakeLookups(std::string& lookup1, std::string& lookup2) const override;

  // "address,name,password,Clvl,Alvl,flag,MaxMsg,MaxKb,msgflags[,groups,ticflags,ticpwd]"
  // into the record buffer. 0, 1..12 the invalid field, -1 a field count other than 9
  // or 12. With 9 fields the TIC fields keep their values. Nothing is stored on an error.
  int ParseUserLine(std::string_view line);
  std::string FormatUserLine() const;

  // "tag,Clvl": updates the slot of that tag or takes the next free one.
  // 0; -1 too few, -2 too many fields; 1 tag longer than 20; 2 Clvl; -30 all 25 in use.
  int SetAdmEntry(std::string_view text);
  // 1 removed (the following slots move down), 0 not found.
  int RemoveAdmEntry(std::string_view tag);
  // "%tag,Clvl" of a used slot, "" outside 0..admCount-1.
  std::string FormatAdmEntry(int slot) const;
};

}  // namespace ktb

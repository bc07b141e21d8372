// Shell packets for area administrators who work offline with the companion shell: an
// archive in FilesOut named after the user, holding SHINFO.KTB (the user's rights, the
// areas, commands, macros and texts he may use) and, per area, the description list and
// the directory listing (fileareas/listings.h AreaSnapshot). The packet is assembled in
// the work directory, packed there by ShellPack and handed to the mailer for the user.
//
// SHINFO.KTB, lines ended by CR LF:
//   "<" address "," DD-MM-YYYY "," HH:MM "|" CRC-32 of the text before the bar ("%lu")
//   ">" user address "," user name "," Clvl
//   "=" FBBSType FBBSIndent "," counter format (printf form; empty with counters off)
//   "$" area "," level "," description "," signature ("%lu")     one per area
//   ":" command "," Clvl                                         one per command
//   "#" macro " " placeholder letters "," Clvl "," description   one per macro
//   "!" text "," description                                     one per text
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "config/users.h"
#include "fileareas/settings.h"
#include "netmail/netmail_run.h"

namespace ktb {

class ConfigFiles;
class UserList;
struct GeneralConfig;

inline constexpr std::string_view kShellInfoName = "SHINFO.KTB";
inline constexpr std::string_view kPacketPattern = "*.KTS";

// A configured path as the packer and unpacker need it: they do not run in the node
// directory, so a relative path is taken there.
std::string NodePath(const RunSettings& settings, std::string_view path);
// The work directory without a trailing separator.
std::string WorkDirectory(const RunSettings& settings);

// The packet's file name: the CRC-32 of "%-25s%-36s" (address text, name) upper-cased, in
// lower-case hexadecimal without leading zeros, and ".KTS".
std::string PacketName(const UserRecord& user);
// The packet in FilesOut (found without regard to case when it exists).
std::string PacketPath(const GeneralConfig& g, const RunSettings& settings, const UserRecord& user);

// XOR over every entry of the directory of (CRC-32 of the upper-cased name XOR the size
// as 32 bits): it changes when a file comes, goes, is renamed or changes size.
uint32_t AreaSignature(std::string_view areaDir);

// The printf form of the download counter ("[%3d]", "[%04d]", "[%d]"); "" when off.
std::string CounterFormatText(const CounterForm& counter);

// The placeholder letters of a macro's DOS string: the upper-cased second character of
// every two-character word that begins with '%', in order.
std::string PlaceholderLetters(std::string_view dosString);

// The content of SHINFO.KTB for the user at the time now.
std::string ShellInfoText(ConfigFiles& config, const RunSettings& settings, const UserRecord& user,
                          std::time_t now);
// Writes SHINFO.KTB into the work directory (the old one deleted first).
void WriteShellInfo(NetmailRun& run, const UserRecord& user);
// Writes the area's ".BBS" and ".DIR" files into the work directory; false when the area
// does not exist or its files cannot be written.
bool AddAreaToPacket(NetmailRun& run, std::string_view tag);

struct PacketSent {
  uint16_t result = 0;  // the packer's result word (runner/run_result.h)
  bool ok = false;      // packed and, unless it was already, handed to the mailer
};
// Packs every file of the work directory into the user's packet and, when the run's
// packet-sent flag is clear, attaches the packet to the user (hold, killed after
// sending) and sets the flag. The work directory is emptied afterwards.
PacketSent SendPacket(NetmailRun& run, const UserRecord& user);

// Deletes every file of the work directory (not the directory itself).
void EmptyWorkDirectory(const RunSettings& settings);

// Stores each signature in the record's AdmEntry of that area and writes the record back
// when one changed.
struct AreaStamp {
  std::string tag;
  uint32_t signature = 0;
};
void StorePackStamps(UserList& users, int record, const std::vector<AreaStamp>& stamps);

// Start-up: deletes the packets in FilesOut dated more than 15 days before today (days
// counted as day + 30 x month + 365 x year). Returns the number deleted.
int PurgeOldPackets(ConfigFiles& config, const RunSettings& settings);

// The run's last step: a packet to every shell user (not deleted, ignored or undesired,
// shell marker not N) with the administered areas, of at least the ReqPack level, that
// changed since his last packet.
void AutoPack(NetmailRun& run);

}  // namespace ktb

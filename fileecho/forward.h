// Sending a file that has just been imported or hatched on to the linked nodes of its
// area, each with a new *.TIC of its own in FilesOut.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "config/address.h"
#include "config/general_config.h"
#include "fileecho/tic_file.h"
#include "platform/dir_names.h"

namespace ktb {

class ConfigFiles;
struct RunMail;

// The credit that follows "by KTB V3.10" in the Created line of every TIC this system
// writes.
constexpr std::string_view kCreatedCredit = ", the KTB file-area robot and file-echo processor";

// A link's flags hold the letter.
inline bool HasLinkFlag(std::string_view flags, char letter) {
  return flags.find(letter) != std::string_view::npos;
}

// One node the file goes to.
struct ForwardTarget {
  address node;
  std::string password;  // the link's TIC password, upper-case
  std::string flags;     // the link's flag letters
  address own;           // our address towards that node
};

// Our address towards a link: the highest digit 0 to 5 among its flags picks it (0 the
// main address, 1 to 5 the Alias of that slot); none, 6 to 9, or an Alias slot that is
// not set give the main address.
address OwnAddressFor(std::string_view linkFlags, const address& mainAddress,
                      const std::array<std::string, kAliasSlots>& aliases, int defaultZone);

// The area's links that get the file, in slot order: every link without '&' that is
// neither in the TIC's seen-bys nor at the start of one of its Path lines, nor the node
// the TIC came from (From). Each of them is
// added to the seen-bys, so that every TIC sent for the file lists all its targets.
std::vector<ForwardTarget> ForwardTargets(ConfigFiles& config, const address& mainAddress,
                                          TicFile& tic);

// Sends the file (its path) of the area to every target, as the current TIC describes it:
// for each one a copy of the TIC gets this system's Created, From (and Origin when none
// is set), Path and seen-by lines and the link's password, and is written under a new
// name into FilesOut. File and TIC are handed to the mailer with the link's flavour
// (AttachOrRequest); the TIC is deleted once sent. Links with 'T' get no TIC, links
// with 'S' one with tiny seen-bys. The TIC is cleared afterwards (its zone kept). A pass
// that sends many files gives the names of FilesOut, which then is not read per TIC.
void ForwardFile(ConfigFiles& config, RunMail& mail, TicFile& tic, std::string_view filePath,
                 std::string_view areaTag, DirectoryNames* names = nullptr);

// Writes the TIC under a new name (NewTicName) in the directory, never over an existing
// file. The path written, or "" when no file could be created.
std::string WriteOutgoingTic(const TicFile& tic, bool tinySeenBy, std::string_view directory,
                             std::string_view mainAddressText, DirectoryNames* names = nullptr);

}  // namespace ktb

/*
 * Checks the essential general settings in a fixed order and turns the first one that fails into
 * the import's message. The directory and program checks go to the file system. SameDirectory
 * compares the texts first and resolves both paths only when the texts differ. CommandProgramFound
 * takes the first word of a command setting and looks for it either as a path or along PATH.
 */
#include "config/script_checks.h"

#include <optional>

#include "config/general_config.h"
#include "config/record_fields.h"
#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/path.h"

namespace ktb {
namespace {

// A longer first word is cut to this many characters before the lookup.
constexpr size_t kProgramWordMax = 48;

}  // namespace

bool CommandProgramFound(std::string_view commandSetting) {
  const size_t start = commandSetting.find_first_not_of(' ');
  // An empty or all-blank setting counts as a program that is not found.
  if (start == std::string_view::npos) return false;
  std::string_view word = commandSetting.substr(start);
  // The word ends at the first blank: "  zip -9 %s" gives "zip".
  word = word.substr(0, word.find(' '));
  if (word.size() > kProgramWordMax) word = word.substr(0, kProgramWordMax);
  // A word with either separator is a path, relative to the current directory or absolute, and is
  // never searched for along PATH.
  if (word.find('/') != std::string_view::npos || word.find('\\') != std::string_view::npos) {
    return IsExecutableFile(word);
  }
  // The current directory is not searched: the shell does not run a bare name from it.
  return FindOnPath(word).has_value();
}

bool SameDirectory(std::string_view a, std::string_view b) {
  // For example, "/var/IN/" and "/var/in" are equal here without any look at the disk.
  if (EqualsNoCase(StripTrailingSeparators(ToSlashes(a)), StripTrailingSeparators(ToSlashes(b)))) {
    return true;
  }
  // Both paths must exist for this second test to pass, so a missing directory never matches
  // another one.
  const std::optional<std::string> ra = ResolveExisting(a);
  const std::optional<std::string> rb = ResolveExisting(b);
  return ra && rb && SameFile(*ra, *rb);
}

// Only the first failure is returned. The empty FilesIn and FilesOut checks come before
// SameDirectory, so that test never compares empty texts.
GeneralCheck FirstFailingGeneralCheck(const GeneralConfig& config) {
  if (config.Address.empty()) return GeneralCheck::kNoAddress;
  if (config.MailPath.empty()) return GeneralCheck::kNoMailPath;
  if (config.FilesIn.empty()) return GeneralCheck::kNoFilesIn;
  if (config.FilesOut.empty()) return GeneralCheck::kNoFilesOut;
  if (SameDirectory(config.FilesIn, config.FilesOut)) return GeneralCheck::kFilesInIsFilesOut;
  if (!CommandProgramFound(config.ShellPack)) return GeneralCheck::kNoShellPack;
  if (!CommandProgramFound(config.ShellUnPack)) return GeneralCheck::kNoShellUnPack;
  return GeneralCheck::kPassed;
}

std::string GeneralCheckFailure(const GeneralConfig& config) {
  switch (FirstFailingGeneralCheck(config)) {
    case GeneralCheck::kPassed: return {};
    case GeneralCheck::kNoAddress: return "Address not defined !";
    case GeneralCheck::kNoMailPath: return "MailPath not defined !";
    case GeneralCheck::kNoFilesIn: return "FilesIn not defined !";
    case GeneralCheck::kNoFilesOut: return "FilesOut not defined !";
    case GeneralCheck::kFilesInIsFilesOut: return "FilesIn equal FilesOut !";
    case GeneralCheck::kNoShellPack:
      // The message quotes the whole setting, arguments included, not just the word that was
      // looked up.
      return FormatText("Can't find '%s' !", config.ShellPack.c_str());
    case GeneralCheck::kNoShellUnPack:
      return FormatText("Can't find '%s' !", config.ShellUnPack.c_str());
  }
  // This is reached only for a value outside the enumerators.
  return {};
}

}  // namespace ktb

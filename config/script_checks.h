// The checks that end a configuration import.
#pragma once

#include <string>
#include <string_view>

namespace ktb {

struct GeneralConfig;

// The essential settings, checked in this order at the end of an import and when the
// setup program is left; each caller words its own message.
enum class GeneralCheck {
  kPassed,
  kNoAddress,
  kNoMailPath,
  kNoFilesIn,
  kNoFilesOut,
  kFilesInIsFilesOut,  // the same directory (SameDirectory)
  kNoShellPack,        // the program of ShellPack is not found (CommandProgramFound)
  kNoShellUnPack,
};
GeneralCheck FirstFailingGeneralCheck(const GeneralConfig& config);

// The import's message of the first general check that fails ("Address not defined !",
// ..., "Can't find '%s' !"), or "" when all pass.
std::string GeneralCheckFailure(const GeneralConfig& config);

// The program named by the first word of a command setting (at most 48 characters): a
// word naming a path is taken as given, a bare name is looked up along PATH, as the shell
// that runs it will; only an executable regular file counts. Empty: not found.
bool CommandProgramFound(std::string_view commandSetting);

// The same directory: equal texts (ASCII case and trailing separators ignored) or the
// same existing directory.
bool SameDirectory(std::string_view a, std::string_view b);

}  // namespace ktb

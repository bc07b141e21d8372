// Result codes of the file-area operations and their report texts. Operations return the
// number of files handled (or 1) on success and one of these codes on failure.
#pragma once

#include <string>
#include <string_view>

namespace ktb {

constexpr int kFileOpEmptyDirectory = -21;
constexpr int kFileOpAlreadyExists = -20;
constexpr int kFileOpNoDescriptionList = -12;  // the area's description list cannot be read
constexpr int kFileOpNoDescription = -11;
constexpr int kFileOpManyToOne = -10;
constexpr int kFileOpWriteError = -5;
constexpr int kFileOpReadError = -4;
constexpr int kFileOpCannotCreate = -3;
constexpr int kFileOpNotFound = -2;
constexpr int kFileOpWildcards = -1;

// Operation flags, combined by OR.
constexpr unsigned kOpMove = 0x01;         // delete the source after copying
constexpr unsigned kOpDescription = 0x02;  // also handle the description
constexpr unsigned kOpRenameFile = 0x04;   // rename the file itself
constexpr unsigned kOpQuiet = 0x40;        // no progress lines

// The answer line for a result code: the error text (beginning with a blank), or "OK".
// listName is the LstName setting, named by the -12 text.
std::string FileOpMessage(int code, std::string_view listName);

}  // namespace ktb

/*
 * Turns the result codes of results.h into the one-line answer texts. Any code without a case,
 * such as a positive success count, gives "OK".
 */
#include "fileareas/results.h"

namespace ktb {

std::string FileOpMessage(int code, std::string_view listName) {
  switch (code) {
    case kFileOpEmptyDirectory: return " Empty or not-existent directory !";
    case kFileOpAlreadyExists: return " File arleady exist !";
    // The only text that names a setting: the description list's file name, as passed by the
    // caller.
    case kFileOpNoDescriptionList: return " File " + std::string(listName) + " non found !";
    case kFileOpNoDescription: return " Can't find description !";
    case kFileOpManyToOne: return " Many files to single file: error !";
    case kFileOpWriteError: return " I/O error in writing target file !";
    case kFileOpReadError: return " I/O error in reading source file !";
    case kFileOpCannotCreate: return " Can't create destination file !";
    case kFileOpNotFound: return " File not found !";
    case kFileOpWildcards: return " Wildcards not allowed  !";
    default: return "OK";
  }
}

}  // namespace ktb

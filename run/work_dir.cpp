// The run's work directory and where its log goes.
#include <string>

#include "platform/dir.h"
#include "platform/file.h"
#include "platform/path.h"
#include "run/cycle.h"

namespace ktb {
namespace {

constexpr std::string_view kWorkDirName = "#KTB";
constexpr std::string_view kDefaultWorkDisk = "TMP";

bool IsDriveRoot(std::string_view path) {
  // "C:" or "C:/" of a configuration brought over from DOS.
  return (path.size() == 2 || (path.size() == 3 && path[2] == '/')) && path[1] == ':';
}

// "#KTB/.." must lead back to the directory that holds it. A "#KTB" that is a symbolic
// link (one planted in a shared WorkDisk such as /tmp) leads elsewhere, and its files are
// not the run's to remove.
bool IsOwnWorkDirectory(const std::string& dir) {
  std::string parent(DirPart(dir));
  if (parent.empty()) parent = ".";
  return SameFile(JoinPath(dir, ".."), parent);
}

}  // namespace

bool IsFileSystemRoot(std::string_view path) {
  const std::string p = StripTrailingSeparators(ToSlashes(path));
  return p == "/" || IsDriveRoot(p);
}

std::string ChooseWorkDisk(std::string_view workDisk, std::string_view programDir) {
  const std::string p = ToSlashes(workDisk);
  if (p.empty() || p == "*" || IsFileSystemRoot(p))
    return JoinPath(programDir, kDefaultWorkDisk);
  return p;
}

std::string WorkDirectoryOf(std::string_view workDisk) {
  return WithTrailingSeparator(JoinPath(StripTrailingSeparators(workDisk), kWorkDirName));
}

void ClearWorkDirectory(std::string_view workDir) {
  const std::string dir = StripTrailingSeparators(ToSlashes(workDir));
  if (BaseName(dir) != kWorkDirName) return;  // never anything but the run's own directory
  if (!IsOwnWorkDirectory(dir)) return;
  for (const DirEntry& e : ListDirectory(dir, "*.*", kListFiles | kListHidden))
    RemoveFile(JoinPath(dir, e.name));
  RemoveDirectory(dir);
}

std::string LogPathOf(std::string_view logFile, std::string_view programDir) {
  const std::string p = ToSlashes(logFile);
  if (p.empty()) return p;
  if (p.find('/') != std::string::npos) return p;
  return JoinPath(programDir, p);
}

}  // namespace ktb

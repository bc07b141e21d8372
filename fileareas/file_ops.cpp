#include "fileareas/file_ops.h"

#include <optional>
#include <string>
#include <vector>

#include "fileareas/descriptions.h"
#include "fileareas/dir_list.h"
#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/file_copy.h"
#include "platform/path.h"

namespace ktb {

namespace {

// Says a progress line unless quiet; true when the report is full.
bool Say(LineSink* report, unsigned flags, const std::string& line) {
  if ((flags & kOpQuiet) != 0 || report == nullptr) return false;
  return report->Line(line);
}

int CopyResultCode(CopyDataResult r) {
  switch (r) {
    case CopyDataResult::kCopied: return 0;
    case CopyDataResult::kReadError: return kFileOpReadError;
    case CopyDataResult::kWriteError: return kFileOpWriteError;
  }
  return kFileOpWriteError;
}

// The entries a pattern names that are files. A wildcard pattern never takes the area's
// own description list or its backup along; a name given in full may.
std::vector<DirListEntry> MatchingFiles(const DirList& list, std::string_view pattern,
                                        const FileAreaSettings& settings) {
  const bool wildcard = HasWildcard(pattern) || NamesDirectory(pattern);
  const std::string backup = BackupPathOf(settings.listName);
  std::vector<DirListEntry> files;
  for (const DirListEntry& e : list.entries) {
    if (e.isDirectory()) continue;
    if (wildcard && (EqualsNoCase(e.name, settings.listName) || EqualsNoCase(e.name, backup))) continue;
    files.push_back(e);
  }
  return files;
}

// The description list of a directory, opened; false when it cannot be read.
bool OpenListOf(DescriptionList& list, std::string_view directory, const FileAreaSettings& settings) {
  return list.OpenDescriptions(JoinPath(directory, settings.listName), settings.style) >= 0;
}

// A change of a description list as a file-operation result: 0 (no entry) is -11.
int ListResult(int rc) { return rc == DescriptionList::kNotFound ? kFileOpNoDescription : rc; }

struct Destination {
  std::string directory;  // with a trailing separator
  std::string name;       // empty: each file keeps its name
};

Destination SplitDestination(std::string_view destination) {
  const std::string d = ToSlashes(destination);
  if (IsDirectory(d)) return {WithTrailingSeparator(d), std::string()};
  return {DirectoryOf(d), std::string(BaseName(d))};
}

// Deletes one listed file (and with kOpDescription first its entry).
int DeleteOne(const std::string& directory, const DirListEntry& e, unsigned flags,
              const FileAreaSettings& settings, LineSink* report, bool& full) {
  if ((flags & kOpDescription) != 0) {
    full |= Say(report, flags, "Deleting '" + e.name + "' description ...");
    DescriptionList list;
    if (!OpenListOf(list, directory, settings)) return kFileOpNoDescriptionList;
    const int rc = ListResult(list.RemoveDescription(e.name));
    if (rc < 0) return rc;
  }
  full |= Say(report, flags, "Deleting " + e.name + " ...");
  if (!RemoveFile(directory + e.realName)) return kFileOpReadError;
  return 1;
}

}  // namespace

int CopyFile(std::string_view source, std::string_view destination) {
  if (ToSlashes(source) == ToSlashes(destination)) return kCopySameFile;
  if (HasWildcard(source) || HasWildcard(destination)) return kFileOpWildcards;
  File in = File::Open(source, OpenMode::kRead);
  if (!in || !IsRegularFile(in)) return kFileOpNotFound;
  // Opened without truncating, so a destination that is the source itself under another
  // name (case variant, link) is recognised before anything is lost.
  File out = File::Open(destination, OpenMode::kCreate);
  if (!out) return kFileOpCannotCreate;
  const int rc = CopyIntoOpenFile(in, out);
  if (rc == kCopySameFile || rc == kFileOpCannotCreate) return rc;
  const std::string written = out.path();
  out.Close();
  if (rc != 0) RemoveFile(written);
  return rc;
}

int CopyIntoOpenFile(const File& in, File& out) {
  if (SameOpenFile(in, out)) return kCopySameFile;
  // Only a plain file is overwritten (and removed again when the copy fails).
  if (!IsRegularFile(out)) return kFileOpCannotCreate;
  int rc = out.Truncate(0) ? CopyResultCode(CopyFileData(in, out)) : kFileOpWriteError;
  if (rc == 0 && !CopyModificationTime(in, out)) rc = kFileOpWriteError;
  return rc;
}

int CopyFiles(std::string_view sourcePattern, std::string_view destination, unsigned flags,
              const FileAreaSettings& settings, LineSink* report) {
  const std::string pattern = ToSlashes(sourcePattern);
  const DirList list = DirListOf(pattern);
  const std::vector<DirListEntry> files = MatchingFiles(list, pattern, settings);
  const Destination dest = SplitDestination(destination);
  if (!dest.name.empty() && files.size() > 1) return kFileOpManyToOne;

  int copied = 0;
  for (const DirListEntry& e : files) {
    const std::string from = list.directory + e.realName;
    const std::string targetName = dest.name.empty() ? e.realName : dest.name;
    const std::string to = dest.directory + targetName;
    const bool same = SameFile(from, to);
    bool full = false;
    DescriptionEntry carried;
    const bool withDescription = (flags & kOpDescription) != 0 && !same;
    if (withDescription) {
      full |= Say(report, flags, "Copy: '" + e.name + "' description ...");
      DescriptionList source;
      if (!OpenListOf(source, list.directory, settings)) return kFileOpNoDescriptionList;
      const DescriptionEntry* found = source.FindEntry(e.name);
      if (found == nullptr) return kFileOpNoDescription;
      carried = *found;
      carried.name = targetName;
    }
    full |= Say(report, flags, "Copy: " + e.name + " ...");
    const int rc = CopyFile(from, to);
    if (rc < 0) return rc;
    if (rc == kCopySameFile) {
      if (full) break;
      continue;  // already where it should go: nothing to copy, and never delete it
    }
    // The entry goes in only once the file is there, so a failed copy leaves no orphan.
    if (withDescription) {
      DescriptionList target;
      if (!OpenListOf(target, dest.directory, settings)) return kFileOpNoDescriptionList;
      const int put = target.PutDescriptionEntry(carried);
      if (put < 0) return put;
    }
    ++copied;
    if ((flags & kOpMove) != 0) {
      const int del = DeleteOne(list.directory, e, flags, settings, report, full);
      if (del < 0) return del;
    }
    if (full) break;
  }
  return copied;
}

int DeleteFiles(std::string_view pattern, unsigned flags, const FileAreaSettings& settings,
                LineSink* report) {
  const std::string p = ToSlashes(pattern);
  const DirList list = DirListOf(p);
  const std::vector<DirListEntry> files = MatchingFiles(list, p, settings);
  if (files.empty()) return kFileOpNotFound;
  int deleted = 0;
  for (const DirListEntry& e : files) {
    bool full = false;
    const int rc = DeleteOne(list.directory, e, flags, settings, report, full);
    if (rc < 0) return rc;
    ++deleted;
    if (full) break;
  }
  return deleted;
}

int CopyDescription(std::string_view sourceFile, std::string_view destination, unsigned flags,
                    const FileAreaSettings& settings, LineSink* report) {
  const std::string source = ToSlashes(sourceFile);
  const std::string name(BaseName(source));
  const std::string sourceDir = DirectoryOf(source);
  Say(report, flags, "Copy: '" + ToUpperAscii(name) + "' description ...");
  DescriptionList from;
  if (!OpenListOf(from, sourceDir, settings)) return kFileOpNoDescriptionList;
  const DescriptionEntry* found = from.FindEntry(name);
  if (found == nullptr) return kFileOpNoDescription;
  const Destination dest = SplitDestination(destination);
  DescriptionEntry carried = *found;
  carried.name = dest.name.empty() ? name : dest.name;
  // The same entry of the same list: a move would only delete it.
  if (SameFile(sourceDir, dest.directory) && EqualsNoCase(carried.name, name)) return 1;
  DescriptionList to;
  if (!OpenListOf(to, dest.directory, settings)) return kFileOpNoDescriptionList;
  const int put = to.PutDescriptionEntry(carried);
  if (put < 0) return put;
  if ((flags & kOpMove) != 0) {
    const int del = DeleteDescription(source, flags, settings, report);
    if (del < 0) return del;
  }
  return 1;
}

int DeleteDescription(std::string_view filePath, unsigned flags, const FileAreaSettings& settings,
                      LineSink* report) {
  const std::string path = ToSlashes(filePath);
  const std::string name(BaseName(path));
  Say(report, flags, "Deleting '" + ToUpperAscii(name) + "' description ...");
  DescriptionList list;
  if (!OpenListOf(list, DirectoryOf(path), settings)) return kFileOpNoDescriptionList;
  const int rc = ListResult(list.RemoveDescription(name));
  return rc < 0 ? rc : 1;
}

int RenameFile(std::string_view filePath, std::string_view newName, unsigned flags,
               const FileAreaSettings& settings, LineSink* report) {
  if (HasWildcard(newName)) return kFileOpWildcards;
  if (!IsSafeComponent(newName)) return kFileOpNotFound;  // only a name inside the same directory
  const std::string path = ToSlashes(filePath);
  const std::string oldName(BaseName(path));
  const std::string directory = DirectoryOf(path);
  const std::string target = JoinPath(directory, newName);
  if ((flags & kOpRenameFile) != 0 && ResolveExisting(target)) return kFileOpAlreadyExists;
  if ((flags & kOpDescription) != 0) {
    Say(report, flags, "Renaming '" + ToUpperAscii(oldName) + "' description ...");
    DescriptionList list;
    if (!OpenListOf(list, directory, settings)) return kFileOpNoDescriptionList;
    const int rc = ListResult(list.RenameDescription(oldName, newName));
    if (rc < 0) return rc;
  }
  if ((flags & kOpRenameFile) != 0) {
    Say(report, flags, "Renaming " + ToUpperAscii(oldName) + " ...");
    // Another program may have made a file of that name since the test above.
    if (!RenameNoReplace(path, target)) return errno == EEXIST ? kFileOpAlreadyExists : kFileOpReadError;
  }
  return 1;
}

}  // namespace ktb

// One area's description list (FILES.BBS or the LstName setting) in memory.
//
// File layout, one DOS text line each (CR LF, a Ctrl-Z ends the text):
//   - a file entry line starts in the first column: the file name, blanks, an optional
//     download counter ("[  3]"), the first description line;
//   - continuation lines of that entry follow, indented; with a continuation character
//     they read  <indent blanks><char><text>,  without one the indented text is kept whole;
//   - any other indented or empty line is a comment; consecutive comments form one block;
//   - the line " @=>" marks where new entries go: right after the block before it.
// Saving writes every block back in order: the name padded to 12, a blank, the counter
// text, a blank, line 1; then the continuation lines; comment lines as they are.
// Writes go to a temporary file that is renamed into place, and the list as loaded is
// kept in a backup (".BAK") before its first change. A caller that makes many changes in
// a row may hold the saves back (HoldSaves) and write the list once (FlushDescriptions).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fileareas/line_sink.h"
#include "fileareas/settings.h"

namespace ktb {

constexpr int kFileEntry = 1;
constexpr int kCommentBlock = 2;

constexpr size_t kListNameWidth = 12;     // entry names are padded to this width
constexpr std::string_view kInsertMarker = " @=>";

struct DescriptionEntry {
  int kind = kFileEntry;
  std::string name;  // file entries: the file name, upper-case as loaded or put
  long counter = 0;  // download counter of a file entry
  // File entries: line 1 is the text after name and counter; the others are the
  // continuation texts without indentation and continuation character. Comment blocks:
  // the lines as they are in the file.
  std::vector<std::string> lines;
};

// The backup of a description list: the extension (after the last '.' of the name part)
// replaced by ".BAK", or ".BAK" appended to a name without one. A list whose extension is
// written in lower case gets ".bak".
std::string BackupPathOf(std::string_view path);

class DescriptionList {
 public:
  // Results of the changing operations.
  static constexpr int kOk = 1;
  static constexpr int kNotFound = 0;
  static constexpr int kBadInput = -1;    // out of memory, or a name no list line can hold
  static constexpr int kUnreadable = -12; // the load failed: nothing is ever written
  static constexpr int kWriteFailed = -5; // the list (or its backup) could not be written

  // Sets the list up for the file and loads it; the file is created empty when it does
  // not exist (an existing file is found without regard to case). 1, or -1 when it cannot
  // be read: the list is then empty and marked load failed.
  int OpenDescriptions(std::string_view path, const DescriptionStyle& style);
  // Loads the list for reading only: a list that does not exist reads as empty, and the
  // list is never written (listings and searches change no file). 1, or -1 when an
  // existing file cannot be read. With names, only the file entries of those names
  // (compared without regard to case) are loaded, each as a full load reads it and in list
  // order; comments, other entries and the insertion marker are passed over unparsed.
  int ReadDescriptions(std::string_view path, const DescriptionStyle& style,
                       const std::vector<std::string>* names = nullptr);

  // Position of the file entry of that name (compared without regard to case), or -1.
  int FindDescription(std::string_view name) const;
  const DescriptionEntry* FindEntry(std::string_view name) const;

  // Adds or replaces the entry of the file, then saves. The text holds the lines separated
  // by carriage returns; a leading download counter becomes the entry's counter; other
  // control characters become blanks. An existing entry keeps its place.
  int PutDescription(std::string_view name, std::string_view text);
  // The same with a ready file entry (name, lines and counter copied); line breaks,
  // end-of-file marks and NULs in its lines become blanks.
  int PutDescriptionEntry(const DescriptionEntry& entry);
  // 1, 0 when there is no entry, or an error code.
  int RemoveDescription(std::string_view name);
  // The entry keeps its place and counter; the new name is stored as given.
  int RenameDescription(std::string_view oldName, std::string_view newName);

  // Writes all entries to the path; false when that failed.
  bool SaveDescriptions();
  // From now on the changes stay in memory (the backup is still made before the first):
  // FlushDescriptions writes them, once.
  void HoldSaves() { holdSaves_ = true; }
  // Writes the held changes; true when there were none or they are on disk.
  bool FlushDescriptions();
  bool hasUnsavedChanges() const { return unsaved_; }
  // The bytes the file gets.
  std::string Render() const;

  const std::vector<DescriptionEntry>& entries() const { return entries_; }
  const std::string& path() const { return path_; }
  const std::string& backupPath() const { return backupPath_; }
  bool backupWritten() const { return backupWritten_; }
  bool loadFailed() const { return loadFailed_; }
  const DescriptionStyle& style() const { return style_; }
  // Where a new entry goes (an index into entries(); entries().size() is the end).
  size_t insertionIndex() const { return hasInsertion_ ? insertPos_ : entries_.size(); }

 private:
  void Reset(const DescriptionStyle& style);
  // Reads and parses the file at the path; -1 (and the list marked load failed) when it
  // cannot be read.
  int LoadFrom(std::string path, const std::vector<std::string>* names = nullptr);
  void Load(std::string_view text);
  void LoadNamed(std::string_view text, const std::vector<std::string>& names);
  int Store(DescriptionEntry entry);
  int BeginChange();
  // The end of every change: saved now, or noted for FlushDescriptions.
  int FinishChange();
  void EraseAt(size_t index);

  std::string path_;
  std::string backupPath_;
  DescriptionStyle style_;
  std::vector<DescriptionEntry> entries_;
  bool backupWritten_ = false;
  bool loadFailed_ = false;
  bool readOnly_ = false;  // loaded by ReadDescriptions: never written
  bool holdSaves_ = false;
  bool unsaved_ = false;  // held changes not written yet
  bool hasInsertion_ = false;
  size_t insertPos_ = 0;  // index right after the marker's block
};

// Line n (from 0) of an entry; empty when out of range.
std::string GetDescriptionLine(const DescriptionEntry& entry, size_t n);
// Re-cuts the entry's text into lines of at most `width` characters, breaking at blanks;
// nothing happens for a width outside 10 to 150.
void WrapDescription(DescriptionEntry& entry, int width);
// Joins the lines into one, without continuation characters and with single blanks.
void FlattenDescription(DescriptionEntry& entry);

// Puts the description of the file (its bare name) into the open list; "|" separates the
// lines. The list's result code.
int DescribeFile(DescriptionList& list, std::string_view name, std::string_view text);

// Sets the description of one existing file: opens its directory's list, reports
// "Adding..."/"Replacing..." (unless kOpQuiet), "|" separates the lines. 1; -2 when the
// file does not exist; otherwise the list's error code.
int SetDescription(std::string_view filePath, std::string_view text, unsigned flags,
                   const FileAreaSettings& settings, LineSink* report);

}  // namespace ktb

// One binary configuration file of fixed-size records plus its hash index file.
//
// Data file: 30-byte id (the file's upper-case name, NUL-padded), record size (u16),
// number of records (u16), then record i at 34 + i * record size. Index file (the data
// file's name with its last character replaced by 'X'): one 4-byte entry per position,
// the lookup hashes of the record's two lookup fields (0, 0 for a deleted record).
//
// The base class owns the raw bytes of the one record in memory; each subclass keeps its
// typed record and moves it to and from the bytes with Decode/Encode, field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace ktb {

constexpr size_t kRecordIdSize = 30;
constexpr size_t kRecordHeaderSize = 34;
constexpr size_t kLookupTextMax = 99;

// A list's file name in a directory: the name alone (the current directory) when dir is
// empty.
std::string ListFilePath(std::string_view dir, std::string_view name);

class RecordList {
 public:
  enum class State {
    kOk,            // taken: reads and writes go to the file
    kCannotOpen,    // the data file could not be opened or created
    kWrongId,       // the header's id is not the expected name: never read or written
    kBadHeader,     // record size 0 or a count the file is too short for
    kConvertFailed, // the record size differs and the conversion could not be done
  };

  virtual ~RecordList();  // writes the header (only for a taken file) and closes
  RecordList(const RecordList&) = delete;
  RecordList& operator=(const RecordList&) = delete;

  State state() const { return state_; }
  bool usable() const { return state_ == State::kOk; }
  // A sentence for the start-up log when the file was not taken, else "".
  std::string StateMessage() const;

  // The lookup hash of the index (upper-cases the text in place, a-z only).
  static uint16_t LookupHash(std::string& text);

  virtual bool IsDeleted() const { return false; }
  virtual void MarkDeleted() {}
  virtual void SetDefaults() = 0;
  // The record's two lookup fields (as stored; hashing upper-cases them).
  virtual void MakeLookups(std::string& lookup1, std::string& lookup2) const;
  virtual int RecordCount() const { return count_; }
  // Position < 0 means the current one. -1 outside 0..count. Position = count fills the
  // defaults (reading) / appends (writing).
  virtual int ReadRecord(int position);
  virtual int WriteRecord(int position);
  // First deleted slot whose index entry is 0,0; -1 none; -3 no memory.
  int FindFree();
  int AddRecord();     // into a free slot, else appended; returns the position (<0 error)
  int AppendRecord();  // returns the position (<0 error)
  int Compact();       // returns 1

  // The text is upper-cased in place. Returns the first live record whose lookup text
  // equals it (now current and in the buffer), or -1.
  int FindByLookup1(std::string& text);
  int FindByLookup2(std::string& text);
  int FindByLookups(std::string& text1, std::string& text2);
  // Convenience forms on a copy of the text.
  int FindByLookup1(std::string_view text) { std::string t(text); return FindByLookup1(t); }
  int FindByLookup2(std::string_view text) { std::string t(text); return FindByLookup2(t); }
  int FindByLookups(std::string_view text1, std::string_view text2) {
    std::string a(text1), b(text2);
    return FindByLookups(a, b);
  }

  bool RebuildIndex();
  bool TrimIndex();
  // Opens the file again from its header, as construction does (after another file was
  // put in its place); the buffer gets the defaults.
  void Reopen();
  bool WriteHeader();
  bool ReadHeader();
  int CreateEmpty();  // 0, or -2 when the file cannot be created

  int count() const { return count_; }
  int current() const { return current_; }
  size_t recordSize() const { return recordSize_; }
  const std::string& expectedId() const { return expectedId_; }
  const std::string& dataPath() const { return dataPath_; }
  const std::string& indexPath() const { return indexPath_; }
  const std::string& lookupText1() const { return lookup1_; }
  const std::string& lookupText2() const { return lookup2_; }

 protected:
  // fileName relative to the current directory (the node directory) or absolute.
  // fileMode: permission bits of a newly created file.
  RecordList(std::string_view fileName, size_t recordSize, unsigned fileMode = 0600);
  // Construction steps that call the subclass: every subclass constructor calls Open()
  // once at its end.
  void Open();
  // Hook for the command list's merge of its built-in table (after the defaults).
  virtual void AfterOpen() {}

  // The typed record to and from its on-disk bytes (exactly recordSize() bytes). Encode
  // gets a zero-filled buffer, so bytes it does not write (reserved ones) stay zero.
  virtual void Decode(const uint8_t* bytes) = 0;
  virtual void Encode(uint8_t* bytes) const = 0;

  // For a list that holds a fixed number of records (the general settings: always one).
  void SetCount(int count) { count_ = count; }

 private:
  enum class Lookup { kFirst, kSecond, kBoth };

  // Keeps the record buffer, the current position and the current entry while a scan
  // reads other records, and puts them back at the end of the scan.
  class SavedBuffer {
   public:
    explicit SavedBuffer(RecordList& list);
    ~SavedBuffer();
    SavedBuffer(const SavedBuffer&) = delete;
    SavedBuffer& operator=(const SavedBuffer&) = delete;

   private:
    RecordList& list_;
    std::vector<uint8_t> bytes_;
    int current_;
    std::string lookup1_, lookup2_;
    uint16_t entry1_, entry2_;
  };

  bool ConvertRecordSize(size_t oldSize);
  // The data file replaced whole by one of `slots` records, each filled by record(i, out),
  // whose header counts `records` of them.
  bool ReplaceDataFile(int records, int slots, const std::function<bool(int, uint8_t*)>& record);
  void TakeFile();
  bool CheckHeader();
  bool OpenIndex();
  bool WriteIndexEntry(int position, uint16_t h1, uint16_t h2);
  // The stored entry of a position (0, 0 past the end of the index); false when the index
  // cannot be read.
  bool ReadIndexEntry(int position, uint8_t* entry);
  // Removes the index file after a change it could not follow; the next open rebuilds it.
  void DropIndex();
  // The index entries of positions 0..count-1 (entries the file lacks read as 0, 0).
  std::vector<uint8_t>& LoadIndexEntries();
  bool WriteIndexEntries(const std::vector<uint8_t>& entries);
  void ComputeEntry();
  int FindFreeFrom(int start);
  int FindBy(Lookup which, std::string& text1, std::string* text2);

  std::string expectedId_;
  std::string dataPath_;
  std::string indexPath_;
  size_t recordSize_;
  unsigned fileMode_;
  State state_ = State::kCannotOpen;
  File data_;
  File index_;
  bool indexMissing_ = false;
  int count_ = 0;
  int current_ = -1;
  std::string headerId_;
  size_t headerRecordSize_ = 0;
  int headerCount_ = 0;
  std::vector<uint8_t> bytes_;        // the record in its on-disk form
  std::vector<uint8_t> indexCache_;   // scratch for index scans
  std::string lookup1_, lookup2_;
  uint16_t entry1_ = 0, entry2_ = 0;
};

}  // namespace ktb

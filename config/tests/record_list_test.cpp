/*
 * Tests the fixed-size record list through a small subclass with 40-byte records. The data file
 * holds a 34-byte header followed by the records, and the index file beside it holds two 16-bit
 * lookup hashes per record. The tests write records, delete and reuse slots, search by either
 * lookup field and compact. They also open files that are missing, empty, foreign, damaged or
 * written with another record size. Each test compares the bytes on disk with fixtures built by
 * hand from the layout.
 */
#include "config/record_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/record_bytes.h"
#include "platform/bytes.h"

namespace ktb {
namespace {

using testing::ExistsRaw;
using testing::ModeOf;
using testing::RecordFileHeader;
using testing::ScratchDir;

// A small record type: name (16 bytes) and address (20 bytes) as the two lookup fields, a
// 16-bit value at 36, a flag at 39 that is 'D' for a deleted record.
struct TinyRecord {
  std::string name;
  std::string addr;
  uint16_t value = 0;
  char flag = 'N';
};

constexpr size_t kTinySize = 40;

class TinyList : public RecordList {
 public:
  // Open runs in the derived constructor, where virtual calls already reach the overrides below;
  // made from a base constructor they would not.
  explicit TinyList(std::string_view path, size_t size = kTinySize)
      : RecordList(path, size) {
    Open();
  }
  TinyRecord rec;

  bool IsDeleted() const override { return rec.flag == 'D'; }
  void MarkDeleted() override { rec.flag = 'D'; }
  // The default value 7 tells a default buffer apart from a record read from disk, which the tests
  // rely on.
  void SetDefaults() override { rec = TinyRecord{"", "", 7, 'N'}; }
  // These two texts are what the index hashes and what the finders compare: the name for lookup 1
  // and the address for lookup 2.
  void MakeLookups(std::string& a, std::string& b) const override {
    a = rec.name;
    b = rec.addr;
  }

 protected:
  // Name at 0-15, address at 16-35, value at 36-37 low byte first, flag at 39; byte 38 is not
  // read.
  void Decode(const uint8_t* p) override {
    rec.name = GetFixedText(p, 16);
    rec.addr = GetFixedText(p + 16, 20);
    rec.value = GetU16(p + 36);
    rec.flag = static_cast<char>(p[39]);
  }
  void Encode(uint8_t* p) const override {
    PutFixedText(p, 16, rec.name);
    PutFixedText(p + 16, 20, rec.addr);
    PutU16(p + 36, rec.value);
    p[39] = static_cast<uint8_t>(rec.flag);
  }
};

// Fixture bytes, written out by hand from the layout.
std::string Rec(std::string_view name, std::string_view addr, unsigned value, char flag) {
  // The name is padded with NULs to 16 bytes and the address to byte 36. The value goes in low
  // byte first, then a zero byte and the flag, for 40 bytes in all.
  std::string r(name);
  r.resize(16, '\0');
  r += addr;
  r.resize(36, '\0');
  r += static_cast<char>(value & 0xFF);
  r += static_cast<char>(value >> 8);
  r += '\0';
  r += flag;
  return r;
}

// One index entry: the two hashes, each as two bytes with the low byte first.
std::string Entry(unsigned h1, unsigned h2) {
  return {static_cast<char>(h1 & 0xFF), static_cast<char>(h1 >> 8), static_cast<char>(h2 & 0xFF),
          static_cast<char>(h2 >> 8)};
}

void Put(TinyList& list, std::string_view name, std::string_view addr, uint16_t value,
         char flag = 'N') {
  // Only the buffer changes; nothing reaches the files until a write call.
  list.rec = TinyRecord{std::string(name), std::string(addr), value, flag};
}

TEST(LookupHash, Vectors) {
  struct Case {
    std::string text;
    uint16_t hash;
    std::string upper;
  } cases[] = {
      {"", 0, ""},
      {"A", 65, "A"},
      {"AB", 329, "AB"},
      {"FILES", 5032, "FILES"},
      {"files", 5032, "FILES"},                // upper-cased in place first
      {"DC", 329, "DC"},                       // collides with "AB"
      {"\x80", 65408, "\x80"},                 // sign-extended to 0xFF80
      {"a\xE9", 65510, "A\xE9"},               // only a-z are upper-cased
      {std::string(40, 'Q'), 9402, std::string(40, 'Q')},  // shifts wrap at 32 characters
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 19956, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
  };
  for (Case& c : cases) {
    std::string text = c.text;
    // LookupHash upper-cases a-z in the string it is given, so a copy is hashed and checked
    // afterwards.
    EXPECT_EQ(RecordList::LookupHash(text), c.hash) << c.text;
    EXPECT_EQ(text, c.upper);
  }
}

TEST(RecordList, NewFileIsAnEmptyHeaderOwnerOnly) {
  ScratchDir dir;
  {
    TinyList list(dir / "TEST.KTB");
    EXPECT_TRUE(list.usable());
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.current(), -1);
    EXPECT_EQ(list.rec.value, 7);  // defaults in the buffer
    EXPECT_EQ(list.StateMessage(), "");
  }
  // The header alone holds the upper-case file name as its id, record size 40 and count 0.
  EXPECT_EQ(dir.Get("TEST.KTB"), RecordFileHeader("TEST.KTB", 40, 0));
  EXPECT_EQ(ModeOf(dir / "TEST.KTB"), 0600u);
  // The index is created too: empty, with the same owner-only mode.
  EXPECT_EQ(ModeOf(dir / "TEST.KTX"), 0600u);
  EXPECT_EQ(dir.Get("TEST.KTX"), "");
}

TEST(RecordList, RecordsAndIndexEntriesAtTheirOffsets) {
  ScratchDir dir;
  {
    TinyList list(dir / "test.ktb");  // the id is the upper-case name
    EXPECT_EQ(list.expectedId(), "TEST.KTB");
    Put(list, "a", "AB", 0x1234);
    // AddRecord and AppendRecord both return the slot they wrote. With no deleted slot to reuse,
    // AddRecord appends.
    EXPECT_EQ(list.AddRecord(), 0);
    Put(list, "files", "", 2);
    EXPECT_EQ(list.AddRecord(), 1);
    Put(list, "AB", "A", 3);
    EXPECT_EQ(list.AppendRecord(), 2);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.lookupText1(), "AB");
    // Header and entries are on disk after each write, before the list goes away.
    EXPECT_EQ(dir.Get("test.ktb"), RecordFileHeader("TEST.KTB", 40, 3) + Rec("a", "AB", 0x1234, 'N') +
                                       Rec("files", "", 2, 'N') + Rec("AB", "A", 3, 'N'));
    // Each entry holds the hash of the name and of the address. "a", upper-cased, hashes like "A"
    // to 65, "AB" hashes to 329 and an empty address to 0.
    EXPECT_EQ(dir.Get("test.ktx"), Entry(65, 329) + Entry(5032, 0) + Entry(329, 65));
  }
  // The index keeps the lower-case spelling taken from the data path; no upper-case copy is made.
  EXPECT_FALSE(ExistsRaw(dir / "TEST.KTX"));
}

TEST(RecordList, DeleteReuseTrimAndTheAppendPosition) {
  ScratchDir dir;
  TinyList list(dir / "TEST.KTB");
  Put(list, "A", "", 1);
  list.AddRecord();
  Put(list, "AB", "", 2);
  list.AddRecord();
  Put(list, "FILES", "", 3);
  list.AddRecord();

  // Deleting keeps the slot and the count; the entry becomes 0,0.
  ASSERT_EQ(list.ReadRecord(1), 0);
  list.MarkDeleted();
  // A position of -1 writes at the current position, which the ReadRecord above set.
  ASSERT_EQ(list.WriteRecord(-1), 0);
  EXPECT_EQ(list.count(), 3);
  // Only the deleted slot's index entry is cleared.
  EXPECT_EQ(dir.Get("TEST.KTX"), Entry(65, 0) + Entry(0, 0) + Entry(5032, 0));

  // FindFree leaves the buffer and the current position alone; AddRecord reuses the slot.
  ASSERT_EQ(list.ReadRecord(2), 0);
  EXPECT_EQ(list.FindFree(), 1);
  EXPECT_EQ(list.current(), 2);
  EXPECT_EQ(list.rec.name, "FILES");
  Put(list, "DC", "A", 4);
  // The deleted slot 1 is filled again and the count stays at 3.
  EXPECT_EQ(list.AddRecord(), 1);
  EXPECT_EQ(list.count(), 3);
  // With no deleted slot left, FindFree reports -1.
  EXPECT_EQ(list.FindFree(), -1);
  EXPECT_EQ(dir.Get("TEST.KTB"), RecordFileHeader("TEST.KTB", 40, 3) + Rec("A", "", 1, 'N') +
                                     Rec("DC", "A", 4, 'N') + Rec("FILES", "", 3, 'N'));

  // Deleting the last record and trimming lowers the count; the bytes stay in the file.
  ASSERT_EQ(list.ReadRecord(2), 0);
  list.MarkDeleted();
  ASSERT_EQ(list.WriteRecord(2), 0);
  // Trimming drops deleted records at the end, here one (from 3 to 2), and forgets the current
  // position.
  EXPECT_TRUE(list.TrimIndex());
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.current(), -1);
  EXPECT_EQ(dir.Get("TEST.KTB"), RecordFileHeader("TEST.KTB", 40, 2) + Rec("A", "", 1, 'N') +
                                     Rec("DC", "A", 4, 'N') + Rec("FILES", "", 3, 'D'));

  // Position = count reads the defaults, not the stale bytes behind the last record.
  ASSERT_EQ(list.ReadRecord(2), 0);
  EXPECT_EQ(list.rec.name, "");
  EXPECT_EQ(list.rec.value, 7);
  // Beyond count and negative without a current record: refused, nothing written.
  const std::string before = dir.Get("TEST.KTB");
  EXPECT_EQ(list.ReadRecord(3), -1);
  // Writing past the count is refused, as reading is.
  EXPECT_EQ(list.WriteRecord(3), -1);
  ASSERT_EQ(list.ReadRecord(0), 0);
  list.TrimIndex();  // current -1
  EXPECT_EQ(list.WriteRecord(-1), -1);
  EXPECT_EQ(dir.Get("TEST.KTB"), before);

  // Writing at position = count appends.
  Put(list, "Z", "", 9);
  // Position 2 equals the count of 2 here, so the record goes to the end and the count rises to 3.
  ASSERT_EQ(list.WriteRecord(2), 0);
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(dir.Get("TEST.KTB").substr(0, 34), RecordFileHeader("TEST.KTB", 40, 3));
  // Slot 2 starts at 34 + 2 * 40 = 114 and is overwritten in place over the deleted FILES bytes.
  EXPECT_EQ(dir.Get("TEST.KTB").substr(34 + 80, 40), Rec("Z", "", 9, 'N'));
}

TEST(RecordList, FindByLookupTakesTheFirstLiveMatch) {
  ScratchDir dir;
  TinyList list(dir / "TEST.KTB");
  const struct {
    const char* name;
    const char* addr;
    char flag;
  } rows[] = {
      {"BOB", "1", 'D'},  // deleted: skipped
      {"AB", "2", 'N'},   // same hash as "DC"
      {"bob", "3", 'N'},  // first live BOB (fields are compared upper-cased)
      {"BOB", "4", 'N'},
      {"DC", "2", 'N'},
      {"files", "", 'N'},
  };
  // AppendRecord writes each row after the last one, so slot numbers follow the row order, the
  // deleted first row included.
  for (const auto& r : rows) {
    Put(list, r.name, r.addr, 0, r.flag);
    list.AppendRecord();
  }

  std::string text = "Bob";
  // The overload taking a string upper-cases its argument in place and leaves the found record in
  // the buffer as the current one.
  EXPECT_EQ(list.FindByLookup1(text), 2);
  EXPECT_EQ(text, "BOB");
  EXPECT_EQ(list.current(), 2);
  EXPECT_EQ(list.rec.addr, "3");
  // "dc" hashes like "AB", so slot 1 is a hash hit whose name does not match, and the search goes
  // on to slot 4.
  EXPECT_EQ(list.FindByLookup1(std::string_view("dc")), 4);  // hash hit on "AB" first
  EXPECT_EQ(list.FindByLookup1(std::string_view("FILES")), 5);
  EXPECT_EQ(list.FindByLookup2(std::string_view("2")), 1);
  // Both fields must match: slot 1 has address 2 but the name AB, so slot 4 is returned.
  EXPECT_EQ(list.FindByLookups(std::string_view("dc"), std::string_view("2")), 4);
  // Slot 2 is BOB too, but its address is 3, so the match is slot 3.
  EXPECT_EQ(list.FindByLookups(std::string_view("BOB"), std::string_view("4")), 3);

  EXPECT_EQ(list.FindByLookup1(std::string_view("NOBODY")), -1);
  // A miss leaves no current record.
  EXPECT_EQ(list.current(), -1);
  // The only BOB with address 1 is deleted, so nothing matches.
  EXPECT_EQ(list.FindByLookups(std::string_view("BOB"), std::string_view("1")), -1);
}

TEST(RecordList, CompactKeepsTheOrderOfLiveRecords) {
  ScratchDir dir;
  const char flags[] = {'N', 'D', 'D', 'N', 'D', 'N'};
  const char* names[] = {"A", "B", "C", "AB", "E", "FILES"};
  // Six records, three of them deleted, are written straight to disk so that the list opens them
  // as they stand.
  std::string data = RecordFileHeader("TEST.KTB", 40, 6);
  for (int i = 0; i < 6; ++i) data += Rec(names[i], "", i, flags[i]);
  dir.Put("TEST.KTB", data);

  {
    TinyList list(dir / "TEST.KTB");
    // Compact returns 1 here, and the count falls to the three live records.
    EXPECT_EQ(list.Compact(), 1);
    EXPECT_EQ(list.count(), 3);
  }
  // Live records moved down in order; the old slots hold deleted copies; not shortened.
  EXPECT_EQ(dir.Get("TEST.KTB"),
            RecordFileHeader("TEST.KTB", 40, 3) + Rec("A", "", 0, 'N') + Rec("AB", "", 3, 'N') +
                Rec("FILES", "", 5, 'N') + Rec("AB", "", 3, 'D') + Rec("E", "", 4, 'D') +
                Rec("FILES", "", 5, 'D'));
  // The entries for the three vacated slots are zeroed, but the index keeps all six entries.
  EXPECT_EQ(dir.Get("TEST.KTX"), Entry(65, 0) + Entry(329, 0) + Entry(5032, 0) + Entry(0, 0) +
                                     Entry(0, 0) + Entry(0, 0));
  // A new list over the compacted files finds FILES at its new slot 2.
  TinyList again(dir / "TEST.KTB");
  EXPECT_EQ(again.FindByLookup1(std::string_view("FILES")), 2);
}

TEST(RecordList, MissingOrShortIndexIsRebuilt) {
  ScratchDir dir;
  const std::string data = RecordFileHeader("TEST.KTB", 40, 3) + Rec("A", "AB", 1, 'N') +
                           Rec("FILES", "A", 2, 'D') + Rec("", "", 3, 'N');
  // The expected rebuild: record 1 is deleted and record 2 has two empty fields, so both of their
  // entries are 0,0.
  const std::string index = Entry(65, 329) + Entry(0, 0) + Entry(0, 0);
  // Covers a missing index and a two-byte one, which is shorter than three four-byte entries.
  for (const char* existing : {"", "\x01\x02"}) {
    dir.Put("TEST.KTB", data);
    std::filesystem::remove(dir / "TEST.KTX");
    if (*existing) dir.Put("TEST.KTX", existing);
    {
      TinyList list(dir / "TEST.KTB");
      EXPECT_EQ(list.current(), -1);
      EXPECT_EQ(dir.Get("TEST.KTX"), index);
      EXPECT_EQ(list.FindByLookup2(std::string_view("ab")), 0);
    }
    // Rebuilding writes only the index; the data file is untouched.
    EXPECT_EQ(dir.Get("TEST.KTB"), data);
  }
}

TEST(RecordList, FilesAreFoundWithoutRegardToCase) {
  ScratchDir dir;
  dir.Put("test.ktb", RecordFileHeader("TEST.KTB", 40, 1) + Rec("A", "", 1, 'N'));
  dir.Put("TEST.KTX", Entry(65, 0));
  {
    TinyList list(dir / "TEST.KTB");
    EXPECT_EQ(list.count(), 1);
    // Each path is the spelling found on disk: the lower-case data file and the upper-case index.
    EXPECT_EQ(list.dataPath(), dir / "test.ktb");
    EXPECT_EQ(list.indexPath(), dir / "TEST.KTX");
    EXPECT_EQ(list.FindByLookup1(std::string_view("a")), 0);
  }
  // No file appears under the other spelling, and no temporary file is left behind.
  EXPECT_FALSE(ExistsRaw(dir / "TEST.KTB"));
  EXPECT_FALSE(ExistsRaw(dir / "test.ktx"));
  EXPECT_FALSE(ExistsRaw(dir / "TEMPREC.$$$"));
}

TEST(RecordList, FileNotTakenIsNeverReadOrWritten) {
  // Each case is a file the list must refuse: another list's id, the right id in lower case, a
  // record size of 0, one record where the count needs two, and a 10-byte header.
  struct Case {
    const char* label;
    std::string bytes;
    RecordList::State state;
  } cases[] = {
      {"other list", RecordFileHeader("USERS.KTB", 40, 1) + Rec("A", "", 1, 'N'),
       RecordList::State::kWrongId},
      {"id case", RecordFileHeader("test.ktb", 40, 1) + Rec("A", "", 1, 'N'), RecordList::State::kWrongId},
      {"record size 0", RecordFileHeader("TEST.KTB", 0, 1), RecordList::State::kBadHeader},
      {"too short for count", RecordFileHeader("TEST.KTB", 40, 2) + Rec("A", "", 1, 'N'),
       RecordList::State::kBadHeader},
      {"short header", std::string("TEST.KTB\0\0", 10), RecordList::State::kBadHeader},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Put("TEST.KTB", c.bytes);
    {
      TinyList list(dir / "TEST.KTB");
      EXPECT_EQ(list.state(), c.state) << c.label;
      EXPECT_FALSE(list.usable());
      // The message names the file's path in every case.
      EXPECT_NE(list.StateMessage().find(dir / "TEST.KTB"), std::string::npos) << c.label;
      EXPECT_EQ(list.ReadRecord(0), -1);
      Put(list, "X", "", 1);
      EXPECT_EQ(list.WriteRecord(0), -1);
      EXPECT_EQ(list.AddRecord(), -1);
      EXPECT_EQ(list.AppendRecord(), -1);
      EXPECT_EQ(list.FindByLookup1(std::string_view("A")), -1);
      EXPECT_FALSE(list.TrimIndex());
      // CreateEmpty reports -2 on a refused file, where the other calls report -1.
      EXPECT_EQ(list.CreateEmpty(), -2);
      list.Compact();
    }
    // The refused file keeps its bytes and gets no index.
    EXPECT_EQ(dir.Get("TEST.KTB"), c.bytes) << c.label;
    EXPECT_FALSE(ExistsRaw(dir / "TEST.KTX")) << c.label;
  }
}

TEST(RecordList, WrongIdMessageNamesBothIds) {
  ScratchDir dir;
  dir.Put("TEST.KTB", RecordFileHeader("USERS.KTB", 40, 0));
  TinyList list(dir / "TEST.KTB");
  const std::string message = list.StateMessage();
  EXPECT_NE(message.find("USERS.KTB"), std::string::npos);
  // Both the id found and the expected one appear, the latter followed by the word file.
  EXPECT_NE(message.find("TEST.KTB file"), std::string::npos);
}

TEST(RecordList, EmptyFileStartsAsANewList) {
  ScratchDir dir;
  dir.Put("TEST.KTB", "");
  { TinyList list(dir / "TEST.KTB"); EXPECT_TRUE(list.usable()); }
  // An empty file is rewritten as a new list's header.
  EXPECT_EQ(dir.Get("TEST.KTB"), RecordFileHeader("TEST.KTB", 40, 0));
}

TEST(RecordList, ConversionFromASmallerRecordSizeAddsDefaults) {
  ScratchDir dir;
  // 30-byte records of an older version: name and the first 14 bytes of the address.
  const std::string old0 = Rec("A", "AB", 0, 'N').substr(0, 30);
  const std::string old1 = Rec("FILES", "12345678901234", 0, 'N').substr(0, 30);
  dir.Put("TEST.KTB", RecordFileHeader("TEST.KTB", 30, 2) + old0 + old1);
  dir.Put("TEMPREC.$$$", "stale");  // left by a run that was killed
  {
    TinyList list(dir / "TEST.KTB");
    ASSERT_TRUE(list.usable());
    EXPECT_EQ(list.count(), 2);
    // The converted records are indexed, so a lookup works straight after opening.
    EXPECT_EQ(list.FindByLookup1(std::string_view("FILES")), 1);
  }
  const std::string tail = std::string("\x07\x00\x00N", 4);  // value 7, flag 'N'
  // Each converted record keeps its 30 old bytes, then six zero bytes, then the tail of a default
  // record: value 7, a zero byte and flag N.
  const std::string expected = RecordFileHeader("TEST.KTB", 40, 2) + old0 + std::string(6, '\0') + tail +
                               old1 + std::string(6, '\0') + tail;
  EXPECT_EQ(dir.Get("TEST.KTB"), expected);
  // The rewritten file is owner-only again.
  EXPECT_EQ(ModeOf(dir / "TEST.KTB"), 0600u);
  EXPECT_FALSE(ExistsRaw(dir / "TEMPREC.$$$"));
  // The address was cut at 14 bytes without a NUL; the field reads to the old end.
  EXPECT_EQ(dir.Get("TEST.KTX"), Entry(65, 329) + Entry(5032, [] {
                                   std::string t = "12345678901234";
                                   return RecordList::LookupHash(t);
                                 }()));
}

TEST(RecordList, ConversionFromALargerRecordSizeKeepsTheFirstBytes) {
  ScratchDir dir;
  // These are 50-byte records: the 40 bytes of the layout plus ten filler bytes.
  const std::string r0 = Rec("A", "", 1, 'N') + std::string(10, 'x');
  const std::string r1 = Rec("AB", "", 2, 'D') + std::string(10, 'y');
  const std::string r2 = Rec("DC", "", 3, 'D') + std::string(10, 'z');
  dir.Put("TEST.KTB", RecordFileHeader("TEST.KTB", 50, 3) + r0 + r1 + r2);
  {
    TinyList list(dir / "TEST.KTB");
    EXPECT_EQ(list.count(), 1);  // trailing deleted records dropped by the trim
  }
  // Each record keeps its first 40 bytes. The filler is dropped, and the two deleted records stay
  // in the file past the count.
  EXPECT_EQ(dir.Get("TEST.KTB"), RecordFileHeader("TEST.KTB", 40, 1) + r0.substr(0, 40) +
                                     r1.substr(0, 40) + r2.substr(0, 40));
}

TEST(RecordList, ConversionThatCannotWriteItsTemporaryFileLeavesTheFileAlone) {
  ScratchDir dir;
  const std::string data = RecordFileHeader("TEST.KTB", 30, 1) + Rec("A", "", 1, 'N').substr(0, 30);
  dir.Put("TEST.KTB", data);
  // A directory under the temporary file's name makes the conversion's write fail.
  std::filesystem::create_directory(dir / "TEMPREC.$$$");
  {
    TinyList list(dir / "TEST.KTB");
    // The failure is kept as the state, and the message names the temporary file.
    EXPECT_EQ(list.state(), RecordList::State::kConvertFailed);
    EXPECT_NE(list.StateMessage().find("TEMPREC.$$$"), std::string::npos);
    EXPECT_EQ(list.ReadRecord(0), -1);
    EXPECT_EQ(list.AddRecord(), -1);
  }
  // The original file is left as it was, and no index is made.
  EXPECT_EQ(dir.Get("TEST.KTB"), data);
  EXPECT_FALSE(ExistsRaw(dir / "TEST.KTX"));
}

TEST(RecordList, CountNeverGrowsPast65535) {
  ScratchDir dir;
  dir.Put("TEST.KTB", RecordFileHeader("TEST.KTB", 40, 65535));
  // The data file is grown to hold all 65535 records and the index is filled with zero entries, so
  // both are as long as the count needs.
  std::filesystem::resize_file(dir / "TEST.KTB", 34 + 65535ull * 40);
  dir.Put("TEST.KTX", std::string(65535 * 4, '\0'));
  TinyList list(dir / "TEST.KTB");
  ASSERT_TRUE(list.usable());
  Put(list, "A", "", 1);
  // The count is at its 16-bit limit, so appending and writing at the count position are refused.
  EXPECT_EQ(list.AppendRecord(), -1);
  EXPECT_EQ(list.WriteRecord(65535), -1);
  EXPECT_EQ(list.count(), 65535);
  // Nothing was written, since the file size is unchanged.
  EXPECT_EQ(std::filesystem::file_size(dir / "TEST.KTB"), 34 + 65535ull * 40);
}

}  // namespace
}  // namespace ktb

// A RecordList whose record buffer is one typed record with its own Encode/Decode and
// whose defaults are the record type's default values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/record_list.h"

namespace ktb {

template <typename Record>
class RecordListOf : public RecordList {
 public:
  Record& record() { return rec_; }
  const Record& record() const { return rec_; }

  void SetDefaults() override { rec_ = Record{}; }

  // Writes the record in the buffer over the first live record that same(stored, buffer)
  // matches, or, when there is none, into a free slot or at the end (AddRecord). Returns
  // the position written, or a negative code.
  template <typename Same>
  int ReplaceOrAdd(Same same) {
    const Record wanted = rec_;
    for (int i = 0; i < RecordCount(); ++i) {
      if (ReadRecord(i) < 0 || IsDeleted() || !same(rec_, wanted)) continue;
      rec_ = wanted;
      return WriteRecord(i) < 0 ? -1 : i;
    }
    rec_ = wanted;
    return AddRecord();
  }

 protected:
  RecordListOf(std::string_view fileName, size_t recordSize) : RecordList(fileName, recordSize) {}

  void Decode(const uint8_t* bytes) override { rec_.Decode(bytes); }
  void Encode(uint8_t* bytes) const override { rec_.Encode(bytes); }

  Record rec_;
};

}  // namespace ktb

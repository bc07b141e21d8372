// FindByLookup1 on a USERS.KTB of 5,000 records against a linear scan of the records (the
// baseline), for a name near the end and for a name that is not there. The index scan
// reads 4 bytes per record and only the records whose hash matches; the linear scans read
// every record: through ReadRecord (decoding each one) and as raw bytes comparing only the
// name field.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/record_fields.h"
#include "config/users.h"
#include "platform/ascii.h"
#include "platform/file.h"

namespace {

constexpr int kUsers = 5000;
const std::string kHitName = "USER NUMBER 4990";
const std::string kMissName = "NOBODY AT ALL";

// USERS.KTB with kUsers records in a fresh temporary directory (the current directory
// while the benchmarks run), removed at exit.
class UsersFile {
 public:
  UsersFile() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ktbbench-XXXXXX").string();
    if (char* made = mkdtemp(tmpl.data())) dir_ = made;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    list_ = std::make_unique<ktb::UserList>();
    for (int i = 0; i < kUsers; ++i) {
      ktb::UserRecord& r = list_->record();
      r = ktb::UserRecord{};
      r.name = "User Number " + std::to_string(i);
      r.address = "2:332/" + std::to_string(i);
      r.password = "secret";
      r.flag = 'N';
      list_->AppendRecord();
    }
  }
  ~UsersFile() {
    list_.reset();
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  ktb::UserList& list() { return *list_; }

 private:
  std::string dir_;
  std::filesystem::path old_;
  std::unique_ptr<ktb::UserList> list_;
};

UsersFile& Users() {
  static UsersFile users;
  return users;
}

// Baseline 1: every record through ReadRecord, comparing the upper-cased name.
int ScanRecords(ktb::UserList& list, const std::string& name) {
  for (int pos = 0; pos < list.count(); ++pos) {
    if (list.ReadRecord(pos) != 0 || list.IsDeleted()) continue;
    if (ktb::ToUpperAscii(list.record().name) == name) return pos;
  }
  return -1;
}

// Baseline 2: every record read as bytes, comparing only the name field.
int ScanRaw(ktb::UserList& list, const ktb::File& file, const std::string& name) {
  std::vector<uint8_t> rec(ktb::kUserRecordSize);
  for (int pos = 0; pos < list.count(); ++pos) {
    const uint64_t offset = ktb::kRecordHeaderSize + static_cast<uint64_t>(pos) * rec.size();
    if (!file.ReadAt(offset, rec.data(), rec.size())) return -1;
    if (rec[ktb::user_layout::kFlag] == 'D') continue;
    if (ktb::ToUpperAscii(ktb::GetTextField(rec.data(), ktb::user_layout::kName)) == name) {
      return pos;
    }
  }
  return -1;
}

void Check(benchmark::State& state, int found, int expected) {
  if (found != expected) state.SkipWithError("wrong position found");
}

void BM_FindByLookup1(benchmark::State& state, const std::string& name, int expected) {
  ktb::UserList& list = Users().list();
  for (auto _ : state) {
    std::string text = name;
    const int pos = list.FindByLookup1(text);
    Check(state, pos, expected);
    benchmark::DoNotOptimize(pos);
  }
}

void BM_LinearScanRecords(benchmark::State& state, const std::string& name, int expected) {
  ktb::UserList& list = Users().list();
  for (auto _ : state) {
    const int pos = ScanRecords(list, name);
    Check(state, pos, expected);
    benchmark::DoNotOptimize(pos);
  }
}

void BM_LinearScanRaw(benchmark::State& state, const std::string& name, int expected) {
  ktb::UserList& list = Users().list();
  const ktb::File file = ktb::File::Open(list.dataPath(), ktb::OpenMode::kRead);
  for (auto _ : state) {
    const int pos = ScanRaw(list, file, name);
    Check(state, pos, expected);
    benchmark::DoNotOptimize(pos);
  }
}

BENCHMARK_CAPTURE(BM_FindByLookup1, HitNearEnd, kHitName, 4990);
BENCHMARK_CAPTURE(BM_LinearScanRecords, HitNearEnd, kHitName, 4990);
BENCHMARK_CAPTURE(BM_LinearScanRaw, HitNearEnd, kHitName, 4990);
BENCHMARK_CAPTURE(BM_FindByLookup1, Miss, kMissName, -1);
BENCHMARK_CAPTURE(BM_LinearScanRecords, Miss, kMissName, -1);
BENCHMARK_CAPTURE(BM_LinearScanRaw, Miss, kMissName, -1);

}  // namespace

BENCHMARK_MAIN();

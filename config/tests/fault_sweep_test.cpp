// Crash safety of the record files: each step (write, fsync, rename) of changing, adding,
// deleting and compacting records, converting a file's record size, changing a setting and
// importing a whole configuration is made to fail in turn. After each failure the files
// read as before or as after the operation, every live record is still found through the
// index, the import is either wholly old or wholly new, and the next run works.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_files.h"
#include "config/general_config.h"
#include "config/script.h"
#include "config/staged_import.h"
#include "config/users.h"
#include "platform/clock.h"
#include "platform/io_faults.h"
#include "tests/support/io_faults.h"
#include "tests/support/record_bytes.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

namespace fs = std::filesystem;
using testing::Dos;
using testing::FaultSweep;
using testing::ReadRaw;
using testing::ScratchDir;
using testing::WriteRaw;

// PrepareUsers appends these four lines in order at positions 0 to 3 and then deletes position 1
// (Bob), so the operations below have a deleted slot to reuse.
const char* const kUsers[] = {
    "2:332/200,Ann Example,SECRET,100,100,N,5,1024,N",
    "2:332/201,Bob Example,PW2,10,10,N,1,0,N",
    "2:332/202,Cid Example,PW3,10,10,N,1,0,N",
    "2:332/203,Dan Example,PW4,10,10,N,1,0,N",
};

// USERS.KTB with four users, the second one deleted.
void PrepareUsers(const std::string& dir) {
  UserList users(dir);
  for (const char* line : kUsers) {
    // Each line is parsed into a record reset to defaults, so fields from the previous user do not
    // carry over.
    users.SetDefaults();
    ASSERT_EQ(users.ParseUserLine(line), 0) << line;
    ASSERT_GE(users.AppendRecord(), 0);
  }
  ASSERT_EQ(users.ReadRecord(1), 0);
  users.MarkDeleted();
  ASSERT_EQ(users.WriteRecord(1), 0);
}

// What the file says: its header and counted records, and whether every live record is
// found by its lookup texts (on a copy: opening rebuilds a missing index).
std::string ObserveList(const std::string& dir, const char* name) {
  const std::string data = ReadRaw(dir + "/" + name);
  // The header is 34 bytes; the record size is the 16-bit value at offset 30 and the record count
  // the one at offset 32.
  if (data.size() < 34) return "no header";
  const size_t size = testing::U16At(data, 30);
  const size_t count = testing::U16At(data, 32);
  // Only the header and the counted records go into the observation, so bytes past the last
  // counted record do not make the before and after states differ.
  std::string out = "records " + std::to_string(count) + " of " + std::to_string(size) + "\n" +
                    data.substr(0, std::min(data.size(), 34 + count * size)) + "\n";
  ScratchDir copy(ScratchDir::Where::kMemory);
  // Observing from an in-memory copy keeps a rebuilt index out of the swept directory, so
  // observing leaves the state it describes unchanged.
  fs::copy(dir, copy.path(), fs::copy_options::recursive);
  UserList users(copy.path());
  for (int pos = 0; pos < users.count(); ++pos) {
    if (users.ReadRecord(pos) != 0) {
      out += "unreadable " + std::to_string(pos) + "\n";
      continue;
    }
    if (users.IsDeleted()) continue;
    const std::string name1 = users.record().name, address = users.record().address;
    // A live record counts as found only when the lookup by its name and address returns its own
    // position; any other result is reported as LOST.
    const int found = users.FindByLookups(std::string_view(name1), std::string_view(address));
    out += name1 + (found == pos ? " found\n" : " LOST\n");
  }
  return out;
}

FaultSweep UsersSweep(std::function<bool(UserList&)> operation) {
  FaultSweep sweep;
  sweep.prepare = PrepareUsers;
  sweep.operate = [operation](const std::string& d) {
    UserList users(d);
    // A file that opens as unusable counts as a failed operation, as does a false result from the
    // operation itself.
    return users.usable() && operation(users);
  };
  sweep.observe = [](const std::string& d) { return ObserveList(d, "USERS.KTB"); };
  // After the injected failure, the next run must still be able to add a new user and find it
  // through its lookups.
  sweep.nextRun = [](const std::string& d) {
    UserList users(d);
    users.SetDefaults();
    return users.ParseUserLine("2:332/300,Next Run,PW,1,1,N,1,0,N") == 0 && users.AddRecord() >= 0 &&
           users.FindByLookups(std::string_view("Next Run"), std::string_view("2:332/300")) >= 0;
  };
  return sweep;
}

class RecordFileSweep : public ::testing::TestWithParam<IoFault> {};

TEST_P(RecordFileSweep, ChangingARecordsLookupField) {
  testing::SweepIoFaults(UsersSweep([](UserList& users) {
                           if (users.ReadRecord(2) != 0) return false;
                           users.record().name = "Cid Renamed";
                           return users.WriteRecord(2) == 0;
                         }),
                         GetParam());
}

TEST_P(RecordFileSweep, AppendingARecord) {
  testing::SweepIoFaults(UsersSweep([](UserList& users) {
                           users.SetDefaults();
                           return users.ParseUserLine("2:332/204,Eve Example,PW5,1,1,N,1,0,N") == 0 &&
                                  users.AppendRecord() == 4;
                         }),
                         GetParam());
}

TEST_P(RecordFileSweep, AddingARecordIntoADeletedSlot) {
  testing::SweepIoFaults(UsersSweep([](UserList& users) {
                           users.SetDefaults();
                           return users.ParseUserLine("2:332/204,Eve Example,PW5,1,1,N,1,0,N") == 0 &&
                                  users.AddRecord() == 1;
                         }),
                         GetParam());
}

TEST_P(RecordFileSweep, DeletingARecord) {
  testing::SweepIoFaults(UsersSweep([](UserList& users) {
                           if (users.ReadRecord(3) != 0) return false;
                           users.MarkDeleted();
                           return users.WriteRecord(3) == 0;
                         }),
                         GetParam());
}

TEST_P(RecordFileSweep, Compacting) {
  testing::SweepIoFaults(UsersSweep([](UserList& users) {
                           users.Compact();
                           // With Bob dropped, three records remain and Dan moves from position 3
                           // to 2, where the name lookup must find him.
                           return users.count() == 3 &&
                                  users.FindByLookup1(std::string_view("Dan Example")) == 2;
                         }),
                         GetParam());
}

TEST_P(RecordFileSweep, ConvertingAnOlderRecordSize) {
  FaultSweep sweep;
  // A USERS.KTB of an older version: records of 800 bytes.
  sweep.prepare = [](const std::string& d) {
    // The header states 800-byte records. The operation is only opening the file, so the sweep
    // interrupts whatever rewriting that opening does.
    std::string data = testing::RecordFileHeader("USERS.KTB", 800, 2);
    for (const char* name : {"Ann Example", "Bob Example"})
      data += testing::RecordBytes(800).Text(0, "2:332/200").Text(25, name).U8(88, 'N').str();
    WriteRaw(d + "/USERS.KTB", data);
  };
  sweep.operate = [](const std::string& d) {
    UserList users(d);
    return users.usable();
  };
  sweep.observe = [](const std::string& d) { return ObserveList(d, "USERS.KTB"); };
  testing::SweepIoFaults(sweep, GetParam());
}

TEST_P(RecordFileSweep, ChangingASetting) {
  FaultSweep sweep;
  sweep.prepare = [](const std::string& d) {
    GeneralList general(d + "/GENERAL.KTB");
    ASSERT_EQ(general.ApplySettingLine("Sysop Old Sysop"), 0);
  };
  sweep.operate = [](const std::string& d) {
    GeneralList general(d + "/GENERAL.KTB");
    // The stored settings are read before the line is applied to them.
    general.ReadRecord(0);
    return general.ApplySettingLine("Sysop New Sysop") == 0;
  };
  // GENERAL.KTB and GENERAL.KTX are observed together, so they must read as old or as new as a
  // pair.
  sweep.observe = [](const std::string& d) { return ReadRaw(d + "/GENERAL.KTB") + "\n" + ReadRaw(d + "/GENERAL.KTX"); };
  testing::SweepIoFaults(sweep, GetParam());
}

// The configuration as the next run sees it: the export of a copy of the node (whose
// opening finishes or discards an import left halfway).
std::string ObserveConfiguration(const std::string& dir) {
  ScratchDir copy(ScratchDir::Where::kMemory);
  fs::copy(dir, copy.path(), fs::copy_options::recursive);
  std::string exported;
  {
    ConfigFiles files(copy.path());
    if (ExportConfiguration(files, copy / "seen.cfg", ScriptOutput{}) != 0) return "cannot export";
    exported = ReadRaw(copy / "seen.cfg");
  }
  // Every sweep step has a directory of its own: the paths are compared without it.
  for (const std::string& path : {copy.path(), dir})
    for (size_t at; (at = exported.find(path)) != std::string::npos;) exported.replace(at, path.size(), "<node>");
  // A staging directory that survives opening is reported, so a step that leaves one cannot match
  // the clean before or after state.
  return exported + (fs::exists(copy / std::string(kImportStagingName)) ? "staging left\n" : "");
}

std::vector<std::string> Script(const std::string& dir, const char* sysop, const char* user, const char* area) {
  // The two scripts share every line except the sysop, the one user and the one file area, so a
  // mixed import shows as an export that matches neither.
  return {"Address 2:332/100",
          std::string("Sysop ") + sysop,
          "MailPath " + dir + "/mail",
          "FilesIn " + dir + "/in",
          "FilesOut " + dir + "/out",
          "ShellPack sh -c",
          "ShellUnPack sh",
          "Files 20 N",
          user,
          "%FILES,100",
          area,
          "@2:332/200,LINKPW,N",
          "#unz,unzip %f,Unpack,Y,100,N",
          "!info,INFO.TXT,About us,10,N",
          "?FILEFIND,S," + dir + "/echo,0"};
}

TEST_P(RecordFileSweep, ImportingAConfiguration) {
  // A fixed clock keeps any time written by the import the same in every sweep step; the real
  // clock is put back at the end.
  SetClock([] { return std::time_t{1700000000}; });
  FaultSweep sweep;
  sweep.prepare = [](const std::string& d) {
    for (const char* sub : {"mail", "in", "out", "files", "docs"}) testing::MakeDirRaw(d + "/" + sub);
    WriteRaw(d + "/old.cfg", Dos(Script(d, "Old Sysop", "2:332/200,Ann Example,SECRET,100,100,N,5,1024,N",
                                        ("$FILES," + d + "/files,Old files,0,N,I,0").c_str())));
    WriteRaw(d + "/new.cfg", Dos(Script(d, "New Sysop", "2:332/201,Bob Example,PW2,10,10,N,1,0,N",
                                        ("$DOCS," + d + "/docs,New docs,10,N,I,D").c_str())));
    ConfigFiles files(d);
    // The old configuration is imported during preparation, so the swept import replaces one full
    // configuration with another.
    ASSERT_EQ(ImportConfiguration(files, d + "/old.cfg", ScriptOutput{}), kImportOk);
  };
  sweep.operate = [](const std::string& d) {
    ConfigFiles files(d);
    return ImportConfiguration(files, d + "/new.cfg", ScriptOutput{}) == kImportOk;
  };
  sweep.observe = ObserveConfiguration;
  sweep.nextRun = [](const std::string& d) {
    ConfigFiles files(d);
    // The next run must see the new configuration and no leftover staging directory.
    return files.users().FindByLookup1(std::string_view("Bob Example")) >= 0 &&
           files.general().record().Sysop == "New Sysop" && !fs::exists(d + "/" + std::string(kImportStagingName));
  };
  testing::SweepIoFaults(sweep, GetParam());
  SetClock(nullptr);
}

// Every IoFault kind from SweptFaults runs every sweep above, with test names from FaultParamName.
INSTANTIATE_TEST_SUITE_P(Faults, RecordFileSweep, testing::SweptFaults(), testing::FaultParamName);

}  // namespace
}  // namespace ktb

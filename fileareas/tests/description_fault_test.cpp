// Crash safety of a description list: every write, fsync and rename of a change and of the
// backup written before it is made to fail in turn (whole, and for writes half stored).
// FILES.BBS then reads as before or as after the change, the backup (when there is one)
// holds the list as it was, and the next run makes the change.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fileareas/descriptions.h"
#include "platform/io_faults.h"
#include "tests/support/io_faults.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::Dos;
using testing::FaultSweep;
using testing::ReadRaw;

const DescriptionStyle kLora = DeriveDescriptionStyle('Y', "[  0]", '>', 31);

const std::string& Listed() {
  static const std::string bytes = Dos({"A.ZIP        [  1] First file", "                               >its second line",
                                        " @=>", "B.ZIP        [  4] Second file"});
  return bytes;
}
// The list as another program left it: with an end-of-file mark.
std::string Original() { return Listed() + "\x1a"; }

FaultSweep DescriptionSweep(std::function<int(DescriptionList&)> change) {
  FaultSweep sweep;
  sweep.prepare = [](const std::string& dir) { testing::WriteRaw(dir + "/FILES.BBS", Original()); };
  sweep.operate = [change](const std::string& dir) {
    DescriptionList list;
    return list.OpenDescriptions(dir + "/FILES.BBS", kLora) == 1 && change(list) == DescriptionList::kOk;
  };
  sweep.observe = [](const std::string& dir) { return ReadRaw(dir + "/FILES.BBS"); };
  sweep.nextRun = [](const std::string& dir) {
    // A backup is the whole list as it was before the change (as this program writes it),
    // never a part of it.
    const std::string backup = ReadRaw(BackupPathOf(dir + "/FILES.BBS"));
    EXPECT_TRUE(backup.empty() || backup == Listed()) << backup;
    DescriptionList list;
    return list.OpenDescriptions(dir + "/FILES.BBS", kLora) == 1 &&
           list.PutDescription("NEXT.ZIP", "The next run") == DescriptionList::kOk;
  };
  return sweep;
}

class DescriptionFaultSweep : public ::testing::TestWithParam<IoFault> {};

TEST_P(DescriptionFaultSweep, AddingAnEntry) {
  testing::SweepIoFaults(DescriptionSweep([](DescriptionList& l) { return l.PutDescription("NEW.ZIP", "New|file"); }),
                         GetParam());
}

TEST_P(DescriptionFaultSweep, RemovingAnEntry) {
  testing::SweepIoFaults(DescriptionSweep([](DescriptionList& l) { return l.RemoveDescription("a.zip"); }),
                         GetParam());
}

INSTANTIATE_TEST_SUITE_P(Faults, DescriptionFaultSweep, testing::SweptFaults(), testing::FaultParamName);

}  // namespace
}  // namespace ktb

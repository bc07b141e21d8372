// Crash safety of an outgoing TIC: every write, fsync and rename of writing it into
// FilesOut is made to fail in turn (whole, and for writes half stored). The directory
// then holds no TIC or the whole one, never a part, and the next run writes it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fileecho/forward.h"
#include "fileecho/tic_file.h"
#include "platform/io_faults.h"
#include "tests/support/io_faults.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::FaultSweep;

TicFile OutgoingTic() {
  TicFile tic(2, "GMT+1");
  tic.area = "FILES";
  tic.file = "GOOD.ZIP";
  tic.description = "The good file";
  tic.crc = 0xCBF43926;
  tic.size = 9;
  ParseAddress(tic.origin, "2:332/200");
  ParseAddress(tic.from, "2:332/100");
  tic.password = "SECRET";
  tic.paths = {"2:332/200 788227200 Sat Dec 24 00:00:00 1994"};
  return tic;
}

// The TICs of the directory by content: their names come from the run's counter.
std::string TicContents(const std::string& dir) {
  std::multiset<std::string> contents;
  for (const auto& [name, bytes] : testing::Tree(dir)) contents.insert(name.find(".TIC") != std::string::npos ? bytes : "other " + name);
  std::string out;
  for (const std::string& c : contents) out += c + "\n--\n";
  return out;
}

class TicFaultSweep : public ::testing::TestWithParam<IoFault> {};

TEST_P(TicFaultSweep, WritingAnOutgoingTic) {
  FaultSweep sweep;
  sweep.prepare = [](const std::string& dir) { testing::MakeDirRaw(dir + "/out"); };
  sweep.operate = [](const std::string& dir) {
    return !WriteOutgoingTic(OutgoingTic(), false, dir + "/out", "2:332/100").empty();
  };
  sweep.observe = [](const std::string& dir) { return TicContents(dir + "/out"); };
  SweepIoFaults(sweep, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Faults, TicFaultSweep, testing::SweptFaults(), testing::FaultParamName);

}  // namespace
}  // namespace ktb

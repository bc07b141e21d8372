// Crash safety of a flow line: every write of queueing a file to a flow file that already
// holds a line and an end-of-file mark is made to fail in turn (whole, and half stored).
// The mailer then reads the flow file as before or as after, never half a line (a cut
// path names another file), and the next run queues the file.
#include <gtest/gtest.h>

#include <string>

#include "outbound/outbound.h"
#include "outbound/tests/outbound_fixture.h"
#include "platform/io_faults.h"
#include "tests/support/io_faults.h"

namespace ktb {
namespace {

using namespace testing;

const address kOwn = Addr(2, 332, 100);
const address kDest = Addr(2, 332, 200);

class FlowFaultSweep : public ::testing::TestWithParam<IoFault> {};

TEST_P(FlowFaultSweep, AppendingAFlowLine) {
  FaultSweep sweep;
  sweep.prepare = [](const std::string& dir) {
    MakeDirRaw(dir + "/out");
    WriteRaw(dir + "/out/014c00c8.flo", "^/files/first.zip\r\n\x1a");
  };
  sweep.operate = [](const std::string& dir) {
    BinkleyOutbound out(dir + "/out", kOwn);
    return out.Queue(kDest, "/files/a-long-name-of-a-file.zip", FIL, 0);
  };
  sweep.observe = [](const std::string& dir) { return ReadRaw(dir + "/out/014c00c8.flo"); };
  sweep.nextRun = [](const std::string& dir) {
    BinkleyOutbound out(dir + "/out", kOwn);
    return out.Queue(kDest, "/files/next.zip", FIL | CRA, 0);
  };
  SweepIoFaults(sweep, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Faults, FlowFaultSweep, testing::SweptFaults(), testing::FaultParamName);

}  // namespace
}  // namespace ktb

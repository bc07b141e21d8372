// Fault injection for the tests (platform/io_faults.h): a plan that counts the platform
// layer's write, fsync and rename steps and fails one of them, and the sweep that runs an
// operation once per step with that step failing. Unlike the rest of tests/support this
// drives the code under test: it is the test side of the platform's one fault seam.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/io_faults.h"
#include "tests/support/scratch.h"

namespace ktb::testing {

// While it lives, counts the steps and fails the Nth (the first step is 1); 0 only counts.
// One plan at a time.
class FailingStep {
 public:
  explicit FailingStep(uint64_t n = 0, IoFault fault = IoFault::kFail) {
    State() = PlanState{n, fault, 0, false, {}, IoStep::kWrite};
    SetIoStepCheck(&FailingStep::Check);
  }
  ~FailingStep() { SetIoStepCheck(nullptr); }
  FailingStep(const FailingStep&) = delete;
  FailingStep& operator=(const FailingStep&) = delete;

  uint64_t steps() const { return State().counted; }
  bool fired() const { return State().fired; }
  // The step that failed, for messages.
  std::string failed() const {
    static const char* const kNames[] = {"write", "fsync", "rename"};
    return std::string(kNames[static_cast<int>(State().failedStep)]) + " of " + State().failedPath;
  }

 private:
  struct PlanState {
    uint64_t failAt;
    IoFault fault;
    uint64_t counted;
    bool fired;
    std::string failedPath;
    IoStep failedStep;
  };
  static PlanState& State() {
    static PlanState state{};
    return state;
  }
  static IoFault Check(IoStep step, std::string_view path) {
    PlanState& s = State();
    if (++s.counted != s.failAt) return IoFault::kNone;
    s.fired = true;
    s.failedPath = std::string(path);
    s.failedStep = step;
    return s.fault;
  }
};

// The faults every sweep runs with, and their names in the test names.
inline auto SweptFaults() { return ::testing::Values(IoFault::kFail, IoFault::kTear); }
inline std::string FaultName(IoFault fault) { return fault == IoFault::kFail ? "Fail" : "Tear"; }
inline std::string FaultParamName(const ::testing::TestParamInfo<IoFault>& info) { return FaultName(info.param); }

// One operation to sweep. Every function gets the path of a fresh scratch directory.
struct FaultSweep {
  // Makes the state the operation starts from.
  std::function<void(const std::string& dir)> prepare;
  // The operation; true when it reports success.
  std::function<bool(const std::string& dir)> operate;
  // What the files say to a reader (a peer, the next run): equal texts for equal states.
  // It may only read.
  std::function<std::string(const std::string& dir)> observe;
  // After a failure (and the operation done again where it left the files as before):
  // the next run works on the files. Optional.
  std::function<bool(const std::string& dir)> nextRun;
};

// Hidden files and *.$$$ work files: what a write that was cut short may leave behind.
inline std::set<std::string> Leftovers(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& [rel, content] : Tree(dir)) {
    std::string name = rel;
    if (!name.empty() && name.back() == '/') name.pop_back();  // a directory
    name = name.substr(name.find_last_of('/') + 1);
    if (name.empty()) continue;
    if (name[0] == '.' || (name.size() > 4 && name.compare(name.size() - 4, 4, ".$$$") == 0)) out.insert(rel);
  }
  return out;
}

// Runs the operation once to count its steps, then once for each step with that step
// failing (fault: the whole step, or for writes the first half stored). After every
// failure the files read as before the operation or as after it; the operation reported
// success only when they read as after; nothing half-written is left behind; and the next
// run works (the operation done again where the files were as before gives the after
// state). Returns the number of steps swept.
inline uint64_t SweepIoFaults(const FaultSweep& sweep, IoFault fault = IoFault::kFail) {
  std::string before, after;
  uint64_t steps = 0;
  {
    ScratchDir dir(ScratchDir::Where::kMemory);
    sweep.prepare(dir.path());
    before = sweep.observe(dir.path());
    const std::set<std::string> leftBefore = Leftovers(dir.path());
    {
      FailingStep count;
      EXPECT_TRUE(sweep.operate(dir.path())) << "the operation fails without a fault";
      steps = count.steps();
    }
    after = sweep.observe(dir.path());
    EXPECT_NE(before, after) << "the operation changes nothing a reader sees";
    EXPECT_EQ(Leftovers(dir.path()), leftBefore);
  }
  EXPECT_GT(steps, 0u) << "the operation writes nothing";
  for (uint64_t n = 1; n <= steps; ++n) {
    ScratchDir dir(ScratchDir::Where::kMemory);
    sweep.prepare(dir.path());
    const std::set<std::string> leftBefore = Leftovers(dir.path());
    bool reported = false;
    std::string failed;
    {
      FailingStep plan(n, fault);
      reported = sweep.operate(dir.path());
      failed = plan.fired() ? plan.failed() : "nothing (the step was never reached)";
    }
    const std::string seen = sweep.observe(dir.path());
    const std::string where = "with step " + std::to_string(n) + " of " + std::to_string(steps) +
                              " failing: " + failed;
    const bool asBefore = seen == before;
    const bool asAfter = seen == after;
    EXPECT_TRUE(asBefore || asAfter) << "half-written " << where << "\nbefore:\n"
                                     << before << "\nafter:\n" << after << "\nseen:\n" << seen;
    if (reported) {
      EXPECT_TRUE(asAfter) << "reported success " << where;
    }
    EXPECT_EQ(Leftovers(dir.path()), leftBefore) << where;
    if (asBefore) {
      EXPECT_TRUE(sweep.operate(dir.path())) << "the next run fails " << where;
      EXPECT_EQ(sweep.observe(dir.path()), after) << "the next run " << where;
    }
    if (sweep.nextRun) {
      EXPECT_TRUE(sweep.nextRun(dir.path())) << "the next run fails " << where;
    }
    if (::testing::Test::HasFailure()) break;  // one failing step tells enough
  }
  return steps;
}

}  // namespace ktb::testing

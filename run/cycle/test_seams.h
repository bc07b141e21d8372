// Hooks for the end-to-end tests, compiled only into test builds (KTB_TEST_SEAMS). The
// environment variable KTB_TEST_SEAM holds comma-separated words:
//   message-written  the run wrote a message (the Rescan semaphore is due)
//   fatal=K:N        FatalError of kind K, number N right after start-up
//   throw            an exception right after start-up (a fault inside an activity)
//   hold=S           the run keeps the node directory S seconds longer
//   lockwait=S       a second run waits S seconds for the node directory
#pragma once

namespace ktb {

struct RunState;

struct TestSeams {
  bool messageWritten = false;
  int fatalKind = -1;
  int fatalNumber = 0;
  bool throwFault = false;
  int holdSeconds = 0;
  int lockWaitSeconds = -1;
};

// Empty in a release build.
TestSeams ReadTestSeams();
// After start-up: raises the FatalError or the exception, marks the message, holds the
// directory.
void ApplyTestSeams(const TestSeams& seams, RunState& state);

}  // namespace ktb

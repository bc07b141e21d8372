// A scratch node for the screens of ktbsetup: the current directory while it lives, with
// the main address 2:332/100 in GENERAL.KTB, and a memory screen on which a dialog runs
// with scripted keys. Each step runs when the dialog waits for a key and none is queued
// (after an alert dropped the keys typed ahead, for example); it may look at the screen
// and type the next keys.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "config/general_config.h"
#include "setup/setup_files.h"
#include "setup/tests/screen_keys.h"
#include "setup/ui.h"
#include "tests/support/record_bytes.h"

namespace ktb::setup_test {

using Step = std::function<void(WatchedScreen&)>;

inline Step Keys(std::vector<Key> keys) {
  return [keys = std::move(keys)](WatchedScreen& s) {
    for (const Key& k : keys) Type(s, {k});
  };
}

// Writes GENERAL.KTB of the current directory with its defaults and the main address.
inline void WriteMainAddress(const std::string& address = "2:332/100") {
  GeneralList general;
  SetGeneralDefaults(general.record());
  general.record().Address = address;
  ASSERT_EQ(general.WriteRecord(0), 0);
}

class SetupNode : public ::testing::Test {
 protected:
  SetupNode() { WriteMainAddress(); }

  // Opens the node's files and runs the dialog with the steps; the files are closed
  // (complete) when it returns. Every step must have been reached.
  void Run(std::vector<Step> steps, const std::function<void(Ui&, SetupFiles&)>& dialog) {
    std::deque<Step> queue(steps.begin(), steps.end());
    screen_.onWait = [&queue](WatchedScreen& s) {
      if (queue.empty()) return;  // nothing more typed: the dialog ends with InputEnded
      Step step = std::move(queue.front());
      queue.pop_front();
      step(s);
    };
    {
      SetupFiles files;
      Ui ui(screen_, ColorScheme::Colour());
      try {
        dialog(ui, files);
      } catch (...) {
        screen_.onWait = nullptr;
        throw;
      }
    }
    screen_.onWait = nullptr;
    EXPECT_TRUE(queue.empty()) << queue.size() << " steps not reached";
  }

  // A step that keeps what a screen row shows, then types.
  static Step Look(std::string& row, int rowNumber, std::vector<Key> then) {
    return [&row, rowNumber, then = std::move(then)](WatchedScreen& s) {
      row = s.RowText(rowNumber);
      for (const Key& k : then) Type(s, {k});
    };
  }

  testing::ScratchCwd node_;
  WatchedScreen screen_;
};

}  // namespace ktb::setup_test

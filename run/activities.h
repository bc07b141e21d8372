// The activities of a run that other subsystems provide. The run driver keeps the order
// and the conditions; each activity that exists fills its slot here. An empty slot is an
// activity that is not part of this program: its step is left out, nothing stands in.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "config/script.h"

namespace ktb {

struct RunState;

struct RunActivities {
  std::function<void(RunState&)> openNetmail;   // fatal when the base cannot be opened
  std::function<void(RunState&)> purgePackets;  // shell packets older than 15 days
  std::function<void(RunState&)> netmailScan;   // fills the message list
  std::function<void(RunState&)> newRoute;      // hatch requests
  std::function<int(RunState&)> oldTicPurge;    // returns the number of .TIC files deleted
  std::function<void(RunState&)> release;       // pre-released files whose date has come
  std::function<void(RunState&)> fileRouter;    // inbound .TIC files
  std::function<void(RunState&)> fileTrack;
  std::function<bool(RunState&)> hasFileTrackRecords;  // FTRACK.KTB holds a record
  std::function<bool(RunState&)> hasReleaseRecords;    // FRELEASE.KTB holds a record
  std::function<void(RunState&, int record)> infoNet;  // one InfoNet area
  std::function<void(RunState&)> messageLoop;
  std::function<void(RunState&)> autoPack;        // shell packets to area administrators
};

// Utility words that other subsystems provide (the file-echo listings and ROUTE). Words
// without a function are unknown to the utility command line.
struct UtilityWords {
  std::function<void(RunState&, const ScriptOutput&)> track;
  std::function<void(RunState&, const ScriptOutput&)> release;
  std::function<void(RunState&, const std::vector<std::string>& args, const ScriptOutput&)> route;
};

// What this program has: the activities and utility words built so far.
RunActivities BuiltActivities();
UtilityWords BuiltUtilityWords();

}  // namespace ktb

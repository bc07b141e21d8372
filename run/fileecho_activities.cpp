// The file echo's steps of a run: the purge of old outgoing TICs and the FileRouter, and
// the tests whether the pre-release and FileTrack lists hold records.
#include "config/config_files.h"
#include "fileecho/file_router.h"
#include "run/activities.h"
#include "run/run_state.h"

namespace ktb {

void AddFileEchoActivities(RunActivities& activities) {
  activities.oldTicPurge = [](RunState& state) { return PurgeOldTics(*state.config, state.settings); };
  activities.fileRouter = [](RunState& state) {
    RunFileRouter(*state.config, state.settings, state.mail);
  };
  activities.hasReleaseRecords = [](RunState& state) {
    return state.config->release().RecordCount() > 0;
  };
  activities.hasFileTrackRecords = [](RunState& state) {
    return state.config->fileTrack().RecordCount() > 0;
  };
}

}  // namespace ktb

// The file echo's steps of a run: NewRoute, the purge of old outgoing TICs, the
// pre-release, the FileRouter and FileTrack, and the tests whether the pre-release and
// FileTrack lists hold records.
#include "config/config_files.h"
#include "fileecho/file_router.h"
#include "fileecho/new_route.h"
#include "fileecho/release.h"
#include "fileecho/track.h"
#include "run/activities.h"
#include "run/run_state.h"

namespace ktb {

void AddFileEchoActivities(RunActivities& activities) {
  activities.newRoute = [](RunState& state) { NewRoute(*state.config, state.settings, state.mail); };
  activities.oldTicPurge = [](RunState& state) { return PurgeOldTics(*state.config, state.settings); };
  activities.release = [](RunState& state) { ReleaseFiles(*state.config, state.settings); };
  activities.fileRouter = [](RunState& state) {
    RunFileRouter(*state.config, state.settings, state.mail);
  };
  activities.fileTrack = [](RunState& state) { RunFileTrack(*state.config, state.settings, state.mail); };
  activities.hasReleaseRecords = [](RunState& state) {
    return state.config->release().RecordCount() > 0;
  };
  activities.hasFileTrackRecords = [](RunState& state) {
    return state.config->fileTrack().RecordCount() > 0;
  };
}

}  // namespace ktb

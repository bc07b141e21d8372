// The pre-release: files that the FileRouter held back in FilesRel (FRELEASE.KTB) are
// moved into their areas once their release date has come.
#pragma once

#include <cstdint>

namespace ktb {

class ConfigFiles;
struct RunSettings;

// Works off FRELEASE.KTB against the current time (seconds since 1970, the TIC's Release
// convention). A record whose file has left FilesRel, or whose area is gone, is dropped;
// one whose time is later than now waits. A due file is moved into its area with its
// description first; only then are the files it replaces deleted (never the new one), the
// record dropped and the file queued for announcement. A move that fails keeps the record
// for the next run. The list is compacted at the end.
void ReleaseFiles(ConfigFiles& config, const RunSettings& settings);

}  // namespace ktb

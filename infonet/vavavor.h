// VavaVor: the files queued in INFANN.KTB for one InfoNet area, announced there in
// echomail messages to "All", framed by the area's .HDR and .FTR templates. A queue entry
// is marked done only after the message that announces it was stored, so a failed write
// leaves it for the next run.
#pragma once

#include <string_view>

namespace ktb {

class ConfigFiles;
class MessageBase;
struct RunMail;
struct RunSettings;

// The text passes this many characters: the message is posted and the next one begun.
constexpr size_t kAnnounceSplit = 7500;

// Announces the queued files of the InfoNet area of that name into its base (open as
// echomail). Entries for InfoNet areas that no longer exist are marked done on the way.
// True when at least one message was posted.
bool AnnounceArea(ConfigFiles& config, const RunSettings& settings, RunMail& mail, MessageBase& base,
                  std::string_view name);

}  // namespace ktb

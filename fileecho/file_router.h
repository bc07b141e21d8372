// The FileRouter: the *.TIC files that arrived in FilesIn are checked, their files
// imported into their areas (or held back in FilesRel until their release date) with
// their descriptions, recorded against duplicates, queued for announcement and sent on
// to the area's other links. Rejected TICs go to FilesBad.
#pragma once

#include <string>
#include <string_view>

namespace ktb {

class ConfigFiles;
struct RunMail;
struct RunSettings;

// Deletes the *.TIC files in FilesOut older than RouteDays days (by the 30-days-a-month,
// 365-days-a-year count of today's and the file's dates); nothing when RouteDays is 0.
// Returns the number deleted.
int PurgeOldTics(ConfigFiles& config, const RunSettings& settings);

// Days between a file date and today, counting 30 days per month and 365 per year.
int AgeInDays(int day, int month, int year, int todayDay, int todayMonth, int todayYear);

// Processes every *.TIC of FilesIn, in listing order; empty ones are left alone. The
// inbound files imported are deleted once the last TIC is done (one file may be announced
// by several TICs).
void RunFileRouter(ConfigFiles& config, const RunSettings& settings, RunMail& mail);

// The log form of a presented TIC password: never the password itself.
std::string MaskedPassword(std::string_view password);

}  // namespace ktb

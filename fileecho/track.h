// FileTrack: the files requested from other nodes (FTRACK.KTB, written by the Request and
// FReq commands) are moved from FilesIn into the area the request named once they have
// arrived, and the requester is told by netmail.
#pragma once

#include <string_view>

namespace ktb {

class ConfigFiles;
struct RunMail;
struct RunSettings;

// SendTrackReport results.
constexpr int kTrackReceived = 0;
constexpr int kTrackNoArea = 1;
constexpr int kTrackCopyError = 2;

// Works off FTRACK.KTB: a request older than FTrackDays days (by the 30-days-a-month,
// 365-days-a-year count) is dropped, but a file of it that has arrived is still handled
// this once. An arrived file goes into the request's area with the request's description
// (it stays in FilesIn when the request names no area, or when the area's directory is
// FilesIn itself); the record is dropped and the requester told. The list is compacted at
// the end.
void RunFileTrack(ConfigFiles& config, const RunSettings& settings, RunMail& mail);

// The netmail "KTB's FileTrack" to the requester: the file received, and an error line for
// kTrackNoArea and kTrackCopyError. The message flags of the user with that name and address
// apply. False (and logged) when the netmail base refuses the message.
bool SendTrackReport(ConfigFiles& config, RunMail& mail, std::string_view addressText,
                     std::string_view name, std::string_view fileName, int result);

}  // namespace ktb

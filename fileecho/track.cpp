/*
 * Works off the FileTrack list one record at a time: each live record is checked for age and for
 * its file having arrived in FilesIn, an arrived file is placed into the named area with a
 * description, its record is marked deleted, and a netmail report goes to the requester. The
 * list's loaded record is shared state: ReadRecord loads it, record() copies it, and MarkDeleted
 * and WriteRecord act on whatever was loaded last. Deleted records stay in place during the loop,
 * so positions remain valid until the single Compact at the end.
 */
#include "fileecho/track.h"

#include <optional>
#include <string>

#include "config/address.h"
#include "config/config_files.h"
#include "config/datestamp.h"
#include "config/files.h"
#include "config/record_fields.h"
#include "fileareas/descriptions.h"
#include "fileareas/file_ops.h"
#include "fileecho/file_router.h"
#include "fileecho/place_file.h"
#include "fileecho/tic_file.h"
#include "log/console.h"
#include "log/log.h"
#include "msgbase/attributes.h"
#include "outbound/run_mail.h"
#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/path.h"
#include "runshare/robot_message.h"
#include "runshare/run_settings.h"

namespace ktb {
namespace {

constexpr std::string_view kTrackSubject = "KTB's FileTrack";

// Precondition: the list must still hold the record read from position, since MarkDeleted works on
// the loaded record.
void DropRecord(TrackList& list, int position) {
  list.MarkDeleted();
  list.WriteRecord(position);
}

// Strictly older than days: with days 30, a request 30 days old is kept and one 31 days old is
// dropped.
bool Expired(const TrackRecord& rec, const DateStamp& today, int days) {
  const DateStamp d = DateStampParse(rec.date);
  return AgeInDays(d.day, d.month, d.year, today.day, today.month, today.year) > days;
}

// The arrived file in FilesIn, or std::nullopt.
std::optional<std::string> ArrivedFile(const GeneralConfig& g, const std::string& name) {
  // An empty FilesIn or a name that fails IsPlainFileName (empty, "..", one with a separator) ends
  // the search before any path is built.
  if (g.FilesIn.empty() || !IsPlainFileName(name)) return std::nullopt;
  std::optional<std::string> path = ResolveExisting(JoinPath(ToSlashes(g.FilesIn), name));
  if (!path || PathKind(*path) != 1) return std::nullopt;
  return path;
}

// Puts the file into the area with the request's description; the result for the report.
int MoveIntoArea(ConfigFiles& config, const RunSettings& settings, const TrackRecord& rec,
                 const std::string& path) {
  LogLine(FormatText("FileTrack: moving file %s to area %s", rec.fileName.c_str(), rec.area.c_str()));
  // A negative result means not found; the file then stays in FilesIn. A found area becomes the
  // list's current record, read on the next line.
  if (config.areas().FindByLookup1(rec.area) < 0) {
    LogLine(FormatText("FileTrack: can't find area '%s' !", rec.area.c_str()));
    return kTrackNoArea;
  }
  const AreaRecord& area = config.areas().record();
  // Decided by file identity: FilesIn typed otherwise than the area's path (case, a link)
  // is still the same directory, and the file is never copied onto itself and deleted.
  std::string placed;
  const int copied = PlaceFile(path, area.path, BaseName(path), placed);
  if (copied < 0) {
    LogLine("FileTrack: Copy ERROR !");
    return kTrackCopyError;
  }
  // With kCopySameFile the placed file is the arrived file itself, so removing it would lose the
  // file.
  if (copied != kCopySameFile) RemoveFile(path);
  DescriptionList list;
  const std::string listPath = JoinPath(DirPart(placed), settings.fileAreas.listName);
  // A description failure is only logged; the result stays kTrackReceived because the file is
  // already in the area.
  if (list.OpenDescriptions(listPath, settings.fileAreas.style) < 0 ||
      list.PutDescription(BaseName(placed), rec.description) < 0)
    LogLine(FormatText("FileTrack: can't describe %s in '%s' !", rec.fileName.c_str(), listPath.c_str()));
  return kTrackReceived;
}

void HandleArrived(ConfigFiles& config, const RunSettings& settings, RunMail& mail, int position,
                   const TrackRecord& rec, const std::string& path) {
  const std::string line = FormatText("FileTrack: file %s requested by %s (%s)", rec.fileName.c_str(),
                                      rec.name.c_str(), rec.address.c_str());
  ConsoleLine(kConsoleMain, line);
  LogLine(line);
  // Without an area the file stays in FilesIn and is reported as received.
  const int result = rec.area.empty() ? kTrackReceived : MoveIntoArea(config, settings, rec, path);
  TrackList& list = config.fileTrack();
  // The work above may have left another record loaded, so the position is read again before it is
  // marked; if that read fails the record stays, but the report is still sent.
  if (list.ReadRecord(position) == 0) DropRecord(list, position);
  SendTrackReport(config, mail, rec.address, rec.name, rec.fileName, result);
}

}  // namespace

void RunFileTrack(ConfigFiles& config, const RunSettings& settings, RunMail& mail) {
  TrackList& list = config.fileTrack();
  const GeneralConfig& g = config.general().record();
  // Taken once; records are only marked, never removed, inside the loop.
  const int count = list.RecordCount();
  for (int i = 0; i < count; ++i) {
    if (list.ReadRecord(i) < 0 || list.IsDeleted()) continue;
    // A copy, because later reads replace the list's loaded record.
    const TrackRecord rec = list.record();
    // No continue: an expired request whose file has arrived is still handled this once, and
    // HandleArrived drops it again.
    if (Expired(rec, settings.today, g.FTrackDays)) DropRecord(list, i);
    const std::optional<std::string> path = ArrivedFile(g, rec.fileName);
    if (path) HandleArrived(config, settings, mail, i, rec, *path);
  }
  list.Compact();
}

bool SendTrackReport(ConfigFiles& config, RunMail& mail, std::string_view addressText,
                     std::string_view name, std::string_view fileName, int result) {
  GeneralList& general = config.general();
  RobotMessage m;
  m.to = std::string(name);
  // An address written without a zone takes the zone of the main address.
  ParseAddressWithZone(m.destination, addressText, mail.mainAddress.zone);
  m.subject = std::string(kTrackSubject);
  m.attributes = kMsgPrivate | kMsgLocal;
  UserList& users = config.users();
  // The user's flag letters are applied on top of private and local; the K and X settings below
  // are added after them.
  if (users.FindByLookups(name, addressText) >= 0)
    ParseMsgFlagLetters(users.record().msgFlags, m.attributes, m.extFlags);
  if (MsgAttrHas(general, 'K')) m.attributes |= kMsgKillSent;
  if (MsgAttrHas(general, 'X')) m.extFlags |= kExtXma;
  m.text = FormatText("\r Received file: %s\r", ToUpperAscii(fileName).c_str());
  if (result == kTrackNoArea) m.text += "ERROR: can't find destination area !\r";
  if (result == kTrackCopyError) m.text += "ERROR: copy error !\r";
  if (AppendRobotMessage(mail, general, m)) return true;
  // The views are copied because c_str needs terminated strings.
  const std::string to(name), file(fileName);
  LogLine(FormatText("FileTrack: can't write the report on %s to %s !", file.c_str(), to.c_str()));
  return false;
}

}  // namespace ktb

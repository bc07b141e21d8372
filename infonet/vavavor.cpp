#include "infonet/vavavor.h"

#include <string>
#include <vector>

#include "config/announcements.h"
#include "config/areas.h"
#include "config/config_files.h"
#include "config/files.h"
#include "config/general_config.h"
#include "config/infonet_areas.h"
#include "config/record_fields.h"
#include "config/script.h"
#include "fileareas/descriptions.h"
#include "log/log.h"
#include "msgbase/kludges.h"
#include "msgbase/message.h"
#include "msgbase/message_base.h"
#include "outbound/run_mail.h"
#include "platform/ascii.h"
#include "platform/path.h"
#include "platform/textfile.h"
#include "runshare/run_settings.h"

namespace ktb {

namespace {

constexpr uint16_t kAttrLocal = 0x0100;
constexpr int kDescriptionWidth = 80;
// Template lines arrive in pieces of at most this many characters.
constexpr size_t kTemplatePiece = 99;
// A template stops once fewer characters than this are left in the text.
constexpr size_t kTemplateRoomLeft = 200;
// The text is composed in the work buffer's 8000 characters; what the write adds to an
// echomail text (MSGID, PID and CHRS kludges, the tear line and the origin line) gets
// this much more, so a full text is still stored whole.
constexpr uint32_t kControlLineRoom = 512;

// The pieces a template adds, in order; none when the file is missing.
std::vector<std::string> TemplatePieces(const std::string& programDir, const std::string& name,
                                        std::string_view extension) {
  std::vector<std::string> pieces;
  if (name.empty()) return pieces;
  const std::optional<std::string> path = ResolveExisting(JoinPath(programDir, name + std::string(extension)));
  if (!path) return pieces;
  const std::optional<std::vector<std::string>> lines = ReadTextLines(*path);
  if (!lines) return pieces;
  for (const std::string& line : *lines) {
    size_t at = 0;
    do {
      std::string piece = line.substr(at, kTemplatePiece);
      at += kTemplatePiece;
      const size_t cut = piece.find_first_of("\r\n");
      if (cut != std::string::npos) piece.resize(cut);
      pieces.push_back(std::move(piece));
    } while (at < line.size());
  }
  return pieces;
}

size_t TextLength(const std::vector<std::string>& lines) {
  size_t n = 0;
  for (const std::string& line : lines) n += line.size() + 1;
  return n;
}

// What one queued file adds: an empty line, its "File:" line, its wrapped description.
struct FileBlock {
  std::vector<std::string> lines;
};

class Announcer {
 public:
  Announcer(ConfigFiles& config, const RunSettings& settings, RunMail& mail, MessageBase& base,
            const InfoNetArea& area)
      : config_(config),
        settings_(settings),
        mail_(mail),
        base_(base),
        header_(TemplatePieces(settings.programDir, area.announceTemplate, ".HDR")),
        footer_(TemplatePieces(settings.programDir, area.announceTemplate, ".FTR")),
        footerLength_(TextLength(footer_)) {}

  // Queues the file into the message being built, posting the message first when the
  // file would not leave room for the footer and the control lines.
  void Add(int record, const AnnounceRecord& entry) {
    const FileBlock block = BlockOf(entry);
    if (!pending_.empty() && !Fits(block)) Finish();
    if (pending_.empty()) Start();
    for (const std::string& line : block.lines) AddLine(m_, line, settings_.defaultZone);
    pending_.push_back(record);
    if (m_.text.size() > kAnnounceSplit) Finish();
  }

  // Posts what is being built, if anything.
  void Flush() {
    if (!pending_.empty()) Finish();
  }

  bool posted() const { return posted_; }

 private:
  bool Fits(const FileBlock& block) const {
    const size_t capacity = kWorkTextCapacity - 1;
    return m_.text.size() + TextLength(block.lines) + footerLength_ <= capacity;
  }

  void Start() {
    const GeneralConfig& g = config_.general().record();
    const std::string version(kVersionText);
    m_.Clear();
    m_.textCapacity = kWorkTextCapacity;
    SetField(m_.from, g.Sysop, kFromSize);
    m_.to = "All";
    m_.orig = mail_.mainAddress;
    SetField(m_.subject, FormatText("New files on %s", g.Owner.c_str()), kSubjectSize);
    m_.attributes = kAttrLocal;
    m_.extFlags = 0;
    m_.date = DateStampNow();
    SetField(m_.tearLine, "KTB V" + version, kTearLineSize);
    m_.msgId = MessageId{};
    MessageIdAssign(m_.msgId, mail_.mainAddress);
    SetField(m_.originText, FormatText("KTB V%s working on %s", version.c_str(), g.Owner.c_str()),
             kOriginTextSize);
    SetField(m_.pid, std::string("KTB ") + version.front(), kPidSize);
    AppendTemplate(header_);
  }

  void Finish() {
    const int count = static_cast<int>(pending_.size());
    LogLine(FormatText("VavaVor: Announcing %d new files", count));
    AppendTemplate(footer_);
    m_.textCapacity = kWorkTextCapacity + kControlLineRoom;
    if (base_.AppendMessage(m_)) {
      for (const int record : pending_) MarkDone(record);
      posted_ = true;
      mail_.messageWritten = true;
    } else {
      LogLine(FormatText("  !!! VavaVor: can't write the message, %d files stay queued", count));
    }
    pending_.clear();
  }

  void MarkDone(int record) {
    AnnounceList& queue = config_.announcements();
    if (queue.ReadRecord(record) < 0) return;
    queue.record().state = 'D';
    queue.WriteRecord(record);
  }

  void AppendTemplate(const std::vector<std::string>& pieces) {
    for (const std::string& piece : pieces) {
      AddLine(m_, piece, settings_.defaultZone);
      if (kWorkTextCapacity - m_.text.size() < kTemplateRoomLeft) break;
    }
  }

  FileBlock BlockOf(const AnnounceRecord& entry) {
    FileBlock block;
    std::string areaDir;
    AreaList& areas = config_.areas();
    // A file name from the queue names one file inside its area, nothing else.
    const bool plainName = IsSafeComponent(entry.fileName) && !HasWildcard(entry.fileName);
    if (plainName && areas.FindByLookup1(entry.areaTag) >= 0) {
      areaDir = StripTrailingSeparators(ToSlashes(areas.record().path));
    }
    const long kb = areaDir.empty() ? 0 : static_cast<long>(FilesKilobytes(JoinPath(areaDir, entry.fileName)));
    block.lines.emplace_back();
    block.lines.push_back(FormatText("File: %-13s %5ldKb Area: %s", entry.fileName.c_str(), kb,
                                     entry.areaTag.c_str()));
    if (areaDir.empty()) return block;
    const DescriptionList& list = ListOf(JoinPath(areaDir, settings_.fileAreas.listName));
    const DescriptionEntry* found = list.FindEntry(entry.fileName);
    if (found == nullptr) return block;
    DescriptionEntry wrapped = *found;
    WrapDescription(wrapped, kDescriptionWidth);
    for (const std::string& line : wrapped.lines) block.lines.push_back(line);
    return block;
  }

  // The description list at the path, read once while the files of one area follow
  // each other in the queue.
  const DescriptionList& ListOf(const std::string& path) {
    if (path != listPath_) {
      list_ = DescriptionList{};
      list_.ReadDescriptions(path, settings_.fileAreas.style);
      listPath_ = path;
    }
    return list_;
  }

  ConfigFiles& config_;
  const RunSettings& settings_;
  RunMail& mail_;
  MessageBase& base_;
  const std::vector<std::string> header_;
  const std::vector<std::string> footer_;
  const size_t footerLength_;
  Message m_{kWorkTextCapacity};
  std::vector<int> pending_;  // queue records announced by the message being built
  bool posted_ = false;
  std::string listPath_;
  DescriptionList list_;
};

}  // namespace

bool AnnounceArea(ConfigFiles& config, const RunSettings& settings, RunMail& mail, MessageBase& base,
                  std::string_view name) {
  InfoNetList& infoNet = config.infoNet();
  if (infoNet.FindByLookup1(name) < 0) return false;
  const InfoNetArea area = infoNet.record();
  Announcer announcer(config, settings, mail, base, area);

  AnnounceList& queue = config.announcements();
  const int records = queue.RecordCount();
  for (int j = 0; j < records; ++j) {
    if (queue.ReadRecord(j) < 0 || queue.IsDeleted()) continue;
    const AnnounceRecord entry = queue.record();
    if (!EqualsNoCase(entry.infoNetName, area.name)) {
      // Entries of an InfoNet area that was removed are dropped by whichever area goes first.
      if (infoNet.FindByLookup1(entry.infoNetName) < 0 && queue.ReadRecord(j) >= 0) {
        queue.record().state = 'D';
        queue.WriteRecord(j);
      }
      continue;
    }
    announcer.Add(j, entry);
  }
  announcer.Flush();
  return announcer.posted();
}

}  // namespace ktb

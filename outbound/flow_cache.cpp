/*
 * Keeps, for each list-file path, the upper-cased names that file lists together with a stat stamp
 * of the file as this cache last read or left it. Lists compares the file's current stamp with the
 * stored one and reads the whole file again on any difference. Append writes the line and updates
 * names and stamp only when the file was unchanged since the cache last saw it; otherwise it drops
 * the entry so the next Lists reads afresh. When the file still ends with a line this cache
 * appended, Append writes straight at the stamped size through a descriptor checked against that
 * stamp.
 */
#include "outbound/flow_cache.h"

#include <sys/stat.h>

#include "config/files.h"
#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/textfile.h"

namespace ktb {
namespace {

// Nanoseconds are compared too, so two writes within the same second still give different stamps.
bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

// Strips trailing CR and LF, then at most one leading '^' or '#': "^/f/a.zip\r\n" gives
// "/f/a.zip".
std::string_view QueuedName(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (!line.empty() && (line.front() == '^' || line.front() == '#')) line.remove_prefix(1);
  return line;
}

bool FlowFileCache::Stamp::operator==(const Stamp& o) const {
  // All five must match; the change time still differs when a rewrite restores the old size and
  // modification time.
  return device == o.device && inode == o.inode && size == o.size && SameTime(mtime, o.mtime) &&
         SameTime(ctime, o.ctime);
}

FlowFileCache::Stamp FlowFileCache::StampOf(const struct stat& st) {
  return Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool FlowFileCache::StampOf(const std::string& path, Stamp& stamp) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  stamp = StampOf(st);
  return true;
}

bool FlowFileCache::AppendAfterOwnLine(const std::string& path, const Stamp& before, std::string_view line,
                                       Stamp& after) {
  File f = File::OpenExact(path, OpenMode::kReadWrite);
  struct stat st;
  // Opened by name: it must still be the file that was stamped.
  if (!f || ::fstat(f.fd(), &st) != 0 || !(StampOf(st) == before)) return false;
  std::string out(line);
  out += "\r\n";
  // The stamped size is the end of the line this cache wrote last, so the new line lands directly
  // after it.
  const uint64_t at = static_cast<uint64_t>(before.size);
  if (!f.WriteAt(at, out.data(), out.size())) {
    f.Truncate(at);
    return false;
  }
  // The stamp is taken after the write, so the next call sees this cache's own change as already
  // known.
  if (::fstat(f.fd(), &st) != 0) return false;
  after = StampOf(st);
  return true;
}

bool FlowFileCache::Lists(const std::string& listPath, std::string_view file) {
  Stamp now;
  // A missing or unreadable list drops its entry and counts as not listing the file.
  if (!StampOf(listPath, now)) {
    listings_.erase(listPath);
    return false;
  }
  auto it = listings_.find(listPath);
  // Read on first use of a path or whenever the stamp differs.
  if (it == listings_.end() || !(it->second.stamp == now)) {
    TextReader reader(listPath);
    if (!reader.ok()) {
      listings_.erase(listPath);
      return false;
    }
    Listing fresh;
    std::string line;
    while (reader.ReadLine(line)) fresh.upperNames.insert(ToUpperAscii(QueuedName(line)));
    // Stamped as it was before the read: a change during the read makes it read again.
    fresh.stamp = now;
    it = listings_.insert_or_assign(listPath, std::move(fresh)).first;
  }
  // Both sides are upper-cased, so "files/A.zip" matches the line "^FILES/a.ZIP".
  return it->second.upperNames.count(ToUpperAscii(file)) != 0;
}

bool FlowFileCache::Append(const std::string& listPath, std::string_view line) {
  Stamp before;
  const auto it = listings_.find(listPath);
  // Known only when an entry exists and the file on disk still carries its stamp.
  const bool known = it != listings_.end() && StampOf(listPath, before) && it->second.stamp == before;
  Stamp after;
  if (known && it->second.endsWithOurLine && AppendAfterOwnLine(listPath, before, line, after)) {
    it->second.upperNames.insert(ToUpperAscii(QueuedName(line)));
    it->second.stamp = after;
    return true;
  }
  // Any other case takes the general append; a failure drops the entry so the next Lists reads the
  // file again.
  if (!AppendTextLine(listPath, line)) {
    listings_.erase(listPath);
    return false;
  }
  // Names are kept only for a file this cache has fully read; otherwise the entry goes and the
  // next Lists reads afresh. Marking the own line enables the direct write next time.
  if (known && StampOf(listPath, after)) {
    it->second.upperNames.insert(ToUpperAscii(QueuedName(line)));
    it->second.stamp = after;
    it->second.endsWithOurLine = true;
  } else {
    listings_.erase(listPath);
  }
  return true;
}

}  // namespace ktb

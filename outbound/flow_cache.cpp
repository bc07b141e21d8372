#include "outbound/flow_cache.h"

#include <sys/stat.h>

#include "config/files.h"
#include "platform/ascii.h"
#include "platform/textfile.h"

namespace ktb {
namespace {

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

std::string_view QueuedName(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (!line.empty() && (line.front() == '^' || line.front() == '#')) line.remove_prefix(1);
  return line;
}

bool FlowFileCache::Stamp::operator==(const Stamp& o) const {
  return device == o.device && inode == o.inode && size == o.size && SameTime(mtime, o.mtime) &&
         SameTime(ctime, o.ctime);
}

bool FlowFileCache::StampOf(const std::string& path, Stamp& stamp) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  stamp = Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  return true;
}

bool FlowFileCache::Lists(const std::string& listPath, std::string_view file) {
  Stamp now;
  if (!StampOf(listPath, now)) {
    listings_.erase(listPath);
    return false;
  }
  auto it = listings_.find(listPath);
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
  return it->second.upperNames.count(ToUpperAscii(file)) != 0;
}

bool FlowFileCache::Append(const std::string& listPath, std::string_view line) {
  Stamp before;
  const auto it = listings_.find(listPath);
  const bool known = it != listings_.end() && StampOf(listPath, before) && it->second.stamp == before;
  if (!AppendTextLine(listPath, line)) {
    listings_.erase(listPath);
    return false;
  }
  Stamp after;
  if (known && StampOf(listPath, after)) {
    it->second.upperNames.insert(ToUpperAscii(QueuedName(line)));
    it->second.stamp = after;
  } else {
    listings_.erase(listPath);
  }
  return true;
}

}  // namespace ktb

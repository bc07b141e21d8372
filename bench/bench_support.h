// What the benchmarks share: a scratch directory for a run, and the sample message of the
// message-base workloads.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "config/datestamp.h"
#include "msgbase/attributes.h"
#include "msgbase/message.h"

namespace ktb::bench {

// A fresh directory under the temporary directory (TMPDIR decides the file system),
// removed with everything in it at the end.
class ScratchDir {
 public:
  explicit ScratchDir(const char* prefix = "ktbbench") {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (char* made = mkdtemp(tmpl.data())) path_ = made;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writes the bytes as the whole file.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A typical report: netmail with a MSGID and a REPLY and ten 60-character lines.
inline Message SampleReport() {
  Message m;
  m.from = "KTB";
  m.to = "John Doe";
  m.subject = "KTB report message. (1/1)";
  m.date = DateStampNow();
  m.orig = {2, 5020, 1042, 0, ""};
  m.dest = {2, 5020, 100, 0, ""};
  m.attributes = kMsgPrivate | kMsgLocal;
  m.msgId.addr = m.orig;
  m.msgId.seq = 0x12345678;
  m.replyId.addr = m.dest;
  m.replyId.seq = 0x0badcafe;
  m.tearLine = "KTB V3.10";
  for (int i = 0; i < 10; ++i) m.text += std::string(60, static_cast<char>('a' + i)) + "\r";
  return m;
}

}  // namespace ktb::bench

// Scratch directories and hand-built *.MSG files for the message-base tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ktb::msgtest {

// A fresh directory under the temporary directory (mkdtemp), removed with its contents.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const;
  // Creates a sub-directory and returns its path.
  std::string MakeDir(std::string_view name) const;

 private:
  std::string path_;
};

// Whole-file helpers (tests only).
void PutFile(const std::string& path, std::string_view bytes);
std::string GetFile(const std::string& path);
bool Exists(const std::string& path);
// Names of the entries of a directory, sorted.
std::vector<std::string> Entries(const std::string& dir);

// Little-endian writers into a byte string at an offset.
void SetU16(std::string& b, size_t offset, uint16_t v);
void SetText(std::string& b, size_t offset, std::string_view text);

// An FTS-0001 stored-message header built by hand at the standard offsets (from 0, to
// 36, subject 72, date 144, times read 164, dest node 166, orig node 168, cost 170, orig
// net 172, dest net 174, fill 176..183, reply-to 184, attribute 186, next reply 188).
struct HandHeader {
  std::string from = "Sender";
  std::string to = "Receiver";
  std::string subject = "Subject";
  std::string date = "01 Jan 94  12:34:56";
  uint16_t timesRead = 0, destNode = 0, origNode = 0, cost = 0, origNet = 0, destNet = 0;
  uint16_t replyTo = 0, attribute = 0, nextReply = 0;
};
std::string HandHeaderBytes(const HandHeader& h);

}  // namespace ktb::msgtest

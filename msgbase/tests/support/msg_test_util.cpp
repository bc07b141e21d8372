#include "msgbase/tests/support/msg_test_util.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace ktb::msgtest {

ScratchDir::ScratchDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "ktbmsg-XXXXXX").string();
  if (char* made = mkdtemp(tmpl.data())) path_ = made;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  if (path_.empty()) return;
  // Tests may leave read-only directories behind.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::operator/(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string ScratchDir::MakeDir(std::string_view name) const {
  std::string p = *this / name;
  std::filesystem::create_directories(p);
  return p;
}

void PutFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string GetFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

void SetU16(std::string& b, size_t offset, uint16_t v) {
  if (b.size() < offset + 2) b.resize(offset + 2, '\0');
  b[offset] = static_cast<char>(v & 0xFF);
  b[offset + 1] = static_cast<char>(v >> 8);
}

void SetText(std::string& b, size_t offset, std::string_view text) {
  if (b.size() < offset + text.size()) b.resize(offset + text.size(), '\0');
  std::copy(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::string HandHeaderBytes(const HandHeader& h) {
  std::string b(190, '\0');
  SetText(b, 0, h.from);
  SetText(b, 36, h.to);
  SetText(b, 72, h.subject);
  SetText(b, 144, h.date);
  SetU16(b, 164, h.timesRead);
  SetU16(b, 166, h.destNode);
  SetU16(b, 168, h.origNode);
  SetU16(b, 170, h.cost);
  SetU16(b, 172, h.origNet);
  SetU16(b, 174, h.destNet);
  SetU16(b, 184, h.replyTo);
  SetU16(b, 186, h.attribute);
  SetU16(b, 188, h.nextReply);
  return b;
}

}  // namespace ktb::msgtest

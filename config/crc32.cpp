#include "config/crc32.h"

#include <vector>
#include <zlib.h>

#include "platform/file.h"

namespace ktb {
namespace {

// Large reads: the result equals a byte-by-byte CRC, only faster on big archives.
constexpr size_t kCrcFileBlock = 256 * 1024;

uint32_t Crc32Update(uint32_t crc, const void* data, size_t n) {
  return static_cast<uint32_t>(
      crc32_z(crc, static_cast<const Bytef*>(data), static_cast<z_size_t>(n)));
}

}  // namespace

uint32_t Crc32Bytes(const void* data, size_t n) { return Crc32Update(0, data, n); }

uint32_t Crc32Text(std::string_view text) { return Crc32Bytes(text.data(), text.size()); }

uint32_t Crc32Raw(std::string_view text) { return ~Crc32Text(text); }

uint32_t Crc32File(std::string_view path) {
  File f = File::Open(path, OpenMode::kRead);
  if (!f) return 0;
  std::vector<unsigned char> buf(kCrcFileBlock);
  uint32_t crc = 0;
  for (;;) {
    ssize_t got = f.Read(buf.data(), buf.size());
    if (got < 0) return 0;  // a read error gives no CRC rather than a wrong one
    if (got == 0) break;
    crc = Crc32Update(crc, buf.data(), static_cast<size_t>(got));
    if (static_cast<size_t>(got) < buf.size()) break;  // Read fills the block unless the file ends
  }
  return crc;
}

}  // namespace ktb

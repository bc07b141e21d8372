// CRC-32 (reflected polynomial 0xEDB88320), computed with zlib.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ktb {

// Standard CRC-32 (initial all ones, final inversion): "123456789" gives 0xCBF43926.
uint32_t Crc32Text(std::string_view text);
uint32_t Crc32Bytes(const void* data, size_t n);
// The standard CRC-32 of a file's bytes; 0 when the file cannot be opened.
uint32_t Crc32File(std::string_view path);
// Starts from all ones and returns the running value without the final inversion (JAM).
uint32_t Crc32Raw(std::string_view text);

}  // namespace ktb

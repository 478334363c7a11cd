// Checksums of short records (CRC-32, as in zip archives).
#pragma once
#include <cstdint>
#include <string_view>

namespace vx {

uint32_t Crc32(std::string_view data);

}  // namespace vx

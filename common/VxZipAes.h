// Inside the zip component: reading of WinZip AES entries (as 7-Zip writes them). libzip 1.7
// fails their "AE-2" form (CRC field left 0, integrity carried by the authentication code) with a
// CRC error, so their raw bytes are taken from libzip and authenticated, decrypted and inflated
// here, in chunks.
#pragma once
#include <zip.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vx::zipimpl {

// Receives each chunk of entry data; returns 0 to go on, or the result number that ends the run.
using TChunkSink = std::function<int(const char* data, size_t size)>;

struct TAesEntry {
  zip_uint64_t index = 0;
  uint16_t encryption = 0;  // ZIP_EM_AES_128, _192 or _256
  uint16_t method = 0;      // compression inside the encryption: store or deflate
  uint64_t compSize = 0;    // salt, verifier, data and authentication code
  uint64_t size = 0;
  uint32_t crc = 0;  // checked too when not 0 (the "AE-1" form)
};

bool IsAes(uint16_t encryptionMethod);

// Reads the whole entry; 0, or a result number with the reason in error (a wrong password gives
// kZipWrongPassword, a failed authentication code, CRC or inflation kZipDamagedEntry).
int ReadAesEntry(zip_t* za, const TAesEntry& entry, const std::string& password,
                 std::vector<char>& buffer, const TChunkSink& sink, std::string& error);

}  // namespace vx::zipimpl

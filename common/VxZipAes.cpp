// WinZip AES entries: key derivation (PBKDF2-HMAC-SHA1, 1000 rounds), AES in the WinZip counter
// mode, HMAC-SHA1 authentication of the encrypted data, then store or raw-deflate.
#include "common/VxZipAes.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/VxZip.h"

namespace vx::zipimpl {

namespace {

// Sizes from the WinZip AES layout: a 2-byte password verifier follows the salt, a 10-byte
// authentication code ends the entry, and AES works on 16-byte blocks.
constexpr size_t kVerifierLength = 2, kAuthLength = 10, kBlock = 16;

size_t KeyLength(uint16_t encryption) {
  // Any value other than the 128 and 192 methods falls to 32, the AES-256 key length.
  return encryption == ZIP_EM_AES_128 ? 16 : encryption == ZIP_EM_AES_192 ? 24 : 32;
}
// The salt is half the key: 8, 12 or 16 bytes.
size_t SaltLength(uint16_t encryption) { return KeyLength(encryption) / 2; }

const EVP_CIPHER* Cipher(uint16_t encryption) {
  // ECB with padding off encrypts each counter block on its own, which is what TCounterMode builds
  // on; it falls back to AES-256 the same way KeyLength does.
  return encryption == ZIP_EM_AES_128   ? EVP_aes_128_ecb()
         : encryption == ZIP_EM_AES_192 ? EVP_aes_192_ecb()
                                        : EVP_aes_256_ecb();
}

// AES in WinZip's counter mode: a 16-byte block whose first 8 bytes count up from 1,
// little-endian; the encrypted counter is the key stream.
class TCounterMode {
 public:
  bool Init(uint16_t encryption, const unsigned char* key) {
    ctx_.reset(EVP_CIPHER_CTX_new());
    // Only the first key-length bytes of key are read, and ECB takes no IV. With padding off,
    // EncryptUpdate returns one output block per input block and holds nothing back.
    return ctx_ && EVP_EncryptInit_ex(ctx_.get(), Cipher(encryption), nullptr, key, nullptr) == 1 &&
           EVP_CIPHER_CTX_set_padding(ctx_.get(), 0) == 1;
  }
  // Every call but the last must cover whole blocks (the run reads in chunks of 1 MiB).
  bool Apply(char* data, size_t size) {
    // Rounds up: 20 bytes give 2 blocks, so 32 bytes of key stream are made and 20 are used.
    size_t blocks = (size + kBlock - 1) / kBlock;
    counters_.assign(blocks * kBlock, 0);
    for (size_t b = 0; b < blocks; ++b) {
      // counter_ persists across calls, so an entry's first block uses 1 and a 1 MiB chunk
      // advances it by 65536. A partial block still uses up its counter value.
      ++counter_;
      // Bytes 8 to 15 of each block stay 0 from the assign above.
      for (size_t i = 0; i < 8; ++i) counters_[b * kBlock + i] = uint8_t(counter_ >> (8 * i));
    }
    stream_.resize(counters_.size());
    int produced = 0;
    if (EVP_EncryptUpdate(ctx_.get(), stream_.data(), &produced, counters_.data(),
                          int(counters_.size())) != 1)
      return false;
    // XOR with the key stream both encrypts and decrypts; here it decrypts in place.
    for (size_t i = 0; i < size; ++i) data[i] = char(uint8_t(data[i]) ^ stream_[i]);
    return true;
  }

 private:
  struct TFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
  };
  std::unique_ptr<EVP_CIPHER_CTX, TFree> ctx_;
  uint64_t counter_ = 0;
  std::vector<unsigned char> counters_, stream_;
};

// Init must succeed before Update or Matches. Matches finalizes the MAC, so it is called once.
class THmacSha1 {
 public:
  ~THmacSha1() {
    EVP_MAC_CTX_free(ctx_);
    EVP_MAC_free(mac_);
  }
  // The destructor frees whatever was fetched, also when Init stops part way.
  bool Init(const unsigned char* key, size_t length) {
    mac_ = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    ctx_ = mac_ ? EVP_MAC_CTX_new(mac_) : nullptr;
    // A writable array, because the param constructor takes a char pointer; size 0 makes OpenSSL
    // use the string's own length.
    char digest[] = "SHA1";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           OSSL_PARAM_construct_end()};
    return ctx_ && EVP_MAC_init(ctx_, key, length, params) == 1;
  }
  bool Update(const char* data, size_t size) {
    return EVP_MAC_update(ctx_, reinterpret_cast<const unsigned char*>(data), size) == 1;
  }
  // SHA-1 yields 20 bytes. The entry stores only the first 10, and they are compared in constant
  // time.
  bool Matches(const unsigned char* expected) {
    unsigned char out[EVP_MAX_MD_SIZE];
    size_t length = 0;
    return EVP_MAC_final(ctx_, out, &length, sizeof(out)) == 1 && length >= kAuthLength &&
           CRYPTO_memcmp(out, expected, kAuthLength) == 0;
  }

 private:
  EVP_MAC* mac_ = nullptr;
  EVP_MAC_CTX* ctx_ = nullptr;
};

// Plain data after decryption: stored as is, or raw deflate; counts size and CRC.
class TPlainOutput {
 public:
  // sink is held by reference, so it must outlive this object.
  TPlainOutput(uint16_t method, const TChunkSink& sink) : method_(method), sink_(sink) {}
  ~TPlainOutput() {
    // inflating_ is true only after inflateInit2 succeeded, so inflateEnd never sees an
    // uninitialised stream.
    if (inflating_) inflateEnd(&z_);
  }
  bool Init() {
    if (method_ != ZIP_CM_DEFLATE) return true;
    std::memset(&z_, 0, sizeof(z_));
    // Negative window bits select raw deflate, with no zlib header or trailer, as zip entries
    // store it.
    inflating_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK;
    out_.resize(size_t(1) << 20);
    return inflating_;
  }
  // 0, or the result number that ends the run (the sink's, or damaged data).
  int Put(const char* data, size_t size) {
    if (method_ != ZIP_CM_DEFLATE) return Emit(data, size);
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z_.avail_in = uInt(size);
    // Input left after the stream end is dropped. Each pass refills the 1 MiB output buffer, so a
    // chunk that inflates to more takes several passes.
    while (z_.avail_in > 0 && !ended_) {
      z_.next_out = reinterpret_cast<Bytef*>(out_.data());
      z_.avail_out = uInt(out_.size());
      int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END)
        ended_ = true;
      else if (rc != Z_OK)
        return kZipDamagedEntry;
      // Emit skips empty output; a nonzero sink result ends the run at once.
      if (int r = Emit(out_.data(), out_.size() - z_.avail_out)) return r;
    }
    return kZipOk;
  }
  // Drains what inflate still holds once all input was given.
  int Finish() {
    // With no input left, a pass that neither ends the stream nor produces output means the data
    // was cut short; Z_BUF_ERROR also lands on the damaged result.
    while (method_ == ZIP_CM_DEFLATE && !ended_) {
      z_.next_in = nullptr;
      z_.avail_in = 0;
      z_.next_out = reinterpret_cast<Bytef*>(out_.data());
      z_.avail_out = uInt(out_.size());
      int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END)
        ended_ = true;
      else if (rc != Z_OK || z_.avail_out == out_.size())
        return kZipDamagedEntry;
      if (int r = Emit(out_.data(), out_.size() - z_.avail_out)) return r;
    }
    return kZipOk;
  }
  uint64_t Size() const { return size_; }
  uint32_t Crc() const { return uint32_t(crc_); }

 private:
  // Size and CRC cover exactly the plain bytes handed to the sink.
  int Emit(const char* data, size_t size) {
    if (size == 0) return kZipOk;
    size_ += size;
    crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(data), uInt(size));
    return sink_(data, size);
  }
  uint16_t method_;
  const TChunkSink& sink_;
  z_stream z_{};
  bool inflating_ = false, ended_ = false;
  std::vector<char> out_;
  uint64_t size_ = 0;
  uLong crc_ = crc32(0, nullptr, 0);
};

// Reads exactly size bytes. The entry is never read up to its end, where libzip would check the
// CRC field that AE-2 leaves 0.
bool ReadExact(zip_file_t* file, char* to, size_t size) {
  while (size > 0) {
    zip_int64_t n = zip_fread(file, to, size);
    // Zero from zip_fread means the entry ended early, so it fails like an error.
    if (n <= 0) return false;
    to += n;
    size -= size_t(n);
  }
  return true;
}

}  // namespace

bool IsAes(uint16_t encryptionMethod) {
  return encryptionMethod == ZIP_EM_AES_128 || encryptionMethod == ZIP_EM_AES_192 ||
         encryptionMethod == ZIP_EM_AES_256;
}

// Steps: check the inputs, read salt and verifier, derive keys, then for each chunk authenticate,
// decrypt and output, then compare the code, drain inflate, and check size and CRC.
int ReadAesEntry(zip_t* za, const TAesEntry& e, const std::string& password,
                 std::vector<char>& buffer, const TChunkSink& sink, std::string& error) {
  const size_t keyLength = KeyLength(e.encryption), saltLength = SaltLength(e.encryption);
  if (password.empty()) {
    error = "falta la contraseña";
    return kZipWrongPassword;
  }
  if (e.method != ZIP_CM_STORE && e.method != ZIP_CM_DEFLATE) {
    error = "método de compresión no soportado";
    return kZipUnsupported;
  }
  // For AES-256 the minimum is 16 salt + 2 verifier + 10 code = 28 bytes.
  if (e.compSize < saltLength + kVerifierLength + kAuthLength) {
    error = "entrada cifrada demasiado corta";
    return kZipDamagedEntry;
  }
  // ZIP_FL_ENCRYPTED yields the raw stored bytes, so libzip neither decrypts nor checks the CRC;
  // zip_fclose runs on every return.
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
      zip_fopen_index(za, e.index, ZIP_FL_ENCRYPTED), &zip_fclose);
  if (!file) {
    error = zip_error_strerror(zip_get_error(za));
    return kZipDamagedEntry;
  }

  // Sized for the AES-256 case: a 16-byte salt plus the verifier, and two 32-byte keys plus the
  // verifier.
  unsigned char header[16 + kVerifierLength];
  unsigned char keys[2 * 32 + kVerifierLength];
  if (!ReadExact(file.get(), reinterpret_cast<char*>(header), saltLength + kVerifierLength)) {
    error = "entrada cifrada incompleta";
    return kZipDamagedEntry;
  }
  // One PBKDF2 output of 2*keyLength+2 bytes. For AES-128 that is 34: bytes 0-15 are the AES key,
  // 16-31 the HMAC key, 32-33 the verifier.
  if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), int(password.size()), header, int(saltLength), 1000,
                             int(2 * keyLength + kVerifierLength), keys) != 1) {
    error = "no se pudo derivar la clave";
    return kZipInternalError;
  }
  // The verifier is only two bytes, so a wrong password can pass here and then fail the
  // authentication code.
  if (std::memcmp(keys + 2 * keyLength, header + saltLength, kVerifierLength) != 0) {
    OPENSSL_cleanse(keys, sizeof(keys));
    error = "contraseña incorrecta";
    return kZipWrongPassword;
  }
  TCounterMode aes;
  THmacSha1 hmac;
  // If aes.Init fails, hmac.Init is skipped.
  bool ready = aes.Init(e.encryption, keys) && hmac.Init(keys + keyLength, keyLength);
  // Wiped on both paths, before the ready check; the initialised contexts no longer need these
  // bytes.
  OPENSSL_cleanse(keys, sizeof(keys));
  TPlainOutput plain(e.method, sink);
  if (!ready || !plain.Init()) {
    error = "no se pudo preparar el descifrado";
    return kZipInternalError;
  }

  // Only the encrypted data. The code that follows it is read on its own after the loop.
  uint64_t remaining = e.compSize - saltLength - kVerifierLength - kAuthLength;
  while (remaining > 0) {
    // Every chunk but the last is buffer.size() bytes. That size must be nonzero, or the loop
    // makes no progress, and a multiple of 16 so Apply's counters stay aligned.
    size_t n = size_t(std::min<uint64_t>(remaining, buffer.size()));
    if (!ReadExact(file.get(), buffer.data(), n)) {
      error = "entrada cifrada incompleta";
      return kZipDamagedEntry;
    }
    remaining -= n;
    // Update comes before Apply because the code covers the encrypted bytes, and Apply overwrites
    // them in place.
    if (!hmac.Update(buffer.data(), n) || !aes.Apply(buffer.data(), n)) {
      error = "error al descifrar";
      return kZipInternalError;
    }
    // Plain data reaches the sink before the code is checked; a mismatch still ends the run as
    // damaged afterwards.
    if (int rc = plain.Put(buffer.data(), n)) {
      if (rc == kZipDamagedEntry) error = "datos comprimidos no válidos";
      return rc;
    }
  }
  unsigned char auth[kAuthLength];
  if (!ReadExact(file.get(), reinterpret_cast<char*>(auth), kAuthLength) || !hmac.Matches(auth)) {
    error = "código de autenticación incorrecto (datos dañados)";
    return kZipDamagedEntry;
  }
  if (int rc = plain.Finish()) {
    if (rc == kZipDamagedEntry) error = "datos comprimidos incompletos";
    return rc;
  }
  // A CRC of 0 (AE-2) skips the CRC check, but the size is always compared.
  if (plain.Size() != e.size || (e.crc != 0 && plain.Crc() != e.crc)) {
    error = "tamaño o CRC incorrecto";
    return kZipDamagedEntry;
  }
  return kZipOk;
}

}  // namespace vx::zipimpl

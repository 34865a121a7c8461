#pragma once
// Sealing of configuration images under a key text: AES-256-GCM with a key
// derived by PBKDF2-HMAC-SHA256 from the key text and a random salt, and a
// random nonce per seal. A process seals under one salt per key text (a new
// one after many seals), so that a reader of a file of many sealed parts
// derives one key, not one per part.
// Little-endian layout of a sealed image:
//     0  magic "VCFX"
//     4  u16 version (1)
//     6  u16 key derivation (1 = PBKDF2-HMAC-SHA256)
//     8  u32 iteration count
//    12  16-byte salt
//    28  12-byte nonce
//    40  cipher text (as long as the plain image)
//   end  16-byte GCM tag
// The 40 header bytes are authenticated with the cipher text, so a wrong key
// or any changed byte is refused, never turned into garbage.
#include <cstddef>
#include <cstdint>
#include <vector>

class ZRK_ConfigCipher
{
  public:
    static constexpr size_t kHeaderSize = 40;
    static constexpr size_t kTagSize = 16;
    static constexpr size_t kOverhead = kHeaderSize + kTagSize;
    // Iterations used when sealing; opening accepts up to kMaxIterations, so a
    // forged header cannot make a reader spin.
    static constexpr uint32_t kIterations = 10000;
    static constexpr uint32_t kMaxIterations = 1000000;

    // Seals size bytes under key (a non-empty text) into out. 1 on success; 0
    // with ZRK_ERR_INVALID_ARG or ZRK_ERR_ENCRYPT.
    static int Seal(const uint8_t* data, size_t size, const char* key, std::vector<uint8_t>& out, uint32_t* err);
    // Opens a sealed image into out. 0 with ZRK_ERR_DECRYPT for a wrong key, a
    // changed or cut image or anything that is not a sealed image.
    static int Open(const uint8_t* data, size_t size, const char* key, std::vector<uint8_t>& out, uint32_t* err);
    // True when data begins with the sealed-image magic.
    static bool IsSealed(const uint8_t* data, size_t size);
};

// The low-level SHA-256 calls are deprecated in OpenSSL 3 in favour of EVP,
// whose per-call context copies and allocations would double the cost.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "ZRK_Pbkdf2.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstring>

namespace
{

constexpr size_t kBlock = 64;
constexpr size_t kDigest = 32;

// HMAC-SHA256 with the pad states hashed once: inner, then outer digest of
// one message.
struct Hmac {
    SHA256_CTX inner;
    SHA256_CTX outer;

    Hmac(const char* text, size_t length)
    {
        uint8_t key[kBlock] = {};
        if (length > kBlock)
            SHA256(reinterpret_cast<const uint8_t*>(text), length, key);
        else
            memcpy(key, text, length);
        uint8_t pad[kBlock];
        for (size_t i = 0; i < kBlock; ++i)
            pad[i] = key[i] ^ 0x36;
        SHA256_Init(&inner);
        SHA256_Update(&inner, pad, kBlock);
        for (size_t i = 0; i < kBlock; ++i)
            pad[i] = key[i] ^ 0x5c;
        SHA256_Init(&outer);
        SHA256_Update(&outer, pad, kBlock);
        OPENSSL_cleanse(key, sizeof key);
        OPENSSL_cleanse(pad, sizeof pad);
    }
    ~Hmac()
    {
        OPENSSL_cleanse(&inner, sizeof inner);
        OPENSSL_cleanse(&outer, sizeof outer);
    }

    // out = HMAC(a || b)
    void Mac(const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize, uint8_t out[kDigest]) const
    {
        SHA256_CTX c = inner;
        SHA256_Update(&c, a, aSize);
        if (bSize) SHA256_Update(&c, b, bSize);
        SHA256_Final(out, &c);
        c = outer;
        SHA256_Update(&c, out, kDigest);
        SHA256_Final(out, &c);
        OPENSSL_cleanse(&c, sizeof c);
    }
};

} // namespace

void ZRK_Pbkdf2Sha256(const char* text, size_t length, const uint8_t* salt, size_t saltSize, uint32_t iterations,
                      uint8_t out[32])
{
    Hmac hmac(text, length);
    // One output block: U1 = HMAC(salt || INT(1)), Un = HMAC(Un-1), T = U1 ^ ... ^ Uc.
    const uint8_t blockIndex[4] = {0, 0, 0, 1};
    uint8_t u[kDigest];
    uint8_t t[kDigest];
    hmac.Mac(salt, saltSize, blockIndex, sizeof blockIndex, u);
    memcpy(t, u, kDigest);
    for (uint32_t n = 1; n < iterations; ++n) {
        hmac.Mac(u, kDigest, nullptr, 0, u);
        for (size_t i = 0; i < kDigest; ++i)
            t[i] ^= u[i];
    }
    memcpy(out, t, kDigest);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
}

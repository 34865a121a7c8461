#include "ZRK_ConfigCipher.h"
#include "ZRK_StdMutex.h"

#include "ZRK_Error.h"
#include "ZRK_Pbkdf2.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <cstring>
#include <memory>
#include <mutex>

namespace
{

constexpr char kMagic[4] = {'V', 'C', 'F', 'X'};
constexpr uint16_t kVersion = 1;
constexpr uint16_t kKdfPbkdf2Sha256 = 1;
constexpr size_t kSaltSize = 16;
constexpr size_t kNonceSize = 12;
constexpr size_t kKeySize = 32;

void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t GetU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t GetU32(const uint8_t* p)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

// Wipes the derived key when it goes out of scope.
struct Key {
    uint8_t bytes[kKeySize];
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

bool DeriveKey(const char* text, const uint8_t* salt, uint32_t iterations, Key& key)
{
    ZRK_Pbkdf2Sha256(text, strlen(text), salt, kSaltSize, iterations, key.bytes);
    return true;
}

// The keys of the images opened last. A reader opens one image more than
// once (a configuration is checked in a scratch object, then read for real,
// each pass opening every sealed secret): the same key text and salt give the
// same key, so the repeat costs no second derivation. The strength against a
// guessed key text is unchanged; the keys stay in memory as the key text
// itself does. Entries are wiped when replaced.
class KeyCache
{
  public:
    bool Find(const uint8_t* digest, const uint8_t* salt, uint32_t iterations, Key& key)
    {
        ZRK_StdLock lock(m_lock);
        for (const Entry& e : m_entries)
            if (e.used && e.iterations == iterations && CRYPTO_memcmp(e.salt, salt, kSaltSize) == 0 &&
                CRYPTO_memcmp(e.digest, digest, sizeof e.digest) == 0) {
                memcpy(key.bytes, e.key, kKeySize);
                return true;
            }
        return false;
    }
    void Add(const uint8_t* digest, const uint8_t* salt, uint32_t iterations, const Key& key)
    {
        ZRK_StdLock lock(m_lock);
        Entry& e = m_entries[m_next];
        m_next = (m_next + 1) % kEntries;
        OPENSSL_cleanse(e.key, sizeof e.key);
        memcpy(e.digest, digest, sizeof e.digest);
        memcpy(e.salt, salt, kSaltSize);
        memcpy(e.key, key.bytes, kKeySize);
        e.iterations = iterations;
        e.used = true;
    }

  private:
    static constexpr size_t kEntries = 8;
    struct Entry {
        uint8_t digest[32];
        uint8_t salt[kSaltSize];
        uint8_t key[kKeySize];
        uint32_t iterations;
        bool used;
    };
    ZRK_StdMutex m_lock;
    Entry m_entries[kEntries] ZRK_GUARDED_BY(m_lock) = {};
    size_t m_next ZRK_GUARDED_BY(m_lock) = 0;
};

KeyCache& Keys()
{
    // Never destroyed: an image may be opened while the program exits.
    static KeyCache* cache = new KeyCache;
    return *cache;
}

bool DigestOf(const char* text, uint8_t digest[32])
{
    unsigned int digestSize = 0;
    return EVP_Digest(text, strlen(text), digest, &digestSize, EVP_sha256(), nullptr) == 1 && digestSize == 32;
}

// DeriveKey for opening: served from the cache when the same key text and
// salt were derived before.
bool DeriveOpenKey(const char* text, const uint8_t* salt, uint32_t iterations, Key& key)
{
    uint8_t digest[32];
    if (!DigestOf(text, digest)) return DeriveKey(text, salt, iterations, key);
    if (Keys().Find(digest, salt, iterations, key)) return true;
    if (!DeriveKey(text, salt, iterations, key)) return false;
    Keys().Add(digest, salt, iterations, key);
    return true;
}

// The salt and key of the seals a process makes under one key text. A
// derivation costs milliseconds and a saved configuration seals several
// parts (the file and each object's secrets); under one salt, the reader
// that opens them derives once. Each seal still has its own random nonce, and
// the key is replaced after kSealsPerKey seals, far below the count at which
// random GCM nonces under one key could meet. A key text shares its
// strength with every part it seals whatever their salts.
class SealKey
{
  public:
    bool Get(const char* text, uint8_t* salt, Key& key)
    {
        uint8_t digest[32];
        if (!DigestOf(text, digest)) return false;
        ZRK_StdLock lock(m_lock);
        if (m_uses == 0 || m_uses >= kSealsPerKey || CRYPTO_memcmp(m_digest, digest, sizeof digest) != 0) {
            Key fresh;
            if (RAND_bytes(m_salt, kSaltSize) != 1 || !DeriveKey(text, m_salt, ZRK_ConfigCipher::kIterations, fresh)) {
                m_uses = 0;
                return false;
            }
            memcpy(m_key, fresh.bytes, kKeySize);
            memcpy(m_digest, digest, sizeof digest);
            m_uses = 0;
            // The process may open what it sealed: no derivation then either.
            Keys().Add(digest, m_salt, ZRK_ConfigCipher::kIterations, fresh);
        }
        ++m_uses;
        memcpy(salt, m_salt, kSaltSize);
        memcpy(key.bytes, m_key, kKeySize);
        return true;
    }

  private:
    static constexpr uint32_t kSealsPerKey = 1u << 20;
    ZRK_StdMutex m_lock;
    uint8_t m_digest[32] ZRK_GUARDED_BY(m_lock) = {};
    uint8_t m_salt[kSaltSize] ZRK_GUARDED_BY(m_lock) = {};
    uint8_t m_key[kKeySize] ZRK_GUARDED_BY(m_lock) = {};
    uint32_t m_uses ZRK_GUARDED_BY(m_lock) = 0;
};

SealKey& SealKeys()
{
    // Never destroyed, like the open cache.
    static SealKey* keys = new SealKey;
    return *keys;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// GCM takes int lengths: feed large images in pieces.
constexpr size_t kChunk = size_t(1) << 30;

} // namespace

bool ZRK_ConfigCipher::IsSealed(const uint8_t* data, size_t size)
{
    return data && size >= sizeof kMagic && memcmp(data, kMagic, sizeof kMagic) == 0;
}

int ZRK_ConfigCipher::Seal(const uint8_t* data, size_t size, const char* key, std::vector<uint8_t>& out, uint32_t* err)
{
    if (!key || !*key || (!data && size)) return ZRK_SetErr(err, ZRK_ERR_INVALID_ARG), 0;
    std::vector<uint8_t> sealed(kOverhead + size);
    uint8_t* header = sealed.data();
    memcpy(header, kMagic, sizeof kMagic);
    PutU16(header + 4, kVersion);
    PutU16(header + 6, kKdfPbkdf2Sha256);
    PutU32(header + 8, kIterations);
    uint8_t* salt = header + 12;
    uint8_t* nonce = salt + kSaltSize;
    Key derived;
    if (!SealKeys().Get(key, salt, derived) || RAND_bytes(nonce, kNonceSize) != 1) {
        return ZRK_SetErr(err, ZRK_ERR_ENCRYPT), 0;
    }
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, derived.bytes, nonce) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &length, header, kHeaderSize) == 1;
    uint8_t* cipher = header + kHeaderSize;
    for (size_t done = 0; ok && done < size; done += kChunk) {
        size_t piece = size - done < kChunk ? size - done : kChunk;
        ok = EVP_EncryptUpdate(ctx.get(), cipher + done, &length, data + done, static_cast<int>(piece)) == 1;
    }
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), cipher + size, &length) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + size) == 1;
    if (!ok) return ZRK_SetErr(err, ZRK_ERR_ENCRYPT), 0;
    out.swap(sealed);
    return 1;
}

int ZRK_ConfigCipher::Open(const uint8_t* data, size_t size, const char* key, std::vector<uint8_t>& out, uint32_t* err)
{
    if (!key || !*key) return ZRK_SetErr(err, ZRK_ERR_INVALID_ARG), 0;
    if (!IsSealed(data, size) || size < kOverhead) return ZRK_SetErr(err, ZRK_ERR_DECRYPT), 0;
    const uint8_t* header = data;
    uint32_t iterations = GetU32(header + 8);
    if (GetU16(header + 4) != kVersion || GetU16(header + 6) != kKdfPbkdf2Sha256 || iterations == 0 ||
        iterations > kMaxIterations) {
        return ZRK_SetErr(err, ZRK_ERR_DECRYPT), 0;
    }
    const uint8_t* salt = header + 12;
    const uint8_t* nonce = salt + kSaltSize;
    const uint8_t* cipher = header + kHeaderSize;
    size_t cipherSize = size - kOverhead;
    uint8_t tag[kTagSize];
    memcpy(tag, cipher + cipherSize, kTagSize);

    std::vector<uint8_t> plain(cipherSize);
    uint8_t tail[kTagSize]; // GCM's final step writes nothing; it only checks the tag
    Key derived;
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    bool ok = ctx && DeriveOpenKey(key, salt, iterations, derived) &&
              EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, derived.bytes, nonce) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &length, header, kHeaderSize) == 1;
    for (size_t done = 0; ok && done < cipherSize; done += kChunk) {
        size_t piece = cipherSize - done < kChunk ? cipherSize - done : kChunk;
        ok = EVP_DecryptUpdate(ctx.get(), plain.data() + done, &length, cipher + done, static_cast<int>(piece)) == 1;
    }
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), tail, &length) == 1;
    if (!ok) {
        // Nothing of an unauthenticated plain text is handed out.
        OPENSSL_cleanse(plain.data(), plain.size());
        return ZRK_SetErr(err, ZRK_ERR_DECRYPT), 0;
    }
    out.swap(plain);
    return 1;
}

#pragma once
// PBKDF2-HMAC-SHA256 (RFC 8018) with one 32-byte output block, the key
// derivation of sealed configuration images. The same result as OpenSSL's
// PKCS5_PBKDF2_HMAC with SHA-256, at about twice its speed: the HMAC pads are
// hashed once and each iteration costs two SHA-256 compressions, with no
// allocation. Every start of a program opens the sealed user configuration,
// so this cost is paid before any work begins.
#include <cstddef>
#include <cstdint>

// Derives out from the key text (length bytes) and the salt. Thread-safe;
// wipes its intermediate state.
void ZRK_Pbkdf2Sha256(const char* text, size_t length, const uint8_t* salt, size_t saltSize, uint32_t iterations,
                      uint8_t out[32]);

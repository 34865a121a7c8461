#pragma once
// The login signature that the client and the server compute alike: the
// SHA-256 digest of a text, written as 64 lower-case hexadecimal digits.
#include <cstdint>

// Writes the signature of the first length bytes of text into buffer (size
// bytes, at least 65). 1 on success; 0 with an empty buffer (when size
// allows) for a null text or buffer, a buffer too small, or a digest that
// cannot be computed.
int ZRK_CalcSigSHA256(const char* text, uint32_t length, char* buffer, uint32_t size);

constexpr uint32_t ZRK_SIG_SHA256_TEXT_SIZE = 65; // 64 digits and the NUL

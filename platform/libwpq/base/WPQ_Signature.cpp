/*
 * Hashes the text with OpenSSL's one-call digest and writes each byte as two digits, high half
 * first, so the byte 0xA7 becomes "a7".
 */
#include "base/WPQ_Signature.h"

#include <openssl/evp.h>

int ZRK_CalcSigSHA256(const char* text, uint32_t length, char* buffer, uint32_t size)
{
    // Emptied before the checks, so that a later failure leaves no old signature behind.
    if (buffer && size > 0) buffer[0] = '\0';
    if (!text || !buffer || size < ZRK_SIG_SHA256_TEXT_SIZE) return 0;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(text, length, digest, &digestLength, EVP_sha256(), nullptr) != 1 || digestLength != 32) return 0;
    static const char kHex[] = "0123456789abcdef";
    for (unsigned int i = 0; i < digestLength; ++i) {
        buffer[2 * i] = kHex[digest[i] >> 4];
        buffer[2 * i + 1] = kHex[digest[i] & 0xF];
    }
    buffer[2 * digestLength] = '\0';
    return 1;
}

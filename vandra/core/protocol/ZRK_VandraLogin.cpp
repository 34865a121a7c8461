/*
 * Turns the time stamps of a transport into login texts: two key texts through one shared
 * formatter, and a signature that also binds the user and password. Each call reads the transport
 * afresh, so the greeting must be over first.
 */
#include "protocol/ZRK_VandraLogin.h"

#include "ZRK_NetTransport.h"
#include "ZRK_String.h"
#include "base/WPQ_Signature.h"

#include <openssl/crypto.h>

#include <cinttypes>
#include <cstring>

namespace
{

int MakeKey(uint64_t a, uint64_t b, uint64_t c, uint64_t d, char* key, uint32_t size)
{
    if (!key || size < ZRK_LOGIN_KEY_SIZE) return 0;
    return ZRK_Format(key, size, "%" PRIu64 "%" PRIu64 "%" PRIu64 "%" PRIu64, a, b, c, d);
}

} // namespace

// With client stamps 1, 2 and server stamps 3, 4 this gives "3412", and MakeResultsKey "1234". The
// && turns any nonzero length into 1.
int ZRK_VandraLogin::MakeDataKey(const ZRK_NetTransport* t, char* key, uint32_t size)
{
    return t && MakeKey(t->GetServerStartTime(), t->GetServerConnectTime(), t->GetClientStartTime(),
                        t->GetClientConnectTime(), key, size);
}

int ZRK_VandraLogin::MakeResultsKey(const ZRK_NetTransport* t, char* key, uint32_t size)
{
    return t && MakeKey(t->GetClientStartTime(), t->GetClientConnectTime(), t->GetServerStartTime(),
                        t->GetServerConnectTime(), key, size);
}

int ZRK_VandraLogin::MakeSignature(const ZRK_NetTransport* t, const char* user, const char* password, char* signature,
                                   uint32_t size)
{
    if (signature && size) signature[0] = '\0';
    if (!t || !user || !password || !signature) return 0;
    char text[ZRK_LOGIN_TEXT_SIZE];
    // A text that does not fit stops here, before strlen and the hash.
    int ok = ZRK_Format(text, sizeof text, "%s_%" PRIu64 "%" PRIu64 "_%s", user, t->GetServerStartTime(),
                        t->GetServerConnectTime(), password) &&
             ZRK_CalcSigSHA256(text, uint32_t(strlen(text)), signature, size);
    // Also runs after a failed format, which may leave part of the password; a plain memset could
    // be optimised away.
    OPENSSL_cleanse(text, sizeof text);
    if (!ok && size) signature[0] = '\0';
    return ok;
}

/*
 * Builds the OpenSSL contexts for both ends of a link and turns a peer's certificate into
 * printable text. A server call settles which two PEM files to use, makes a pair if the default
 * ones are missing, then loads them into a fresh context. The client call hands out one
 * mutex-guarded static object, while each server call yields a new one. Both roles get their
 * protocol floor and write modes from the same helper. OpenSSL failures go to the report with
 * their reason, and the caller receives only a general TLS code.
 */
#include "ZRK_NetTlsContext.h"
#include "ZRK_Fd.h"
#include "ZRK_StdMutex.h"

#include "ZRK_Error.h"
#include "ZRK_FileLock.h"
#include "ZRK_Home.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Links are followed, so a link to a regular file counts, while a folder of that name counts as
// missing.
bool FileExists(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Writes one PEM object to path through a temporary file of the same folder,
// flushed and renamed, so a reader never sees half a key.
template <class Writer> bool WritePemFile(const char* path, mode_t mode, Writer write, uint32_t* err)
{
    // The process id keeps two processes writing the same target from sharing a temporary file.
    std::string temp = std::string(path) + ".tmp." + std::to_string(getpid());
    ZRK_Fd fd(open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (!fd.IsOpen()) {
        ZRK_SetErr(err, ZRK_ErrorFromErrno());
        return false;
    }
    fchmod(fd.Get(), mode); // the umask must not widen nor narrow what the caller asked
    FILE* file = fdopen(fd.Get(), "w");
    if (!file) {
        // The error is taken from errno first, since closing and unlinking may overwrite it.
        ZRK_SetErr(err, ZRK_ErrorFromErrno());
        fd.Reset();
        unlink(temp.c_str());
        return false;
    }
    fd.Release(); // the stream closes it now
    bool ok = write(file) == 1;
    // Each call stands left of "&& ok" so that it runs even after an earlier failure; otherwise a
    // failed write would skip fclose and leak the stream.
    ok = fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    ok = fclose(file) == 0 && ok;
    if (!ok || rename(temp.c_str(), path) != 0) {
        // errno is meaningful only when rename was the step that failed; a failure while writing
        // is told as a TLS error.
        ZRK_SetErr(err, ok ? ZRK_ErrorFromErrno() : ZRK_ERR_TLS);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

void ReportOpenSsl(const char* what)
{
    // This takes the oldest queued error, usually nearest the cause; the rest are cleared below so
    // that a later report does not name a stale one.
    unsigned long code = ERR_get_error();
    char text[256] = "";
    if (code) ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s: %s", what, text[0] ? text : "no reason given");
}

SSL_CTX* NewContext(const SSL_METHOD* method)
{
    SSL_CTX* ctx = SSL_CTX_new(method);
    if (!ctx) return nullptr;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // The link writes from a buffer that may move between retries of a
    // non-blocking write, and takes partial writes.
    SSL_CTX_set_mode(ctx, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_ENABLE_PARTIAL_WRITE);
    return ctx;
}

} // namespace

ZRK_NetTlsContext::~ZRK_NetTlsContext()
{
    if (m_ctx) SSL_CTX_free(m_ctx);
}

int ZRK_NetTlsContext::MakeSelfSigned(const char* certFile, const char* keyFile, const char* commonName, uint32_t* err)
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        unsigned char serial[16];
        RAND_bytes(serial, sizeof serial);
        // DER integers are signed: a first byte of 0x9A becomes 0x1A and needs no extra zero byte
        // in front.
        serial[0] &= 0x7F; // a positive serial number
        BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
        ok = bn && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert)) != nullptr;
        BN_free(bn);
        // Versions count from zero, so 2 means X.509 v3.
        ok = ok && X509_set_version(cert, 2) == 1;
        // Starting an hour in the past lets a peer whose clock runs slightly behind accept the
        // dates.
        ok = ok && X509_gmtime_adj(X509_getm_notBefore(cert), -3600) != nullptr;
        ok = ok && X509_gmtime_adj(X509_getm_notAfter(cert), 20L * 365 * 24 * 3600) != nullptr;
        X509_NAME* name = X509_get_subject_name(cert);
        ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                              reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0) == 1;
        // Issuer equal to subject is what marks it self-signed. Names, dates and public key must
        // all be set before signing, because the signature covers them.
        ok = ok && X509_set_issuer_name(cert, name) == 1;
        ok = ok && X509_set_pubkey(cert, key) == 1;
        // Success is the signature's length, not 1, hence the comparison with zero.
        ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (!ok) {
        ReportOpenSsl("A self-signed certificate cannot be made");
        ZRK_SetErr(err, ZRK_ERR_TLS);
    } else {
        // The key goes first, and the certificate is not written if that fails. No cipher is
        // given, so the key is stored unencrypted and relies on its file mode.
        ok = WritePemFile(
                 keyFile, 0600,
                 [&](FILE* f) { return PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr); }, err) &&
             WritePemFile(
                 certFile, 0644, [&](FILE* f) { return PEM_write_X509(f, cert); }, err);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok ? 1 : 0;
}

ZRK_NetTlsContext* ZRK_NetTlsContext::CreateServer(const char* certFile, const char* keyFile, uint32_t* err)
{
    // These buffers live at function scope because certFile and keyFile may point into them until
    // the files are loaded.
    char defCert[ZRK_PATH_SIZE], defKey[ZRK_PATH_SIZE];
    if (!certFile && !keyFile) {
        if (!ZRK_GetConfigFile(ZRK_SERVER_CERT_FILE, defCert, sizeof defCert, err) ||
            !ZRK_GetConfigFile(ZRK_SERVER_KEY_FILE, defKey, sizeof defKey, err))
            return nullptr;
        certFile = defCert;
        keyFile = defKey;
        // Two servers starting at once over one configuration folder make one
        // certificate, not two halves.
        ZRK_FileLock lock(std::string(keyFile) + ".lock");
        // Checked under the lock, so a server that waited finds the pair the first one made. If
        // either file is missing both are made anew, as a new key would not match an old
        // certificate.
        if (!FileExists(certFile) || !FileExists(keyFile)) {
            char host[256] = "vandra";
            // One byte less than the buffer is offered, so the zero at its end survives a
            // truncated name.
            gethostname(host, sizeof host - 1);
            if (!MakeSelfSigned(certFile, keyFile, host, err)) return nullptr;
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_INFO, "A self-signed certificate was made - %s",
                                                      certFile);
        }
    } else if (!certFile || !keyFile) {
        ZRK_SetErr(err, ZRK_ERR_INVALID_ARG);
        return nullptr;
    }
    SSL_CTX* ctx = NewContext(TLS_server_method());
    if (!ctx) {
        ReportOpenSsl("The server's TLS settings cannot be made");
        ZRK_SetErr(err, ZRK_ERR_TLS);
        return nullptr;
    }
    if (SSL_CTX_use_certificate_chain_file(ctx, certFile) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, keyFile, SSL_FILETYPE_PEM) != 1 || SSL_CTX_check_private_key(ctx) != 1) {
        ReportOpenSsl(
            (std::string("The server's certificate ") + certFile + " or its key " + keyFile + " cannot be loaded")
                .c_str());
        SSL_CTX_free(ctx);
        ZRK_SetErr(err, ZRK_ERR_TLS);
        return nullptr;
    }
    return new ZRK_NetTlsContext(ctx);
}

ZRK_NetTlsContext* ZRK_NetTlsContext::GetClient(uint32_t* err)
{
    static ZRK_StdMutex lock;
    static ZRK_NetTlsContext* client = nullptr;
    ZRK_StdLock guard(lock);
    // A failed attempt leaves this null, so the next call tries again.
    if (client) return client;
    SSL_CTX* ctx = NewContext(TLS_client_method());
    if (!ctx) {
        ReportOpenSsl("The TLS settings of a client cannot be made");
        ZRK_SetErr(err, ZRK_ERR_TLS);
        return nullptr;
    }
    // Servers present self-signed certificates: trust comes from the pin
    // that the transport checks after the handshake, not from a CA.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
    client = new ZRK_NetTlsContext(ctx);
    return client;
}

int ZRK_NetTlsContext::GetPeerFingerprint(SSL* ssl, char* text, size_t size)
{
    // The call returns its own reference, which must be freed on every path after the digest is
    // taken.
    X509* cert = SSL_get1_peer_certificate(ssl);
    if (!cert) return 0;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    int ok = X509_digest(cert, EVP_sha256(), digest, &length);
    X509_free(cert);
    if (!ok) return 0;
    std::string hex = "SHA256:";
    char pair[4];
    // Bytes 0x0A, 0xFF give "0A:FF". A whole SHA-256 digest makes 7 + 64 + 31 = 102 characters, so
    // text needs room for 103.
    for (unsigned int i = 0; i < length; ++i) {
        snprintf(pair, sizeof pair, i ? ":%02X" : "%02X", digest[i]);
        hex += pair;
    }
    return ZRK_StrCpyWhole(text, hex.c_str(), size);
}

#pragma once
// TLS settings of the control protocol, one per server and one shared by every
// client of the process. Servers present a certificate (a configured one, or a
// self-signed one made on first start and kept under the configuration
// folder); clients accept any certificate during the handshake and pin its
// fingerprint afterwards (ZRK_NetKnownHosts), so a server that changes its key
// is refused.
#include "ZRK_Object.h"

#include <cstddef>
#include <cstdint>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

// Default files of the server's own certificate in the configuration folder.
#define ZRK_SERVER_CERT_FILE "server_cert.pem"
#define ZRK_SERVER_KEY_FILE "server_key.pem"

class ZRK_NetTlsContext : public ZRK_Object
{
  public:
    ~ZRK_NetTlsContext() override;
    ZRK_NetTlsContext(const ZRK_NetTlsContext&) = delete;
    ZRK_NetTlsContext& operator=(const ZRK_NetTlsContext&) = delete;

    // A server context with the certificate and key of the two PEM files.
    // With both null the default files of the configuration folder are used,
    // and made (key mode 0600) when they do not exist yet. Null with err set
    // when the files cannot be read or made, or do not belong together.
    // The caller owns the result.
    static ZRK_NetTlsContext* CreateServer(const char* certFile, const char* keyFile, uint32_t* err);

    // The client context of the process, made on first use and never freed.
    // Thread-safe. Null with err set when OpenSSL cannot set it up.
    static ZRK_NetTlsContext* GetClient(uint32_t* err);

    SSL_CTX* GetContext() const { return m_ctx; }

    // Makes a self-signed certificate and its key and writes them to the two
    // files (the key with mode 0600, both through a temporary file and a
    // rename). Used on a server's first start; 1 on success.
    static int MakeSelfSigned(const char* certFile, const char* keyFile, const char* commonName, uint32_t* err);

    // "SHA256:" and the colon-separated hex digest of the peer's certificate
    // (DER). 1 on success; 0 when the peer sent none or text is too small.
    static int GetPeerFingerprint(SSL* ssl, char* text, size_t size);

  private:
    explicit ZRK_NetTlsContext(SSL_CTX* ctx) : m_ctx(ctx) {}
    SSL_CTX* m_ctx;
};

#pragma once
// The client's pins of server certificates: the file "known_servers" in the
// configuration folder, one line "<host>:<port> <fingerprint>" per server.
// The first connection to a server records its fingerprint; later ones must
// present the same one. Safe between threads and between processes (the file
// is rewritten whole under a lock, through a temporary file and a rename).
#include <cstdint>

#define ZRK_KNOWN_SERVERS_FILE "known_servers"

class ZRK_NetKnownHosts
{
  public:
    // 1 when the server is new (its fingerprint is recorded) or presents its
    // recorded fingerprint; 0 with ZRK_ERR_CERT_CHANGED when it presents
    // another one (reported at level 5), or with the error of the file.
    static int Check(const char* server, const char* fingerprint, uint32_t* err);

    // Drops the pin of a server, so that its next certificate is taken as new
    // (an administrator's decision after a deliberate change of the key).
    // 1 when a pin was removed, 0 when there was none or on a file error.
    static int Forget(const char* server, uint32_t* err);
};

#pragma once
// What both ends of a connection compute alike for a login: the two key
// texts that seal the login data and the login results, and the signature
// text of login mode 2. The client facade and the server's login check both
// call these, so the two ends cannot disagree.
//
// Key texts are made of the four time stamps that both ends of a connection
// hold after the greeting (ZRK_NetTransport): client start (1st), client
// connect (2nd), server start (3rd), server connect (4th), each written as
// an unsigned decimal number, one after another. Nothing of them is stored.
//
// Threads: no state; any thread.
#include <cstdint>

class ZRK_NetTransport;

// Login modes that a server announces.
enum : uint32_t {
    ZRK_LOGIN_MODE_OS_ACCOUNT = 0, // the client checks the account; the server takes the local peer's account
    ZRK_LOGIN_MODE_OS_LOGON = 1,   // the server checks the password with an operating-system logon
    ZRK_LOGIN_MODE_SIGNATURE = 2,  // the server checks a signature over the password it keeps
};

// Login data field (u32 1) of a local process that logs in as its own
// account, with no password (see ZRK_VandraLoginCheck).
constexpr const char* ZRK_LOGIN_PEER_ACCOUNT_FIELD = "PeerAccount";
constexpr uint32_t ZRK_LOGIN_KEY_SIZE = 260;
constexpr uint32_t ZRK_LOGIN_TEXT_SIZE = 260; // user names, passwords and the text to sign

class ZRK_VandraLogin
{
  public:
    // Key of the login data (3rd, 4th, 1st, 2nd) and of the login results
    // (1st, 2nd, 3rd, 4th). 1 on success; 0 for a null transport or a buffer
    // below ZRK_LOGIN_KEY_SIZE.
    static int MakeDataKey(const ZRK_NetTransport* transport, char* key, uint32_t size);
    static int MakeResultsKey(const ZRK_NetTransport* transport, char* key, uint32_t size);

    // The signature of login mode 2: SHA-256 (ZRK_CalcSigSHA256) of the text
    // "<user>_<server start><server connect>_<password>". The text must fit
    // ZRK_LOGIN_TEXT_SIZE bytes: a longer one is refused (0), never cut, as a
    // cut text would sign another password. The text is wiped after use.
    static int MakeSignature(const ZRK_NetTransport* transport, const char* user, const char* password, char* signature,
                             uint32_t size);
};

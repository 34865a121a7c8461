// Logs in over a server's local socket and prints what came back, for the
// tests that log in from another account: vdr_login_probe SOCKET USER PASSWORD.
#include "ZRK_Error.h"
#include "protocol/ZRK_VandraInterface.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    ZRK_VandraInterface facade;
    uint32_t err = 0;
    if (!facade.ConnectLocal(argv[1], 5000, &err)) {
        printf("connect failed: %s\n", ZRK_GetErrorDescr(err));
        return 1;
    }
    uint32_t status = 7, userId = 7, permissions = 7;
    int result = facade.Login(argv[2], argv[3], &status, &userId, &permissions);
    printf("login=%d status=%u\n", result, status);
    return 0;
}

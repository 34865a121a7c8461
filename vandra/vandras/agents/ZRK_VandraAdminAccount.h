#pragma once
// The server's own administrative account (the user configuration's server
// user name and password): what login mode 2 and the web login accept for a
// name that is no server user, with every permission.
//
// No built-in password: at the server's start an account without a password
// gets a random one (20 letters and digits, about 119 bits), the name "admin"
// when it has none, and the password is written once to the file
// "admin_password" (mode 0600) in the configuration folder, where the
// administrator reads it (README). The password is never reported.
//
// Threads: the controller's start-up, under its configuration lock.
#include <cstddef>
#include <cstdint>

class ZRK_ClsConfigUser;

constexpr const char* ZRK_ADMIN_DEFAULT_NAME = "admin";
constexpr const char* ZRK_ADMIN_PASSWORD_FILE = "admin_password";

class ZRK_VandraAdminAccount
{
  public:
    // Gives the account a password when it has none (see above) and saves the
    // user configuration. 1 when the account has a password afterwards (made
    // now or before); 0 (reported at level 5) when no password could be made,
    // saved or written: the account then stays without one and lets nobody in.
    static int Ensure(ZRK_ClsConfigUser* userConfig);
    // Fills buffer (size >= 21) with a fresh random password. 1 on success.
    static int MakePassword(char* buffer, size_t size);
};

#pragma once
// Checks an operating-system account: its user name and password through PAM
// (service "vandra", /etc/pam.d/vandra; a system without that file uses its
// "other" service), then whether the account may log on now (expired,
// locked, password change due).
//
// The password is handed to PAM's conversation only; it is never logged and
// never kept. A process may check only what its PAM configuration lets it
// check (pam_unix, for instance, checks another account's password only for
// root).
//
// Threads: any thread; calls do not share state.
#include <cstdint>

// The PAM service whose configuration decides how accounts are checked.
#define ZRK_LOGON_SERVICE "vandra"

// flags: 0 (no other value is defined). 1 when the account exists, the
// password is right and the account may log on; 0 with err otherwise:
// ZRK_ERR_LOGON_FAILED (unknown user or wrong password), ZRK_ERR_ACCOUNT_DENIED,
// ZRK_ERR_LOGON_SERVICE (PAM could not be asked), ZRK_ERR_INVALID_ARG (a null
// or empty user name, a null password, unknown flags).
int ZRK_LogonUser(const char* user, const char* password, uint32_t flags, uint32_t* err);

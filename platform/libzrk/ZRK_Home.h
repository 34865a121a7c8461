#pragma once
// The folder where this user's configuration and keys live: $VANDRA_HOME when
// set, else $XDG_CONFIG_HOME/vandra, else $HOME/.config/vandra. Every file of
// the system that lives "in the configuration folder" is named through here.
#include <cstddef>
#include <cstdint>

// Writes the folder into buffer (size bytes) and creates it (mode 0755) when
// it does not exist. 1 on success; 0 with err set when no folder can be named,
// the path does not fit, or it cannot be created.
int ZRK_GetConfigDir(char* buffer, size_t size, uint32_t* err);

// The configuration folder joined with a file name ("%s/%s"); refused, never
// cut, when the whole path does not fit.
int ZRK_GetConfigFile(const char* fileName, char* buffer, size_t size, uint32_t* err);

// The path of the server's local (Unix domain) socket: $VANDRA_SOCKET when
// set, else "vandras.sock" in the configuration folder; the server listens
// there and local clients connect there. 0 (ZRK_ERR_PATH_TOO_LONG) when the
// path does not fit size or a socket address (107 bytes).
int ZRK_GetLocalSocketFile(char* buffer, size_t size, uint32_t* err);

/*
 * Builds paths from environment variables in layers: the socket path falls back on a configuration
 * file path, which starts from the folder. Asking for a file path therefore also creates the
 * folder, while a socket path taken from VANDRA_SOCKET creates none. Nothing is cached; each call
 * reads the environment again.
 */
#include "ZRK_Home.h"

#include "ZRK_FileSys.h"

#include "ZRK_Error.h"
#include "ZRK_String.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

int ZRK_GetConfigDir(char* buffer, size_t size, uint32_t* err)
{
    std::string dir;
    const char* home = getenv("VANDRA_HOME");
    const char* xdg = getenv("XDG_CONFIG_HOME");
    const char* user = getenv("HOME");
    // A variable set to an empty text counts as unset.
    if (home && *home)
        dir = home;
    else if (xdg && *xdg)
        dir = std::string(xdg) + "/vandra";
    else if (user && *user)
        dir = std::string(user) + "/.config/vandra";
    else {
        ZRK_SetErr(err, ZRK_ERR_NOT_FOUND);
        return 0;
    }
    // A file name is joined on with its own slash, so "/srv/v//" becomes "/srv/v" first; the root
    // "/" stays.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (!ZRK_StrCpyWhole(buffer, dir.c_str(), size)) {
        ZRK_SetErr(err, ZRK_ERR_PATH_TOO_LONG);
        return 0;
    }
    // 0755 (less the umask): what is secret in the folder (keys) is
    // protected by its own file mode 0600.
    return ZRK_MakeFolders(dir.c_str(), 0755, err);
    return 1;
}

int ZRK_GetConfigFile(const char* fileName, char* buffer, size_t size, uint32_t* err)
{
    char dir[ZRK_PATH_SIZE];
    if (!ZRK_GetConfigDir(dir, sizeof dir, err)) return 0;
    if (!ZRK_Format(buffer, size, "%s/%s", dir, fileName)) {
        if (size) buffer[0] = 0;
        ZRK_SetErr(err, ZRK_ERR_PATH_TOO_LONG);
        return 0;
    }
    return 1;
}

int ZRK_GetLocalSocketFile(char* buffer, size_t size, uint32_t* err)
{
    const char* chosen = getenv("VANDRA_SOCKET");
    int ok = chosen && *chosen ? ZRK_StrCpyWhole(buffer, chosen, size)
                               : ZRK_GetConfigFile("vandras.sock", buffer, size, err);
    if (!ok) {
        // The plain copy sets no err itself, whereas ZRK_GetConfigFile has already stored its
        // reason, which must be kept.
        if (chosen && *chosen) ZRK_SetErr(err, ZRK_ERR_PATH_TOO_LONG);
        return 0;
    }
    // sun_path holds 108 bytes with the terminator.
    if (strlen(buffer) > 107) {
        buffer[0] = 0;
        ZRK_SetErr(err, ZRK_ERR_PATH_TOO_LONG);
        return 0;
    }
    return 1;
}

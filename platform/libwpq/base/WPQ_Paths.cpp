/*
 * Builds each folder path as a string, where empty means not found, and passes it to Put, which
 * turns it into the caller's buffer and a result code. Configuration and data folders come from
 * environment variables, the installed ones from where the loaded library lies on disk. Nothing is
 * cached, so each call looks again, and the getters do not create the folder they name; MakeDirs
 * does that.
 */
#include "base/WPQ_Paths.h"

#include "ZRK_Error.h"
#include "ZRK_FileSys.h"
#include "ZRK_String.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>

namespace
{

int Put(const std::string& path, char* buffer, size_t size)
{
    if (path.empty()) {
        if (size) buffer[0] = '\0';
        return 0;
    }
    return ZRK_StrCpyWhole(buffer, path.c_str(), size);
}

std::string EnvDir(const char* name)
{
    // A relative value counts as unset, so no path built from it depends on the current directory.
    const char* value = getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string XdgDir(const char* xdgName, const char* homeRelative)
{
    std::string home = EnvDir("VANDRA_HOME");
    // Used as it stands, without "/vandra" added, so configuration and data share one folder when
    // this variable is set.
    if (!home.empty()) return home;
    std::string xdg = EnvDir(xdgName);
    if (!xdg.empty()) return xdg + "/vandra";
    std::string user = EnvDir("HOME");
    return user.empty() ? std::string() : user + "/" + homeRelative + "/vandra";
}

bool IsDir(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string LibraryDir()
{
    Dl_info info;
    // The address of this very function leads dladdr to the loaded file that contains it. realpath
    // then resolves symbolic links, so the search starts from the folder of the real file.
    if (!dladdr(reinterpret_cast<void*>(&LibraryDir), &info) || !info.dli_fname) return std::string();
    char real[PATH_MAX];
    if (!realpath(info.dli_fname, real)) return std::string();
    std::string path(real);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The library lives in lib/ or in a multiarch folder below it.
std::string ShareDir()
{
    std::string dir = LibraryDir();
    // From /usr/lib/x86_64-linux-gnu the first step tries /usr/lib/share/vandra and the second
    // /usr/share/vandra. A folder directly below the root ends the search with an empty result.
    for (int up = 0; up < 2 && !dir.empty(); ++up) {
        size_t slash = dir.rfind('/');
        dir = slash == std::string::npos || slash == 0 ? std::string() : dir.substr(0, slash);
        if (!dir.empty() && IsDir(dir + "/share/vandra")) return dir + "/share/vandra";
    }
    return std::string();
}

} // namespace

int WPQ_Paths::GetConfigDir(char* buffer, size_t size)
{
    return Put(XdgDir("XDG_CONFIG_HOME", ".config"), buffer, size);
}

int WPQ_Paths::GetDataDir(char* buffer, size_t size)
{
    return Put(XdgDir("XDG_DATA_HOME", ".local/share"), buffer, size);
}

int WPQ_Paths::GetShareDir(char* buffer, size_t size)
{
    return Put(ShareDir(), buffer, size);
}

int WPQ_Paths::GetInstallRoot(char* buffer, size_t size)
{
    std::string share = ShareDir();
    // Cutting a fixed length is sound because a non-empty result of ShareDir ends in this suffix:
    // /usr/share/vandra gives /usr.
    return Put(share.empty() ? share : share.substr(0, share.size() - std::string("/share/vandra").size()), buffer,
               size);
}

int WPQ_Paths::GetModulesDir(char* buffer, size_t size)
{
    std::string share = ShareDir();
    return Put(share.empty() ? share : share + "/modules", buffer, size);
}

int WPQ_Paths::GetWebFilesDir(char* buffer, size_t size)
{
    std::string share = ShareDir();
    return Put(share.empty() ? share : share + "/resources", buffer, size);
}

int WPQ_Paths::GetHelpDir(char* buffer, size_t size)
{
    std::string share = ShareDir();
    return Put(share.empty() ? share : share + "/help", buffer, size);
}

int WPQ_Paths::GetUserModulesDir(char* buffer, size_t size)
{
    std::string config = XdgDir("XDG_CONFIG_HOME", ".config");
    return Put(config.empty() ? config : config + "/modules", buffer, size);
}

int WPQ_Paths::MakeDirs(const char* path, unsigned int* err)
{
    if (!path || path[0] != '/') {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    return ZRK_MakeFolders(path, 0700, err);
}

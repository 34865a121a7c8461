#pragma once
// Where the product keeps its files; the one place that decides it.
//
// - Configuration files: $VANDRA_HOME when set, else $XDG_CONFIG_HOME/vandra
//   (default ~/.config/vandra).
// - Data (reports and the like): $VANDRA_HOME when set, else
//   $XDG_DATA_HOME/vandra (default ~/.local/share/vandra).
// - Installed shared files (modules, web resources, help): share/vandra beside the
//   library's own lib folder, so a build tree and an installation both work.
// - The administrator's own modules: "modules" in the configuration folder.
//
// Every function writes a path of at most size - 1 bytes and returns 1, or
// returns 0 (buffer empty) when the path does not fit or cannot be found.
// Thread-safe (reads the environment only).
#include <cstddef>

class WPQ_Paths
{
  public:
    static int GetConfigDir(char* buffer, size_t size);
    static int GetDataDir(char* buffer, size_t size);
    static int GetShareDir(char* buffer, size_t size);
    static int GetInstallRoot(char* buffer, size_t size);
    static int GetModulesDir(char* buffer, size_t size);
    static int GetUserModulesDir(char* buffer, size_t size);
    static int GetWebFilesDir(char* buffer, size_t size);
    // The installed help pages: share/vandra/help.
    static int GetHelpDir(char* buffer, size_t size);

    // Creates the folder and its parents (mode 0700 for new ones); 1 when it
    // exists afterwards, else 0 with the error code in err.
    static int MakeDirs(const char* path, unsigned int* err);
};

// vandra-classify FOLDER...: the file managers' "Classify Files ..." entry.
// Writes the chosen folders into a shell-command file in the user's private
// temporary folder, runs the desktop program beside this one with
// "-shell <file>", waits for it and removes the file.
#include "ZRK_Fd.h"
#include "ZRK_FileSys.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "config/WPQ_ShellExtension.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

int main(int argc, char** argv)
{
    if (!ZRK_InitSystem(0xFFFFFFFF)) return 1;
    if (argc < 2) {
        fprintf(stderr, "usage: vandra-classify FOLDER...\n");
        return 2;
    }
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        char normal[ZRK_PATH_SIZE];
        if (!ZRK_NormalizePath(argv[i], normal, sizeof normal, 1)) {
            fprintf(stderr, "vandra-classify: path too long - %s\n", argv[i]);
            return 1;
        }
        paths.push_back(normal);
    }
    char temp[ZRK_PATH_SIZE];
    if (!ZRK_GetTempDir(temp, sizeof temp, 1)) {
        fprintf(stderr, "vandra-classify: no private temporary folder\n");
        return 1;
    }
    std::string file = std::string(temp) + "/shell-XXXXXX";
    if (!ZRK_Fd(mkstemp(file.data())).IsOpen()) { // the name is taken; the writer opens it itself
        perror("vandra-classify");
        return 1;
    }
    uint32_t err = 0;
    if (!WPQ_WriteShellCommand(paths, file.c_str(), &err)) {
        fprintf(stderr, "vandra-classify: cannot write %s (ERR:%u)\n", file.c_str(), err);
        unlink(file.c_str());
        return 1;
    }
    char exe[ZRK_PATH_SIZE];
    char dir[ZRK_PATH_SIZE];
    if (!ZRK_GetExeFileName(exe, sizeof exe) || !ZRK_GetDirName(exe, dir, sizeof dir)) return 1;
    const char* program = getenv("VANDRA_DESKTOP_PROGRAM");
    std::string desktop = program && *program ? program : std::string(dir) + "/vandrag";
    std::vector<char*> args = {desktop.data(), const_cast<char*>("-shell"), file.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, desktop.c_str(), nullptr, nullptr, args.data(), environ);
    int status = 1;
    if (rc == 0) {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        status = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    } else {
        fprintf(stderr, "vandra-classify: cannot start %s\n", desktop.c_str());
    }
    unlink(file.c_str());
    return status;
}

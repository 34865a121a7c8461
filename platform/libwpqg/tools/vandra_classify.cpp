// vandra-classify FOLDER...: the file managers' "Classify Files ..." entry.
// Writes the chosen folders into a shell-command file in the user's private
// temporary folder, runs the desktop program beside this one with
// "-shell <file>", waits for it and removes the file.
#include "ZRK_Capabilities.h"
#include "ZRK_Fd.h"
#include "ZRK_FileSys.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "config/WPQ_ShellExtension.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

const char kUsage[] = "Usage: vandra-classify [--] FOLDER...\n\n"
                      "Opens vandrag on a new classification of the folders (the file managers'\n"
                      "\"Classify Files ...\" entry). -help shows this text; -- ends the options (a\n"
                      "folder that exists is taken as one, whatever its name begins with).\n";

// 0 after the usage on standard output for a help spelling; 1 after the
// reason and the usage on standard error for an unknown option or no
// folder; -1 to go on with the folders from argv[*first].
int CheckArguments(int argc, char** argv, int* first)
{
    int i = 1;
    // A file manager's script gets the chosen names relative to the folder
    // shown: a name that is there is a folder to classify, even "-notes".
    for (; i < argc && argv[i][0] == '-' && access(argv[i], F_OK) != 0; ++i) {
        const char* word = argv[i];
        if (strcmp(word, "--") == 0) {
            ++i;
            break;
        }
        if (strcmp(word, "-help") == 0 || strcmp(word, "--help") == 0 || strcmp(word, "-h") == 0) {
            fputs(kUsage, stdout);
            return 0;
        }
        fprintf(stderr, "vandra-classify: unknown option %s\n\n%s", word, kUsage);
        return 1;
    }
    if (i >= argc) {
        fprintf(stderr, "vandra-classify: no folder given\n\n%s", kUsage);
        return 1;
    }
    *first = i;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything starts: the desktop program (and a display) only for folders.
    int first = 1;
    const int code = CheckArguments(argc, argv, &first);
    if (code >= 0) return code;
    if (!ZRK_InitSystem(0xFFFFFFFF)) return 1;
    std::vector<std::string> paths;
    for (int i = first; i < argc; ++i) {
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
    int rc = ZRK_ClearInheritedCapabilities(&err)
                 ? posix_spawn(&pid, desktop.c_str(), nullptr, nullptr, args.data(), environ)
                 : -1;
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

/*
 * Mounts and unmounts network shares by running mount.cifs as a child process and calling umount2.
 * Mount writes the account to a temporary credentials file, builds the option string, lets Run
 * start the program and collect its output, then removes the file. Run succeeds only on exit
 * status 0.
 */
#include "net/WPQ_CifsMount.h"

#include "ZRK_Capabilities.h"
#include "ZRK_Error.h"
#include "ZRK_Fd.h"
#include "ZRK_FileSys.h"
#include "ZRK_String.h"
#include "base/WPQ_NetworkPath.h"
#include "net/WPQ_SmbLogins.h"

#include <cerrno>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

const char* MountProgram()
{
    // Fixed absolute paths, so the PATH of the environment has no say in which program runs as
    // root.
    static const char* const candidates[] = {"/usr/sbin/mount.cifs", "/sbin/mount.cifs"};
    for (const char* path : candidates)
        if (access(path, X_OK) == 0) return path;
    return nullptr;
}

// The credentials file: "username=", "password=" and "domain=" lines, mode
// 0600, created new in the private temporary folder.
int WriteCredentials(const WPQ_SmbLogin& login, std::string* path, uint32_t* err)
{
    char dir[ZRK_PATH_SIZE];
    if (!ZRK_GetTempDir(dir, sizeof dir, 1)) {
        *err = ZRK_ERR_NOT_FOUND;
        return 0;
    }
    *path = std::string(dir) + "/cifs-XXXXXX";
    // mkstemp writes the final name over the X characters, so it needs a writable, null-terminated
    // buffer; the name is copied back to *path afterwards.
    std::vector<char> name(path->begin(), path->end());
    name.push_back('\0');
    ZRK_Fd fd(mkstemp(name.data())); // 0600
    if (!fd.IsOpen()) {
        *err = ZRK_ErrorFromErrno();
        return 0;
    }
    path->assign(name.data());
    std::string text = "username=" + login.user + "\npassword=" + login.password + "\n";
    if (!login.domain.empty()) text += "domain=" + login.domain + "\n";
    bool ok = write(fd.Get(), text.data(), text.size()) == ssize_t(text.size());
    // Overwrites the buffer that holds the password before its memory is released.
    OPENSSL_cleanse(&text[0], text.size());
    if (!ok) *err = ZRK_ErrorFromErrno();
    fd.Reset();
    // Mount returns at once when this function fails, so the partial file has to be removed here.
    if (!ok) unlink(path->c_str());
    return ok ? 1 : 0;
}

// Runs argv and collects what it writes; 1 when it ended with status 0.
int Run(const std::vector<std::string>& argv, std::string* output, uint32_t* err)
{
    // mount.cifs gets what root has as root, and nothing of the capabilities
    // a server of another account holds.
    if (!ZRK_ClearInheritedCapabilities(err)) return 0;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        *err = ZRK_ErrorFromErrno();
        return 0;
    }
    ZRK_Fd readEnd(pipeFds[0]), writeEnd(pipeFds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child has no terminal input: a read from its standard input ends at once instead of
    // waiting for an answer.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The pipe ends close on exec, but descriptors made by dup2 do not, so the child keeps just 1
    // and 2.
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), 1);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), 2);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    writeEnd.Reset(); // the child's copies are the only writers now
    if (rc != 0) {
        *err = ZRK_ErrorFromErrno(rc);
        return 0;
    }
    char buffer[512];
    ssize_t got;
    // Reads to the end of the pipe even when no more is stored, because a child facing a full pipe
    // would block and never exit. The size is tested before appending, so output can reach 4095 +
    // 512 = 4607 bytes.
    while ((got = read(readEnd.Get(), buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0 && output->size() < 4096) output->append(buffer, size_t(got));
    readEnd.Reset();
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    while (!output->empty() && (output->back() == '\n' || output->back() == '\r'))
        output->pop_back();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 1;
    *err = ZRK_ERR_CHILD_FAILED;
    return 0;
}

} // namespace

int WPQ_CifsMount::IsAvailable()
{
    return geteuid() == 0 && MountProgram() != nullptr;
}

int WPQ_CifsMount::Mount(const WPQ_NetworkPath& share, const char* mountPoint, const WPQ_SmbLogin* login,
                         std::string* message, uint32_t* err)
{
    const char* program = MountProgram();
    if (!program || geteuid() != 0) {
        *err = ZRK_ERR_NOT_SUPPORTED;
        return 0;
    }
    std::string options;
    std::string credentials;
    // A login with an empty user name counts as none and mounts as guest.
    if (login && !login->user.empty()) {
        if (!WriteCredentials(*login, &credentials, err)) return 0;
        options = "credentials=" + credentials;
    } else {
        options = "guest";
    }
    // Port 0 means that none was given and adds no option; a guest mount on port 1445 gets
    // "guest,port=1445".
    if (share.Port()) options += ",port=" + std::to_string(share.Port());
    // The kernel names the share "//host/share"; the folder is a whole argument.
    std::string unc = "//" + share.Host() + "/" + share.Share();
    std::string output;
    int ok = Run({program, unc, mountPoint, "-o", options}, &output, err);
    // Removed whether the mount succeeded or not; the path is empty for a guest, who has no file.
    if (!credentials.empty()) unlink(credentials.c_str());
    if (message) *message = output;
    return ok;
}

int WPQ_CifsMount::Unmount(const char* mountPoint, int force, uint32_t* err)
{
    // MNT_DETACH takes a busy mount out of the folder tree now and lets the kernel finish once it
    // is no longer in use. Without force a busy mount fails with EBUSY.
    if (umount2(mountPoint, force ? (MNT_FORCE | MNT_DETACH) : 0) == 0) return 1;
    *err = ZRK_ErrorFromErrno();
    return 0;
}

int WPQ_CifsMount::IsMountPoint(const char* path)
{
    // A mounted root lies on another device than its parent folder, while an ordinary folder
    // shares its parent's. A path that cannot be examined gives 0.
    struct stat self, up;
    std::string parent = std::string(path) + "/..";
    if (stat(path, &self) != 0 || stat(parent.c_str(), &up) != 0) return 0;
    return self.st_dev != up.st_dev;
}

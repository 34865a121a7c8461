/*
 * Starts desktop programs and manages shortcut files. Both ways of opening a path share Open,
 * which builds an argument vector; it and the sound call hand that vector to ZRK_StartDetached,
 * which spawns the child and leaves a detached thread to wait for it. A return of 1 therefore says
 * only that the program started, not that it opened or played anything. The shortcut calls go
 * through ShortcutPath, so the existence check and the rename agree on where the file of a name
 * lies.
 */
#include "ZRK_Shell.h"

#include "ZRK_AtomicFile.h"
#include "ZRK_Capabilities.h"
#include "ZRK_Error.h"
#include "ZRK_FileSys.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{

// 1 when name is an executable file on PATH (or an executable path).
bool IsOnPath(const std::string& name)
{
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0;
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::string::size_type at = 0;
    while (at <= dirs.size()) {
        std::string::size_type end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(at, end - at) + "/" + name;
        // An empty PATH element is passed over, not read as the current folder: "/usr/bin::/bin"
        // gives candidates only in /usr/bin and /bin.
        if (end > at && access(candidate.c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

std::string Opener()
{
    const char* opener = getenv("VANDRA_OPENER");
    return opener && *opener ? opener : "xdg-open";
}

// "file://" URI of an absolute path, every byte outside the unreserved set
// percent-encoded.
std::string FileUri(const char* path)
{
    char absolute[ZRK_PATH_SIZE];
    if (!ZRK_NormalizePath(path, absolute, sizeof absolute, 1)) return std::string();
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // The bytes are read as unsigned because isalnum must not get a negative value and *p >> 4
    // must stay within the 16 digits of kHex.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(absolute); *p; ++p) {
        // The slash is kept so that the path keeps its components; a space (0x20) becomes %20 and
        // a percent sign %25.
        if (isalnum(*p) || strchr("/-._~", *p))
            uri += static_cast<char>(*p);
        else {
            uri += '%';
            uri += kHex[*p >> 4];
            uri += kHex[*p & 15];
        }
    }
    return uri;
}

int Open(const char* path, const char* directory, bool ask)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (!path || !*path) {
        report(ZRK_LEVEL_ERROR, "ZRK_ShellExecute: no file to open");
        return 0;
    }
    std::vector<std::string> argv;
    const char* testOpener = getenv("VANDRA_OPENER");
    // The portal is used only when all of these hold. A set VANDRA_OPENER wins over it, so a
    // test's recorder sees the call.
    if (ask && !(testOpener && *testOpener) && getenv("DBUS_SESSION_BUS_ADDRESS") && IsOnPath("gdbus")) {
        std::string uri = FileUri(path);
        argv = {"gdbus",
                "call",
                "--session",
                "--dest",
                "org.freedesktop.portal.Desktop",
                "--object-path",
                "/org/freedesktop/portal/desktop",
                "--method",
                "org.freedesktop.portal.OpenURI.OpenURI",
                "",
                uri,
                "{'ask': <true>}"};
    } else {
        argv = {Opener()};
        if (ask && testOpener && *testOpener) argv.push_back("--ask");
        argv.push_back(path);
    }
    uint32_t err = 0;
    if (!ZRK_StartDetached(argv, directory, &err)) {
        report(ZRK_LEVEL_ERROR, "ZRK_ShellExecute: cannot start %s - %s (ERR:%u)", argv[0].c_str(), path, err);
        return 0;
    }
    return 1;
}

// Splits a command-line text at blanks.
std::vector<std::string> Words(const char* text)
{
    std::vector<std::string> words;
    uint32_t pos = 0;
    char word[ZRK_PATH_SIZE];
    while (ZRK_GetToken1(text ? text : "", &pos, word, sizeof word))
        words.push_back(word);
    return words;
}

int ShortcutPath(const char* name, char* path, uint32_t size)
{
    // The name is checked before it goes into a path, because the rename writes and deletes the
    // files that these paths name.
    if (!ZRK_ValidateFileName(name)) return 0;
    char desktop[ZRK_PATH_SIZE];
    if (!ZRK_GetXdgUserDir("XDG_DESKTOP_DIR", desktop, sizeof desktop)) return 0;
    return ZRK_Format(path, size, "%s/%s.desktop", desktop, name);
}

} // namespace

int ZRK_StartDetached(const std::vector<std::string>& argv, const char* directory, uint32_t* err)
{
    if (argv.empty() || argv[0].empty()) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    // args only borrows the strings of argv, which outlive the spawn call; the null entry added
    // last marks the end for posix_spawnp.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // This comes before the spawn, and a failure stops the start, so no child is made unless this
    // step succeeded.
    if (!ZRK_ClearInheritedCapabilities(err)) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // File actions run in the child, so neither the /dev/null input nor the change of folder
    // touches this process.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (directory && *directory) posix_spawn_file_actions_addchdir_np(&actions, directory);
    // A new session has no controlling terminal, so a Ctrl+C in the terminal of this process does
    // not reach the child.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        // posix_spawnp returns its error number, so rc is converted and not errno.
        if (err) *err = ZRK_ErrorFromErrno(rc);
        return 0;
    }
    // Reaped in the background, so that no finished child is left behind.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt waitpid before the child has ended, so EINTR tries again; another
        // error ends the thread.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 1;
}

std::string ZRK_DesktopExecLine(const std::vector<std::string>& argv)
{
    std::string line;
    for (const std::string& arg : argv) {
        // Even an empty argument adds its two quotes, so line is empty only before the first
        // argument and no separator is lost.
        if (!line.empty()) line += ' ';
        line += '"';
        for (char c : arg) {
            // Inside quotes " ` $ \ take a backslash; the file format itself
            // then doubles every backslash, and "%" is a field code unless doubled.
            if (c == '"' || c == '`' || c == '$') line += "\\\\";
            // Three added backslashes and the character itself make four, which the file format
            // halves to two and the quoting rule to one.
            if (c == '\\') line += "\\\\\\";
            if (c == '%') line += '%';
            line += c;
        }
        line += '"';
    }
    return line;
}

int ZRK_ShellExecute(const char* path, const char* directory)
{
    return Open(path, directory, false);
}

int ZRK_ShellExecuteEx(const char* path, const char* directory)
{
    return Open(path, directory, true);
}

int ZRK_PlayNotificationSound(const char* file)
{
    if (!file || !*file) return 0;
    const char* player = getenv("VANDRA_SOUND_PLAYER");
    std::string program;
    // A player from the environment is not looked up first; when it cannot be started, no
    // candidate is tried in its place.
    if (player && *player)
        program = player;
    else
        for (const char* candidate : {"pw-play", "paplay", "aplay"})
            if (IsOnPath(candidate)) {
                program = candidate;
                break;
            }
    uint32_t err = 0;
    if (program.empty() || !ZRK_StartDetached({program, file}, nullptr, &err)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            ZRK_LEVEL_WARNING, "ZRK_PlayNotificationSound: no sound player could be started - %s", file);
        return 0;
    }
    return 1;
}

int ZRK_IsDesktopShortcutExists(const char* name)
{
    char path[ZRK_PATH_SIZE];
    return ShortcutPath(name, path, sizeof path) && ZRK_IsFileExists(path);
}

int ZRK_RenameDesktopShortcut(const char* oldName, const char* newName, const char* program, const char* arguments)
{
    char oldPath[ZRK_PATH_SIZE];
    char newPath[ZRK_PATH_SIZE];
    // Everything is checked before the first write, so a refused call leaves both shortcuts as
    // they were.
    if (!ShortcutPath(oldName, oldPath, sizeof oldPath) || !ShortcutPath(newName, newPath, sizeof newPath) ||
        !program || !*program)
        return 0;
    // program goes in unsplit, so a path with blanks stays one argument; only arguments is cut
    // into words.
    std::vector<std::string> argv = {program};
    for (const std::string& w : Words(arguments))
        argv.push_back(w);
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + std::string(newName) +
                       "\nExec=" + ZRK_DesktopExecLine(argv) + "\nIcon=vandrag\nTerminal=false\n";
    uint32_t err = 0;
    // The new file is written before the old one is removed, so a failed write leaves the old
    // shortcut in place.
    if (!ZRK_WriteFileAtomic(newPath, text.data(), text.size(), 0755, &err)) return 0;
    // With equal paths the old shortcut is the file just written and must stay. The result of the
    // delete does not change the return value.
    if (strcmp(oldPath, newPath) != 0) ZRK_DeleteFile(oldPath, &err);
    return 1;
}

/*
 * Installs and removes the per-user entries through which file managers start the classify helper,
 * and writes the file that carries the chosen folders onward. FilesOf supplies the paths to both
 * registering and unregistering, each time with kVerb, so removal needs no stored record of what
 * was written. The GNOME Files link is the exception: its name is the menu text, so it is
 * recognised by its target. Nothing is kept between calls, and since the environment selects the
 * data folder, both calls must see the same one to match.
 */
#include "config/WPQ_ShellExtension.h"

#include "ZRK_AtomicFile.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_Dck.h"
#include "ZRK_Error.h"
#include "ZRK_FileSys.h"
#include "ZRK_Shell.h"
#include "ZRK_String.h"
#include "base/WPQ_Paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char kHelperName[] = "vandra-classify";
// The verb of the registered entries; Unregister finds them by it.
const char kVerb[] = "classify";

// Only absolute values count: XDG_DATA_HOME=data with HOME=/home/u gives /home/u/.local/share.
// When neither variable is usable the result is empty, which the callers report as
// ZRK_ERR_NOT_FOUND.
std::string DataHome()
{
    const char* data = getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return data;
    const char* home = getenv("HOME");
    return home && home[0] == '/' ? std::string(home) + "/.local/share" : std::string();
}

// A verb becomes part of file names and of the action group: letters,
// digits and "-" only.
bool IsPlainVerb(const char* verb)
{
    if (!verb || !*verb) return false;
    // The cast is needed because isalnum is undefined for negative values, which non-ASCII bytes
    // have where char is signed.
    for (const char* p = verb; *p; ++p)
        if (!isalnum(static_cast<unsigned char>(*p)) && *p != '-') return false;
    return true;
}

struct EntryFiles {
    std::string application;
    std::string serviceMenu;
    std::string script; // empty when the menu text is no file name
};

EntryFiles FilesOf(const std::string& dataHome, const char* verb, const char* menuText)
{
    EntryFiles files;
    files.application = dataHome + "/applications/vandra-" + verb + ".desktop";
    files.serviceMenu = dataHome + "/kio/servicemenus/vandra-" + verb + ".desktop";
    if (menuText && ZRK_ValidateFileName(menuText)) files.script = dataHome + "/nautilus/scripts/" + menuText;
    return files;
}

int WriteText(const std::string& path, const std::string& text, uint32_t mode, uint32_t* err)
{
    // Everything before the last slash is the folder, which may not exist yet on a fresh account
    // and is created before the file is written.
    std::string dir = path.substr(0, path.rfind('/'));
    unsigned int dirErr = 0;
    if (!WPQ_Paths::MakeDirs(dir.c_str(), &dirErr)) return ZRK_Fail(err, dirErr);
    return ZRK_WriteFileAtomic(path.c_str(), text.data(), text.size(), mode, err);
}

// Removes path when it exists; a missing file is no failure.
bool RemoveIfThere(const std::string& path, uint32_t* err)
{
    if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    if (err) *err = ZRK_ErrorFromErrno();
    return false;
}

} // namespace

int WPQ_RegisterShellExtension(uint32_t productCode, const char* installDir, const char* menuText, const char* verb,
                               uint32_t* err)
{
    (void)productCode;
    // A line break in the menu text would end the Name= line and let the remainder be read as
    // further keys of the entry.
    if (!installDir || !*installDir || !menuText || !*menuText || !IsPlainVerb(verb) || strchr(menuText, '\n'))
        return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    std::string helper = std::string(installDir) + "/bin/" + kHelperName;
    // Checked before anything is written, so a missing or non-executable helper leaves the
    // existing entries untouched.
    if (access(helper.c_str(), X_OK) != 0) return ZRK_Fail(err, ZRK_ErrorFromErrno());
    std::string dataHome = DataHome();
    if (dataHome.empty()) return ZRK_Fail(err, ZRK_ERR_NOT_FOUND);
    // The files are named by kVerb, not by the caller's verb, which appears only inside them as
    // the action's name.
    EntryFiles files = FilesOf(dataHome, kVerb, menuText);
    // %F is the desktop entry code for the list of chosen files, each passed as its own argument.
    // It is appended afterwards so that it is not treated as part of the helper's path.
    std::string exec = ZRK_DesktopExecLine({helper}) + " %F";
    // Both files end with this group, and its name must match the verb listed in their Actions=
    // line.
    std::string action =
        std::string("[Desktop Action ") + verb + "]\nName=" + menuText + "\nIcon=vandrag\nExec=" + exec + "\n";
    std::string application = std::string("[Desktop Entry]\nType=Application\nName=") + menuText +
                              "\nComment=Classify the files of the chosen folders\nIcon=vandrag\nExec=" + exec +
                              "\nMimeType=inode/directory;\nNoDisplay=true\nTerminal=false\nActions=" + verb + ";\n\n" +
                              action;
    std::string serviceMenu = std::string("[Desktop Entry]\nType=Service\nMimeType=inode/directory;\nActions=") + verb +
                              ";\nX-KDE-ServiceTypes=KonqPopupMenu/Plugin\n\n" + action;
    if (!WriteText(files.application, application, 0644, err)) return 0;
    // KDE expects a service menu in the user's own folder to be executable, hence 0755 instead of
    // 0644.
    if (!WriteText(files.serviceMenu, serviceMenu, 0755, err)) return 0;
    if (!files.script.empty()) {
        unsigned int dirErr = 0;
        std::string dir = files.script.substr(0, files.script.rfind('/'));
        if (!WPQ_Paths::MakeDirs(dir.c_str(), &dirErr)) return ZRK_Fail(err, dirErr);
        // symlink fails when the name exists, so the old link goes first; this lets registering be
        // repeated.
        if (!RemoveIfThere(files.script, err)) return 0;
        if (symlink(helper.c_str(), files.script.c_str()) != 0) return ZRK_Fail(err, ZRK_ErrorFromErrno());
    }
    return 1;
}

int WPQ_UnregisterShellExtension(uint32_t productCode, uint32_t* err)
{
    (void)productCode;
    std::string dataHome = DataHome();
    if (dataHome.empty()) return ZRK_Fail(err, ZRK_ERR_NOT_FOUND);
    EntryFiles files = FilesOf(dataHome, kVerb, nullptr);
    if (!RemoveIfThere(files.application, err) || !RemoveIfThere(files.serviceMenu, err)) return 0;
    // The script's name is the menu text it was registered with: remove every
    // link in the scripts folder that points at a vandra-classify helper.
    std::string scripts = dataHome + "/nautilus/scripts";
    // A scripts folder that cannot be opened, for instance because it was never created, is
    // skipped and does not count as a failure.
    if (DIR* dir = opendir(scripts.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string path = scripts + "/" + entry->d_name;
            char target[ZRK_PATH_SIZE];
            // readlink adds no terminator, so one byte is held back for it. It fails on anything
            // that is not a link, which leaves ordinary scripts and the "." and ".." entries
            // alone.
            ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
            if (n <= 0) continue;
            target[n] = '\0';
            if (strcmp(ZRK_GetFileName(target), kHelperName) == 0) RemoveIfThere(path, err);
        }
        closedir(dir);
    }
    return 1;
}

int WPQ_WriteShellCommand(const std::vector<std::string>& paths, const char* file, uint32_t* err)
{
    ZRK_ConfigObj command("ShellCommand");
    ZRK_ConfigObj* inputs = command.AddConfigObj("Inputs");
    if (!inputs) return ZRK_Fail(err, ZRK_ERR_NO_MEMORY);
    // One empty path rejects the whole call. Nothing has been saved by then, so no partial list
    // reaches the disk.
    for (const std::string& path : paths)
        if (path.empty() || !inputs->AddConfigObj(path.c_str())) return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    return command.Save(file, ZRK_GetDck(), err);
}

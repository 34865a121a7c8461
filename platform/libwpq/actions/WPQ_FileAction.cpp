/*
 * Carries out one action on classified files: link, copy, move, delete, compress or run a program.
 * CollectSelection or CollectResults turns result entries into items, Begin reads the command and
 * opens the output, Apply handles one item and logs its failure, and End closes the archive and
 * drops what the run cached. Sources are opened by OpenSource under the trusted roots, class
 * folders by OpenClassDir. A move into an archive removes its sources in End, once the archive is
 * closed. m_lock guards the class folders, the entry names and the list of archived sources.
 */
#include "actions/WPQ_FileAction.h"
#include "ZRK_StdMutex.h"

#include "ZRK_Error.h"
#include "ZRK_Fd.h"
#include "ZRK_FileSys.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "commands/ZRK_ClsCommand.h"
#include "report/WPQ_PathHash.h"
#include "report/ZRK_ClsResultsModule.h"
#include "run/ZRK_ProcessLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

namespace
{

// A class name as one folder name: '/' becomes '_', and "", "." and ".."
// become "_", as group names do on their way to folders.
std::string SafeComponent(const char* name)
{
    // The result becomes part of a path, where these names would vanish or lead to the same or the
    // parent folder. "A/B" becomes "A_B".
    if (!name || !name[0] || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return "_";
    std::string out(name);
    for (char& c : out)
        if (c == '/') c = '_';
    return out;
}

int AddEntry(const tagWPQ_FILE_EX* entry, const std::string& classPath, WPQ_PathHash* paths,
             std::vector<tagWPQ_ACTION_ITEM>* items)
{
    if (!entry) return 1;
    tagWPQ_ACTION_ITEM item;
    // Borrowed from the path table, which must outlive the items; it stays null without a table,
    // and ApplyToFile then answers ZRK_ERR_NOT_FOUND.
    item.dirPath = paths ? paths->GetPath(entry->dirId) : nullptr;
    item.fileName = entry->fileName;
    item.classPath = classPath;
    // Size and modification time as the scan saw them; move and delete pass them on, so the file
    // can be checked before it goes away.
    item.expect.size = entry->size;
    item.expect.modificationTime = entry->fileDate.modificationTime;
    item.entry = entry;
    items->push_back(std::move(item));
    return 1;
}

int CollectClass(ZRK_ClsResultsClass* cls, const std::string& groupPath, int filter, WPQ_PathHash* paths,
                 std::vector<tagWPQ_ACTION_ITEM>* items)
{
    // A class without a pool has no files and is no error; a pool without its list is one.
    if (!cls || !cls->GetFilePool()) return 1;
    ZRK_List<tagWPQ_FILE_EX*>* files = cls->GetFilePool()->GetFileItemList();
    if (!files) return 0;
    // With groupPath "/Docs" and class "PDF" this is "/Docs/PDF"; with an empty groupPath it is
    // "/PDF".
    const std::string classPath = groupPath + "/" + SafeComponent(cls->GetClassName());
    for (auto* item = files->GetHead(); item; item = item->GetNext()) {
        tagWPQ_FILE_EX* entry = item->GetValue();
        if (filter && entry && !entry->filtered) continue;
        AddEntry(entry, classPath, paths, items);
    }
    return 1;
}

std::string GroupFolder(ZRK_ClsResultsGroup* group)
{
    if (!group) return "";
    char path[ZRK_PATH_SIZE];
    if (!group->BuildFullFilePath(path, sizeof path, nullptr)) return "";
    return path;
}

// Sub-groups first, then the group's own classes.
int CollectGroup(ZRK_ClsResultsGroup* group, int filter, WPQ_PathHash* paths, std::vector<tagWPQ_ACTION_ITEM>* items)
{
    if (!group) return 1;
    for (auto* item = group->GetGroupList()->GetHead(); item; item = item->GetNext())
        if (!CollectGroup(item->GetValue(), filter, paths, items)) return 0;
    const std::string folder = GroupFolder(group);
    for (auto* item = group->GetClassList()->GetHead(); item; item = item->GetNext())
        if (!CollectClass(item->GetValue(), folder, filter, paths, items)) return 0;
    return 1;
}

// Opens name in dir for reading when it is a regular file: never through a
// link and never waiting on a FIFO. None (-1) with err (ZRK_ERR_IS_SYMLINK,
// ZRK_ERR_NOT_REGULAR or the system's code).
ZRK_Fd OpenRegular(int dir, const char* name, struct stat* st, uint32_t* err)
{
    // O_NOFOLLOW makes openat fail with ELOOP on a link. O_NONBLOCK lets the open of a FIFO return
    // at once, so the type check below can refuse it, and O_NOCTTY keeps a terminal from becoming
    // the controlling one.
    ZRK_Fd fd(openat(dir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.IsOpen()) {
        ZRK_SetErr(err, errno == ELOOP ? ZRK_ERR_IS_SYMLINK : ZRK_ErrorFromErrno());
        return fd;
    }
    // Checked on the open descriptor, so the file tested is the one read later, even if the name
    // changes meanwhile.
    uint32_t code = fstat(fd.Get(), st) != 0 ? ZRK_ErrorFromErrno()
                    : !S_ISREG(st->st_mode)  ? uint32_t(ZRK_ERR_NOT_REGULAR)
                                             : 0u;
    if (code) {
        ZRK_SetErr(err, code);
        fd.Reset();
    }
    return fd;
}

// The output folder or archive of the action value in its normal form; a
// value that is empty or too long says so.
int NormalizeValue(const char* value, char* normal, size_t size, uint32_t* err)
{
    if (!value || !value[0]) return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    if (strlen(value) >= size) return ZRK_Fail(err, ZRK_ERR_PATH_TOO_LONG);
    if (!ZRK_NormalizePath(value, normal, size, 1)) return ZRK_Fail(err, ZRK_ERR_PATH_TOO_LONG);
    return 1;
}

} // namespace

// Keeps both pointers without owning them. The log may be null; a null command makes Begin fail,
// and ApplyToFile reads the command again, so it must live through the run.
WPQ_FileAction::WPQ_FileAction(ZRK_ClsCommand* command, ZRK_ProcessLog* log) : m_command(command), m_log(log) {}

WPQ_FileAction::~WPQ_FileAction()
{
    m_zip.Abort();
}

void WPQ_FileAction::AddTrustedRoot(const char* path)
{
    char normal[ZRK_PATH_SIZE];
    // Stored in normal form because OpenSource compares roots with folder paths byte by byte. A
    // path that is empty or does not normalize adds no root.
    if (path && path[0] && ZRK_NormalizePath(path, normal, sizeof normal, 1)) m_roots.emplace_back(normal);
}

// Appends what was selected to items without clearing them first. Returns 0 for an unknown mode,
// missing arguments or a class whose pool has no file list.
int WPQ_FileAction::CollectSelection(tagZRK_CLS_SELECT* select, WPQ_PathHash* paths,
                                     std::vector<tagWPQ_ACTION_ITEM>* items)
{
    if (!select || !items) return 0;
    ZRK_ClsResultsGroup* group = nullptr;
    ZRK_ClsResultsClass* cls = nullptr;
    select->groups.GetHeadItem(&group);
    select->classes.GetHeadItem(&cls);
    switch (select->selectMode) {
    case ZRK_SELECT_FILES: {
        // All selected files go to the folder of the first selected group and class; without a
        // class the folder name is "_".
        const std::string classPath = GroupFolder(group) + "/" + SafeComponent(cls ? cls->GetClassName() : nullptr);
        for (auto* item = select->files.GetHead(); item; item = item->GetNext())
            if (item->GetValue()) AddEntry(item->GetValue()->GetValue(), classPath, paths, items);
        return 1;
    }
    case ZRK_SELECT_CLASSES: {
        const std::string folder = GroupFolder(group);
        for (auto* item = select->classes.GetHead(); item; item = item->GetNext())
            if (!CollectClass(item->GetValue(), folder, select->filter, paths, items)) return 0;
        return 1;
    }
    case ZRK_SELECT_GROUPS:
        for (auto* item = select->groups.GetHead(); item; item = item->GetNext())
            if (!CollectGroup(item->GetValue(), select->filter, paths, items)) return 0;
        return 1;
    default: return 0;
    }
}

// Walks the whole module: the groups with everything below them, then the classes outside any
// group, whose folders lie directly below the output.
int WPQ_FileAction::CollectResults(ZRK_ClsResultsModule* module, WPQ_PathHash* paths, int filter,
                                   std::vector<tagWPQ_ACTION_ITEM>* items)
{
    if (!module || !items) return 0;
    for (auto* item = module->GetGroupList()->GetHead(); item; item = item->GetNext())
        if (!CollectGroup(item->GetValue(), filter, paths, items)) return 0;
    for (auto* item = module->GetClassList()->GetHead(); item; item = item->GetNext())
        if (!CollectClass(item->GetValue(), "", filter, paths, items)) return 0;
    return 1;
}

// Prepares the run and must succeed before the first Apply: it fixes the mode and options, gathers
// the trusted roots and readies whatever the mode writes to.
int WPQ_FileAction::Begin(uint32_t* err)
{
    if (!m_command) return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    m_mode = m_command->GetProcessMode();
    ZRK_CopyCommand* copy = m_command->GetCopyCommand();
    m_copyFlags = copy->GetCopyMetaData();
    m_overwrite = copy->GetOverwriteMode();
    m_wipe = m_command->GetDelCommand()->GetWipe();
    m_wipeMode = m_command->GetDelCommand()->GetWipeMode();
    // Below an input folder no link is followed; a single-file input's
    // folder is its root.
    for (auto* item = m_command->GetInputs()->GetHead(); item; item = item->GetNext()) {
        if (!item->GetName()) continue;
        if (item->GetValue() == WPQ_INPUT_DIRECTORY) {
            AddTrustedRoot(item->GetName());
        } else if (item->GetValue() == WPQ_INPUT_FILE) {
            const char* slash = strrchr(item->GetName(), '/');
            if (slash) AddTrustedRoot(std::string(item->GetName(), size_t(slash - item->GetName())).c_str());
        }
    }

    const char* value = m_command->GetActionValue();
    char normal[ZRK_PATH_SIZE];
    switch (m_mode) {
    case ZRK_PROCESS_LINK:
    case ZRK_PROCESS_COPY:
    case ZRK_PROCESS_MOVE:
    case ZRK_PROCESS_MOVE_AND_LINK:
        if (!NormalizeValue(value, normal, sizeof normal, err)) return 0;
        if (!ZRK_MakeFolders(normal, 0777, err)) return 0;
        // The output folder is passed as its own root: the rule against links applies to what lies
        // below it.
        if (!m_output.Open(normal, normal, err)) return 0;
        m_outputPath = normal;
        WPQ_FileCopier::RemoveStaleTemps(m_output.GetFd());
        return 1;
    // The action value is a command line here; splitting it now reports a bad one before a file is
    // touched.
    case ZRK_PROCESS_EXECUTE: return m_runner.Parse(value, err);
    case ZRK_PROCESS_DELETE:
    case ZRK_PROCESS_ZIP: return 1;
    case ZRK_PROCESS_ZIP_COPY:
    case ZRK_PROCESS_ZIP_MOVE: {
        if (!NormalizeValue(value, normal, sizeof normal, err)) return 0;
        std::string archive = normal;
        struct stat st;
        // A value that does not name a ".zip" file is an output folder (as the
        // command line and the copy dialogs give it), which gets an archive
        // named after the moment of the run.
        const size_t len = archive.size();
        // The case of the suffix does not matter, so "/out/a.ZIP" names an archive, while "/out/a"
        // is a folder to create.
        const bool zipName = len > 4 && strcasecmp(archive.c_str() + len - 4, ".zip") == 0;
        if (!zipName && !ZRK_MakeFolders(archive.c_str(), 0777, err)) return 0;
        if (!zipName || (stat(normal, &st) == 0 && S_ISDIR(st.st_mode))) {
            char date[ZRK_DATE_SIZE], time[ZRK_DATE_SIZE];
            // One clock reading serves both texts, so a run at midnight cannot pair the old date
            // with the new time.
            uint64_t now = ZRK_GetAbsTime();
            ZRK_FormatLocalDate(now, date, sizeof date);
            ZRK_FormatLocalTime(now, time, sizeof time);
            std::string compact;
            for (char c : std::string(date) + "-" + time)
                if (c != '/' && c != ':') compact += c;
            archive = ZRK_JoinPath(normal, ("classified_files_" + compact + ".zip").c_str());
        }
        const char* name = nullptr;
        if (!m_output.OpenParent(archive.c_str(), nullptr, &name, err)) {
            size_t slash = archive.rfind('/');
            // For "/a.zip" the slash is at 0 and the substring would be empty, so the root folder
            // is named outright.
            std::string parent = slash == 0 ? "/" : archive.substr(0, slash);
            if (!m_output.Open(parent.c_str(), parent.c_str(), err)) return 0;
            // name points into archive, which must stay unchanged until Create has run.
            name = archive.c_str() + slash + 1;
        }
        m_outputPath = archive;
        WPQ_FileCopier::RemoveStaleTemps(m_output.GetFd());
        return m_zip.Create(m_output.GetFd(), name, 1, err);
    }
    default: return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    }
}

int WPQ_FileAction::OpenSource(const char* dirPath, ZRK_SafeDir* dir, uint32_t* err) const
{
    if (!dirPath) return ZRK_Fail(err, ZRK_ERR_NOT_FOUND);
    // The longest trusted root above the folder; below it no link is followed,
    // so a folder swapped for a link after the scan leads nowhere.
    const std::string* best = nullptr;
    size_t len = strlen(dirPath);
    for (const std::string& root : m_roots) {
        if (root.size() > len || strncmp(dirPath, root.c_str(), root.size()) != 0) continue;
        // The prefix must end at a folder boundary: root "/data/in" covers "/data/in/x" but not
        // "/data/input", where the next byte is 'p'.
        if (root.size() < len && dirPath[root.size()] != '/' && root != "/") continue;
        if (!best || root.size() > best->size()) best = &root;
    }
    // With "/data" and "/data/in" both above the folder, "/data/in" is used; with no match the
    // root is null.
    return dir->Open(dirPath, best ? best->c_str() : nullptr, err);
}

// Gives the descriptor of a class folder below the output, opened on first use and then served
// from m_classDirs. The cached entry keeps the descriptor, so callers do not close it; End drops
// the entries.
int WPQ_FileAction::OpenClassDir(const std::string& classPath, int* fd, uint32_t* err)
{
    // Held across lookup and opening, so two calls for one new folder cannot both open it and run
    // the cleanup.
    ZRK_StdLock hold(m_lock);
    auto it = m_classDirs.find(classPath);
    if (it == m_classDirs.end()) {
        ZRK_SafeDir dir;
        if (!dir.OpenBelow(m_output, classPath.c_str(), 1, err)) return 0;
        // What a killed earlier run left behind goes when a run of the same
        // output first comes by.
        WPQ_FileCopier::RemoveStaleTemps(dir.GetFd());
        it = m_classDirs.emplace(classPath, std::move(dir)).first;
    }
    *fd = it->second.GetFd();
    return 1;
}

// Logs what a finished copy or move left out. These entries are no failures: the file counts as
// done, and one with both bits set gets two of them.
void WPQ_FileAction::LogNotes(const std::string& path, uint32_t notes)
{
    if (!m_log) return;
    if (notes & WPQ_NOTE_COMPRESSION) m_log->AddOperation(path.c_str(), "Copy compressed: not supported");
    if (notes & WPQ_NOTE_SETID)
        m_log->AddOperation(path.c_str(),
                            "Set-user-ID and set-group-ID bits not copied: a copy is never a set-ID file");
}

std::string WPQ_FileAction::UniqueEntry(const std::string& entry)
{
    ZRK_StdLock hold(m_lock);
    std::string name = entry;
    // insert tests and reserves the name in one step under the lock. A second "Docs/a.txt" becomes
    // "Docs/a (2).txt", a third "Docs/a (3).txt".
    for (unsigned n = 2; !m_entries.insert(name).second; ++n) {
        size_t slash = entry.rfind('/');
        size_t dot = entry.rfind('.');
        // A dot in a folder name or right after the last slash starts no extension: "v1.2/readme"
        // and "Docs/.rc" get the number at the end.
        if (dot == std::string::npos || (slash != std::string::npos && dot <= slash + 1)) dot = entry.size();
        name = entry.substr(0, dot) + " (" + std::to_string(n) + ")" + entry.substr(dot);
    }
    return name;
}

// Packs the file into an archive of its own beside it, separate from m_zip. The source stays.
int WPQ_FileAction::CompressInPlace(const tagWPQ_ACTION_ITEM& item, uint64_t* bytes, uint32_t* err)
{
    ZRK_SafeDir dir;
    if (!OpenSource(item.dirPath, &dir, err)) return 0;
    std::string archive = std::string(item.fileName) + ".zip";
    // The four added bytes can push a valid name over the limit.
    if (archive.size() >= WPQ_MAX_NAME) return ZRK_Fail(err, ZRK_ERR_PATH_TOO_LONG);
    struct stat st;
    ZRK_Fd fd = OpenRegular(dir.GetFd(), item.fileName, &st, err);
    if (!fd.IsOpen()) return 0;
    int ok = 1;
    ZRK_ZipFile zip;
    if (ok) ok = zip.Create(dir.GetFd(), archive.c_str(), 0, err);
    if (ok) ok = zip.AddFile(fd.Get(), item.fileName, st, m_stop, err);
    fd.Reset();
    if (ok) ok = zip.Close(err);
    if (ok && bytes) *bytes = static_cast<uint64_t>(st.st_size);
    return ok;
}

// Adds the file to the shared archive. A move only notes the source here; RemoveArchived removes
// it after the archive has been closed.
int WPQ_FileAction::AddToArchive(const tagWPQ_ACTION_ITEM& item, uint64_t* bytes, uint32_t* err)
{
    const int move = m_mode == ZRK_PROCESS_ZIP_MOVE;
    ZRK_SafeDir dir;
    if (!OpenSource(item.dirPath, &dir, err)) return 0;
    struct stat st;
    ZRK_Fd fd = OpenRegular(dir.GetFd(), item.fileName, &st, err);
    if (!fd.IsOpen()) return 0;
    int ok = 1;
    // Only a move insists on the file the scan saw, since it will remove it later.
    if (ok && move) ok = WPQ_FileCopier::CheckFile(st, &item.expect, err);
    std::string folder = item.classPath;
    // The entry name is relative: classPath "/Docs/PDF" and "a.pdf" give "Docs/PDF/a.pdf".
    while (!folder.empty() && folder[0] == '/')
        folder.erase(0, 1);
    if (ok)
        ok = m_zip.AddFile(fd.Get(), UniqueEntry(folder.empty() ? item.fileName : folder + "/" + item.fileName).c_str(),
                           st, m_stop, err);
    fd.Reset();
    if (ok && move) {
        ZRK_StdLock hold(m_lock);
        // Keeps the file's stat for the later comparison, and the address of item itself, so the
        // caller's items must stay in place until the removed ones have been taken.
        m_archived.push_back(ZipSource{item.dirPath, item.fileName, st, &item});
    }
    if (ok && bytes) *bytes = static_cast<uint64_t>(st.st_size);
    return ok;
}

int WPQ_FileAction::LinkOne(const tagWPQ_ACTION_ITEM& item, WPQ_FileCopier* copier, uint64_t* bytes, uint32_t* err)
{
    // The link names the file by its path: that path must lead to the file
    // the scan saw, through no link below the input root.
    ZRK_SafeDir src;
    struct stat st;
    if (!OpenSource(item.dirPath, &src, err)) return 0;
    if (fstatat(src.GetFd(), item.fileName, &st, AT_SYMLINK_NOFOLLOW) != 0) return ZRK_Fail(err, ZRK_ErrorFromErrno());
    char target[ZRK_PATH_SIZE];
    const std::string path = ZRK_JoinPath(item.dirPath, item.fileName);
    if (!ZRK_NormalizePath(path.c_str(), target, sizeof target, 1)) return ZRK_Fail(err, ZRK_ERR_PATH_TOO_LONG);
    int classFd = -1;
    if (!OpenClassDir(item.classPath, &classFd, err)) return 0;
    if (!copier->LinkFile(target, classFd, item.fileName, nullptr, err)) return 0;
    // A link writes no file data; the size counted is the one from the scan.
    if (bytes) *bytes = item.expect.size;
    return 1;
}

int WPQ_FileAction::CopyOne(const tagWPQ_ACTION_ITEM& item, WPQ_FileCopier* copier, uint64_t* bytes, uint32_t* err)
{
    ZRK_SafeDir src;
    int classFd = -1;
    uint32_t notes = 0;
    // The source comes first: when it cannot be opened, the class folder is not touched.
    if (!OpenSource(item.dirPath, &src, err) || !OpenClassDir(item.classPath, &classFd, err)) return 0;
    if (!copier->CopyFile(src.GetFd(), item.fileName, nullptr, classFd, item.fileName, nullptr, bytes, &notes, err))
        return 0;
    LogNotes(ZRK_JoinPath(item.dirPath, item.fileName), notes);
    return 1;
}

int WPQ_FileAction::IsInOutput(const std::string& target) const
{
    // Compares the text and then the boundary: for output "/out", "/out/a" is inside and
    // "/outer/a" is not. Modes that set no output path get 0.
    if (m_outputPath.empty() || target.compare(0, m_outputPath.size(), m_outputPath) != 0) return 0;
    return target.size() == m_outputPath.size() || target[m_outputPath.size()] == '/' || m_outputPath == "/";
}

// Where the link name in srcFd points, as an absolute path: a relative
// target is made absolute from the link's folder, which the safe walk has
// just shown to be the folder the scan saw.
int WPQ_FileAction::ReadLinkTarget(int srcFd, const tagWPQ_ACTION_ITEM& item, std::string* target, uint32_t* err) const
{
    char text[ZRK_PATH_SIZE];
    ssize_t n = readlinkat(srcFd, item.fileName, text, sizeof text - 1);
    if (n < 0) return ZRK_Fail(err, ZRK_ErrorFromErrno());
    // readlinkat cuts silently and writes no terminator, so a result that fills the buffer may be
    // incomplete and is refused.
    if (size_t(n) >= sizeof text - 1) return ZRK_Fail(err, ZRK_ERR_PATH_TOO_LONG);
    text[n] = 0;
    if (text[0] == '/') {
        *target = text;
        return 1;
    }
    *target = ZRK_JoinPath(item.dirPath, text);
    char normal[ZRK_PATH_SIZE];
    if (ZRK_NormalizePath(target->c_str(), normal, sizeof normal, 1)) *target = normal;
    return 1;
}

// A symbolic link moves as a link that still points where it pointed: it is
// made again at its new place with its absolute target (on any file system),
// then removed from its old place once it is checked to be the link read.
int WPQ_FileAction::MoveLink(const tagWPQ_ACTION_ITEM& item, int srcFd, const struct stat& st, int classFd,
                             const std::string& target, WPQ_FileCopier* copier, char* finalName, uint32_t* err)
{
    if (!copier->LinkFile(target.c_str(), classFd, item.fileName, finalName, err)) return 0;
    struct stat now;
    if (fstatat(srcFd, item.fileName, &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_ino != st.st_ino ||
        now.st_dev != st.st_dev) {
        // The old name is gone or names something else, so the new link is taken back and the
        // source is left.
        unlinkat(classFd, finalName, 0);
        return ZRK_Fail(err, ZRK_ERR_FILE_CHANGED);
    }
    if (unlinkat(srcFd, item.fileName, 0) != 0) {
        // Read before the cleanup, since the second unlinkat may change errno.
        uint32_t code = ZRK_ErrorFromErrno();
        unlinkat(classFd, finalName, 0);
        return ZRK_Fail(err, code);
    }
    return 1;
}

// Moves a file or a link into its class folder; in the move and link mode a link to the new place
// then takes the old name. The source is checked first, so a refused file opens no class folder.
int WPQ_FileAction::MoveOne(const tagWPQ_ACTION_ITEM& item, WPQ_FileCopier* copier, uint64_t* bytes, int* skipped,
                            uint32_t* err)
{
    ZRK_SafeDir src;
    int classFd = -1;
    char finalName[WPQ_MAX_NAME];
    uint32_t notes = 0;
    struct stat st;
    if (!OpenSource(item.dirPath, &src, err)) return 0;
    if (fstatat(src.GetFd(), item.fileName, &st, AT_SYMLINK_NOFOLLOW) != 0) return ZRK_Fail(err, ZRK_ErrorFromErrno());
    if (!WPQ_FileCopier::CheckFile(st, &item.expect, err)) return 0;
    const int link = S_ISLNK(st.st_mode);
    std::string target;
    if (link && !ReadLinkTarget(src.GetFd(), item, &target, err)) return 0;
    // A link into the output folder is one an earlier move and link made:
    // the file it stands for is already in place, and moving the link would
    // only chain links.
    if (link && IsInOutput(target)) {
        // Success with *skipped set lets the caller tell this from a move.
        if (skipped) *skipped = 1;
        return 1;
    }
    if (!OpenClassDir(item.classPath, &classFd, err)) return 0;
    // finalName receives the name used in the class folder, and the link back is built from it.
    // MoveLink takes no bytes, so a moved link counts as 0.
    int moved = link ? MoveLink(item, src.GetFd(), st, classFd, target, copier, finalName, err)
                     : copier->MoveFile(src.GetFd(), item.fileName, &item.expect, classFd, item.fileName, finalName,
                                        bytes, &notes, err);
    if (!moved) return 0;
    LogNotes(ZRK_JoinPath(item.dirPath, item.fileName), notes);
    if (m_mode == ZRK_PROCESS_MOVE_AND_LINK) {
        // Output "/out", class path "/Docs" and final name "a.pdf" give "/out/Docs/a.pdf" as the
        // link's target.
        std::string back = m_outputPath + item.classPath;
        while (!back.empty() && back.back() == '/')
            back.pop_back();
        back = ZRK_JoinPath(back.c_str(), finalName);
        // The original name now points at the moved file; a name taken in
        // the meantime is left alone.
        if (symlinkat(back.c_str(), src.GetFd(), item.fileName) != 0) return ZRK_Fail(err, ZRK_ErrorFromErrno());
    }
    return 1;
}

int WPQ_FileAction::RunOne(const tagWPQ_ACTION_ITEM& item, uint64_t* bytes, uint32_t* err)
{
    // The program gets regular files only: a FIFO would block it, a device
    // or socket is no file to work on, and a link is not followed.
    ZRK_SafeDir src;
    struct stat st;
    if (!OpenSource(item.dirPath, &src, err)) return 0;
    if (fstatat(src.GetFd(), item.fileName, &st, AT_SYMLINK_NOFOLLOW) != 0) return ZRK_Fail(err, ZRK_ErrorFromErrno());
    if (S_ISLNK(st.st_mode)) return ZRK_Fail(err, ZRK_ERR_IS_SYMLINK);
    if (!S_ISREG(st.st_mode)) return ZRK_Fail(err, ZRK_ERR_NOT_REGULAR);
    int status = 0;
    if (!m_runner.Run(ZRK_JoinPath(item.dirPath, item.fileName).c_str(), m_stop, &status, err)) return 0;
    if (bytes) *bytes = item.expect.size;
    return 1;
}

int WPQ_FileAction::ApplyToFile(const tagWPQ_ACTION_ITEM& item, uint64_t* bytes, int* skipped, uint32_t* err)
{
    if (!item.dirPath || !item.fileName) return ZRK_Fail(err, ZRK_ERR_NOT_FOUND);
    // The name is used relative to an opened folder, where a '/' or ".." in it would lead
    // somewhere else.
    if (!ZRK_SafeDir::IsPlainName(item.fileName)) return ZRK_Fail(err, ZRK_ERR_UNSAFE_PATH);
    // Made anew for each item, so calls share no copier.
    WPQ_FileCopier copier(m_copyFlags, m_overwrite, m_command->GetCopyCommand()->GetBufferSize());
    copier.SetStopFlag(m_stop);
    switch (m_mode) {
    case ZRK_PROCESS_LINK: return LinkOne(item, &copier, bytes, err);
    case ZRK_PROCESS_COPY: return CopyOne(item, &copier, bytes, err);
    case ZRK_PROCESS_MOVE:
    case ZRK_PROCESS_MOVE_AND_LINK: return MoveOne(item, &copier, bytes, skipped, err);
    case ZRK_PROCESS_EXECUTE: return RunOne(item, bytes, err);
    case ZRK_PROCESS_DELETE: {
        ZRK_SafeDir src;
        if (!OpenSource(item.dirPath, &src, err)) return 0;
        if (!WPQ_FileCopier::DeleteFile(src.GetFd(), item.fileName, &item.expect, m_wipe, m_wipeMode, err)) return 0;
        if (bytes) *bytes = item.expect.size;
        return 1;
    }
    case ZRK_PROCESS_ZIP: return CompressInPlace(item, bytes, err);
    case ZRK_PROCESS_ZIP_COPY:
    case ZRK_PROCESS_ZIP_MOVE: return AddToArchive(item, bytes, err);
    default: return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    }
}

// Wraps ApplyToFile: clears the results first and turns a failure into a log entry. The code goes
// through a local, so the log has it even when err is null.
int WPQ_FileAction::Apply(const tagWPQ_ACTION_ITEM& item, uint64_t* bytes, uint32_t* err, int* skipped)
{
    uint32_t code = 0;
    if (bytes) *bytes = 0;
    if (skipped) *skipped = 0;
    if (ApplyToFile(item, bytes, skipped, &code)) return 1;
    if (m_log) m_log->AddOperation(ZRK_JoinPath(item.dirPath, item.fileName).c_str(), ZRK_GetErrorDescr(code));
    return ZRK_Fail(err, code);
}

// Removes the sources of a move into an archive, after End has closed it. One failure does not
// stop the rest; the result is then 0 and err holds the last code.
int WPQ_FileAction::RemoveArchived(uint32_t* err)
{
    int all = 1;
    std::vector<ZipSource> archived;
    {
        ZRK_StdLock hold(m_lock);
        // Swapping under the lock empties the shared list and lets the slow file work run without
        // it.
        archived.swap(m_archived);
    }
    for (const ZipSource& source : archived) {
        const std::string path = ZRK_JoinPath(source.dirPath.c_str(), source.fileName.c_str());
        ZRK_SafeDir dir;
        uint32_t code = 0;
        struct stat now;
        int ok = OpenSource(source.dirPath.c_str(), &dir, &code);
        if (ok && fstatat(dir.GetFd(), source.fileName.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
            ok = ZRK_Fail(&code, ZRK_ErrorFromErrno());
        // A source goes only if device, inode, size and modification time, down to the nanosecond,
        // match what was archived; an edited file stays and is logged as changed.
        if (ok &&
            (now.st_ino != source.st.st_ino || now.st_dev != source.st.st_dev || now.st_size != source.st.st_size ||
             now.st_mtim.tv_sec != source.st.st_mtim.tv_sec || now.st_mtim.tv_nsec != source.st.st_mtim.tv_nsec))
            ok = ZRK_Fail(&code, ZRK_ERR_FILE_CHANGED);
        if (ok && unlinkat(dir.GetFd(), source.fileName.c_str(), 0) != 0) ok = ZRK_Fail(&code, ZRK_ErrorFromErrno());
        if (ok) m_removed.push_back(source.item);
        if (!ok) {
            all = ZRK_Fail(err, code);
            if (m_log) m_log->AddOperation(path.c_str(), ZRK_GetErrorDescr(code));
        }
    }
    return all;
}

// ZRK_PROCESS_ZIP_MOVE gives 0 although it removes sources too: that happens in End, and
// TakeRemovedItems then names the files.
int WPQ_FileAction::RemovesSource(uint32_t mode)
{
    return mode == ZRK_PROCESS_MOVE || mode == ZRK_PROCESS_MOVE_AND_LINK || mode == ZRK_PROCESS_DELETE ? 1 : 0;
}

// Hands over the list and leaves it empty. Only RemoveArchived fills it, so it has something to
// give after End of a move into an archive.
std::vector<const tagWPQ_ACTION_ITEM*> WPQ_FileAction::TakeRemovedItems()
{
    std::vector<const tagWPQ_ACTION_ITEM*> out;
    out.swap(m_removed);
    return out;
}

// Finishes the run once no Apply is still working. For an archive, ok 0 gives it up and reports
// ZRK_ERR_CANCELED; the other modes only drop their caches.
int WPQ_FileAction::End(int ok, uint32_t* err)
{
    int result = 1;
    if (m_mode == ZRK_PROCESS_ZIP_COPY || m_mode == ZRK_PROCESS_ZIP_MOVE) {
        if (ok && m_zip.Close(err)) {
            // Only a closed archive justifies removing sources; when Close fails they all stay.
            if (m_mode == ZRK_PROCESS_ZIP_MOVE) result = RemoveArchived(err);
        } else {
            m_zip.Abort();
            if (ok && m_log) m_log->AddOperation(m_outputPath.c_str(), ZRK_GetErrorDescr(err ? *err : 0));
            result = ok ? 0 : ZRK_Fail(err, ZRK_ERR_CANCELED);
        }
    }
    // RemoveArchived takes m_lock itself, so the lock is taken here, after that call has returned.
    ZRK_StdLock hold(m_lock);
    m_archived.clear();
    m_classDirs.clear();
    m_entries.clear();
    return result;
}

#pragma once
// The action that follows a classification, applied file by file: link, copy,
// move, move and link, custom command, delete, compress in place, compressed
// copy and compressed move (process modes 1 to 9 of a classification
// command). The report run's action stage and the file actions of the result
// views both come here, so every file goes through one path.
//
// Safety contracts:
// - Move, move and link, delete and compressed move check each file against
//   the size and modification time the report recorded before they act and
//   refuse a mismatch (ZRK_ERR_FILE_CHANGED); the file is left as it is.
// - Every kind opens a source's folder without following symbolic links
//   below the trusted roots (the inputs of the run), so a folder swapped for
//   a link after the scan is refused (ZRK_ERR_UNSAFE_PATH); output goes only
//   below the output folder (or the archive's folder) through ZRK_SafeDir.
// - Copies, archives and custom commands take regular files only: a source
//   that is a symbolic link (ZRK_ERR_IS_SYMLINK) or a FIFO, socket or device
//   (ZRK_ERR_NOT_REGULAR) is logged and skipped, never followed or opened
//   for reading in a way that could wait.
// - Move and move and link carry a symbolic link as a link to the same place
//   (a relative target made absolute); a link that already points into the
//   output folder, as move and link leaves them, is skipped.
// - Names are bytes: newlines, quotes, "$(...)" and the like pass unchanged.
// - The compressed move removes its sources only after the archive has taken
//   its final name, each checked once more to be the file archived.
//
// Action value: the output folder (modes 1 to 4), the program and its words
// (5), the archive (8, 9: a path ending in ".zip", else a folder that gets
// "classified_files_<date>-<time>.zip"); modes 6 and 7 need none.
//
// Threads: Begin and End on the owner's thread; Apply from any number of
// workers at once. Per-file errors and notes go to the process log.
#include "ZRK_SafeDir.h"
#include "ZRK_StdMutex.h"
#include "actions/WPQ_CommandRunner.h"
#include "actions/WPQ_FileCopier.h"
#include "actions/ZRK_ZipFile.h"
#include "commands/ZRK_ClsSelect.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

class WPQ_PathHash;
class ZRK_ClsCommand;
class ZRK_ClsResultsModule;
class ZRK_ProcessLog;

// One file of an action.
struct tagWPQ_ACTION_ITEM {
    const char* dirPath;   // source folder (the report's path table text)
    const char* fileName;  // source name (the report's pool)
    std::string classPath; // folder below the output folder: "/Group/Sub/Class"
    tagWPQ_FILE_EXPECT expect;
    const tagWPQ_FILE_EX* entry = nullptr; // the report's entry of the file
};

class WPQ_FileAction
{
  public:
    // command is borrowed and read in Begin; it must stay while the action runs.
    WPQ_FileAction(ZRK_ClsCommand* command, ZRK_ProcessLog* log);
    ~WPQ_FileAction();
    WPQ_FileAction(const WPQ_FileAction&) = delete;
    WPQ_FileAction& operator=(const WPQ_FileAction&) = delete;

    void AddTrustedRoot(const char* path);
    void SetStopFlag(const std::atomic<int>* stop) { m_stop = stop; }

    // Prepares the output: the output folder, the archive or the program.
    // 0 when the action cannot run at all (no output folder, mode 0, ...).
    int Begin(uint32_t* err);
    // Acts on one file. bytes receives the bytes it handled; skipped (may be
    // null) is set to 1 when the file was left alone without an error (a
    // link made by an earlier move and link). 0 with err after logging why.
    int Apply(const tagWPQ_ACTION_ITEM& item, uint64_t* bytes, uint32_t* err, int* skipped = nullptr);
    // Finishes the archive and, for the compressed move, removes the
    // archived sources. ok 0 abandons the archive (nothing is removed).
    int End(int ok, uint32_t* err);
    // 1 when a successful Apply leaves no file at the source's place (move,
    // move and link, delete); a compressed move removes its sources in End.
    static int RemovesSource(uint32_t mode);
    // The items whose sources End removed (compressed move), once each.
    std::vector<const tagWPQ_ACTION_ITEM*> TakeRemovedItems();

    uint32_t GetProcessMode() const { return m_mode; }
    ZRK_ZipFile* GetZipFile() { return &m_zip; }

    // The files of a selection (or of a whole results tree) with their class
    // folders; only entries that pass the filter when the selection's filter
    // flag is set. 0 when the selection mode is unknown.
    static int CollectSelection(tagZRK_CLS_SELECT* select, WPQ_PathHash* paths, std::vector<tagWPQ_ACTION_ITEM>* items);
    static int CollectResults(ZRK_ClsResultsModule* module, WPQ_PathHash* paths, int filter,
                              std::vector<tagWPQ_ACTION_ITEM>* items);

  private:
    struct ZipSource {
        std::string dirPath;
        std::string fileName;
        struct stat st;
        const tagWPQ_ACTION_ITEM* item; // the caller's, alive until the run ends
    };

    int OpenSource(const char* dirPath, ZRK_SafeDir* dir, uint32_t* err) const;
    int OpenClassDir(const std::string& classPath, int* fd, uint32_t* err);
    int ApplyToFile(const tagWPQ_ACTION_ITEM& item, uint64_t* bytes, int* skipped, uint32_t* err);
    int LinkOne(const tagWPQ_ACTION_ITEM& item, WPQ_FileCopier* copier, uint64_t* bytes, uint32_t* err);
    int CopyOne(const tagWPQ_ACTION_ITEM& item, WPQ_FileCopier* copier, uint64_t* bytes, uint32_t* err);
    int MoveOne(const tagWPQ_ACTION_ITEM& item, WPQ_FileCopier* copier, uint64_t* bytes, int* skipped, uint32_t* err);
    int MoveLink(const tagWPQ_ACTION_ITEM& item, int srcFd, const struct stat& st, int classFd,
                 const std::string& target, WPQ_FileCopier* copier, char* finalName, uint32_t* err);
    int ReadLinkTarget(int srcFd, const tagWPQ_ACTION_ITEM& item, std::string* target, uint32_t* err) const;
    int IsInOutput(const std::string& target) const;
    int RunOne(const tagWPQ_ACTION_ITEM& item, uint64_t* bytes, uint32_t* err);
    int CompressInPlace(const tagWPQ_ACTION_ITEM& item, uint64_t* bytes, uint32_t* err);
    int AddToArchive(const tagWPQ_ACTION_ITEM& item, uint64_t* bytes, uint32_t* err);
    int RemoveArchived(uint32_t* err);
    void LogNotes(const std::string& path, uint32_t notes);
    std::string UniqueEntry(const std::string& entry);

    ZRK_ClsCommand* m_command;
    ZRK_ProcessLog* m_log;
    uint32_t m_mode = 0;
    uint32_t m_copyFlags = 0;
    uint32_t m_overwrite = 0;
    int m_wipe = 0;
    uint32_t m_wipeMode = 0;
    const std::atomic<int>* m_stop = nullptr;
    std::vector<std::string> m_roots;
    ZRK_SafeDir m_output;     // output folder, or the archive's folder
    std::string m_outputPath; // its absolute path, for link targets
    ZRK_ZipFile m_zip;
    WPQ_CommandRunner m_runner;
    ZRK_StdMutex m_lock;
    std::map<std::string, ZRK_SafeDir> m_classDirs ZRK_GUARDED_BY(m_lock);
    std::set<std::string> m_entries ZRK_GUARDED_BY(m_lock);
    std::vector<ZipSource> m_archived ZRK_GUARDED_BY(m_lock);
    std::vector<const tagWPQ_ACTION_ITEM*> m_removed; // End's thread only
};

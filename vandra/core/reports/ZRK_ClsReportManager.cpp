/*
 * Keeps finished reports as numbered files in one folder, with an index of them, and hands out
 * loaded reports, displays and views. Init comes first: it settles the folder, clears leftovers,
 * loads or rebuilds the index and compares it with the files. A new report then gets a reserved
 * id, a file and a record, and the index is saved last. An uploaded file passes through
 * ReserveUpload, EndUpload and ImportReport before it is listed. m_lock guards the index, caches,
 * displays and views, and m_uploadLock the upload accounts; where both are held, m_uploadLock is
 * taken first. Methods that give out raw pointers demand that the calling thread has a Holder.
 */
#include "reports/ZRK_ClsReportManager.h"

#include "ZRK_AtomicFile.h"
#include "ZRK_Error.h"
#include "ZRK_FileSys.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "base/WPQ_Paths.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "report/WPQ_ReportFileReader.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportDisplay.h"
#include "reports/ZRK_ClsReportView.h"
#include "sql/WPQ_SqlReportStore.h"
#include "sql/ZRK_SqlManager.h"
#include "writers/ZRK_ClsReporter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <memory>
#include <new>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>
#include <vector>

// Has to be a macro, so that __FILE__ and __LINE__ give the place of the message and not one
// shared helper.
#define REPORT ZRK_GetReportFunction(__FILE__, __LINE__)

namespace
{

// At most two loaded reports per mode stay in memory: a report with its
// classes, files and path table is large.
constexpr uint32_t kCachedReports = 2;

constexpr const char* kUploadPrefix = "upload_";
// Sixteen hex digits spell one 64-bit number. BuildUploadFileName writes them with a fixed width
// of 016, so the two must change together.
constexpr size_t kUploadDigits = 16;
// The leading dot keeps a file under import out of both name checks: IsUploadName does not accept
// it, so it cannot be imported twice, and ParseReportFileName does not take it for a report.
constexpr const char* kImportPrefix = ".import_";
constexpr const char* kDamagedSuffix = ".damaged";
// An index staged for a report whose file is being written: "report_index.qzc.staged.<id>".
constexpr const char* kStagedSuffix = ".staged.";

bool StartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// "upload_" + 16 hex digits + ".qzr": the only names a client may import.
bool IsUploadName(const char* name)
{
    size_t prefix = strlen(kUploadPrefix);
    // The length is tested before any digit is read, so the loop and the strcmp below stay inside
    // the string. The 4 is the length of ".qzr": 7 + 16 + 4 makes 27 characters in all.
    if (!StartsWith(name, kUploadPrefix) || strlen(name) != prefix + kUploadDigits + 4) return false;
    for (size_t i = prefix; i < prefix + kUploadDigits; ++i)
        if (!isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return strcmp(name + prefix + kUploadDigits, ".qzr") == 0;
}

// The key of an upload: its file name, without the folder.
std::string UploadKey(const char* path)
{
    // Keying by the bare name lets ImportReport, which works on the resolved folder, find the
    // entry that ReserveUpload made from the caller's spelling of the path. A null path gives an
    // empty key.
    const char* slash = path ? strrchr(path, '/') : nullptr;
    return slash ? slash + 1 : path ? path : "";
}

// The id of a report file name "report_<digits>.qzr"; false for other names.
bool ParseReportFileName(const char* name, uint32_t* id)
{
    if (!StartsWith(name, "report_")) return false;
    const char* digits = name + 7;
    size_t n = strspn(digits, "0123456789");
    // At most ten digits, which cover every 32-bit number and cannot overflow the 64-bit value
    // parsed below. The strcmp also rejects anything between the digits and the extension, such as
    // "report_12a.qzr".
    if (n == 0 || n > 10 || strcmp(digits + n, ".qzr") != 0) return false;
    uint64_t value = strtoull(digits, nullptr, 10);
    // Compared while still 64 bits wide. A name such as "report_4294967303.qzr" would otherwise be
    // cut to id 7 by the cast.
    if (value >= ZRK_REPORT_ID_NONE) return false;
    *id = uint32_t(value);
    return true;
}

bool FileExists(const char* path)
{
    struct stat st;
    // lstat looks at the entry itself, so a symbolic link counts as existing even when its target
    // is gone. Any error, not just a missing file, answers false.
    return lstat(path, &st) == 0;
}

// Deletes the objects a list points to and then empties the list. With keepIds the numbering goes
// on where it was, so an id handed out earlier cannot come to mean a newer object.
template <class T> void DeleteEntries(ZRK_List<T*>* list, bool keepIds)
{
    // Read before Clear, because the counter is put back afterwards from this copy.
    uint32_t next = list->GetNextItemId();
    for (auto* item = list->GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    list->Clear();
    if (keepIds) list->SetNextItemId(next);
}

} // namespace

// ---- holding the store --------------------------------------------------------

ZRK_ClsReportManager::Holder::Holder(ZRK_ClsReportManager* store) : m_store(store)
{
    m_store->m_lock.Lock(ZRK_INFINITE);
    // Only the outermost Holder of a thread records the owner; nested ones just raise the depth.
    // The depth needs no atomic of its own, since it changes only with m_lock held.
    if (m_store->m_holdDepth++ == 0) m_store->m_holder.store(std::this_thread::get_id());
}

ZRK_ClsReportManager::Holder::~Holder()
{
    // The owner is wiped before the unlock. Done after it, this could erase the id that the next
    // thread has just stored.
    if (--m_store->m_holdDepth == 0) m_store->m_holder.store(std::thread::id());
    m_store->m_lock.Unlock();
}

// Works without m_lock because m_holder is atomic and a thread can find its own id there only if
// it stored it itself. A thread that has merely locked m_lock, without a Holder, gets 0.
int ZRK_ClsReportManager::IsHeldByCaller() const
{
    return m_holder.load() == std::this_thread::get_id() ? 1 : 0;
}

// Guards the methods that return pointers into the store. Their own lock ends on return, so
// without a Holder around the call and the use, another thread could delete the object in between.
int ZRK_ClsReportManager::CheckHeld(const char* caller) const
{
    if (IsHeldByCaller()) return 1;
    REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::%s: the caller does not hold the report store", caller);
    return 0;
}

// ---- life ---------------------------------------------------------------------

ZRK_ClsReportManager::ZRK_ClsReportManager(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* params)
    : m_config(config), m_userConfig(userConfig), m_params(params), m_index(config, userConfig, params)
{
    // A constructor cannot return a failure, so a lock that could not be made is recorded in
    // m_valid.
    if (!m_lock.IsValidObject()) m_valid = 0;
}

ZRK_ClsReportManager::~ZRK_ClsReportManager()
{
    ClearAll();
}

// Drops what is held in memory: loaded reports, displays, views and the index. Report files stay
// on disk, and pointers handed out earlier are dead afterwards.
int ZRK_ClsReportManager::ClearAll()
{
    ZRK_MutexLock lock(m_lock);
    ClearCache(&m_storeCache);
    ClearCache(&m_sqlCache);
    DeleteEntries(&m_displays, false);
    DeleteEntries(&m_views, true); // view ids are never given twice
    return m_index.ClearAll();
}

int ZRK_ClsReportManager::Init()
{
    {
        // The finished uploads go with their files (see RemoveUnfinishedFiles).
        ZRK_StdLock quota(m_uploadLock);
        // Uploads still under way keep their entries, because EndUpload must find them to give
        // back the bytes they reserved.
        std::erase_if(m_uploads, [](const auto& upload) { return upload.second.whole; });
    }
    ZRK_MutexLock lock(m_lock);
    if (!m_userConfig || !ChooseReportsFolder()) return 0;
    // Runs before the index is loaded and compared, so leftovers are gone by the time the folder
    // is read for reports.
    RemoveUnfinishedFiles();
    int rebuild = 0;
    if (!m_index.Load()) {
        // Never emptied silently: the damaged file is kept beside the new one,
        // which is rebuilt from the report files.
        char path[ZRK_PATH_SIZE], aside[ZRK_PATH_SIZE];
        // The rename frees the index name for the rebuilt file. An aside file from an earlier
        // start is replaced, so one damaged index is kept at a time. If the rename fails, Init
        // gives up rather than write over the damaged index.
        if (!m_index.BuildIndexFileName(path, sizeof path) ||
            !ZRK_Format(aside, sizeof aside, "%s%s", path, kDamagedSuffix) || rename(path, aside) != 0) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::Init: cannot set the damaged report index aside - %s", path);
            return 0;
        }
        REPORT(ZRK_LEVEL_WARNING,
               "ZRK_ClsReportManager::Init: the report index is damaged; it is rebuilt from the report files "
               "and the damaged file is kept as %s",
               aside);
        m_index.ClearAll();
        rebuild = 1;
    }
    return CheckFolder(rebuild);
}

// Settles on the configured folder, or on "reports" under the root folder when none is set or it
// cannot be made. The result must then pass the ownership check and the length check; failing
// either one fails Init.
int ZRK_ClsReportManager::ChooseReportsFolder()
{
    unsigned int err = 0;
    const char* dir = m_userConfig->GetReportsDir();
    if (!dir[0] || !WPQ_Paths::MakeDirs(dir, &err)) {
        char fallback[ZRK_PATH_SIZE] = "";
        const char* root = m_config ? m_config->GetRootDir() : "";
        if (!root[0] || !ZRK_Format(fallback, sizeof fallback, "%s/reports", root) ||
            !WPQ_Paths::MakeDirs(fallback, &err)) {
            REPORT(ZRK_LEVEL_ERROR, "Cannot create default reports directory - %s", fallback);
            return 0;
        }
        // Stored in the user configuration because every later path is built from GetReportsDir.
        m_userConfig->SetReportsDir(fallback);
    }
    // A folder others may write lets them plant a report the next start
    // adopts, or remove one under the store.
    uint32_t unsafe = 0;
    if (!ZRK_CheckOwnFolder(m_userConfig->GetReportsDir(), &unsafe)) {
        const std::string why = ZRK_DescribeOwnFolderRefusal(m_userConfig->GetReportsDir());
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::Init: the reports directory %s is refused: %s",
               m_userConfig->GetReportsDir(), why.empty() ? ZRK_GetErrorDescr(unsafe) : why.c_str());
        return 0;
    }
    // Every report file name of the folder must fit an index record whole.
    char longest[ZRK_PATH_SIZE];
    // Tries the largest id a report can have, which gives the longest name. ">=" leaves room for
    // the terminating zero, so a record of ZRK_NAME_SIZE bytes holds the whole path.
    if (!BuildReportFileName(ZRK_REPORT_ID_NONE - 1, longest, sizeof longest) || strlen(longest) >= ZRK_NAME_SIZE) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::Init: the reports directory path is too long - %s",
               m_userConfig->GetReportsDir());
        return 0;
    }
    return 1;
}

void ZRK_ClsReportManager::RemoveUnfinishedFiles()
{
    // Uploads never imported, imports and report writes that a stop or crash
    // cut short: nothing lists them and no operation runs during Init.
    const char* folder = m_userConfig->GetReportsDir();
    DIR* dir = opendir(folder);
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        bool writerTemp = StartsWith(name, ".report_") && strstr(name, ".qzr.");
        // An index set aside as damaged starts with the same name but has no ".staged." in it, so
        // it survives this sweep, as does the index itself.
        bool stagedIndex = StartsWith(name, ZRK_REPORT_INDEX_FILE) && strstr(name, kStagedSuffix);
        if (!StartsWith(name, kUploadPrefix) && !StartsWith(name, kImportPrefix) && !writerTemp && !stagedIndex)
            continue;
        // Deletes relative to the open directory, so it acts on the folder being read even if its
        // path is renamed meanwhile. A file that cannot be removed is passed over and does not
        // stop Init.
        if (unlinkat(dirfd(dir), name, 0) == 0)
            REPORT(ZRK_LEVEL_INFO, "ZRK_ClsReportManager::Init: unfinished report file removed - %s/%s", folder, name);
    }
    closedir(dir);
}

namespace
{

// The quick seal check of every listed file, on several threads: on a cold
// cache each check waits for two reads of the disk, and the checks of a
// store of many reports overlap well. err[i] is 0 when the file of
// records[i] is sound.
void CheckFiles(const std::vector<ZRK_ClsReportInfo*>& records, std::vector<uint32_t>* err)
{
    // Sized before the threads start, so no thread can move the vector while another writes to it.
    err->assign(records.size(), 0);
    std::atomic<size_t> next{0};
    auto work = [&] {
        // Each next++ hands an index to exactly one thread, so no two threads write the same
        // err[i] and no lock is needed. Threads may push the counter past the end, which just ends
        // their loops.
        for (size_t i = next++; i < records.size(); i = next++) {
            const char* file = records[i]->GetFileName();
            // An unsuccessful check must leave a nonzero code, since 0 means sound. An empty name
            // becomes ENOENT, and a failed check without a code becomes ZRK_ERR_INTERNAL.
            if (!file[0])
                (*err)[i] = ENOENT;
            else if (!WPQ_ReportFileReader::CheckEnds(file, &(*err)[i]) && !(*err)[i])
                (*err)[i] = ZRK_ERR_INTERNAL;
        }
    };
    size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
    // Short lists are checked on the calling thread alone: 63 records use one thread, while 64 on
    // a four-core machine use four, the caller included. Eight is the ceiling.
    if (records.size() < 64) threads = 1;
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) {
        try {
            // emplace_back may throw when the system has no thread to give. Threads already
            // started share the same counter, so stopping here loses no record.
            pool.emplace_back(work);
        } catch (const std::exception&) {
            break; // the calling thread does the rest
        }
    }
    work();
    for (auto& thread : pool)
        thread.join();
}

} // namespace

// Makes index and folder agree in two passes: first records without a sound file are dropped, then
// report files without a record are added. The index is saved only if something changed, and
// always after a rebuild.
int ZRK_ClsReportManager::CheckFolder(int rebuild)
{
    int changed = rebuild;
    std::vector<ZRK_ClsReportInfo*> records;
    for (auto* item = m_index.GetHead(); item; item = item->GetNext())
        records.push_back(item->GetValue());
    std::vector<uint32_t> err;
    CheckFiles(records, &err);
    size_t i = 0;
    // Walks the list in step with err, so i advances for dropped records too. The list must not
    // change between collecting the records and this loop.
    for (auto* item = m_index.GetHead(); item; ++i) {
        // Taken before the item can be deleted, because the deleted item no longer leads to its
        // neighbour.
        auto* next = item->GetNext();
        ZRK_ClsReportInfo* info = item->GetValue();
        if (err[i]) {
            REPORT(ZRK_LEVEL_WARNING,
                   "ZRK_ClsReportManager::Init: report %lu is dropped from the index: its file is missing or "
                   "damaged - %s (%s)",
                   static_cast<unsigned long>(info->GetReportId()), info->GetFileName(), ZRK_GetErrorDescr(err[i]));
            delete info;
            m_index.DeleteListItem(item);
            changed = 1;
        }
        item = next;
    }
    // Comes after the drops on purpose. If record 7 named a missing path while a sound
    // report_000007.qzr lies in the folder, its id is free by now and the file is listed again as
    // 7.
    if (!AddOrphans(&changed)) return 0;
    if (changed && !m_index.Save()) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::Init: cannot save the checked report index");
        return 0;
    }
    return 1;
}

// Lists report files that the index does not know. An unreadable file is reported and left where
// it is; failing to read the folder or to add a record fails the whole check.
int ZRK_ClsReportManager::AddOrphans(int* changed)
{
    const char* folder = m_userConfig->GetReportsDir();
    DIR* dir = opendir(folder);
    if (!dir) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::Init: cannot read the reports directory - %s", folder);
        return 0;
    }
    std::vector<std::pair<uint32_t, std::string>> files;
    while (dirent* entry = readdir(dir)) {
        uint32_t id = 0;
        if (ParseReportFileName(entry->d_name, &id)) files.emplace_back(id, entry->d_name);
    }
    closedir(dir);
    // readdir gives no useful order. Sorting by id appends lower ids first, which matters because
    // retention removes from the head of the list.
    std::sort(files.begin(), files.end());

    std::unordered_set<uint32_t> listedIds;
    // Ids alone are not enough, since a record under another id may already name the file.
    std::unordered_set<std::string> listedFiles;
    for (auto* item = m_index.GetHead(); item; item = item->GetNext()) {
        listedIds.insert(item->GetId());
        listedFiles.insert(item->GetValue()->GetFileName());
    }
    ZRK_ClsReport report(m_config, m_userConfig);
    for (const auto& [id, name] : files) {
        char path[ZRK_PATH_SIZE];
        // Only the canonical name of an id ("report_000007.qzr", not
        // "report_7.qzr") is the store's.
        if (!BuildReportFileName(id, path, sizeof path) || strcmp(strrchr(path, '/') + 1, name.c_str()) != 0) continue;
        // No later id may ever name this file, even when it cannot be read.
        if (id >= m_index.GetNextReportId()) {
            // Moves the counter past the id. With the next id at 5 and a file of id 7, it reserves
            // 5, 6 and 7, and the next new report gets 8.
            while (m_index.GetNextReportId() <= id)
                m_index.ReserveReportId();
            *changed = 1;
        }
        if (listedIds.count(id) || listedFiles.count(path)) continue;
        uint32_t err = 0;
        // The quick check of CheckEnds comes first and spares the full load for a file that
        // already fails it.
        if (!WPQ_ReportFileReader::CheckEnds(path, &err) || !report.Load(path, 0, &err)) {
            REPORT(ZRK_LEVEL_WARNING,
                   "ZRK_ClsReportManager::Init: report file cannot be read and stays out of the index - %s (%s)", path,
                   ZRK_GetErrorDescr(err));
            continue;
        }
        if (!m_index.AddReport(nullptr, &report, path, id)) return 0;
        REPORT(ZRK_LEVEL_WARNING, "ZRK_ClsReportManager::Init: report file added back to the index - %s", path);
        *changed = 1;
    }
    return 1;
}

// ---- names ----------------------------------------------------------------------

int ZRK_ClsReportManager::FindReportFile(const char* path, uint32_t* reportId)
{
    const char* slash = path ? strrchr(path, '/') : nullptr;
    uint32_t id = 0;
    if (!slash || !ParseReportFileName(slash + 1, &id)) return 0;
    ZRK_MutexLock lock(m_lock);
    char own[ZRK_PATH_SIZE];
    ZRK_ClsReportInfo* info = nullptr;
    // The name this store gives the id, whole: no other spelling, no other folder.
    if (!m_index.GetReportInfo(0, id, &info) || !BuildReportFileName(id, own, sizeof own) || strcmp(own, path) != 0)
        return 0;
    if (reportId) *reportId = id;
    return 1;
}

// Counts finished upload files by their size on disk and running uploads by the size they
// announced. m_uploadLock covers both parts, so an upload cannot move from one to the other
// between them.
uint64_t ZRK_ClsReportManager::GetUploadBytes()
{
    ZRK_StdLock quota(m_uploadLock);
    return UploadedBytes() + m_uploadReserved;
}

uint64_t ZRK_ClsReportManager::UploadedBytes()
{
    // The temporary files of uploads under way are not counted: what they
    // announced is (m_uploadReserved); those of an ended server went at Init.
    ZRK_MutexLock lock(m_lock);
    DIR* dir = m_userConfig ? opendir(m_userConfig->GetReportsDir()) : nullptr;
    if (!dir) return 0;
    uint64_t bytes = 0;
    while (dirent* entry = readdir(dir)) {
        struct stat st;
        // AT_SYMLINK_NOFOLLOW with S_ISREG counts plain files alone; a link contributes nothing,
        // whatever it points to. An entry that vanishes between readdir and fstatat is skipped.
        if (IsUploadName(entry->d_name) && fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode))
            bytes += uint64_t(st.st_size);
    }
    closedir(dir);
    return bytes;
}

// Sums the account's running uploads at their announced size and its finished ones at their real
// size. Takes no lock itself, so the caller must hold m_uploadLock.
uint64_t ZRK_ClsReportManager::AccountUploadBytes(const std::string& account)
{
    uint64_t bytes = 0;
    for (const auto& [name, upload] : m_uploads)
        if (upload.account == account) bytes += upload.bytes;
    return bytes;
}

// Admits an upload before its data arrives, against the quota of the whole store first and then
// that of the account. On refusal *held is the amount already counted against the quota that
// refused. Test and reservation happen under one lock, so two uploads cannot both take the last
// free bytes.
ZRK_ClsReportManager::UploadRefusal ZRK_ClsReportManager::ReserveUpload(const char* path, const std::string& account,
                                                                        uint64_t bytes, uint64_t quota,
                                                                        uint64_t accountQuota, uint64_t* held)
{
    ZRK_StdLock lock(m_uploadLock);
    *held = UploadedBytes() + m_uploadReserved;
    // The first test keeps quota - bytes from wrapping below zero, and comparing this way avoids a
    // sum that could overflow. With a quota of 100 and 30 bytes announced, 70 held is admitted and
    // 71 is refused.
    if (bytes > quota || *held > quota - bytes) return kUploadQuotaFull;
    *held = AccountUploadBytes(account);
    if (bytes > accountQuota || *held > accountQuota - bytes) return kUploadAccountFull;
    m_uploadReserved += bytes;
    m_uploads[UploadKey(path)] = Upload{account, bytes, false};
    return kUploadReserved;
}

// Closes what ReserveUpload opened. A failed upload loses its entry; a whole one keeps it, with
// its real size, until ImportReport or Init removes it.
void ZRK_ClsReportManager::EndUpload(const char* path, int whole, uint64_t bytes)
{
    ZRK_StdLock lock(m_uploadLock);
    auto found = m_uploads.find(UploadKey(path));
    // An unknown name or a second call for a finished upload changes nothing, so a reservation is
    // not given back twice.
    if (found == m_uploads.end() || found->second.whole) return;
    // Takes off at most what is reserved, so the unsigned total cannot wrap round to a huge
    // number.
    m_uploadReserved -= found->second.bytes < m_uploadReserved ? found->second.bytes : m_uploadReserved;
    if (!whole) {
        m_uploads.erase(found);
        return;
    }
    found->second.whole = true;
    found->second.bytes = bytes;
}

// True only for a finished upload of this very account; one that is still running answers 0.
int ZRK_ClsReportManager::IsUploadOf(const char* path, const std::string& account)
{
    ZRK_StdLock lock(m_uploadLock);
    auto found = m_uploads.find(UploadKey(path));
    return found != m_uploads.end() && found->second.whole && found->second.account == account ? 1 : 0;
}

// Gives the store's one spelling for the file of an id: at least six digits, so 7 becomes
// report_000007.qzr and 1234567 becomes report_1234567.qzr. AddOrphans and FindReportFile compare
// against it. On failure the buffer is emptied.
int ZRK_ClsReportManager::BuildReportFileName(uint32_t reportId, char* buffer, uint32_t size)
{
    ZRK_MutexLock lock(m_lock);
    if (!buffer || size == 0) return 0;
    if (!m_userConfig || !m_userConfig->GetReportsDir()[0] ||
        !ZRK_Format(buffer, size, "%s/report_%.6" PRIu32 ".qzr", m_userConfig->GetReportsDir(), reportId)) {
        buffer[0] = 0;
        return 0;
    }
    return 1;
}

int ZRK_ClsReportManager::BuildUploadFileName(char* buffer, uint32_t size)
{
    ZRK_MutexLock lock(m_lock);
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    // A name no other client can guess or share.
    uint64_t random = 0;
    // A short read from getrandom counts as failure, because a partly filled number would be
    // easier to guess. The buffer is then left empty.
    if (getrandom(&random, sizeof random, 0) != ssize_t(sizeof random) || !m_userConfig ||
        !m_userConfig->GetReportsDir()[0] ||
        !ZRK_Format(buffer, size, "%s/%s%016" PRIx64 ".qzr", m_userConfig->GetReportsDir(), kUploadPrefix, random)) {
        buffer[0] = 0;
        return 0;
    }
    return 1;
}

// ---- adding ---------------------------------------------------------------------

int ZRK_ClsReportManager::AddReport(ZRK_ClsCommand* command, ZRK_ClsReport* report, uint32_t* id)
{
    // Passes 1 for retention, so filing this report may push out the oldest ones. The other
    // overload passes 0 and no command, and removes nothing.
    return SaveAndList(command, report, 1, id);
}

int ZRK_ClsReportManager::AddReport(uint32_t, ZRK_ClsReport* report, uint32_t* id)
{
    return SaveAndList(nullptr, report, 0, id);
}

// Files a report in three stages: id and record under the lock, the two slow writes outside it,
// then listing under the lock again. Other threads may change the index during the writes, which
// is why the staged copy is tested before use.
int ZRK_ClsReportManager::SaveAndList(ZRK_ClsCommand* command, ZRK_ClsReport* report, int retention, uint32_t* id)
{
    if (!report) return 0;
    char file[ZRK_PATH_SIZE];
    std::unique_ptr<ZRK_ClsReportInfo> record;
    {
        ZRK_MutexLock lock(m_lock);
        // Reserved before anything can fail. An id lost to a failure is simply skipped, so no two
        // reports compete for one file name.
        uint32_t reportId = m_index.ReserveReportId();
        if (!BuildReportFileName(reportId, file, sizeof file)) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::AddReport: invalid reports directory");
            return 0;
        }
        record.reset(ZRK_ClsReportIndex::MakeRecord(command, report, file, reportId));
        if (!record) return 0;
    }
    // The two long steps run side by side: the report file on a thread of
    // its own (it takes no lock, and nothing else names the file), the index
    // as it will be once the report is listed on this one (which may hold the
    // store already), staged beside the index file. The staged index replaces
    // the index only after the report file is complete.
    uint32_t err = 0;
    int saved = 0;
    auto save = [&] { saved = report->Save(file, nullptr, &err); };
    std::future<void> saving;
    try {
        saving = std::async(std::launch::async, save);
    } catch (const std::exception&) {
        save(); // no thread to spare: one after the other
    }
    StagedIndex staged;
    StageIndex(record.get(), retention, &staged);
    // saved and err are written by the other thread, so they may be read only after this wait.
    // When save ran on this thread, there is no future to wait for.
    if (saving.valid()) saving.wait();

    ZRK_MutexLock lock(m_lock);
    uint32_t reportId = record->GetReportId();
    // The staged index is usable only if nothing has changed since its snapshot. This is worked
    // out before AddRecord, which alters the index itself.
    bool current = staged.written && staged.changes == m_index.GetChangeCount();
    if (!saved || !m_index.AddRecord(record.get())) {
        if (!saved) REPORT(ZRK_LEVEL_ERROR, "The report file %s cannot be saved: %s", file, ZRK_GetErrorDescr(err));
        // Nothing may stay on disk for a report that is not listed, or AddOrphans would add a
        // readable file at the next start.
        if (FileExists(file)) ZRK_DeleteFile(file, nullptr);
        unlink(staged.path);
        return 0;
    }
    record.release(); // the index's now
    if (id) *id = reportId;
    if (current) {
        // The staged index is this one after the maximum: retire the same
        // reports, then put the staged file in place.
        for (uint32_t retired : staged.retired)
            DeleteReportLocal(retired, 0);
        // If the staged file cannot be put in place, control falls through to an ordinary Save.
        // The retired reports are already gone from the index by then, so both ways store the same
        // contents.
        if (CommitStagedIndex(staged.path)) return 1;
    } else if (retention) {
        // The staged list of retired reports is out of date here, so the surplus is worked out
        // afresh from the present index.
        ApplyRetention(reportId);
    }
    unlink(staged.path);
    return m_index.Save();
}

// Writes the index as it will look with the new record added and the surplus gone, leaving the one
// in memory alone. The contents are collected under the lock and written without it. The early
// returns do not touch staged->written, so it must start out unset.
void ZRK_ClsReportManager::StageIndex(const ZRK_ClsReportInfo* record, int retention, StagedIndex* staged)
{
    ZRK_ConfigObj obj("ClsReportIndex");
    {
        ZRK_MutexLock lock(m_lock);
        char index[ZRK_PATH_SIZE];
        if (!m_index.BuildIndexFileName(index, sizeof index) ||
            !ZRK_Format(staged->path, sizeof staged->path, "%s%s%" PRIu32, index, kStagedSuffix, record->GetReportId()))
            return;
        if (retention) {
            // The oldest additions beyond the maximum, counting the new report.
            uint32_t max = m_userConfig->GetMaxReportsInDatabase();
            uint32_t keep = m_index.Count() + 1;
            // With 5 reports listed and a maximum of 3, keep starts at 6 and three ids are
            // retired, leaving two old reports and the new one. A maximum of 0 retires every
            // listed report, but still not the new one.
            for (auto* item = m_index.GetHead(); item && keep > max; item = item->GetNext(), --keep)
                staged->retired.push_back(item->GetId());
        }
        // Read in the same locked section that builds the file object, so the count belongs to
        // exactly the contents written.
        staged->changes = m_index.GetChangeCount();
        if (!m_index.BuildFileObject(&obj, record, &staged->retired)) return;
    }
    staged->written = ZRK_ClsReportIndex::WriteFile(&obj, staged->path);
}

int ZRK_ClsReportManager::CommitStagedIndex(const char* staged)
{
    char index[ZRK_PATH_SIZE];
    // rename replaces the old index in one step, so a reader finds either the old file or the new
    // one, never half of each.
    if (!m_index.BuildIndexFileName(index, sizeof index) || rename(staged, index) != 0) return 0;
    // Make the rename itself durable.
    ZRK_SyncFolder(m_userConfig->GetReportsDir());
    return 1;
}

void ZRK_ClsReportManager::ApplyRetention(uint32_t newReportId)
{
    // The oldest additions go first; the report just filed is never among
    // them, whatever the maximum says.
    uint32_t max = m_userConfig->GetMaxReportsInDatabase();
    ZRK_ClsReportInfo* head = nullptr;
    // The head is fetched again on each pass because DeleteReportLocal removes the record it
    // pointed to. Deletes without saving; SaveAndList saves once at the end.
    while (m_index.Count() > max && m_index.GetHeadItem(&head) && head->GetReportId() != newReportId)
        DeleteReportLocal(head->GetReportId(), 0);
}

// Turns a finished upload into a listed report in four steps, each with its own clean-up. The lock
// is released while the file is loaded, and the name under kImportPrefix protects it meanwhile.
// Retention is not applied here; the next AddReport with a command removes the surplus.
int ZRK_ClsReportManager::ImportReport(uint32_t, const char* path, uint32_t* err, uint32_t* id)
{
    uint32_t code = 0;
    auto fail = [&](uint32_t why) {
        if (err) *err = why;
        return 0;
    };
    // 1. Only an upload name directly in the reports folder, a plain file.
    std::string folder, upload;
    {
        ZRK_MutexLock lock(m_lock);
        // Both folders are compared in resolved form, so "..", doubled slashes or a linked folder
        // in the caller's path neither slip past nor wrongly fail the comparison.
        char* real = m_userConfig ? realpath(m_userConfig->GetReportsDir(), nullptr) : nullptr;
        if (real) folder = real;
        free(real);
    }
    const char* slash = path ? strrchr(path, '/') : nullptr;
    if (slash && !folder.empty()) {
        std::string dir(path, size_t(slash - path));
        char* real = realpath(dir.empty() ? "/" : dir.c_str(), nullptr);
        struct stat st;
        if (real && folder == real && IsUploadName(slash + 1)) {
            upload = folder + slash;
            // lstat does not follow links, so an upload name that is a symbolic link is refused
            // along with folders and devices.
            if (lstat(upload.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) upload.clear();
        }
        free(real);
    }
    if (upload.empty()) {
        REPORT(ZRK_LEVEL_ERROR,
               "ZRK_ClsReportManager::ImportReport: not an uploaded report of the reports directory - %s",
               path ? path : "");
        return fail(ZRK_ERR_UNSAFE_PATH);
    }
    // 2. Take the upload away from its name, so that nobody changes or
    //    imports it meanwhile, under an id of its own.
    uint32_t reportId = 0;
    char staged[ZRK_PATH_SIZE], target[ZRK_PATH_SIZE];
    {
        ZRK_MutexLock lock(m_lock);
        reportId = m_index.ReserveReportId();
        if (!ZRK_Format(staged, sizeof staged, "%s/%s%" PRIu32 ".qzr", folder.c_str(), kImportPrefix, reportId) ||
            !BuildReportFileName(reportId, target, sizeof target))
            return fail(ZRK_ERR_PATH_TOO_LONG);
        // Of two imports of one upload, a single rename can succeed; the other finds the name gone
        // and fails here. RENAME_NOREPLACE refuses to overwrite a file already at the new name.
        if (renameat2(AT_FDCWD, upload.c_str(), AT_FDCWD, staged, RENAME_NOREPLACE) != 0) {
            code = ZRK_ErrorFromErrno();
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::ImportReport: cannot take the uploaded file - %s (%s)",
                   upload.c_str(), ZRK_GetErrorDescr(code));
            return fail(code);
        }
    }
    {
        // Taken: the upload holds nothing of the quota any more.
        ZRK_StdLock quota(m_uploadLock);
        m_uploads.erase(UploadKey(upload.c_str()));
    }
    // 3. Check the whole file, without the lock.
    ZRK_ClsReport report(m_config, m_userConfig);
    // A file that does not load is deleted, not put back under its upload name, so the client has
    // to upload it again.
    if (!report.Load(staged, 1, &code)) {
        ZRK_DeleteFile(staged, nullptr);
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::ImportReport: cannot load report file - %s", path);
        return fail(ZRK_ERR_REPORT_NOT_LOADED);
    }
    // 4. Give it its id's name and list it.
    ZRK_MutexLock lock(m_lock);
    // RENAME_NOREPLACE keeps a file that already has the target name from being overwritten; the
    // import is then given up and its own file removed.
    if (renameat2(AT_FDCWD, staged, AT_FDCWD, target, RENAME_NOREPLACE) != 0) {
        code = ZRK_ErrorFromErrno();
        ZRK_DeleteFile(staged, nullptr);
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::ImportReport: cannot store report file - %s (%s)", target,
               ZRK_GetErrorDescr(code));
        return fail(ZRK_ERR_REPORT_NOT_INDEXED);
    }
    // The file already has a report name, so it must go if it cannot be listed. Otherwise the next
    // Init would adopt it.
    if (!m_index.AddReport(nullptr, &report, target, reportId)) {
        ZRK_DeleteFile(target, nullptr);
        return fail(ZRK_ERR_REPORT_NOT_INDEXED);
    }
    if (id) *id = reportId;
    return m_index.Save();
}

// ---- loaded reports ---------------------------------------------------------------

ZRK_List<ZRK_ClsReport*>* ZRK_ClsReportManager::CacheOf(uint32_t reportsMode)
{
    switch (reportsMode) {
    case ZRK_REPORTS_MODE_STORE: return &m_storeCache;
    case ZRK_REPORTS_MODE_SQL: return &m_sqlCache;
    default: return nullptr;
    }
}

// The cache owns the report from here on. With room for two, loading reports 1, 2 and 3 in turn
// deletes 1, so a caller must not keep a pointer across further loads.
void ZRK_ClsReportManager::CacheReport(ZRK_List<ZRK_ClsReport*>* cache, ZRK_ClsReport* report, uint32_t reportId)
{
    cache->AddItemToTail(report, reportId);
    // First loaded, first evicted; the report just loaded stays.
    ZRK_ClsReport* oldest = nullptr;
    while (cache->Count() > kCachedReports && cache->GetHeadItem(&oldest)) {
        delete oldest;
        cache->DeleteHeadItem();
    }
}

void ZRK_ClsReportManager::ClearCache(ZRK_List<ZRK_ClsReport*>* cache)
{
    DeleteEntries(cache, false);
}

// The pointer given back belongs to the cache and must not be deleted. It lasts until the report
// is evicted, unloaded or deleted, or the store is cleared, and the caller's Holder keeps other
// threads from doing that.
int ZRK_ClsReportManager::GetReport(uint32_t reportsMode, uint32_t reportId, ZRK_ClsReport** report)
{
    ZRK_MutexLock lock(m_lock);
    if (!report || !CheckHeld("GetReport")) return 0;
    switch (reportsMode) {
    case ZRK_REPORTS_MODE_STORE: return GetReportLocal(reportId, report);
    case ZRK_REPORTS_MODE_SQL: return GetReportSql(reportId, report);
    default:
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::GetReport: invalid reports mode - %lu",
               static_cast<unsigned long>(reportsMode));
        return 0;
    }
}

int ZRK_ClsReportManager::GetReportLocal(uint32_t reportId, ZRK_ClsReport** report)
{
    // A cached report is returned without asking the index or reading the file again.
    if (m_storeCache.GetItem(reportId, report)) return 1;
    ZRK_ClsReportInfo* info = nullptr;
    if (!m_index.GetReportInfo(ZRK_REPORTS_MODE_STORE, reportId, &info)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::GetReportLocal: Invalid report ID - %lu",
               static_cast<unsigned long>(reportId));
        return 0;
    }
    auto* loaded = new (std::nothrow) ZRK_ClsReport(m_config, m_userConfig);
    if (!ZRK_IsCreated(loaded)) {
        delete loaded;
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::GetReportLocal: Cannot create report object");
        return 0;
    }
    if (!loaded->Load(info->GetFileName(), 1)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::GetReportLocal: Cannot load report file - %s",
               info->GetFileName());
        delete loaded;
        return 0;
    }
    // Cached only after a complete load, so a failed attempt leaves nothing behind and the next
    // call tries again.
    CacheReport(&m_storeCache, loaded, reportId);
    *report = loaded;
    return 1;
}

// Connects only to a configured data source, with no fallback; *why is filled on each failure and
// must not be null. An empty user or password is passed as a null pointer.
int ZRK_ClsReportManager::ConnectDatabase(ZRK_SqlManager* manager, ZRK_ClsConfigUser* userConfig, std::string* why)
{
    if (!userConfig || !userConfig->GetEnableOdbc()) {
        *why = "SQL Database is not configured";
        return 0;
    }
    char errText[ZRK_PATH_SIZE] = "";
    const char* user = userConfig->GetOdbcUser();
    const char* password = userConfig->GetOdbcPassword();
    if (!manager->Connect(userConfig->GetOdbcDataSource(), *user ? user : nullptr, *password ? password : nullptr,
                          errText, sizeof errText)) {
        *why = std::string("Unable to connect to the specified ODBC data source.") + (errText[0] ? " " : "") + errText;
        return 0;
    }
    return 1;
}

// Unlike ConnectDatabase, falls back to the embedded database when ODBC is off. The result
// separates having no usable source, which includes a data folder that cannot be made, from a
// connection that was refused.
ZRK_ClsReportManager::UserDatabase ZRK_ClsReportManager::ConnectUserDatabase(ZRK_SqlManager* manager,
                                                                             WPQ_ConfigUser* userConfig, char* errText,
                                                                             uint32_t size)
{
    char source[4096];
    const char* user = userConfig->GetOdbcUser();
    const char* password = userConfig->GetOdbcPassword();
    if (userConfig->GetEnableOdbc()) {
        // The source must fit the buffer. One that does not copy is reported as no source, and no
        // connection is tried with part of it.
        if (!ZRK_StrCpyWhole(source, userConfig->GetOdbcDataSource(), sizeof source)) return kNoUserDataSource;
    } else {
        // Without a configured data source the embedded database in the
        // user's data folder keeps the reports.
        char data[4096];
        unsigned int err = 0;
        if (!WPQ_Paths::GetDataDir(data, sizeof data) || !WPQ_Paths::MakeDirs(data, &err) ||
            !ZRK_SqlManager::BuildDefaultDataSource(data, source, sizeof source))
            return kNoUserDataSource;
        // The embedded database gets no credentials, even if some are configured; empty strings
        // become null pointers in the Connect call below.
        user = password = "";
    }
    if (!manager->Connect(source, *user ? user : nullptr, *password ? password : nullptr, errText, size))
        return kUserDatabaseFailed;
    return kUserDatabaseConnected;
}

WPQ_RunReportSaver::Connector ZRK_ClsReportManager::UserDatabaseConnector(WPQ_ConfigUser* userConfig)
{
    // Captures the bare pointer, so userConfig must outlive the returned connector and any copy of
    // it.
    return [userConfig](ZRK_SqlManager* manager, std::string* reason) {
        char errText[1024] = "";
        switch (ConnectUserDatabase(manager, userConfig, errText, sizeof errText)) {
        case kUserDatabaseConnected: return 1;
        case kNoUserDataSource: *reason = "no ODBC data source is configured"; return 0;
        default: *reason = std::string("Unable to connect to the specified ODBC data source. ") + errText; return 0;
        }
    };
}

int ZRK_ClsReportManager::FindLastUserReport(WPQ_ConfigUser* userConfig, const char* hostName,
                                             const char* inputSignature, WPQ_ReportTotals* totals)
{
    if (!userConfig->GetEnableOdbc()) {
        char data[4096], file[4096];
        // Without a database file there can be no earlier report, so the answer is 0 straight
        // away. Going on would make ConnectUserDatabase create the data folder just for a lookup.
        if (!WPQ_Paths::GetDataDir(data, sizeof data) ||
            !ZRK_SqlManager::BuildDefaultDatabasePath(data, file, sizeof file) || !ZRK_IsFileExists(file))
            return 0;
    }
    ZRK_SqlManager manager(nullptr, userConfig, nullptr);
    char errText[1024] = "";
    if (ConnectUserDatabase(&manager, userConfig, errText, sizeof errText) != kUserDatabaseConnected) return 0;
    return WPQ_SqlReportStore(&manager).FindLastReport(hostName, inputSignature, totals);
}

int ZRK_ClsReportManager::ConnectSql(ZRK_SqlManager* manager, const char* caller)
{
    std::string why;
    if (ConnectDatabase(manager, m_userConfig, &why)) return 1;
    REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::%s: %s", caller, why.c_str());
    return 0;
}

// Loads a report from the SQL database through a reporter that works on its own thread. GetReport
// calls this with m_lock held, so the store stays locked until the load ends.
int ZRK_ClsReportManager::GetReportSql(uint32_t reportId, ZRK_ClsReport** report)
{
    if (m_sqlCache.GetItem(reportId, report)) return 1;
    ZRK_SqlManager manager(m_config, m_userConfig, m_params);
    if (!ConnectSql(&manager, "GetReportSql")) return 0;
    auto* loaded = new (std::nothrow) ZRK_ClsReport(m_config, m_userConfig);
    if (!ZRK_IsCreated(loaded)) {
        delete loaded;
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::GetReportSql: Cannot create report object");
        return 0;
    }
    ZRK_ClsReporter reporter(m_config, m_userConfig, m_params);
    if (!reporter.StartProcess(&manager, loaded, reportId, ZRK_REPORTER_SQL_LOAD)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::GetReportSql: Cannot load SQL database report.");
        delete loaded;
        return 0;
    }
    // The worker's end, rather than a poll every 100 ms.
    reporter.Wait(ZRK_INFINITE);
    uint32_t status = reporter.GetProcessStatus();
    // The reporter is stopped before the report can be deleted or handed out, so the worker no
    // longer uses it.
    reporter.StopAll();
    if (status != ZRK_STATUS_COMPLETED) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::GetReportSql: Cannot load SQL database report.");
        delete loaded;
        return 0;
    }
    CacheReport(&m_sqlCache, loaded, reportId);
    *report = loaded;
    return 1;
}

// Frees one loaded report and leaves its file or database rows alone. A report that is not loaded
// still answers 1; only an unknown mode is a failure.
int ZRK_ClsReportManager::UnloadReport(uint32_t reportsMode, uint32_t reportId)
{
    ZRK_MutexLock lock(m_lock);
    ZRK_List<ZRK_ClsReport*>* cache = CacheOf(reportsMode);
    if (!cache) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::UnloadReport: invalid reports mode - %lu",
               static_cast<unsigned long>(reportsMode));
        return 0;
    }
    ZRK_ClsReport* report = nullptr;
    if (cache->DeleteItem(reportId, &report)) delete report;
    return 1;
}

// ---- deleting -------------------------------------------------------------------

int ZRK_ClsReportManager::DeleteReport(uint32_t reportsMode, uint32_t reportId, int saveIndex)
{
    ZRK_MutexLock lock(m_lock);
    switch (reportsMode) {
    case ZRK_REPORTS_MODE_STORE: return DeleteReportLocal(reportId, saveIndex);
    case ZRK_REPORTS_MODE_SQL: return DeleteReportSql(reportId);
    default: return 1;
    }
}

// Removes the store's traces of one report: record, loaded copy, file and display. An id that is
// not listed does no harm. With saveIndex 0 the caller must save later; if the process ends before
// that, CheckFolder drops the record because its file is gone.
int ZRK_ClsReportManager::DeleteReportLocal(uint32_t reportId, int saveIndex)
{
    m_index.DeleteReport(reportId);
    ZRK_ClsReport* cached = nullptr;
    if (m_storeCache.DeleteItem(reportId, &cached)) delete cached;
    // The file named by the id: a record never names another file of the folder.
    char file[ZRK_PATH_SIZE];
    if (BuildReportFileName(reportId, file, sizeof file) && FileExists(file)) ZRK_DeleteFile(file, nullptr);
    DeleteReportDisplay(reportId);
    return saveIndex ? m_index.Save() : 1;
}

int ZRK_ClsReportManager::DeleteReportSql(uint32_t reportId)
{
    ZRK_SqlManager manager(m_config, m_userConfig, m_params);
    if (!ConnectSql(&manager, "DeleteReportSql")) return 0;
    if (!manager.DeleteReport(reportId)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::DeleteReportSql: cannot delete SQL database report - %lu",
               static_cast<unsigned long>(reportId));
        return 0;
    }
    return 1;
}

int ZRK_ClsReportManager::DeleteAllReports()
{
    ZRK_MutexLock lock(m_lock);
    ZRK_ClsReportInfo* head = nullptr;
    // Each pass deletes the head and fetches a new one, since the record it pointed to is gone.
    // The index is saved once after the loop, not once for every report.
    while (m_index.GetHeadItem(&head))
        DeleteReportLocal(head->GetReportId(), 0);
    // Saved while the emptied index is still in place, and before ClearAll drops the displays,
    // views and cached SQL reports as well.
    if (!m_index.Save()) return 0;
    return ClearAll();
}

// ---- displays and views -------------------------------------------------------------

int ZRK_ClsReportManager::GetReportDisplay(uint32_t reportId, ZRK_ClsReportDisplay** display)
{
    ZRK_MutexLock lock(m_lock);
    if (!display || !CheckHeld("GetReportDisplay")) return 0;
    // A display is made on first request and then reused, so what is kept in it lasts until the
    // report is deleted or the store cleared. It is made even for an id the index does not list.
    if (m_displays.GetItem(reportId, display)) return 1;
    auto* made = new (std::nothrow) ZRK_ClsReportDisplay(reportId);
    if (!ZRK_IsCreated(made) || !m_displays.AddItemToTail(made, reportId)) {
        delete made;
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::GetReportDisplay: Cannot create report display object");
        return 0;
    }
    *display = made;
    return 1;
}

// Answers 1 whether or not a display existed, so DeleteReportLocal can call it for any report.
int ZRK_ClsReportManager::DeleteReportDisplay(uint32_t reportId)
{
    ZRK_MutexLock lock(m_lock);
    ZRK_ClsReportDisplay* display = nullptr;
    if (m_displays.DeleteItem(reportId, &display)) delete display;
    return 1;
}

// Builds a view from the reports that match the filter and files it under a new id. Both outputs
// may be null. The store owns the view until DeleteReportView or ClearAll.
int ZRK_ClsReportManager::AddReportView(uint32_t reportsMode, int filterOn, uint32_t field, uint32_t matchMode,
                                        const char* pattern, uint32_t* viewId, ZRK_ClsReportView** view)
{
    ZRK_MutexLock lock(m_lock);
    // An id is harmless without a Holder, so the check applies only when the caller asks for the
    // pointer.
    if (view && !CheckHeld("AddReportView")) return 0;
    auto* made = new (std::nothrow) ZRK_ClsReportView(this, reportsMode);
    if (!ZRK_IsCreated(made)) {
        delete made;
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::AddReportView: cannot create report view object");
        return 0;
    }
    // The reports are filled in before the view joins m_views, so an id never leads to a view
    // whose list failed to build.
    if (!m_index.CopyReports(reportsMode, filterOn, field, matchMode, pattern, made->GetReports())) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::AddReportView: cannot copy reports info");
        delete made;
        return 0;
    }
    uint32_t id = 0;
    if (!m_views.AddItemToTail(made, &id)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::AddReportView: cannot create report view object");
        delete made;
        return 0;
    }
    made->SetViewId(id);
    if (viewId) *viewId = id;
    if (view) *view = made;
    return 1;
}

int ZRK_ClsReportManager::GetReportView(uint32_t viewId, ZRK_ClsReportView** view)
{
    ZRK_MutexLock lock(m_lock);
    if (!view || !CheckHeld("GetReportView")) return 0;
    return m_views.GetItem(viewId, view);
}

// Views have no limit and no expiry here, so whoever added one has to delete it. An unknown id,
// including one already deleted, is reported as an error.
int ZRK_ClsReportManager::DeleteReportView(uint32_t viewId)
{
    ZRK_MutexLock lock(m_lock);
    ZRK_ClsReportView* view = nullptr;
    if (!m_views.DeleteItem(viewId, &view)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::DeleteReportView: invalid view ID - %lu",
               static_cast<unsigned long>(viewId));
        return 0;
    }
    delete view;
    return 1;
}

// ---- the index --------------------------------------------------------------------

ZRK_ClsReportIndex* ZRK_ClsReportManager::GetReportIndex()
{
    // Takes no lock of its own: it would end on return and protect nothing. The caller's Holder
    // has to cover the whole use of the index.
    return CheckHeld("GetReportIndex") ? &m_index : nullptr;
}

int ZRK_ClsReportManager::GetReportInfo(uint32_t reportsMode, uint32_t reportId, ZRK_ClsReportInfo** info)
{
    ZRK_MutexLock lock(m_lock);
    if (!info || !CheckHeld("GetReportInfo")) return 0;
    return m_index.GetReportInfo(reportsMode, reportId, info);
}

// Needs no Holder, because the record's pointer stays inside. Without one, the answer may be out
// of date as soon as it is returned.
int ZRK_ClsReportManager::IsReportExists(uint32_t reportsMode, uint32_t reportId)
{
    ZRK_MutexLock lock(m_lock);
    ZRK_ClsReportInfo* info = nullptr;
    return m_index.GetReportInfo(reportsMode, reportId, &info);
}

// Copies the figures into the caller's totals while the lock is held, so no pointer into the index
// gets out and no Holder is needed.
int ZRK_ClsReportManager::FindLastReport(const char* hostName, const char* inputSignature, WPQ_ReportTotals* totals)
{
    ZRK_MutexLock lock(m_lock);
    ZRK_ClsReportInfo* info = nullptr;
    if (!totals || !m_index.FindLastReport(hostName, inputSignature, &info)) return 0;
    totals->SetTotals(*info);
    return 1;
}

uint32_t ZRK_ClsReportManager::GetReportCount()
{
    ZRK_MutexLock lock(m_lock);
    return m_index.Count();
}

// Only looks at the counter and reserves nothing. Another thread may take this id at once, so new
// reports must use ReserveReportId.
uint32_t ZRK_ClsReportManager::GetNextReportId()
{
    ZRK_MutexLock lock(m_lock);
    return m_index.GetNextReportId();
}

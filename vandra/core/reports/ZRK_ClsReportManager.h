#pragma once
// The server's report store: every report as a native report file
// "report_NNNNNN.qzr" in the reports folder, listed in the report index
// ("report_index.qzc", ZRK_ClsReportIndex), plus, in memory, a cache of the
// two reports loaded last per mode, one display state per report for the web
// pages and the report views of the clients. Mode 1 reads and deletes the
// reports of the ODBC report database instead; only mode 0 adds reports.
//
// Durability: report files and the index are written atomically (temporary
// file, flush, rename). A report file is complete before it is listed, so a
// crash between the two leaves a file the index does not list; Init adds it
// back from its own header. Init drops (level 4) records whose file is
// missing or damaged, and rebuilds a damaged index from the report files
// (the damaged file is kept as "report_index.qzc.damaged"). Report ids are
// never given twice: the index keeps its next id across deletions, ClearAll
// and restarts.
//
// Uploads: a client uploads a report to a fresh name from BuildUploadFileName
// ("upload_<random>.qzr" in the reports folder) and then imports it;
// ImportReport accepts only such a name, checks the whole file, takes the next
// id and renames the file to that id's name under the store's lock, so two
// imports never share an id or a file. A path that a client sends is never
// used to build another path. An upload belongs to the account that made it:
// the store keeps, by upload name, its account and what it holds of the
// upload quota (what it announced while under way, its file's size once
// whole) until it is imported or fails, so that one account holds at most
// its share of the quota and imports only its own uploads.
//
// Threads: every public operation holds the store's lock (one recursive
// ZRK_Mutex) for its whole run; saving a new report file is the one long step
// done outside it. Operations that hand out objects of the store (GetReport,
// GetReportInfo, GetReportView, GetReportDisplay, GetReportIndex and the view
// of AddReportView) require the caller to hold the store with a Holder for as
// long as it uses them; without one they refuse (0 or null, level 5). So no
// other thread can free or change what a caller is using.
//
// Not copyable. Valid flag as ZRK_Object.
#include "ZRK_List.h"
#include "ZRK_Mutex.h"
#include "ZRK_Object.h"
#include "ZRK_StdMutex.h"
#include "ZRK_ThreadSafety.h"
#include "reports/ZRK_ClsReportIndex.h"
#include "writers/WPQ_RunReportSaver.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class WPQ_ConfigUser;
class WPQ_ReportTotals;
class WPQ_Config;
class ZRK_ClsCommand;
class ZRK_ClsConfigUser;
class ZRK_ClsReport;
class ZRK_ClsReportDisplay;
class ZRK_ClsReportView;
class ZRK_ConfigObj;
class ZRK_SqlManager;

// Error codes of ImportReport and the status of a report that is already
// stored (AddReportObj).
enum : uint32_t {
    ZRK_ERR_REPORT_NOT_INDEXED = 100137, // the index refused the report
    ZRK_ERR_REPORT_NOT_LOADED = 100144,  // the file cannot be loaded as a report
    ZRK_STATUS_REPORT_EXISTS = 100145,   // a report with the same date, time, host, label and inputs is stored
};

class ZRK_ClsReportManager : public ZRK_Object
{
  public:
    // Holds the store for the life of the scope: the calling thread may then
    // use what the store hands out, and no other thread runs an operation on
    // it meanwhile. Holders nest on one thread.
    class ZRK_SCOPED_CAPABILITY Holder
    {
      public:
        explicit Holder(ZRK_ClsReportManager* store) ZRK_ACQUIRE(store->m_lock);
        ~Holder() ZRK_RELEASE();
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;

      private:
        ZRK_ClsReportManager* m_store;
    };

    // The three pointers are borrowed and must outlive the store.
    ZRK_ClsReportManager(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* params);
    ~ZRK_ClsReportManager() override;
    ZRK_ClsReportManager(const ZRK_ClsReportManager&) = delete;
    ZRK_ClsReportManager& operator=(const ZRK_ClsReportManager&) = delete;

    // Chooses the reports folder (the user configuration's, else "reports"
    // under the product root, written into the user configuration in memory),
    // removes unfinished uploads and writes, loads the index and checks it
    // against the folder (see Durability). 1 when the store is ready; 0 when
    // no folder can be used (also one that others than its owner, the
    // server's account or root, may write: ZRK_CheckOwnFolder) or the index
    // can neither be read nor rebuilt.
    int Init();

    // Files a finished run: saves the report as the next report file, lists
    // it, deletes the oldest reports while more than the user configuration's
    // maximum of database reports are listed, and saves the index. id gets
    // the new id (also when only the final index save failed, which returns 0
    // with the report kept). A failed save leaves no file and no record.
    int AddReport(ZRK_ClsCommand* command, ZRK_ClsReport* report, uint32_t* id);
    // A report that a client sent whole: the same without a command and
    // without the maximum. reportsMode is not used (only mode 0 adds).
    int AddReport(uint32_t reportsMode, ZRK_ClsReport* report, uint32_t* id);
    // Lists an uploaded report file (see Uploads). err: 100144 the file cannot
    // be loaded, 100137 the index refused it, ZRK_ERR_UNSAFE_PATH a path that
    // is no upload name of this folder, ENOENT a file that is gone (another
    // import took it). reportsMode is not used.
    int ImportReport(uint32_t reportsMode, const char* path, uint32_t* err, uint32_t* id);

    // The loaded report of the id (mode 0 the store, 1 the database), from
    // the cache or loaded into it; it belongs to the store and stays valid
    // while the caller holds the store. Needs a Holder.
    int GetReport(uint32_t reportsMode, uint32_t reportId, ZRK_ClsReport** report);
    // Drops the cached report of the id; 1 also when none was cached.
    int UnloadReport(uint32_t reportsMode, uint32_t reportId);
    // Mode 0: removes the record, the cached report, the file named by the id
    // and the display; saves the index when saveIndex is non-zero. Mode 1:
    // deletes the report from the database. Other modes: nothing, 1.
    int DeleteReport(uint32_t reportsMode, uint32_t reportId, int saveIndex);
    // Deletes every report of the store; the next report id stays.
    int DeleteAllReports();

    // The display state of the report, made (chart mode 0) when missing.
    // Needs a Holder.
    int GetReportDisplay(uint32_t reportId, ZRK_ClsReportDisplay** display);
    int DeleteReportDisplay(uint32_t reportId);

    // A new view over clones of the records that pass the filter (as
    // ZRK_ClsReportIndex::CopyReports), numbered 0, 1, 2 ... for the life of
    // the store. viewId (may be null) gets its id; view (may be null) the view
    // itself, which needs a Holder.
    int AddReportView(uint32_t reportsMode, int filterOn, uint32_t field, uint32_t matchMode, const char* pattern,
                      uint32_t* viewId, ZRK_ClsReportView** view = nullptr);
    // 1 found, 0 not (no message). Needs a Holder.
    int GetReportView(uint32_t viewId, ZRK_ClsReportView** view);
    int DeleteReportView(uint32_t viewId);

    // Empties the caches, displays, views and the in-memory index (the next
    // report id and view id stay); Init makes the store usable again. 1.
    int ClearAll();

    // "<reports folder>/report_%.6u.qzr"; 0 when it does not fit.
    int BuildReportFileName(uint32_t reportId, char* buffer, uint32_t size);
    // A fresh upload name in the reports folder (GetNextReportFileName).
    int BuildUploadFileName(char* buffer, uint32_t size);
    // 1 when path is the file of a listed report of the store (its id in
    // reportId, may be null): the only files a client may download.
    int FindReportFile(const char* path, uint32_t* reportId);
    // Bytes of the uploads in the reports folder not yet imported, and what
    // the uploads under way announced (reserved): what the upload quota counts.
    uint64_t GetUploadBytes();
    // Why ReserveUpload refused an upload (kUploadReserved: it did not).
    enum UploadRefusal { kUploadReserved, kUploadQuotaFull, kUploadAccountFull };
    // Reserves bytes of the quota for an upload to path (an upload name) by
    // account, until EndUpload: kUploadReserved when the uploads not yet
    // imported and those under way stay within quota with it, and account's
    // within accountQuota; else why not, with *held what all uploads
    // (kUploadQuotaFull) or the account's (kUploadAccountFull) take now.
    // Uploads that ask at once are counted one after the other.
    UploadRefusal ReserveUpload(const char* path, const std::string& account, uint64_t bytes, uint64_t quota,
                                uint64_t accountQuota, uint64_t* held);
    // The end of an upload that ReserveUpload let in: whole, its file of
    // bytes stays its account's until it is imported; cut short, nothing of
    // it is held any more.
    void EndUpload(const char* path, int whole, uint64_t bytes);
    // 1 when path names a whole upload of account not yet imported.
    int IsUploadOf(const char* path, const std::string& account);

    // Needs a Holder (null without one).
    ZRK_ClsReportIndex* GetReportIndex();
    // The record of the id (ZRK_ClsReportIndex::GetReportInfo). Needs a Holder.
    int GetReportInfo(uint32_t reportsMode, uint32_t reportId, ZRK_ClsReportInfo** info);
    // 1 when the record of the id is listed.
    int IsReportExists(uint32_t reportsMode, uint32_t reportId);
    // The figures of the last report of the store of the host and input
    // signature (ZRK_ClsReportIndex::FindLastReport), copied into totals: 1
    // found, 0 not. Needs no Holder.
    int FindLastReport(const char* hostName, const char* inputSignature, WPQ_ReportTotals* totals);
    uint32_t GetReportCount();
    uint32_t GetNextReportId();

    WPQ_Config* GetConfig() const { return m_config; }
    ZRK_ClsConfigUser* GetUserConfig() const { return m_userConfig; }
    // Connects manager to the SQL report database of userConfig's ODBC
    // settings (which must be on); 0 with the reason in why. The caller keeps
    // userConfig unchanged meanwhile.
    static int ConnectDatabase(ZRK_SqlManager* manager, ZRK_ClsConfigUser* userConfig, std::string* why);
    // The report database of a program that keeps its reports itself (the
    // command-line tool, the desktop): the user's ODBC data source when it
    // is turned on, else the embedded default in the user's data folder.
    enum UserDatabase { kUserDatabaseConnected, kNoUserDataSource, kUserDatabaseFailed };
    static UserDatabase ConnectUserDatabase(ZRK_SqlManager* manager, WPQ_ConfigUser* userConfig, char* errText,
                                            uint32_t size);
    // The same as a report saver's connector (the reason of a failure in
    // words). userConfig is borrowed for the connector's life.
    static WPQ_RunReportSaver::Connector UserDatabaseConnector(WPQ_ConfigUser* userConfig);
    // The figures of the newest report of that host and input signature in
    // the same database (WPQ_SqlReportStore::FindLastReport): 1 found, 0
    // not, or when the database cannot be reached. A look-up makes no
    // database: without a data source, the embedded one is read only when
    // it is there. Blocks while the database answers.
    static int FindLastUserReport(WPQ_ConfigUser* userConfig, const char* hostName, const char* inputSignature,
                                  WPQ_ReportTotals* totals);
    // 1 when the calling thread holds the store through a Holder.
    int IsHeldByCaller() const;

  protected:
    int GetReportLocal(uint32_t reportId, ZRK_ClsReport** report) ZRK_REQUIRES(m_lock);
    int GetReportSql(uint32_t reportId, ZRK_ClsReport** report) ZRK_REQUIRES(m_lock);
    int DeleteReportLocal(uint32_t reportId, int saveIndex) ZRK_REQUIRES(m_lock);
    int DeleteReportSql(uint32_t reportId);

  private:
    friend class Holder;
    // The server's controller orders its configuration lock before this one.
    friend class ZRK_VandraCtrl;

    // 0 with a level 5 message naming caller when the caller holds no Holder.
    int CheckHeld(const char* caller) const;
    int ChooseReportsFolder();
    int CheckFolder(int rebuild) ZRK_REQUIRES(m_lock);
    // Bytes of the finished uploads in the reports folder.
    uint64_t UploadedBytes() ZRK_EXCLUDES(m_lock);
    void RemoveUnfinishedFiles();
    int AddOrphans(int* changed) ZRK_REQUIRES(m_lock);
    // An index file written for a report before it is listed.
    struct StagedIndex {
        char path[ZRK_PATH_SIZE] = "";
        uint64_t changes = 0;          // the index's change count it was built from
        std::vector<uint32_t> retired; // the reports it leaves out for the maximum
        bool written = false;
    };
    int SaveAndList(ZRK_ClsCommand* command, ZRK_ClsReport* report, int retention, uint32_t* id);
    void StageIndex(const ZRK_ClsReportInfo* record, int retention, StagedIndex* staged);
    int CommitStagedIndex(const char* staged) ZRK_REQUIRES(m_lock);
    void ApplyRetention(uint32_t newReportId) ZRK_REQUIRES(m_lock);
    int ConnectSql(ZRK_SqlManager* manager, const char* caller);
    ZRK_List<ZRK_ClsReport*>* CacheOf(uint32_t reportsMode) ZRK_REQUIRES(m_lock);
    static void CacheReport(ZRK_List<ZRK_ClsReport*>* cache, ZRK_ClsReport* report, uint32_t reportId);
    static void ClearCache(ZRK_List<ZRK_ClsReport*>* cache);

    WPQ_Config* m_config;
    ZRK_ClsConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    mutable ZRK_Mutex m_lock;
    // Orders the quota checks of uploads; taken before m_lock.
    ZRK_StdMutex m_uploadLock ZRK_ACQUIRED_BEFORE(m_lock);
    uint64_t m_uploadReserved ZRK_GUARDED_BY(m_uploadLock) = 0; // of the uploads under way
    struct Upload {
        std::string account;
        uint64_t bytes = 0; // announced while under way; the file's size once whole
        bool whole = false;
    };
    // The uploads under way and those not yet imported, by file name.
    std::unordered_map<std::string, Upload> m_uploads ZRK_GUARDED_BY(m_uploadLock);
    // What account's uploads hold of the quota.
    uint64_t AccountUploadBytes(const std::string& account) ZRK_REQUIRES(m_uploadLock);
    std::atomic<std::thread::id> m_holder{};
    uint32_t m_holdDepth = 0; // written by the holding thread only
    ZRK_ClsReportIndex m_index ZRK_GUARDED_BY(m_lock);
    ZRK_List<ZRK_ClsReport*> m_storeCache ZRK_GUARDED_BY(m_lock);
    ZRK_List<ZRK_ClsReport*> m_sqlCache ZRK_GUARDED_BY(m_lock);
    ZRK_List<ZRK_ClsReportDisplay*> m_displays ZRK_GUARDED_BY(m_lock);
    ZRK_List<ZRK_ClsReportView*> m_views ZRK_GUARDED_BY(m_lock); // its id counter gives the view ids
};

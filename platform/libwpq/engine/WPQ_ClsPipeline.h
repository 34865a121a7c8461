#pragma once
// The per-entry pipeline of a classification run (ZRK_ClsManager): every
// directory the walk reads goes through it once. It applies the command's
// rules, places the accepted files into the plug-in's results tree
// (WPQ_ResultsBuilder), makes their report entries, names their folder by a
// path id and their owner by the report's owner id, counts them and calls
// the file callback.
//
// Streams: with fewer scanner threads than cores, or rules that read file
// contents, the scanners copy each directory into a batch and queue it for
// the processing threads (the stream count); a scanner that finds the queue
// full processes that directory itself rather than wait. Scanner threads
// that have every core to themselves always process their own directories.
//
// Merge: each thread keeps what it classified apart (WPQ_PartialResults,
// entries in a page pool of its own); the report's lock is taken only when
// a thread meets a class or an owner for the first time. Finish, once the
// walk has ended, drains the queue, merges the threads' results into the
// report (folders into the path table in id order on a thread of their own,
// entries placed by up to one thread per core) and hands their pools to the
// report, so that it stands alone. Results do not depend on which thread did
// what.
//
// Threads: the manager's thread calls Clear, Prepare, Start and Finish; the
// scanner threads call Process, several at once; the report lock guards the
// report during a run (ZRK_ClsManager::LockResults).
#include "ZRK_MemPool2.h"
#include "ZRK_StdMutex.h"
#include "ZRK_ThreadSafety.h"
#include "engine/WPQ_ResultsBuilder.h"
#include "engine/WPQ_ScanManager.h"
#include "scan/WPQ_ScanEntry.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class WPQ_DirBatchQueue;
class ZRK_ClsCommand;
class ZRK_ClsModule;
class ZRK_ClsReport;
class ZRK_ClsResultsClass;
class ZRK_FileTask;
class ZRK_UserInfo;

class WPQ_ClsPipeline
{
  public:
    typedef int (*FileCallback)(ZRK_FileTask* task, void* data);
    enum : uint32_t {
        kQueuedEntries = 256 * 1024, // files waiting between the scanner and processing threads
    };

    // What a run works on, all the manager's: the report it fills, the
    // command and module of the run, the counters it adds to and the run's
    // canceled flag (a canceled run only drains the queue).
    WPQ_ClsPipeline(ZRK_ClsReport& report, ZRK_ClsCommand& command, ZRK_ClsModule& module,
                    WPQ_ScanManager::Counters& counts, const std::atomic<int>& canceled);
    ~WPQ_ClsPipeline();
    WPQ_ClsPipeline(const WPQ_ClsPipeline&) = delete;
    WPQ_ClsPipeline& operator=(const WPQ_ClsPipeline&) = delete;

    // Empties the report and drops what a previous run left (results
    // builder, pools, owners, folders). Not while a run is on.
    void Clear() ZRK_EXCLUDES(m_reportLock, m_poolLock, m_dirLock);
    // Makes the results builder of a run over the module and the report.
    // rules: 1 when the command's rules apply (compiled), ruleFlags what
    // they read (WPQ_FILE_INFO_*); showUsers: owners go into the report.
    void Prepare(int rules, uint32_t ruleFlags, int showUsers, FileCallback callback, void* data)
        ZRK_EXCLUDES(m_reportLock);
    // The owners and link counts the scanner must read for the pipeline (statx mask bits).
    uint32_t EntryFields() const;

    // At the start of the walk: the processing threads (the command's stream
    // count) for `scanners` scanner threads; 0, or the error when none could
    // start.
    uint32_t Start(uint32_t scanners);
    // A directory the walk read (a scanner thread).
    void Process(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count);
    // Once the walk has ended: the processing threads finish what it queued,
    // helped by `helpers` threads, and the threads' results go into the report.
    void Finish(uint32_t helpers);

    // Guards the report (and the owner table) during a run.
    ZRK_StdMutex& ReportLock() ZRK_RETURN_CAPABILITY(m_reportLock) { return m_reportLock; }
    // What the run has placed so far in a class or group of the results
    // tree (WPQ_ResultsBuilder::GetLive); 0 for a node no file has reached.
    int GetLive(const void* node, uint32_t* files, uint64_t* bytes) ZRK_REQUIRES(m_reportLock);
    // The run's beat (every 100 ms on the manager's thread): idle processing
    // threads take what is queued, however little (WPQ_DirBatchQueue::WakeConsumers).
    void Beat();

  private:
    struct StreamState;
    struct Tally;
    uint32_t UserIdOf(uint32_t uid, uint64_t size, StreamState& state) ZRK_EXCLUDES(m_reportLock);
    uint32_t DirIdOf(const WPQ_ScanDir& dir, StreamState& state) ZRK_EXCLUDES(m_dirLock);
    const WPQ_ResultsBuilder::Target* TargetOf(const WPQ_ResultsBuilder::Placement& where, StreamState& state)
        ZRK_EXCLUDES(m_reportLock);
    static bool IsWalked(const WPQ_ScanDir& dir);
    void ProcessDirectory(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count, StreamState& state);
    static void TallyPlacements(StreamState& state);
    void StreamLoop(StreamState* state);
    ZRK_MemPool2* NewStreamPool();
    StreamState& ScannerState();
    StreamState& NewState(ZRK_MemPool2* pool);
    void MergePartialResults() ZRK_EXCLUDES(m_reportLock, m_poolLock);
    void NameFolders() ZRK_REQUIRES(m_reportLock, m_poolLock) ZRK_EXCLUDES(m_dirLock);
    void StartStream(std::vector<std::thread>* threads);
    void AdoptStreamPools();
    void DrainStreams(uint32_t helpers);
    void CallFileCallback(const WPQ_ScanDir& dir, const WPQ_ScanEntry& entry, ZRK_ClsResultsClass* cls,
                          StreamState& state);

    ZRK_ClsReport& m_report;
    ZRK_ClsCommand& m_command;
    ZRK_ClsModule& m_module;
    WPQ_ScanManager::Counters& m_counts;
    const std::atomic<int>& m_canceled;
    int m_useRules = 0;
    uint32_t m_ruleFlags = 0;
    int m_showUsers = 0;
    FileCallback m_fileCallback = nullptr;
    void* m_fileCallbackData = nullptr;
    // Entry pools of the processing threads (and of scanner threads that
    // help them); each is handed to the report's pool when the run ends. One
    // that could not be handed over stays here until the next run or the
    // pipeline's end (the manager declares the pipeline before its report,
    // so the pools outlive the entries in them).
    ZRK_StdMutex m_poolLock;
    std::vector<std::unique_ptr<ZRK_MemPool2>> m_streamPools ZRK_GUARDED_BY(m_poolLock);
    // What each processing thread, and each scanner thread that processes
    // directories itself, has classified: merged into the report when the
    // run's threads have ended.
    std::vector<std::unique_ptr<StreamState>> m_states ZRK_GUARDED_BY(m_poolLock);
    std::atomic<uint64_t> m_runNumber{0};
    std::unique_ptr<WPQ_ResultsBuilder> m_builder;
    ZRK_StdMutex m_reportLock;
    // uid -> the report's user record (the list owns it and finds a record
    // only by walking, too slow for a file server's owners)
    std::unordered_map<uint32_t, ZRK_UserInfo*> m_userIds ZRK_GUARDED_BY(m_reportLock);
    // Path ids of the run's folders come from this counter; those of the
    // folders of single-file inputs are also kept here, by path.
    std::atomic<uint32_t> m_nextDirId{0};
    ZRK_StdMutex m_dirLock;
    std::unordered_map<std::string, uint32_t> m_dirIds ZRK_GUARDED_BY(m_dirLock);
    std::unique_ptr<WPQ_DirBatchQueue> m_batches; // scanner threads -> processing threads
    bool m_inPlace = false;                       // scanners process their own directories (set before they start)
    std::vector<std::thread> m_streams;
};

#pragma once
// Feeds the results list of a search-results view: a search submits every
// file it finds, the display's thread keeps those that pass the class filter
// and the class user filter and moves them, up to the maximum displayed
// results, into the output queue that the view empties.
//
// Ownership of the result records (ZRK_SearchDisplay::NewResult makes them,
// FreeResult frees them):
// - SubmitResult takes a record on 1; on 0 it stays the caller's.
// - A record that a filter rejects, or that comes after the maximum displayed
//   results, is freed by the display's thread.
// - A record popped from the output queue belongs to whoever popped it.
// - Records still in either queue when the display is cleared (ClearResults)
//   or destroyed are freed by the display.
//
// Lifecycle: StartProcess moves the process status from 10 to 11 and starts
// the thread, which processes what is submitted until EndOfResults has been
// called and the input queue is empty (status 1) or until StopProcess (status
// back to 10; what is still queued stays queued). After the thread has ended
// on its own, StopProcess collects it before a new start. The filters and
// the limit are read when the thread starts: change them only while it does
// not run.
//
// Threads: any number of submitting threads; one owner starts, stops and
// reads the counters, any thread may empty the output queue. The counters are
// atomics. Not copyable: the queues, the filter and the records would be
// shared by a copy and freed twice.
#include "ZRK_FastDataQueue.h"
#include "ZRK_List.h"
#include "ZRK_ThreadObj.h"
#include "analysis/ZRK_SearchFilePool.h"
#include "report/WPQ_FileRecords.h"
#include "rules/ZRK_SearchRuleList.h"

#include <atomic>
#include <cstdint>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;
class ZRK_SearchReport;

// One found file as a results view shows it. The record and its texts are
// one heap block.
struct tagZRK_FILE_FIND_RESULT {
    // Size, attributes, times and content match position of the file;
    // fileName points at the name text of this block; userId is the owner's
    // id as the search report's user list numbers it (0: no owner known),
    // dirId the report's path id of the directory (0 when not from a report).
    tagZRK_SEARCH_FILE file;
    const char* dirPath;   // the directory, never null
    const char* ownerName; // the owner's name, never null ("" when unknown)
    const char* className; // the class the plug-in gave the file, never null ("" when unknown)
};

class ZRK_SearchDisplay : public ZRK_ThreadObj
{
  public:
    enum : uint32_t { kDefaultQueueSize = 65536 };

    // The configurations and parameters are not owned and may be null; they
    // serve the class filter's rules. queueSize is the capacity of each of
    // the two queues.
    ZRK_SearchDisplay(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params,
                      uint32_t queueSize = kDefaultQueueSize);
    ~ZRK_SearchDisplay() override;
    ZRK_SearchDisplay(const ZRK_SearchDisplay&) = delete;
    ZRK_SearchDisplay& operator=(const ZRK_SearchDisplay&) = delete;

    // A new record with its own copies of the texts (null texts become "");
    // null when memory runs out or the name is null.
    static tagZRK_FILE_FIND_RESULT* NewResult(const char* dirPath, const tagZRK_SEARCH_FILE& file, const char* owner,
                                              const char* className);
    // The record of one result of a search report (its directory and owner
    // resolved through the report); null as NewResult.
    static tagZRK_FILE_FIND_RESULT* NewResult(ZRK_SearchReport* report, const tagZRK_SEARCH_FILE* file);
    // Frees a record; nothing on null.
    static void FreeResult(tagZRK_FILE_FIND_RESULT* result);

    // Hands a result to the display and counts it: a record with the
    // directory attribute as a submitted directory, any other as a file, its
    // size into the submitted space. 1: the display owns the record. 0: the
    // record stays the caller's; err ZRK_ERR_INVALID_ARG (null),
    // ZRK_ERR_TOO_MANY (the input queue is full: the display is not running
    // or cannot keep up) or ZRK_ERR_CANCELED (EndOfResults was called).
    int SubmitResult(tagZRK_FILE_FIND_RESULT* result, uint32_t* err);
    // Submits every result of a search report in the order found; the number
    // submitted (it stops at the first refusal, err says why).
    uint32_t SubmitReport(ZRK_SearchReport* report, uint32_t* err);
    // No more results follow: the thread completes once the input is empty.
    // Holds until ClearResults, which readies the display for a new search.
    void EndOfResults() { m_endOfResults.store(1); }

    // 1 started; 0 while running or when the thread or the class filter
    // cannot start (status 0, err says why).
    int StartProcess(uint32_t* err);
    // Stops the thread; the status returns to 10. Queued records stay.
    int StopProcess();
    // Frees every queued record and zeroes the counters; 0 while running.
    int ClearResults();

    uint32_t GetProcessStatus() const { return m_processStatus.load(); }
    // The queue of accepted results in the order submitted (its values are
    // handed over by PopItem).
    ZRK_FastDataQueue<tagZRK_FILE_FIND_RESULT*>* GetOutputQueue() { return &m_outputQueue; }
    // Results moved to the output queue since the last clear.
    uint32_t GetReadyResultCount() const { return m_readyResults.load(); }
    // 0: no limit.
    uint32_t GetMaxDisplayResult() const { return m_maxDisplayResult; }
    void SetMaxDisplayResult(uint32_t count) { m_maxDisplayResult = count; }
    uint32_t GetSubmittedDirs() const { return m_submittedDirs.load(); }
    uint32_t GetSubmittedFiles() const { return m_submittedFiles.load(); }
    uint32_t GetSubmittedResults() const { return m_submittedResults.load(); }
    uint64_t GetSubmittedSpace() const { return m_submittedSpace.load(); }
    // Results the filters rejected, and accepted ones beyond the maximum.
    uint32_t GetFilteredResultCount() const { return m_filteredResults.load(); }
    uint32_t GetOverflowResultCount() const { return m_overflowResults.load(); }

    // The class filter applies while it is active; an empty user filter
    // admits every owner, else only results whose userId it holds.
    int IsClsFilterActive() const { return m_clsFilterActive; }
    void SetClsFilterActive(int active) { m_clsFilterActive = active ? 1 : 0; }
    ZRK_SearchRuleList* GetClsFilter() { return &m_clsFilter; }
    ZRK_List<uint32_t>* GetClsUserFilter() { return &m_clsUserFilter; }

    uint32_t ThreadFunc() override;

  private:
    int Accepts(const tagZRK_FILE_FIND_RESULT* result) const;
    // Hands an accepted record on; 0 when a stop came while the output was full.
    int Deliver(tagZRK_FILE_FIND_RESULT* result);
    int Process(tagZRK_FILE_FIND_RESULT* result);
    void Drain(ZRK_FastDataQueue<tagZRK_FILE_FIND_RESULT*>* queue);

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    ZRK_FastDataQueue<tagZRK_FILE_FIND_RESULT*> m_inputQueue;
    ZRK_FastDataQueue<tagZRK_FILE_FIND_RESULT*> m_outputQueue;
    std::atomic<uint32_t> m_processStatus{ZRK_STATUS_IDLE};
    std::atomic<uint32_t> m_readyResults{0};
    uint32_t m_maxDisplayResult = 0;
    std::atomic<uint32_t> m_submittedDirs{0};
    std::atomic<uint32_t> m_submittedFiles{0};
    std::atomic<uint32_t> m_submittedResults{0};
    std::atomic<uint32_t> m_filteredResults{0};
    std::atomic<uint32_t> m_overflowResults{0};
    std::atomic<int> m_endOfResults{0};
    std::atomic<uint64_t> m_submittedSpace{0};
    int m_clsFilterActive = 0;
    uint32_t m_ruleFlags = 0; // what the class filter reads, set when it is initialised
    ZRK_SearchRuleList m_clsFilter;
    ZRK_List<uint32_t> m_clsUserFilter;
    // An accepted record the thread could not hand on before a stop: it goes
    // first on the next start, or is freed with the queues.
    tagZRK_FILE_FIND_RESULT* m_pending = nullptr;
    uint32_t m_runLimit = 0; // the maximum displayed results of the running thread
};

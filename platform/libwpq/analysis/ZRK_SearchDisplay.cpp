/*
 * Turns search results into self-contained records and passes them through two queues with a
 * worker thread between them. SubmitResult fills the input queue; ThreadFunc pops records and
 * Process filters them, applies the limit and lets Deliver push the rest to the output queue.
 * Submitters and the thread share the queues, the end flag and atomic counters, while the filters
 * and the run limit are plain members that must not change during a run. Counters and the end flag
 * survive a stop and restart; ClearResults resets them between searches.
 */
#include "analysis/ZRK_SearchDisplay.h"

#include "ZRK_Error.h"
#include "ZRK_FileAttributes.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "analysis/ZRK_SearchReport.h"
#include "report/ZRK_UserInfo.h"
#include "rules/WPQ_FileView.h"

#include <cstdlib>
#include <cstring>
#include <new>

ZRK_SearchDisplay::ZRK_SearchDisplay(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params,
                                     uint32_t queueSize)
    : m_config(config), m_userConfig(userConfig), m_params(params), m_inputQueue(queueSize), m_outputQueue(queueSize),
      m_clsFilter(userConfig)
{
    m_valid = ZRK_ThreadObj::IsValidObject() && m_inputQueue.IsValidObject() && m_outputQueue.IsValidObject() ? 1 : 0;
}

ZRK_SearchDisplay::~ZRK_SearchDisplay()
{
    // The order matters: ClearResults refuses to work while the thread runs, and the records would
    // then never be freed.
    StopProcess();
    ClearResults();
}

tagZRK_FILE_FIND_RESULT* ZRK_SearchDisplay::NewResult(const char* dirPath, const tagZRK_SEARCH_FILE& file,
                                                      const char* owner, const char* className)
{
    const char* name = file.fileName;
    if (!name) return nullptr;
    if (!dirPath) dirPath = "";
    if (!owner) owner = "";
    if (!className) className = "";
    const size_t nameLength = strlen(name), dirLength = strlen(dirPath), ownerLength = strlen(owner),
                 classLength = strlen(className);
    // One block: the record, then the four texts with their NULs.
    auto* block = static_cast<char*>(
        malloc(sizeof(tagZRK_FILE_FIND_RESULT) + nameLength + dirLength + ownerLength + classLength + 4));
    if (!block) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_SearchDisplay::NewResult: cannot alloc result - %s", name);
        return nullptr;
    }
    auto* result = new (block) tagZRK_FILE_FIND_RESULT;
    char* text = block + sizeof(tagZRK_FILE_FIND_RESULT);
    // Copies a text with its NUL and moves on to the next free byte. For "a.txt", "/home", "" and
    // "" the texts start at offsets 0, 6, 12 and 13 and fill 14 bytes, which is 10 characters plus
    // four NULs.
    auto put = [&text](const char* source, size_t length) {
        char* start = text;
        memcpy(text, source, length + 1);
        text += length + 1;
        return start;
    };
    // The struct copy also brings the source's name pointer, so fileName must be redirected to
    // this block at once; otherwise the record would depend on the report's memory.
    result->file = file;
    result->file.fileName = put(name, nameLength);
    result->file.nameLength = uint32_t(nameLength);
    result->dirPath = put(dirPath, dirLength);
    result->ownerName = put(owner, ownerLength);
    result->className = put(className, classLength);
    return result;
}

tagZRK_FILE_FIND_RESULT* ZRK_SearchDisplay::NewResult(ZRK_SearchReport* report, const tagZRK_SEARCH_FILE* file)
{
    if (!report || !file) return nullptr;
    ZRK_UserInfo* user = nullptr;
    const char* owner =
        file->userId && report->GetUserList()->GetUserInfo(file->userId, &user) ? user->GetUserName() : "";
    // The class text stays empty here, and Accepts turns that into a null category for the filter.
    return NewResult(report->GetResultDir(file), *file, owner, "");
}

void ZRK_SearchDisplay::FreeResult(tagZRK_FILE_FIND_RESULT* result)
{
    if (!result) return;
    // The record was built with placement new inside a malloc block, so it needs an explicit
    // destructor call and free, not delete. The texts go with the block.
    result->~tagZRK_FILE_FIND_RESULT();
    free(result);
}

int ZRK_SearchDisplay::SubmitResult(tagZRK_FILE_FIND_RESULT* result, uint32_t* err)
{
    uint32_t code = ZRK_ERR_NONE;
    if (!result) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    // Read before the push: from then on the thread may free the record.
    const bool isDir = (result->file.attributes & ZRK_ATTR_DIRECTORY) != 0;
    const uint64_t size = result->file.size;
    if (m_endOfResults.load())
        code = ZRK_ERR_CANCELED;
    else if (!m_inputQueue.PushItem(result))
        code = ZRK_ERR_TOO_MANY;
    if (code != ZRK_ERR_NONE) {
        if (err) *err = code;
        return 0;
    }
    // Only accepted records are counted, and only after the push, so the thread may for a moment
    // have handled a result that these counters do not show yet.
    if (isDir)
        ++m_submittedDirs;
    else
        ++m_submittedFiles;
    ++m_submittedResults;
    m_submittedSpace += size;
    return 1;
}

// SubmitResult does not wait for room, so a report larger than the free space of the input queue
// is submitted in full only if the running thread keeps up. A null report submits nothing and
// leaves err untouched.
uint32_t ZRK_SearchDisplay::SubmitReport(ZRK_SearchReport* report, uint32_t* err)
{
    ZRK_SearchFilePool* pool = report ? report->GetFilePool() : nullptr;
    uint32_t submitted = 0;
    for (uint32_t i = 0; pool && i < pool->GetResultCount(); ++i) {
        tagZRK_SEARCH_FILE* file = nullptr;
        if (!pool->GetFile(i, &file)) break;
        tagZRK_FILE_FIND_RESULT* result = NewResult(report, file);
        if (!result) {
            if (err) *err = ZRK_ERR_NO_MEMORY;
            break;
        }
        if (!SubmitResult(result, err)) {
            // A refused record still belongs to this function.
            FreeResult(result);
            break;
        }
        ++submitted;
    }
    return submitted;
}

int ZRK_SearchDisplay::StartProcess(uint32_t* err)
{
    // Both are tested because ThreadFunc stores its final status shortly before it returns, when
    // the thread itself is still running.
    if (m_processStatus.load() == ZRK_STATUS_RUNNING || GetStatus() == ZRK_THREAD_RUNNING) {
        if (err) *err = ZRK_ERR_ALREADY_RUNNING;
        return 0;
    }
    // The filter is compiled once per run; the thread then only reads it.
    m_ruleFlags = 0;
    if (m_clsFilterActive) {
        if (!m_clsFilter.Init(m_config, m_userConfig, m_params)) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                      "ZRK_SearchDisplay::StartProcess: invalid class filter.");
            m_processStatus = ZRK_STATUS_FAILED;
            if (err) *err = ZRK_ERR_INVALID_ARG;
            return 0;
        }
        m_clsFilter.GetFileInfoFlags(&m_ruleFlags);
    }
    // The run works on this copy of the limit. The ready count is not reset here, so the limit
    // spans restarts: with a limit of 1000 and 400 delivered before a stop, the next run delivers
    // at most 600 more.
    m_runLimit = m_maxDisplayResult;
    // Set before the thread starts, since a short run could otherwise store its final status first
    // and have it overwritten with running.
    m_processStatus = ZRK_STATUS_RUNNING;
    uint32_t code = 0;
    if (!Lock(&code)) {
        m_processStatus = ZRK_STATUS_FAILED;
        if (err) *err = code;
        return 0;
    }
    return 1;
}

int ZRK_SearchDisplay::StopProcess()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) Unlock("ZRK_SearchDisplay::StopProcess");
    // Stored last, to replace the canceled status that a stopped thread leaves behind.
    m_processStatus = ZRK_STATUS_IDLE;
    return 1;
}

void ZRK_SearchDisplay::Drain(ZRK_FastDataQueue<tagZRK_FILE_FIND_RESULT*>* queue)
{
    tagZRK_FILE_FIND_RESULT* result = nullptr;
    // The zero timeout ends the loop at the first empty pop instead of waiting for new records.
    while (queue->PopItem(&result, 0))
        FreeResult(result);
}

int ZRK_SearchDisplay::ClearResults()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) return 0;
    Drain(&m_inputQueue);
    Drain(&m_outputQueue);
    // The pending record is in neither queue, so draining does not reach it. The pointer is
    // cleared afterwards, or the next run would deliver freed memory.
    FreeResult(m_pending);
    m_pending = nullptr;
    m_readyResults = 0;
    m_submittedDirs = 0;
    m_submittedFiles = 0;
    m_submittedResults = 0;
    m_submittedSpace = 0;
    m_filteredResults = 0;
    m_overflowResults = 0;
    // While this flag is set SubmitResult refuses everything, so a new search needs it cleared.
    m_endOfResults = 0;
    return 1;
}

int ZRK_SearchDisplay::Accepts(const tagZRK_FILE_FIND_RESULT* result) const
{
    // The owner check is a plain list scan and comes before the rule evaluation. With ids 3 and 7
    // in the list, a record with userId 5 runs off the end and is rejected, as is one with userId
    // 0.
    if (m_clsUserFilter.Count()) {
        auto* it = m_clsUserFilter.GetHead();
        while (it && it->GetValue() != result->file.userId)
            it = it->GetNext();
        if (!it) return 0;
    }
    if (!m_clsFilterActive) return 1;
    WPQ_FileView view;
    WPQ_SetFileViewPath(&view, result->dirPath, result->file.fileName);
    view.size = result->file.size;
    // The file's size stands in for the allocated size too, so both view fields hold the same
    // number.
    view.allocated = result->file.size;
    view.accessTime = result->file.fileDate.lastAccessTime;
    view.creationTime = result->file.fileDate.creationTime;
    view.modificationTime = result->file.fileDate.modificationTime;
    view.attributes = result->file.attributes;
    // An unknown owner stays unknown: an empty name, never uid 0's.
    view.owner = result->ownerName;
    view.category = *result->className ? result->className : nullptr;
    uint32_t err = 0;
    return m_clsFilter.Evaluate(&view, GetStopEvent(), m_ruleFlags, &err);
}

int ZRK_SearchDisplay::Deliver(tagZRK_FILE_FIND_RESULT* result)
{
    // A full output waits for the view to take results; a stop leaves the
    // record pending rather than losing it.
    while (!m_outputQueue.PushItem(result)) {
        if (GetStopEvent()->Wait(5) == ZRK_WAIT_OK) {
            m_pending = result;
            return 0;
        }
    }
    // Counted only once the push has worked; a record left pending is counted when a later run
    // delivers it.
    ++m_readyResults;
    return 1;
}

int ZRK_SearchDisplay::Process(tagZRK_FILE_FIND_RESULT* result)
{
    // Filtering comes before the limit, so the overflow count holds only records that passed the
    // filters. With a limit of 100 and 150 submitted, 30 of them rejected, 100 are delivered and
    // 20 overflow. Freed records return 1 as well, since 0 tells ThreadFunc to end.
    if (!Accepts(result)) {
        ++m_filteredResults;
        FreeResult(result);
        return 1;
    }
    if (m_runLimit && m_readyResults.load() >= m_runLimit) {
        ++m_overflowResults;
        FreeResult(result);
        return 1;
    }
    return Deliver(result);
}

uint32_t ZRK_SearchDisplay::ThreadFunc()
{
    // The record left from the last stop goes first, which keeps the submitted order, and skips
    // Process because it has already passed the filters and the limit. The member is cleared
    // before Deliver, which may set it again on another stop.
    tagZRK_FILE_FIND_RESULT* pending = m_pending;
    m_pending = nullptr;
    if (pending && !Deliver(pending)) {
        m_processStatus = ZRK_STATUS_CANCELED;
        return 1;
    }
    for (;;) {
        if (GetStopEvent()->Wait(0) == ZRK_WAIT_OK) {
            m_processStatus = ZRK_STATUS_CANCELED;
            return 1;
        }
        // The end flag is read before the queue, so a result submitted before
        // the flag was set is always seen.
        const int ended = m_endOfResults.load();
        tagZRK_FILE_FIND_RESULT* result = nullptr;
        // Until the end flag is seen, the limited wait brings the loop back to check for a stop or
        // the end. Afterwards nothing more is expected, so an empty pop means the input is
        // drained.
        if (m_inputQueue.PopItem(&result, ended ? 0 : 50)) {
            if (!Process(result)) {
                m_processStatus = ZRK_STATUS_CANCELED;
                return 1;
            }
            continue;
        }
        if (ended) break;
    }
    m_processStatus = ZRK_STATUS_COMPLETED;
    return 1;
}

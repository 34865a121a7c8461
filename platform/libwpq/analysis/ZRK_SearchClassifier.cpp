/*
 * Walks a search report's file pool and passes its records to the file categorizer, which holds
 * the categories and totals. DoClassify runs the walk directly, while ClassifyResults stores the
 * report and starts a thread whose ThreadFunc runs the same walk with stop checks. Publish shows
 * the advance through atomics that a view can poll, and the ready count carries on from one report
 * to the next until ClearAll.
 */
#include "analysis/ZRK_SearchClassifier.h"

#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "analysis/ZRK_SearchFilePool.h"
#include "analysis/ZRK_SearchReport.h"
#include "report/ZRK_UserInfo.h"

#include <cstring>
#include <new>

ZRK_SearchClassifier::ZRK_SearchClassifier(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params,
                                           ZRK_SearchRuleSet* customRules)
    : WPQ_Classifier("ZRK_SearchClassifier"), m_command(userConfig),
      m_files(config, userConfig, params, customRules, "ZRK_SearchClassifier")
{
    SetNamer(m_files.GetNamer());
    m_valid = ZRK_ThreadObj::IsValidObject() ? 1 : 0;
}

ZRK_SearchClassifier::~ZRK_SearchClassifier()
{
    // The thread works on members of this object, so it has to end before they are destroyed.
    StopProcess();
}

int ZRK_SearchClassifier::ClearAll()
{
    if (m_processStatus.load() == 11 || GetStatus() == ZRK_THREAD_RUNNING) return 0;
    m_files.Clear();
    m_resultsModule.ClearAll();
    m_readyResults = 0;
    m_progress = 0;
    // The id goes up instead of back to zero, so a view that compares ids notices that the
    // categories are gone.
    ++m_updateId;
    return 1;
}

int ZRK_SearchClassifier::AddResult(ZRK_SearchReport* report, const tagZRK_SEARCH_FILE* record, uint32_t mode)
{
    WPQ_CategoryFile f;
    f.name = record->fileName;
    f.dirPath = report->GetResultDir(record);
    if (!f.dirPath) f.dirPath = "";
    f.root = mode == 16 ? WPQ_CategoryNamer::RootOf(report->GetInputs(), f.dirPath) : nullptr;
    f.size = record->size;
    f.fileDate = record->fileDate;
    f.attributes = record->attributes;
    ZRK_UserInfo* user = nullptr;
    if (mode == 3 && m_fetchUserNames && record->userId && report->GetUserList()->GetUserInfo(record->userId, &user))
        f.owner = user->GetUserName();
    return m_files.AddFile(mode, f);
}

void ZRK_SearchClassifier::Publish(uint32_t done, uint32_t total)
{
    m_readyResults = done;
    // Widened before multiplying: 50000000 * 100 would overflow 32 bits. An empty run counts as
    // 100 percent.
    m_progress = total ? uint32_t(uint64_t(done) * 100 / total) : 100;
    ++m_updateId;
}

int ZRK_SearchClassifier::Classify(ZRK_SearchReport* report, uint32_t mode, int onThread)
{
    m_files.Begin(mode);
    ZRK_SearchFilePool* pool = report->GetFilePool();
    const uint32_t total = pool ? pool->GetResultCount() : 0;
    // Results of earlier runs stay counted. With base 2000 and total 3000, the first Publish at i
    // = 1023 reports 3023 of 5000, which is 60 percent.
    const uint32_t base = m_readyResults.load();
    int ok = 1;
    for (uint32_t i = 0; ok && i < total; ++i) {
        if ((i & 1023) == 1023) {
            if (onThread && GetStopEvent()->Wait(0) == ZRK_WAIT_OK) return 0;
            Publish(base + i, base + total);
        }
        tagZRK_SEARCH_FILE* record = nullptr;
        // A record the pool does not hand out is skipped but still counts as done.
        if (pool->GetFile(i, &record)) ok = AddResult(report, record, mode);
    }
    if (!ok) return 0;
    Publish(base + total, base + total);
    m_resultsModule.SetModuleName(m_files.GetModule()->GetModuleName());
    m_resultsModule.SetTotalFiles(m_files.GetTotalFiles());
    m_resultsModule.SetTotalSpace(m_files.GetTotalSpace());
    return 1;
}

int ZRK_SearchClassifier::DoClassify(ZRK_SearchReport* report, uint32_t mode)
{
    if (!report || m_processStatus.load() == 11 || GetStatus() == ZRK_THREAD_RUNNING) return 0;
    m_clsMode = mode;
    m_files.EnsureModule(mode, m_command.GetPluginName());
    return Classify(report, mode, 0);
}

int ZRK_SearchClassifier::ClassifyResults(ZRK_SearchReport* report, uint32_t mode)
{
    if (!report || m_processStatus.load() == 11 || GetStatus() == ZRK_THREAD_RUNNING) return 0;
    // Set before the start, because ThreadFunc reads it as soon as the thread runs.
    m_workReport = report;
    m_files.EnsureModule(mode, m_command.GetPluginName());
    return StartRun(mode);
}

uint32_t ZRK_SearchClassifier::ThreadFunc()
{
    int ok = Classify(m_workReport, m_clsMode, 1);
    // Stored after Classify has set the module totals, so a caller that sees the status leave 11
    // finds them in place.
    m_processStatus = ok ? 1 : 0;
    return ok ? 1 : 0;
}

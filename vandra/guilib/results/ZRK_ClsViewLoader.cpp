#include "results/ZRK_ClsViewLoader.h"

#include "ZRK_Event.h"
#include "ZRK_ProcessStatus.h"
#include "dialogs/WPQ_ProgressRun.h"
#include "report/ZRK_ClsReport.h"
#include "report/ZRK_ClsResultsClass.h"
#include "results/WPQ_ClsLevelModel.h"
#include "results/WPQ_ResultsLevel.h"
#include "results/ZRK_ClsView.h"

namespace
{

// Entries read a call of the pool; progress and a stop are looked at every
// kTell blocks.
constexpr uint32_t kBlock = 256;
constexpr uint32_t kTell = 16;

} // namespace

ZRK_ClsViewLoader::ZRK_ClsViewLoader(ZRK_PixmapFactory* factory) : m_factory(factory) {}

ZRK_ClsViewLoader::~ZRK_ClsViewLoader()
{
    Unlock("ZRK_ClsViewLoader");
}

int ZRK_ClsViewLoader::StopAll()
{
    Unlock("ZRK_ClsViewLoader");
    return 1;
}

uint32_t ZRK_ClsViewLoader::Read()
{
    const bool onThread = GetStatus() == ZRK_THREAD_RUNNING;
    ZRK_FilePoolEx* pool = m_class->GetFilePool();
    const uint32_t total = pool ? pool->GetFileCount() : 0;
    m_entries.reserve(m_filterActive ? 0 : total);
    tagWPQ_FILE_EX* block[kBlock];
    uint32_t blocks = 0;
    for (uint32_t pos = 0, n; pool && (n = pool->GetFileItems(pos, kBlock, block)) > 0; pos += n) {
        for (uint32_t i = 0; i < n; ++i)
            if (block[i] && (!m_filterActive || block[i]->filtered)) m_entries.push_back(block[i]);
        if (++blocks % kTell) continue;
        m_loaded.store(uint32_t(m_entries.size()));
        SetProgress(uint32_t(uint64_t(pos + n) * 100 / total));
        if (onThread && GetStopEvent()->Wait(0) == ZRK_WAIT_OK) {
            SetStatusString("Operation Canceled");
            return ZRK_STATUS_CANCELED;
        }
    }
    m_loaded.store(uint32_t(m_entries.size()));
    SetProgress(100);
    SetStatusString("Operation Successfully Completed");
    return ZRK_STATUS_COMPLETED;
}

uint32_t ZRK_ClsViewLoader::ThreadFunc()
{
    // The status last: a poller that sees the end sees every row read.
    m_processStatus.store(Read());
    return 0;
}

void ZRK_ClsViewLoader::Show(ZRK_ClsView* view)
{
    view->GetModel()->SetFiles(m_report, m_class, m_filterActive, m_space, std::move(m_entries), m_factory);
    m_entries = {};
}

int ZRK_ClsViewLoader::UpdateFileView(QWidget* parent, ZRK_ClsView* view, ZRK_ClsReport* report,
                                      ZRK_ClsResultsClass* cls, int filterActive)
{
    if (!view || !report || !cls || GetStatus() == ZRK_THREAD_RUNNING) return 0;
    m_report = report;
    m_class = cls;
    m_filterActive = filterActive;
    m_space = WPQ_ResultsLevel::SpaceOf(cls, filterActive);
    m_entries.clear();
    m_loaded.store(0);
    SetProgress(0);
    SetStatusString("Loading Files ...");
    ZRK_FilePoolEx* pool = cls->GetFilePool();
    const uint32_t count = pool ? pool->GetFileCount() : 0;
    if (!filterActive && view->GetModel()->HoldsWholeClass(report, cls, m_space)) {
        // The same rows again: half a million need no new layout.
        m_loaded.store(count);
        SetProgress(100);
        SetStatusString("Operation Successfully Completed");
        m_processStatus.store(ZRK_STATUS_COMPLETED);
        return 1;
    }
    m_processStatus.store(ZRK_STATUS_RUNNING);
    if (count <= m_directUpdateThreshold) {
        m_processStatus.store(Read());
        Show(view);
        return 1;
    }
    // A pool that had files removed packs its index on its next read: here,
    // before the thread reads it.
    tagWPQ_FILE_EX* first = nullptr;
    pool->GetFileItems(0, 1, &first);
    uint32_t err = 0;
    if (!Lock(&err)) {
        SetStatusString("Cannot start loading the files");
        m_processStatus.store(ZRK_STATUS_FAILED);
        return 0;
    }
    WPQ_ProgressRun::Follow(parent, this);
    // Collects the thread (a cancel has stopped it already).
    Unlock("ZRK_ClsViewLoader");
    Show(view);
    return m_processStatus.load() == ZRK_STATUS_COMPLETED ? 1 : 0;
}

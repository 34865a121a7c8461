/*
 * Runs a rule search over a report's classes on a worker thread. StartSearch gathers the classes,
 * resets the totals and starts the worker through Lock; ThreadFunc then builds a view of each
 * entry, lets the rule list judge it and appends the passing entries to the caller's list. The two
 * sides share only members: the inputs are set before the worker starts, and progress and totals
 * are atomics that can be polled meanwhile. The process status is written last, since it tells the
 * caller that the status text and results may be read.
 */
#include "ZRK_ClsFinder.h"

#include "WPQ_FileView.h"
#include "ZRK_ClsReport.h"
#include "ZRK_Error.h"
#include "ZRK_SearchRuleList.h"
#include "ZRK_String.h"

#include <algorithm>
#include <chrono>

ZRK_ClsFinder::ZRK_ClsFinder(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params)
    : m_config(config), m_userConfig(userConfig), m_params(params)
{
}

void ZRK_ClsFinder::SetStatusString(const char* text)
{
    ZRK_SetText(m_statusString, text);
}

namespace
{

// Appends the group's own classes first, then descends into its sub-groups depth first. Repeats
// are not filtered here; StartSearch removes them.
void CollectClasses(ZRK_ClsResultsGroup* group, std::vector<ZRK_ClsResultsClass*>* out)
{
    for (auto* it = group->GetClassList()->GetHead(); it; it = it->GetNext())
        out->push_back(it->GetValue());
    for (auto* it = group->GetGroupList()->GetHead(); it; it = it->GetNext())
        CollectClasses(it->GetValue(), out);
}

// The steady clock does not follow changes of the system time, so differences between two calls
// are usable as durations; a single value means nothing by itself.
uint64_t NowMs()
{
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

} // namespace

ZRK_ClsFinder::~ZRK_ClsFinder()
{
    // Must happen here: ThreadFunc uses this class's members, which are already gone when the base
    // destructors run.
    StopAll();
}

int ZRK_ClsFinder::StartSearch(ZRK_ClsReport* report, ZRK_List<ZRK_ClsResultsGroup*>* groups,
                               ZRK_List<ZRK_ClsResultsClass*>* classes, ZRK_SearchRuleList* rules,
                               ZRK_List<tagWPQ_FILE_EX*>* found)
{
    // A refused call returns before anything is changed, so the state of a running or earlier
    // search stays intact.
    if (!report || !rules || !found || GetStatus() == ZRK_THREAD_RUNNING) return 0;
    m_classes.clear();
    // Null and empty lists count the same; one non-empty list is enough to limit the search to
    // what the lists name.
    bool whole = (!groups || !groups->Count()) && (!classes || !classes->Count());
    if (whole) {
        ZRK_ClsResultsModule* root = report->GetResultsModule();
        for (auto* it = root->GetClassList()->GetHead(); it; it = it->GetNext())
            m_classes.push_back(it->GetValue());
        for (auto* it = root->GetGroupList()->GetHead(); it; it = it->GetNext())
            CollectClasses(it->GetValue(), &m_classes);
    } else {
        if (groups)
            for (auto* it = groups->GetHead(); it; it = it->GetNext())
                CollectClasses(it->GetValue(), &m_classes);
        if (classes)
            for (auto* it = classes->GetHead(); it; it = it->GetNext())
                m_classes.push_back(it->GetValue());
        // A class named twice (itself and through its group) is searched once.
        std::sort(m_classes.begin(), m_classes.end());
        // unique drops only adjacent repeats, so it depends on the sort. The classes are then
        // searched in pointer order, not in the order of the lists.
        m_classes.erase(std::unique(m_classes.begin(), m_classes.end()), m_classes.end());
    }
    m_report = report;
    m_rules = rules;
    m_found = found;
    m_ruleFlags = 0;
    rules->GetFileInfoFlags(&m_ruleFlags);
    m_totalFiles = 0;
    m_totalSpace = 0;
    m_progress = 0;
    m_statusCode = 0;
    SetStatusString("Searching ...");
    // Set before Lock, because a short search may end at once and its final status would be
    // overwritten by a later 11.
    m_processStatus = 11;
    uint32_t err = 0;
    if (!Lock(&err)) {
        m_statusCode = err;
        SetStatusString("Operation Failed");
        m_processStatus = 0;
        return 0;
    }
    return 1;
}

int ZRK_ClsFinder::StopAll()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) Unlock("ZRK_ClsFinder::StopAll");
    return 1;
}

uint32_t ZRK_ClsFinder::ThreadFunc()
{
    uint64_t start = NowMs();
    uint64_t all = 0, done = 0;
    for (ZRK_ClsResultsClass* cls : m_classes)
        all += cls->GetFileCount();
    WPQ_FileView view;
    bool stopped = false;
    bool failed = false;
    for (size_t c = 0; c < m_classes.size() && !stopped && !failed; ++c) {
        ZRK_ClsResultsClass* cls = m_classes[c];
        ZRK_FilePoolEx* pool = cls->GetFilePool();
        uint32_t count = pool ? pool->GetFileCount() : 0;
        view.category = cls->GetClassName();
        for (uint32_t i = 0; i < count; ++i) {
            // Every 1024th entry checks for a stop and updates the progress, which keeps both
            // cheap. With 5000 entries in all, the first update gives 1024 * 100 / 5000 = 20.
            if ((++done & 1023) == 0) {
                if (GetStopEvent()->Wait(0) == ZRK_WAIT_OK) {
                    stopped = true;
                    break;
                }
                SetProgress(all ? uint32_t(done * 100 / all) : 0);
            }
            tagWPQ_FILE_EX* e = nullptr;
            if (!pool->GetFileItem(i, &e)) continue;
            const char* dir = m_report->GetPathHash()->GetPath(e->dirId);
            WPQ_SetFileViewPath(&view, dir ? dir : "", e->fileName);
            view.size = e->size;
            view.allocated = e->size;
            view.accessTime = e->fileDate.lastAccessTime;
            view.creationTime = e->fileDate.creationTime;
            view.modificationTime = e->fileDate.modificationTime;
            view.attributes = e->attributes;
            view.owner = nullptr;
            ZRK_UserInfo* user = nullptr;
            // The owner name is looked up only when a rule needs it and the entry has a user id;
            // otherwise the view's owner stays null.
            if ((m_ruleFlags & WPQ_FILE_INFO_OWNER) && e->userId &&
                m_report->GetUserList()->GetUserInfo(e->userId, &user))
                view.owner = user->GetUserName();
            uint32_t err = 0;
            if (!m_rules->Evaluate(&view, nullptr, m_ruleFlags, &err)) continue;
            // A failed append ends the whole search, but entries appended earlier stay in the
            // caller's list.
            if (!m_found->AddItemToTail(e)) {
                failed = true;
                m_statusCode = ZRK_ERR_NO_MEMORY;
                break;
            }
            AddFile(e->size);
        }
    }
    uint64_t ms = NowMs() - start;
    SetProcessTime(ms);
    // The rate covers the entries gone through, not those found: 5000 in 250 ms gives 20000. Below
    // one millisecond the plain count is used, avoiding a division by zero.
    SetFilesPerSec(ms ? double(done) * 1000.0 / double(ms) : double(done));
    SetProgress(100);
    if (failed) {
        SetStatusString("Operation Failed");
        m_processStatus = 0;
    } else if (stopped) {
        SetStatusString("Operation Canceled");
        m_processStatus = 17;
    } else {
        SetStatusString("Operation Successfully Completed");
        m_processStatus = 1;
    }
    // A stopped search also returns 1; only the process status (17 or 1) tells it from a complete
    // one.
    return failed ? 0 : 1;
}

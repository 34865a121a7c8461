/*
 * Searches the files of a report, or of chosen groups and classes, with a rule list on a second
 * thread. Each StartSearch picks where matches go, a plain list or a search report, and Begin
 * gathers the classes, resets the counters and starts the thread. Walk tests the entries and hands
 * matches to Deliver, then ThreadFunc works out the rate, completes the search report and sets the
 * end status. That status stays after the run, and CanStart refuses another search until it is
 * idle again, as StopAll makes it.
 */
#include "analysis/ZRK_ClsFinder.h"

#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "analysis/WPQ_EntryView.h"
#include "analysis/ZRK_SearchReport.h"
#include "commands/ZRK_SearchCommand.h"
#include "report/ZRK_ClsReport.h"
#include "rules/WPQ_FileView.h"
#include "rules/ZRK_SearchRuleList.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <unordered_set>

ZRK_ClsFinder::ZRK_ClsFinder(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params)
    : m_config(config), m_userConfig(userConfig), m_params(params)
{
}

ZRK_ClsFinder::~ZRK_ClsFinder()
{
    StopAll();
}

void ZRK_ClsFinder::SetStatusString(const char* text)
{
    m_statusText.Set(text);
}

namespace
{

// Depth first: the group's own classes, then those of its subgroups. Duplicates are left in for
// Begin to remove.
void CollectClasses(ZRK_ClsResultsGroup* group, std::vector<ZRK_ClsResultsClass*>* out)
{
    for (auto* it = group->GetClassList()->GetHead(); it; it = it->GetNext())
        out->push_back(it->GetValue());
    for (auto* it = group->GetGroupList()->GetHead(); it; it = it->GetNext())
        CollectClasses(it->GetValue(), out);
}

// The directories a search walks, each counted once. Entries of a class come
// in scan order, so most repeat the directory before them and skip the set.
class DirCounter
{
  public:
    // 1 when dirId is seen for the first time; throws std::bad_alloc.
    int IsNew(uint32_t dirId)
    {
        // m_any guards the first call, where a dirId of 0 would otherwise equal the initial
        // m_last. Directories 5, 5, 7, 5 give 1, 0, 1, 0: the second is caught here, the last by
        // the set.
        if (m_any && dirId == m_last) return 0;
        m_any = true;
        m_last = dirId;
        return m_seen.insert(dirId).second ? 1 : 0;
    }

  private:
    std::unordered_set<uint32_t> m_seen;
    uint32_t m_last = 0;
    bool m_any = false;
};

} // namespace

int ZRK_ClsFinder::CanStart()
{
    // Both must hold: a finished run whose status was not put back to idle blocks a start just as
    // a live thread does. The callers test this before they change members that a running Walk
    // reads.
    if (m_processStatus.load() == ZRK_STATUS_IDLE && GetStatus() != ZRK_THREAD_RUNNING) return 1;
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_ClsFinder::StartSearch: already running.");
    return 0;
}

// The list receives pointers to the report's own entries, not copies, so they are usable only as
// long as the report keeps those entries. This form has no result limit, and the rules are used as
// handed in.
int ZRK_ClsFinder::StartSearch(ZRK_ClsReport* report, ZRK_List<ZRK_ClsResultsGroup*>* groups,
                               ZRK_List<ZRK_ClsResultsClass*>* classes, ZRK_SearchRuleList* rules,
                               ZRK_List<tagWPQ_FILE_EX*>* found)
{
    if (!CanStart() || !report || !rules || !found) return 0;
    m_found = found;
    m_command = nullptr;
    m_searchReport = nullptr;
    m_maxResults = 0;
    return Begin(report, groups, classes, rules);
}

int ZRK_ClsFinder::StartSearch(ZRK_ClsReport* report, ZRK_List<ZRK_ClsResultsGroup*>* groups,
                               ZRK_List<ZRK_ClsResultsClass*>* classes, ZRK_SearchCommand* command,
                               ZRK_SearchReport* searchReport)
{
    if (!CanStart() || !report || !command || !searchReport) return 0;
    ZRK_SearchRuleList* rules = command->GetSearchRules();
    // Done before the destination members change and while the status is still idle, so a failure
    // here does not block the next start.
    if (!rules->Init(m_config, m_userConfig, m_params)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            ZRK_LEVEL_ERROR, "ZRK_ClsFinder::StartSearch: cannot init search rules - %s", command->GetName());
        m_statusCode = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    // Must precede Begin: Walk reads the show-users setting once at its start to decide whether
    // owner names are looked up.
    searchReport->SetShowUsers(command->GetShowUserNames() ? 1 : 0);
    searchReport->SetSearchFlags(command->GetSearchFlags());
    searchReport->SetMaxDisplayResult(command->GetMaxDisplayResult());
    m_found = nullptr;
    m_command = command;
    m_searchReport = searchReport;
    // 0 means no limit.
    m_maxResults = command->GetMaxSearchResult();
    return Begin(report, groups, classes, rules);
}

int ZRK_ClsFinder::Begin(ZRK_ClsReport* report, ZRK_List<ZRK_ClsResultsGroup*>* groups,
                         ZRK_List<ZRK_ClsResultsClass*>* classes, ZRK_SearchRuleList* rules)
{
    m_classes.clear();
    // A null list and an empty one mean the same. As soon as either list holds something, only
    // what is listed is searched.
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
        // unique drops only equal neighbours, hence the sort: A, B, A becomes A, A, B and then A,
        // B. A partial search therefore walks its classes in address order, a whole one in tree
        // order.
        m_classes.erase(std::unique(m_classes.begin(), m_classes.end()), m_classes.end());
    }
    m_report = report;
    m_rules = rules;
    m_ruleFlags = 0;
    rules->GetFileInfoFlags(&m_ruleFlags);
    m_totalFiles = 0;
    m_totalSpace = 0;
    m_processTime = 0;
    m_filesPerSec = 0;
    m_progress = 0;
    m_statusCode = 0;
    SetStatusString("Searching ...");
    // Set before Lock, so that a very short run cannot have its end status overwritten by this
    // one.
    m_processStatus = ZRK_STATUS_RUNNING;
    uint32_t err = 0;
    if (!Lock(&err)) {
        m_statusCode = err;
        SetStatusString("Operation Failed");
        m_processStatus = ZRK_STATUS_FAILED;
        return 0;
    }
    return 1;
}

int ZRK_ClsFinder::StopAll()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) Unlock("ZRK_ClsFinder::StopAll");
    // Replaces whatever end status the run left, so a caller that wants the outcome must read it
    // before this call.
    m_processStatus = ZRK_STATUS_IDLE;
    return 1;
}

// m_found is used only without a search report; the StartSearch that clears one sets the other. On
// failure err holds the reason, which Walk stores as the status code.
int ZRK_ClsFinder::Deliver(tagWPQ_FILE_EX* entry, const char* dir, const char* owner, uint64_t position, uint32_t* err)
{
    if (m_searchReport) return m_searchReport->AddResultFile(dir, *entry, owner, position, err);
    if (m_found->AddItemToTail(entry)) return 1;
    *err = ZRK_ERR_NO_MEMORY;
    return 0;
}

int ZRK_ClsFinder::LimitReached() const
{
    // With a limit of 100, the walk ends right after the 100th result is added.
    return m_searchReport && m_maxResults && m_searchReport->GetResultCount() >= m_maxResults ? 1 : 0;
}

// searched receives the entries walked, [0] files and [1] bytes.
ZRK_ClsFinder::WalkEnd ZRK_ClsFinder::Walk(uint64_t* searched)
{
    uint64_t all = 0, done = 0;
    for (ZRK_ClsResultsClass* cls : m_classes)
        all += cls->GetFileCount();
    // A content rule may read for a while on every file: test the stop event
    // on every entry then, else once per block of entries.
    const uint64_t stopMask = (m_ruleFlags & WPQ_FILE_INFO_CONTENT) ? 0 : 1023;
    // The name is needed for the rules or for display; otherwise the user lookup is saved on each
    // entry.
    const bool wantOwner = (m_ruleFlags & WPQ_FILE_INFO_OWNER) || (m_searchReport && m_searchReport->GetShowUsers());
    DirCounter dirs;
    WPQ_FileView view;
    // Covers a search report that already holds enough results before the first entry is tested.
    if (LimitReached()) return WalkEnd::Completed;
    for (ZRK_ClsResultsClass* cls : m_classes) {
        ZRK_FilePoolEx* pool = cls->GetFilePool();
        uint32_t count = pool ? pool->GetFileCount() : 0;
        view.category = cls->GetClassName();
        for (uint32_t i = 0; i < count; ++i) {
            if ((++done & stopMask) == 0) {
                if (GetStopEvent()->Wait(0) == ZRK_WAIT_OK) return WalkEnd::Stopped;
                // done also counts entries the pool does not return, so progress keeps step with
                // all, while searched leaves them out.
                SetProgress(all ? uint32_t(done * 100 / all) : 0);
            }
            tagWPQ_FILE_EX* e = nullptr;
            if (!pool->GetFileItem(i, &e)) continue;
            const char* dir = m_report->GetPathHash()->GetPath(e->dirId);
            if (!dir) dir = "";
            // An entry without a known owner has none: an empty name, never
            // the name of uid 0 that the rules would fall back to.
            const char* owner = "";
            ZRK_UserInfo* user = nullptr;
            if (wantOwner && e->userId && m_report->GetUserList()->GetUserInfo(e->userId, &user))
                owner = user->GetUserName();
            if (m_searchReport) {
                // These totals describe what was searched, so they are raised before the rules are
                // asked and include files that do not match.
                m_searchReport->AddTotalFiles();
                m_searchReport->AddTotalSpace(e->size);
                try {
                    if (dirs.IsNew(e->dirId)) m_searchReport->AddTotalDirs();
                } catch (const std::bad_alloc&) {
                    // The set of directories can run out of memory; the exception is turned into a
                    // failed run here rather than leaving the thread function.
                    m_statusCode = ZRK_ERR_NO_MEMORY;
                    return WalkEnd::Failed;
                }
            }
            ++searched[0];
            searched[1] += e->size;
            // One view serves all entries: the class name set above stays, the entry's fields and
            // the owner are replaced each time.
            WPQ_SetFileViewEntry(&view, e, dir);
            view.owner = owner;
            tagZRK_SEARCH_RESULT result;
            uint32_t err = 0;
            // result is read only when DoProcess succeeded. A file on which it returns 0 counts as
            // no match, and the search goes on.
            if (!m_rules->DoProcess(&view, GetStopEvent(), m_ruleFlags, &result, &err) || !result.matched) continue;
            if (!Deliver(e, dir, owner, result.position, &err)) {
                m_statusCode = err;
                return WalkEnd::Failed;
            }
            // After the delivery, so the totals hold only matches that reached their destination.
            AddFile(e->size);
            if (LimitReached()) return WalkEnd::Completed;
        }
    }
    return WalkEnd::Completed;
}

uint32_t ZRK_ClsFinder::ThreadFunc()
{
    uint64_t start = ZRK_MonotonicMs();
    uint64_t searched[2] = {0, 0};
    WalkEnd end = Walk(searched);
    uint64_t ms = ZRK_MonotonicMs() - start;
    // 5000 files in 250 ms give 20000 per second. A run of less than a millisecond would divide by
    // zero, so its file count is taken as the rate.
    double rate = ms ? double(searched[0]) * 1000.0 / double(ms) : double(searched[0]);
    SetProcessTime(ms);
    SetFilesPerSec(rate);
    // The report searched names its inputs in the search report too, so that
    // the report is complete whatever the caller put in the command.
    if (m_searchReport && end != WalkEnd::Failed &&
        (!WPQ_Command::AddInputs(m_searchReport->GetInputs(), m_report->GetInputs()) ||
         !m_searchReport->UpdateResults(m_command, 0, uint32_t(searched[0]), searched[1], ms, rate))) {
        // A canceled walk gets its inputs and totals recorded too; if that fails, the run ends as
        // failed however the walk went.
        m_statusCode = ZRK_ERR_NO_MEMORY;
        end = WalkEnd::Failed;
    }
    SetProgress(100);
    // In each case the text is set before the status, so a poller that sees the end status finds
    // the matching text. A canceled run returns 1 like a completed one; only a failure returns 0.
    switch (end) {
    case WalkEnd::Completed:
        SetStatusString("Operation Successfully Completed");
        m_processStatus = ZRK_STATUS_COMPLETED;
        return 1;
    case WalkEnd::Stopped:
        SetStatusString("Operation Canceled");
        m_processStatus = ZRK_STATUS_CANCELED;
        return 1;
    case WalkEnd::Failed:
        SetStatusString("Operation Failed");
        m_processStatus = ZRK_STATUS_FAILED;
        return 0;
    }
    return 0;
}

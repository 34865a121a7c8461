/*
 * Tests the entries of one part of a report against a rule list and rewrites the filter totals of
 * the whole tree on a second thread. SetClsFilter stores the arguments in members and starts the
 * run; ThreadFunc then walks down from the results module through MarkGroup and MarkClass, and the
 * totals are added up on the way back. The status and counters are atomic because the caller polls
 * them, while the other members belong to the run until it ends.
 */
#include "analysis/ZRK_ClsFilter.h"

#include "analysis/WPQ_EntryView.h"
#include "report/ZRK_ClsReport.h"
#include "rules/WPQ_FileView.h"
#include "rules/ZRK_SearchRuleList.h"

#include <cstring>

ZRK_ClsFilter::ZRK_ClsFilter(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params)
    : m_config(config), m_userConfig(userConfig), m_params(params)
{
    m_valid = ZRK_ThreadObj::IsValidObject() ? 1 : 0;
}

ZRK_ClsFilter::~ZRK_ClsFilter()
{
    StopProcess();
}

// Months count as 30 days, so the result suits rough differences and is no calendar day number: 15
// March 2024 gives 738760 + 90 + 15 = 738865, and 31 January and 1 February of one year both add
// 61.
uint32_t ZRK_ClsFilter::CalcDays(const tagZRK_DATE* date)
{
    return uint32_t(date->year) * 365u + uint32_t(date->month) * 30u + uint32_t(date->day);
}

int ZRK_ClsFilter::SetClsFilter(ZRK_ClsReport* report, ZRK_ClsResultsGroup* group, ZRK_ClsResultsClass* cls,
                                ZRK_SearchRuleList* rules)
{
    if (!report || !rules || GetStatus() == ZRK_THREAD_RUNNING) return 0;
    m_report = report;
    m_group = group;
    m_class = cls;
    m_rules = rules;
    m_ruleFlags = 0;
    // Gathered once for the run: MarkClass looks owners up only when these flags ask for them.
    rules->GetFileInfoFlags(&m_ruleFlags);
    ResetCounters();
    // Set before the thread starts; set afterwards, it could overwrite the end status of a run
    // that finished at once.
    m_processStatus = ZRK_STATUS_RUNNING;
    uint32_t err = 0;
    if (!Lock(&err)) {
        m_processStatus = ZRK_STATUS_FAILED;
        return 0;
    }
    return 1;
}

int ZRK_ClsFilter::StopProcess()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) Unlock("ZRK_ClsFilter::StopProcess");
    // A result the run has already written is kept; only a status still at running becomes failed.
    if (m_processStatus.load() == ZRK_STATUS_RUNNING) m_processStatus = ZRK_STATUS_FAILED;
    return 1;
}

int ZRK_ClsFilter::MarkClass(ZRK_ClsResultsClass* cls, bool inside, uint32_t* files, uint64_t* space)
{
    // True from a parent already inside, or from here on when this is the chosen class.
    inside = inside || cls == m_class;
    uint32_t f = 0;
    uint64_t s = 0;
    ZRK_FilePoolEx* pool = cls->GetFilePool();
    uint32_t count = pool ? pool->GetFileCount() : 0;
    WPQ_FileView view;
    view.category = cls->GetClassName();
    for (uint32_t i = 0; i < count; ++i) {
        tagWPQ_FILE_EX* e = nullptr;
        if (!pool->GetFileItem(i, &e)) continue;
        // Counts across classes, so the stop event is tested once per 1024 entries of the whole
        // walk. The product is 64-bit because 32 bits would overflow above about 42.9 million
        // entries.
        if ((++m_done & 1023) == 0) {
            if (GetStopEvent()->Wait(0) == ZRK_WAIT_OK) return 0;
            m_progress = m_all ? uint32_t(uint64_t(m_done) * 100 / m_all) : 0;
        }
        // Cleared before the test for inside, so marks of an earlier filter vanish outside the
        // chosen part too.
        e->filtered = 0;
        if (!inside) continue;
        const char* dir = m_report->GetPathHash()->GetPath(e->dirId);
        WPQ_SetFileViewEntry(&view, e, dir ? dir : "");
        // An entry without a known owner has none: an empty name, never the
        // name of uid 0 that the rules would fall back to.
        view.owner = "";
        ZRK_UserInfo* user = nullptr;
        if ((m_ruleFlags & WPQ_FILE_INFO_OWNER) && e->userId && m_report->GetUserList()->GetUserInfo(e->userId, &user))
            view.owner = user->GetUserName();
        uint32_t err = 0;
        if (m_rules->Evaluate(&view, nullptr, m_ruleFlags, &err)) {
            e->filtered = 1;
            ++f;
            s += e->size;
        }
    }
    cls->SetFilterFiles(f);
    cls->SetFilterSpace(s);
    *files += f;
    *space += s;
    return 1;
}

int ZRK_ClsFilter::MarkGroup(ZRK_ClsResultsGroup* group, bool inside)
{
    // The group counts only when no class was given: with both set, just the class is tested.
    inside = inside || (!m_class && group == m_group);
    uint32_t files = 0;
    uint64_t space = 0;
    for (auto* it = group->GetClassList()->GetHead(); it; it = it->GetNext())
        if (!MarkClass(it->GetValue(), inside, &files, &space)) return 0;
    for (auto* it = group->GetGroupList()->GetHead(); it; it = it->GetNext()) {
        if (!MarkGroup(it->GetValue(), inside)) return 0;
        // Readable only now, since MarkGroup stores a subgroup's totals as its last step.
        files += it->GetValue()->GetFilterFiles();
        space += it->GetValue()->GetFilterSpace();
    }
    group->SetFilterFiles(files);
    group->SetFilterSpace(space);
    return 1;
}

uint32_t ZRK_ClsFilter::ThreadFunc()
{
    ZRK_ClsResultsModule* root = m_report->GetResultsModule();
    // The total of the whole report, even for a filter on one class, because the entries outside
    // it are walked as well.
    m_all = root->GetTotalFiles();
    m_done = 0;
    bool whole = !m_group && !m_class;
    uint32_t files = 0;
    uint64_t space = 0;
    int ok = 1;
    for (auto* it = root->GetClassList()->GetHead(); ok && it; it = it->GetNext())
        ok = MarkClass(it->GetValue(), whole, &files, &space);
    for (auto* it = root->GetGroupList()->GetHead(); ok && it; it = it->GetNext()) {
        ok = MarkGroup(it->GetValue(), whole);
        files += it->GetValue()->GetFilterFiles();
        space += it->GetValue()->GetFilterSpace();
    }
    root->SetFilterFiles(files);
    root->SetFilterSpace(space);
    m_totalFiles = files;
    m_totalSpace = space;
    m_progress = 100;
    // Written last, so a caller that sees the status leave running finds the totals in place.
    m_processStatus = ok ? 1 : 0;
    return ok ? 1 : 0;
}

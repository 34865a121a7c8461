/*
 * Turns the reports in m_reports into lists of hosts, users, inputs and labels and into history
 * charts, computes totals for what is selected, and carries the view to and from a config object.
 * AnalyzeReports or Deserialize has to fill the lists before the selection and total methods give
 * useful results. The lists find their entries by text: host name, user name, input signature and
 * label are the keys that link a report to its host and to the switches that include or exclude
 * it. The lists hold bare pointers, and the view owns the entries and deletes them itself.
 */
#include "reports/ZRK_ClsReportView.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Report.h"
#include "analysis/ZRK_CatList.h"

#include <new>

#define REPORT ZRK_GetReportFunction(__FILE__, __LINE__)

namespace
{

// Deletes every entry of a list; the list keeps counting its ids, so that a
// second analysis numbers after the first.
template <class T> void DeleteEntries(ZRK_List<T*>* list)
{
    // The next id is read before Clear and put back after it. The entries are deleted first, while
    // the items holding their pointers still exist; after Clear there would be no way to reach
    // them.
    uint32_t next = list->GetNextItemId();
    for (auto* item = list->GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    list->Clear();
    list->SetNextItemId(next);
}

// Appends value under the list's next id and names the item (an empty name
// leaves it unnamed: it is never found again). id gets the id.
template <class T> int AppendNamed(ZRK_List<T*>* list, T* value, const char* name, uint32_t* id)
{
    // On failure value still belongs to the caller, which deletes it. The name is set in a second
    // step because the id that addresses the item is known only after the append.
    if (!list->AddItemToTail(value, id)) return 0;
    list->SetItemName(*id, name);
    return 1;
}

// Writes one section: a child per entry named by its id, filled by write.
// The three texts are the messages of a missing section, a child that cannot
// be made and an entry that cannot be written (null: writing never fails).
template <class T, class IdOf, class Write>
int WriteSection(ZRK_ConfigObj* obj, const char* name, ZRK_List<T*>* list, IdOf idOf, Write write,
                 const char* noSection, const char* noChild, const char* notWritten)
{
    ZRK_ConfigObj* section = obj->AddConfigObj(name);
    if (!section) {
        REPORT(ZRK_LEVEL_ERROR, "%s", noSection);
        return 0;
    }
    // A failure part way leaves the children written so far in obj, so a caller that gets 0 should
    // not use the object as a complete payload.
    for (auto* item = list->GetHead(); item; item = item->GetNext()) {
        // The largest 32-bit id, 4294967295, takes ten digits and a terminator, so 16 characters
        // are enough.
        char childName[16];
        ZRK_Format(childName, sizeof childName, "%u", idOf(item->GetValue()));
        ZRK_ConfigObj* child = section->AddConfigObj(childName);
        if (!child) {
            REPORT(ZRK_LEVEL_ERROR, "%s", noChild);
            return 0;
        }
        // write runs for each entry in either case; notWritten only decides whether its 0 ends the
        // section.
        if (!write(item->GetValue(), child) && notWritten) {
            REPORT(ZRK_LEVEL_ERROR, "%s", notWritten);
            return 0;
        }
    }
    return 1;
}

// Calls read(child) for each child object of a section, in order.
template <class Read> int ReadSection(ZRK_ConfigObj* section, Read read)
{
    for (ZRK_Field* field = section->GetFieldList()->GetHead(); field; field = field->GetNext()) {
        ZRK_ConfigObj* child = field->AsConfigObj();
        // Fields that are not objects are skipped. The child's name is not looked at: ids are
        // taken from the fields inside the child. The first read that returns 0 stops the walk.
        if (child && !read(child)) return 0;
    }
    return 1;
}

const char* NameOrNull(const char* text)
{
    // Used when entries are restored, so that one with an empty key is added without a name, in
    // line with what AppendNamed does during an analysis.
    return text && text[0] ? text : nullptr;
}

} // namespace

ZRK_ClsReportView::ZRK_ClsReportView(ZRK_ClsReportManager* manager, uint32_t reportsMode)
    : m_manager(manager), m_reportsMode(reportsMode)
{
}

ZRK_ClsReportView::~ZRK_ClsReportView()
{
    ClearAll();
}

int ZRK_ClsReportView::ClearAll()
{
    DeleteEntries(&m_reports);
    return ClearState();
}

int ZRK_ClsReportView::ClearState()
{
    // m_reports is kept, since the analyses start from it. Everything derived from it goes, and
    // with it the selections stored in the entries, so a new analysis starts with the default
    // choices.
    DeleteEntries(&m_hosts);
    DeleteEntries(&m_users);
    DeleteEntries(&m_inputs);
    DeleteEntries(&m_labels);
    return ClearHistoryCharts();
}

int ZRK_ClsReportView::ClearHistoryCharts()
{
    DeleteEntries(&m_charts);
    return 1;
}

int ZRK_ClsReportView::AnalyzeReports(ZRK_SqlManager* sql, uint32_t type)
{
    // Each valid case clears the state itself, so an invalid type returns 0 and leaves the results
    // of the previous analysis in place.
    switch (type) {
    case ZRK_ANALYSIS_HOSTS: ClearState(); return BuildUniqueHostList();
    // The hosts must come first: the users are collected by walking the inputs of the hosts in
    // m_hosts.
    case ZRK_ANALYSIS_USERS: ClearState(); return BuildUniqueHostList() && BuildUniqueUserList(sql);
    // The charts are built from m_reports alone. The host pass is still needed, because it also
    // fills the inputs and labels that SelectHistoryCharts looks up.
    case ZRK_ANALYSIS_HISTORY: ClearState(); return BuildHistoryCharts(sql) && BuildUniqueHostList();
    default:
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::AnalyzeReports: Invalid reports analysis type - %lu",
               static_cast<unsigned long>(type));
        return 0;
    }
}

int ZRK_ClsReportView::BuildUniqueHostList()
{
    for (auto* item = m_reports.GetHead(); item; item = item->GetNext()) {
        ZRK_ClsReportInfo* info = item->GetValue();
        ZRK_ClsReportHost* host = nullptr;
        // The first report of a host name creates the host and later ones join it: reports of A, B
        // and A give two hosts, with A analysed twice.
        if (!m_hosts.GetItem(info->GetHostName(), &host)) {
            host = new (std::nothrow) ZRK_ClsReportHost(info->GetHostName());
            uint32_t id = 0;
            // When the append fails the list has not taken the host, so it is deleted here.
            if (!ZRK_IsCreated(host) || !AppendNamed(&m_hosts, host, info->GetHostName(), &id)) {
                delete host;
                REPORT(ZRK_LEVEL_ERROR, "Cannot create SQL report host object");
                return 0;
            }
            host->SetHostId(id);
        }
        // Each report is also counted under its input and its label, so after this pass the three
        // lists describe the same set of reports.
        if (!host->AnalyzeReport(info) || !AddInput(info) || !AddLabel(info)) return 0;
    }
    return 1;
}

int ZRK_ClsReportView::AddInput(ZRK_ClsReportInfo* info)
{
    tagZRK_CLS_INPUT_INFO* entry = nullptr;
    // The signature is the key. Three reports with the same signature give one entry with Reports
    // at 3, one from its creation and two from here, and the description stays that of the first.
    // Reports with an empty signature are never found again, so each gets an entry of its own.
    if (m_inputs.GetItem(info->GetInputSignature(), &entry)) {
        ++entry->Reports;
        return 1;
    }
    entry = new (std::nothrow) tagZRK_CLS_INPUT_INFO{};
    uint32_t id = 0;
    if (!entry || !AppendNamed(&m_inputs, entry, info->GetInputSignature(), &id)) {
        delete entry;
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::AddInput: Cannot create input info structure");
        return 0;
    }
    entry->Id = id;
    entry->Reports = 1;
    entry->Selected = 1;
    ZRK_SetText(entry->Signature, info->GetInputSignature());
    ZRK_SetText(entry->Description, info->GetInputDescription());
    return 1;
}

int ZRK_ClsReportView::AddLabel(ZRK_ClsReportInfo* info)
{
    tagZRK_CLS_LABEL_INFO* entry = nullptr;
    // Works like AddInput with the label text as the key; an empty label likewise gives one entry
    // per report.
    if (m_labels.GetItem(info->GetLabel(), &entry)) {
        ++entry->Reports;
        return 1;
    }
    entry = new (std::nothrow) tagZRK_CLS_LABEL_INFO{};
    uint32_t id = 0;
    if (!entry || !AppendNamed(&m_labels, entry, info->GetLabel(), &id)) {
        delete entry;
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::AddLabel: Cannot create Label info structure");
        return 0;
    }
    entry->Id = id;
    entry->Reports = 1;
    entry->Selected = 1;
    ZRK_SetText(entry->Value, info->GetLabel());
    return 1;
}

int ZRK_ClsReportView::BuildUniqueUserList(ZRK_SqlManager* sql)
{
    for (auto* h = m_hosts.GetHead(); h; h = h->GetNext()) {
        for (auto* i = h->GetValue()->GetInputList()->GetHead(); i; i = i->GetNext()) {
            ZRK_ClsReportInput* input = i->GetValue();
            // The user lists are loaded into the input and stay there; ComputeSelectedUsers reads
            // them later without the database.
            if (!input->LoadUsers(m_manager, sql, m_reportsMode)) return 0;
            // The users' totals come from the first report of every input.
            ZRK_UserList* first = nullptr;
            // An input that has no user list is passed over without an error.
            if (!input->GetUsers()->GetHeadItem(&first)) continue;
            for (auto* u = first->GetHead(); u; u = u->GetNext()) {
                ZRK_UserInfo* record = u->GetValue();
                // Owners without files get no entry here, so a user appears only if the first list
                // of some input shows files for it.
                if (record->GetTotalFiles() == 0) continue;
                ZRK_ClsReportUser* user = nullptr;
                if (!m_users.GetItem(record->GetUserName(), &user)) {
                    user = new (std::nothrow) ZRK_ClsReportUser(record->GetUserName());
                    uint32_t id = 0;
                    if (!ZRK_IsCreated(user) || !AppendNamed(&m_users, user, record->GetUserName(), &id)) {
                        delete user;
                        REPORT(ZRK_LEVEL_ERROR, "Cannot create SQL report user object");
                        return 0;
                    }
                    user->SetUserId(id);
                }
                // Totals add up over all inputs and hosts: 10 files on one input and 5 on another
                // give one user with 15.
                user->AddTotals(record->GetTotalFiles(), record->GetTotalSpace());
            }
        }
    }
    return 1;
}

int ZRK_ClsReportView::IsInputCounted(const ZRK_ClsReportInput* input) const
{
    tagZRK_CLS_INPUT_INFO* entry = nullptr;
    // An input that has no entry under its signature, such as one with an empty signature, counts
    // as selected.
    return !m_inputs.GetItem(input->GetInputSignature(), &entry) || entry->Selected;
}

int ZRK_ClsReportView::IsReportCounted(const ZRK_ClsReportInfo* info) const
{
    tagZRK_CLS_LABEL_INFO* entry = nullptr;
    // Here the entry must exist: a report whose label is not found does not count, the opposite of
    // the rule for inputs.
    return m_labels.GetItem(info->GetLabel(), &entry) && entry->Selected;
}

void ZRK_ClsReportView::SelectedHostTotals(ZRK_ClsReportHost* host, uint32_t* files, uint64_t* space)
{
    *files = 0;
    *space = 0;
    for (auto* i = host->GetInputList()->GetHead(); i; i = i->GetNext()) {
        ZRK_ClsReportInput* input = i->GetValue();
        ZRK_ClsReportInfo* last = nullptr;
        // Only the last report of an input counts, so repeated reports on the same data are not
        // added together: reports of 100 and then 120 files give 120. If the label of that last
        // report is switched off, the input adds nothing; no earlier report takes its place. The
        // order of the tests matters, as GetTailItem sets last before IsReportCounted reads it.
        if (!IsInputCounted(input) || !input->GetReports()->GetTailItem(&last) || !IsReportCounted(last)) continue;
        *files += last->GetTotalFiles();
        *space += last->GetTotalSpace();
    }
}

int ZRK_ClsReportView::ForEachSelectedHost(
    const std::function<int(ZRK_ClsReportHost* host, uint32_t files, uint64_t space)>& visit)
{
    for (auto* h = m_hosts.GetHead(); h; h = h->GetNext()) {
        ZRK_ClsReportHost* host = h->GetValue();
        if (!host->GetSelected()) continue;
        uint32_t files = 0;
        uint64_t space = 0;
        SelectedHostTotals(host, &files, &space);
        // Selected hosts are visited even when both totals are 0, so visit has to handle that. A 0
        // from visit stops the walk and becomes the result.
        if (!visit(host, files, space)) return 0;
    }
    return 1;
}

int ZRK_ClsReportView::BuildHostList(ZRK_CatList* list)
{
    return ForEachSelectedHost([&](ZRK_ClsReportHost* host, uint32_t files, uint64_t space) {
        // A host with no files or no bytes is left out and counts as success; AddCategory is tried
        // only when both are non-zero, so the message below means that the add itself failed.
        if (!files || !space || list->AddCategory(host->GetDisplayName(), files, space)) return 1;
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::BuildHostList: Cannot add host category");
        return 0;
    });
}

void ZRK_ClsReportView::ComputeSelectedUsers()
{
    // All users are reset, including those not selected, since the pass below only adds. Without
    // this a second call would double the figures.
    for (auto* u = m_users.GetHead(); u; u = u->GetNext())
        u->GetValue()->ResetSelected();
    for (auto* h = m_hosts.GetHead(); h; h = h->GetNext()) {
        if (!h->GetValue()->GetSelected()) continue;
        for (auto* i = h->GetValue()->GetInputList()->GetHead(); i; i = i->GetNext()) {
            ZRK_ClsReportInput* input = i->GetValue();
            ZRK_UserList* last = nullptr;
            if (!IsInputCounted(input) || !input->GetUsers()->GetTailItem(&last)) continue;
            ZRK_ClsReportInfo* info = nullptr;
            // The user list names the report it came from, and it is that report's label which
            // decides. A list whose report is no longer in the input is skipped.
            if (!input->GetReports()->GetItem(last->GetReportId(), &info) || !IsReportCounted(info)) continue;
            for (auto* r = last->GetHead(); r; r = r->GetNext()) {
                ZRK_ClsReportUser* user = nullptr;
                // Users unknown to m_users or switched off are passed over, so their selected
                // counters stay at the 0 set above.
                if (m_users.GetItem(r->GetValue()->GetUserName(), &user) && user->GetSelected())
                    user->AddSelected(r->GetValue()->GetTotalFiles(), r->GetValue()->GetTotalSpace());
            }
        }
    }
}

int ZRK_ClsReportView::BuildUserList(ZRK_CatList* list)
{
    // Callers can switch selections at any time, so the counters are recomputed on each call and
    // hold only for the selection as it was at the last pass.
    ComputeSelectedUsers();
    for (auto* u = m_users.GetHead(); u; u = u->GetNext()) {
        ZRK_ClsReportUser* user = u->GetValue();
        if (!user->GetSelected() || !user->GetSelectedFiles() || !user->GetSelectedSpace()) continue;
        if (!list->AddCategory(user->GetDisplayName(), user->GetSelectedFiles(), user->GetSelectedSpace())) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::BuildUserList: Cannot add user category");
            return 0;
        }
    }
    return 1;
}

int ZRK_ClsReportView::IsHostsReportValid()
{
    // Runs the real build into a throwaway list, so the check follows the same rules as the chart.
    // Two categories are the minimum because one would have nothing to be compared with.
    ZRK_CatList list;
    return BuildHostList(&list) && list.Count() >= 2;
}

int ZRK_ClsReportView::IsUsersReportValid()
{
    // Beyond the check itself this refreshes the selected counters of the users, because
    // BuildUserList recomputes them.
    ZRK_CatList list;
    return BuildUserList(&list) && list.Count() >= 2;
}

uint32_t ZRK_ClsReportView::GetSelectedInputCount() const
{
    uint32_t count = 0;
    for (auto* item = m_inputs.GetHead(); item; item = item->GetNext())
        if (item->GetValue()->Selected) ++count;
    return count;
}

uint32_t ZRK_ClsReportView::GetSelectedLabelCount() const
{
    uint32_t count = 0;
    for (auto* item = m_labels.GetHead(); item; item = item->GetNext())
        if (item->GetValue()->Selected) ++count;
    return count;
}

int ZRK_ClsReportView::BuildHistoryCharts(ZRK_SqlManager* sql)
{
    ClearHistoryCharts();
    for (auto* item = m_reports.GetHead(); item; item = item->GetNext()) {
        ZRK_ClsReportInfo* info = item->GetValue();
        bool taken = false;
        // Each chart is offered the report until one accepts it, which is shown by a non-zero
        // result; a report therefore lands in one chart at most.
        for (auto* c = m_charts.GetHead(); c && !taken; c = c->GetNext())
            taken = c->GetValue()->ProcessReport(info) != 0;
        if (taken) continue;
        auto* chart = new (std::nothrow) ZRK_ClsHistoryChart(info->GetHostName(), info->GetInputSignature(),
                                                             info->GetInputDescription(), info->GetLabel());
        uint32_t id = 0;
        // Charts are added without a name, as they are found only by walking the list.
        if (!ZRK_IsCreated(chart) || !m_charts.AddItemToTail(chart, &id)) {
            delete chart;
            REPORT(ZRK_LEVEL_ERROR,
                   "ZRK_ClsReportView::BuildHistoryCharts: Cannot create a history chart (out of memory)");
            return 0;
        }
        chart->SetChartId(id);
        // The chart was made from this report's own host, input and label, so a refusal is treated
        // as an error and not as a mismatch. The chart already belongs to m_charts and is deleted
        // with it.
        if (!chart->ProcessReport(info)) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::BuildHistoryCharts: cannot process report");
            return 0;
        }
    }
    // A history needs two points.
    for (auto* c = m_charts.GetHead(); c;) {
        // The successor is fetched before the item is removed, because c must not be used
        // afterwards. This pass can run only after all reports are placed: until then a chart with
        // one report may still gain another.
        auto* next = c->GetNext();
        if (c->GetValue()->GetReports()->Count() < 2) {
            delete c->GetValue();
            m_charts.DeleteListItem(c);
        }
        c = next;
    }
    // Init comes after the pruning, so no database work is spent on charts that are dropped.
    for (auto* c = m_charts.GetHead(); c; c = c->GetNext())
        c->GetValue()->Init(sql);
    return 1;
}

uint32_t ZRK_ClsReportView::SelectHistoryCharts()
{
    uint32_t count = 0;
    for (auto* c = m_charts.GetHead(); c; c = c->GetNext()) {
        ZRK_ClsHistoryChart* chart = c->GetValue();
        // Cleared first, so that each continue below leaves the chart switched off.
        chart->SetSelected(0);
        ZRK_ClsReportHost* host = nullptr;
        tagZRK_CLS_LABEL_INFO* label = nullptr;
        tagZRK_CLS_INPUT_INFO* input = nullptr;
        // Host, label and input must all be found and selected. This relies on the lists filled by
        // BuildUniqueHostList; without them no chart is selected and the count is 0.
        if (!m_hosts.GetItem(chart->GetHostName(), &host) || !host->GetSelected()) continue;
        if (!m_labels.GetItem(chart->GetReportLabel(), &label) || !label->Selected) continue;
        if (!m_inputs.GetItem(chart->GetInputSignature(), &input) || !input->Selected) continue;
        chart->SetSelected(1);
        ++count;
    }
    return count;
}

// ---- payload -----------------------------------------------------------------

int ZRK_ClsReportView::Serialize(ZRK_ConfigObj* obj)
{
    // The history charts are not part of the payload, so a restored view has none until a history
    // analysis runs. The sections are written in turn, and the first failure leaves the earlier
    // ones in obj.
    if (!obj) return 0;
    obj->AddField("ViewId", m_viewId, 0);
    obj->AddField("ReportsMode", m_reportsMode, 0);
    return SerializeReports(obj) && SerializeHosts(obj) && SerializeUsers(obj) && SerializeInputs(obj) &&
           SerializeLabels(obj);
}

int ZRK_ClsReportView::SerializeReports(ZRK_ConfigObj* obj)
{
    return WriteSection(
        obj, "Reports", &m_reports, [](ZRK_ClsReportInfo* r) { return r->GetReportId(); },
        [](ZRK_ClsReportInfo* r, ZRK_ConfigObj* child) { return r->Serialize(child); },
        "ZRK_ClsReportView::SerializeReports: report list config object is invalid",
        "ZRK_ClsReportView::SerializeReports: Cannot create report info config object",
        "ZRK_ClsReportView::SerializeReports: Cannot serialize report info object");
}

int ZRK_ClsReportView::SerializeHosts(ZRK_ConfigObj* obj)
{
    return WriteSection(
        obj, "Hosts", &m_hosts, [](ZRK_ClsReportHost* h) { return h->GetHostId(); },
        [](ZRK_ClsReportHost* h, ZRK_ConfigObj* child) { return h->Serialize(child); },
        "ZRK_ClsReportView::SerializeHosts: host list config object is invalid",
        "ZRK_ClsReportView::SerializeHosts: Cannot create report host config object",
        "ZRK_ClsReportView::SerializeHosts: Cannot serialize report host object");
}

int ZRK_ClsReportView::SerializeUsers(ZRK_ConfigObj* obj)
{
    return WriteSection(
        obj, "Users", &m_users, [](ZRK_ClsReportUser* u) { return u->GetUserId(); },
        [](ZRK_ClsReportUser* u, ZRK_ConfigObj* child) { return u->Serialize(child); },
        "ZRK_ClsReportView::SerializeUsers: User list config object is invalid",
        "ZRK_ClsReportView::SerializeUsers: Cannot create report user config object", nullptr);
}

int ZRK_ClsReportView::SerializeInputs(ZRK_ConfigObj* obj)
{
    return WriteSection(
        obj, "Inputs", &m_inputs, [](tagZRK_CLS_INPUT_INFO* e) { return e->Id; },
        [](tagZRK_CLS_INPUT_INFO* e, ZRK_ConfigObj* child) {
            // The entry is a plain structure without a Serialize of its own, so its keys are
            // spelled here and must match those read in DeserializeInputs.
            child->AddField("Id", e->Id, 0);
            child->AddField("Reports", e->Reports, 0);
            child->AddField("Selected", e->Selected, 0);
            child->AddField("Signature", e->Signature, 0);
            child->AddField("Description", e->Description, 0);
            return 1;
        },
        "ZRK_ClsReportView::SerializeInputs: Input list config object is invalid",
        "ZRK_ClsReportView::SerializeInputs: Cannot create input info config object", nullptr);
}

int ZRK_ClsReportView::SerializeLabels(ZRK_ConfigObj* obj)
{
    return WriteSection(
        obj, "Labels", &m_labels, [](tagZRK_CLS_LABEL_INFO* e) { return e->Id; },
        [](tagZRK_CLS_LABEL_INFO* e, ZRK_ConfigObj* child) {
            // These keys must match those read in DeserializeLabels.
            child->AddField("Id", e->Id, 0);
            child->AddField("Reports", e->Reports, 0);
            child->AddField("Selected", e->Selected, 0);
            child->AddField("Value", e->Value, 0);
            return 1;
        },
        "ZRK_ClsReportView::SerializeLabels: Label list config object is invalid",
        "ZRK_ClsReportView::SerializeLabels: Cannot create label info config object", nullptr);
}

int ZRK_ClsReportView::Deserialize(ZRK_ConfigObj* obj)
{
    // The view is emptied before obj is tested, so a null object returns 0 and still discards the
    // old contents.
    ClearAll();
    if (!obj) return 0;
    obj->GetField("ViewId", &m_viewId);
    obj->GetField("ReportsMode", &m_reportsMode);
    struct Section {
        const char* name;
        int (ZRK_ClsReportView::*read)(ZRK_ConfigObj*);
    };
    // Pairs each section name with its reader, so a new section needs a line here and a call in
    // Serialize. A section absent from obj is skipped and its list stays empty; a reader that
    // fails ends the loop with the earlier sections already loaded.
    for (const Section& s : {Section{"Reports", &ZRK_ClsReportView::DeserializeReports},
                             Section{"Hosts", &ZRK_ClsReportView::DeserializeHosts},
                             Section{"Users", &ZRK_ClsReportView::DeserializeUsers},
                             Section{"Inputs", &ZRK_ClsReportView::DeserializeInputs},
                             Section{"Labels", &ZRK_ClsReportView::DeserializeLabels}}) {
        ZRK_ConfigObj* section = obj->GetConfigObj(s.name);
        if (section && !(this->*s.read)(section)) return 0;
    }
    return 1;
}

int ZRK_ClsReportView::DeserializeReports(ZRK_ConfigObj* obj)
{
    return ReadSection(obj, [this](ZRK_ConfigObj* child) {
        auto* info = new (std::nothrow) ZRK_ClsReportInfo;
        if (!ZRK_IsCreated(info)) {
            delete info;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::DeserializeReports: cannot create report info object");
            return 0;
        }
        // The report is stored under its saved id instead of a new one. If either step fails the
        // list does not hold the object, so it is deleted here.
        if (!info->Deserialize(child) || !m_reports.AddItemToTail(info, info->GetReportId())) {
            delete info;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::DeserializeReports: Cannot deserialize report info object");
            return 0;
        }
        return 1;
    });
}

int ZRK_ClsReportView::DeserializeHosts(ZRK_ConfigObj* obj)
{
    return ReadSection(obj, [this](ZRK_ConfigObj* child) {
        auto* host = new (std::nothrow) ZRK_ClsReportHost;
        if (!ZRK_IsCreated(host)) {
            delete host;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::DeserializeHosts: cannot create report host object");
            return 0;
        }
        // The saved id and the host name are both restored, so lookups by name work as they do
        // after an analysis.
        if (!host->Deserialize(child) ||
            !m_hosts.AddItemToTail(host, NameOrNull(host->GetHostName()), host->GetHostId())) {
            delete host;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::DeserializeHosts: Cannot deserialize report host object");
            return 0;
        }
        return 1;
    });
}

int ZRK_ClsReportView::DeserializeUsers(ZRK_ConfigObj* obj)
{
    return ReadSection(obj, [this](ZRK_ConfigObj* child) {
        auto* user = new (std::nothrow) ZRK_ClsReportUser;
        if (!ZRK_IsCreated(user)) {
            delete user;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::DeserializeUsers: cannot create report user object");
            return 0;
        }
        // The user name is the key, not the display name, since the user records of a report are
        // matched by user name.
        if (!user->Deserialize(child) ||
            !m_users.AddItemToTail(user, NameOrNull(user->GetUserName()), user->GetUserId())) {
            delete user;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::DeserializeUsers: Cannot deserialize report user object");
            return 0;
        }
        return 1;
    });
}

int ZRK_ClsReportView::DeserializeInputs(ZRK_ConfigObj* obj)
{
    return ReadSection(obj, [this](ZRK_ConfigObj* child) {
        // The braces zero the structure, so a value that is not read stays 0 or empty. A missing
        // Selected thus means switched off, whereas AddInput starts entries at 1.
        auto* entry = new (std::nothrow) tagZRK_CLS_INPUT_INFO{};
        if (!entry) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::DeserializeInputs: Cannot alloc input info structure");
            return 0;
        }
        child->GetField("Id", &entry->Id);
        child->GetField("Reports", &entry->Reports);
        child->GetField("Selected", &entry->Selected);
        child->GetField("Signature", entry->Signature, sizeof entry->Signature);
        child->GetField("Description", entry->Description, sizeof entry->Description);
        // The signature becomes the item's name, which is what IsInputCounted and
        // SelectHistoryCharts search for.
        if (!m_inputs.AddItemToTail(entry, NameOrNull(entry->Signature), entry->Id)) {
            delete entry;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::DeserializeInputs: Cannot alloc input info structure");
            return 0;
        }
        return 1;
    });
}

int ZRK_ClsReportView::DeserializeLabels(ZRK_ConfigObj* obj)
{
    return ReadSection(obj, [this](ZRK_ConfigObj* child) {
        auto* entry = new (std::nothrow) tagZRK_CLS_LABEL_INFO{};
        if (!entry) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::DeserializeLabels: Cannot alloc label info structure");
            return 0;
        }
        child->GetField("Id", &entry->Id);
        child->GetField("Reports", &entry->Reports);
        child->GetField("Selected", &entry->Selected);
        child->GetField("Value", entry->Value, sizeof entry->Value);
        // The label text is the key used by IsReportCounted. An entry with an empty value is added
        // unnamed, so no report is matched to it.
        if (!m_labels.AddItemToTail(entry, NameOrNull(entry->Value), entry->Id)) {
            delete entry;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::DeserializeLabels: Cannot alloc label info structure");
            return 0;
        }
        return 1;
    });
}

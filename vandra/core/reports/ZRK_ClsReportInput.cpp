/*
 * Holds the reports of one input, finds the file owners recorded for each and carries both through
 * a configuration object. An input is either filled by AddReport and then LoadUsers, or rebuilt as
 * a whole by Deserialize. The ownership flag tells the two apart: it stays 0 for borrowed records
 * and becomes 1 once Deserialize makes its own. Owner lists are tied to their reports by report id
 * and not by position, since a report without a valid list has no entry.
 */
#include "reports/ZRK_ClsReportInput.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Report.h"
#include "config/ZRK_ClsConfigUser.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportManager.h"
#include "sql/WPQ_SqlReportStore.h"

#include <cstdlib>
#include <memory>
#include <new>

// A macro, so that the file and line passed on are those of the failing call.
#define REPORT ZRK_GetReportFunction(__FILE__, __LINE__)

ZRK_ClsReportInput::ZRK_ClsReportInput(const char* signature, const char* description, const char* title)
{
    ZRK_SetText(m_signature, signature);
    ZRK_SetText(m_description, description);
    ZRK_SetText(m_title, title);
}

ZRK_ClsReportInput::~ZRK_ClsReportInput()
{
    ClearUsers();
    ClearReports();
}

// Deletes the records only when the input owns them; borrowed ones are just unlinked. The values
// go before Clear because the list items are the only way to reach them.
void ZRK_ClsReportInput::ClearReports()
{
    if (m_ownsReports)
        for (auto* item = m_reports.GetHead(); item; item = item->GetNext())
            delete item->GetValue();
    m_reports.Clear();
}

int ZRK_ClsReportInput::ClearUsers()
{
    for (auto* item = m_users.GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    return m_users.Clear();
}

// The item id is taken from the record at this moment, so the record needs its final ReportId
// first. Borrowed records must not be added after Deserialize, because ClearReports would then
// delete them too.
int ZRK_ClsReportInput::AddReport(ZRK_ClsReportInfo* info)
{
    return info && m_reports.AddItemToTail(info, info->GetReportId());
}

int ZRK_ClsReportInput::LoadUsers(ZRK_ClsReportManager* manager, ZRK_SqlManager* sql, uint32_t reportsMode)
{
    // Cleared before the mode is looked at, so a call with an invalid mode also leaves no user
    // lists behind. After a failure part way, the lists loaded up to then remain.
    ClearUsers();
    switch (reportsMode) {
    case ZRK_REPORTS_MODE_STORE: return LoadUsersFromFiles(manager);
    case ZRK_REPORTS_MODE_SQL: return LoadUsersFromDatabase(sql);
    default:
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportInput::LoadUsers: invalid reports mode - %lu",
               static_cast<unsigned long>(reportsMode));
        return 0;
    }
}

int ZRK_ClsReportInput::LoadUsersFromFiles(ZRK_ClsReportManager* manager)
{
    if (!manager) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportInput::LoadUsers: the view has no report store");
        return 0;
    }
    // One report object for all files; only the header part is read (the
    // owners come before the file entries).
    ZRK_ClsReport report(manager->GetConfig(), manager->GetUserConfig());
    for (auto* item = m_reports.GetHead(); item; item = item->GetNext()) {
        uint32_t reportId = item->GetValue()->GetReportId();
        char file[ZRK_PATH_SIZE];
        // The object still holds the previous report, whose owners must not be taken for those of
        // this one.
        report.ClearAll();
        if (!manager->BuildReportFileName(reportId, file, sizeof file) || !report.Load(file, 0)) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportInput::LoadUsers: cannot load report file - %s", file);
            return 0;
        }
        // Not a failure: the report just gets no entry. With reports 3, 5 and 8, where 5 has no
        // valid list, m_users ends up with the ids 3 and 8.
        if (!report.GetUserList()->IsValid()) continue;
        // The report keeps its own list, which is cleared for the next file and gone when this
        // method returns, so m_users needs a copy.
        ZRK_UserList* copy = report.GetUserList()->Clone();
        if (copy) copy->SetReportId(reportId);
        // Until the add succeeds the copy belongs to this method, which has to delete it;
        // afterwards ClearUsers does. The null test comes first, so a failed clone is never
        // listed.
        if (!copy || !m_users.AddItemToTail(copy, reportId)) {
            delete copy;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportInput::LoadUsers: cannot copy user list object");
            return 0;
        }
    }
    return 1;
}

int ZRK_ClsReportInput::LoadUsersFromDatabase(ZRK_SqlManager* sql)
{
    if (!sql) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportInput::LoadUsers: no report database connection");
        return 0;
    }
    WPQ_SqlReportStore store(sql);
    for (auto* item = m_reports.GetHead(); item; item = item->GetNext()) {
        uint32_t reportId = item->GetValue()->GetReportId();
        // Each report gets a fresh list that the store fills directly, so no clone is needed as
        // with files. Every exit before the add succeeds must delete it.
        auto* list = new (std::nothrow) ZRK_UserList;
        if (!ZRK_IsCreated(list)) {
            delete list;
            REPORT(ZRK_LEVEL_ERROR, "Cannot create user list object");
            return 0;
        }
        if (!store.LoadUserList(reportId, list)) {
            delete list;
            REPORT(ZRK_LEVEL_ERROR, "Cannot load user list for SQL report - %ld", static_cast<long>(reportId));
            return 0;
        }
        // Reading worked but gave no valid list, so the report is skipped just as in
        // LoadUsersFromFiles.
        if (!list->IsValid()) {
            delete list;
            continue;
        }
        list->SetReportId(reportId);
        if (!m_users.AddItemToTail(list, reportId)) {
            delete list;
            REPORT(ZRK_LEVEL_ERROR, "Cannot create user list object");
            return 0;
        }
    }
    return 1;
}

// Expects a non-null obj. The ownership flag is not written, as the reader always owns what it
// makes. On failure obj keeps the parts already added.
int ZRK_ClsReportInput::Serialize(ZRK_ConfigObj* obj)
{
    obj->AddField("InputId", m_inputId, 0);
    obj->AddField("InputSignature", m_signature, 0);
    obj->AddField("InputDescription", m_description, 0);
    obj->AddField("ReportTitle", m_title, 0);
    return SerializeReports(obj) && SerializeUsers(obj);
}

int ZRK_ClsReportInput::SerializeReports(ZRK_ConfigObj* obj)
{
    // Added even when there are no reports, so an empty list gives an empty section.
    ZRK_ConfigObj* section = obj->AddConfigObj("Reports");
    if (!section) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportInput::SerializeReports: report list config object is invalid");
        return 0;
    }
    for (auto* item = m_reports.GetHead(); item; item = item->GetNext()) {
        // Large enough for any id: 4294967295 has 10 digits, plus the terminator.
        char name[16];
        ZRK_Format(name, sizeof name, "%u", item->GetValue()->GetReportId());
        ZRK_ConfigObj* child = section->AddConfigObj(name);
        if (!child) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportInput::SerializeReports: Cannot create report info config object");
            return 0;
        }
        if (!item->GetValue()->Serialize(child)) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportInput::SerializeReports Cannot serialize report info object");
            return 0;
        }
    }
    return 1;
}

int ZRK_ClsReportInput::SerializeUsers(ZRK_ConfigObj* obj)
{
    ZRK_ConfigObj* section = obj->AddConfigObj("Users");
    if (!section) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportInput::SerializeUsers: users config object is invalid");
        return 0;
    }
    for (auto* item = m_users.GetHead(); item; item = item->GetNext()) {
        char name[16];
        // The name carries the id: DeserializeUsers turns it back into the number, so it must stay
        // plain decimal. Report children differ, as their id is read from the ReportId field.
        ZRK_Format(name, sizeof name, "%u", item->GetId());
        ZRK_ConfigObj* child = section->AddConfigObj(name);
        if (!child) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportInput::SerializeUsers: Cannot create user list config object");
            return 0;
        }
        if (!item->GetValue()->Serialize(child)) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportInput::SerializeUsers: Cannot serialize user list object");
            return 0;
        }
    }
    return 1;
}

int ZRK_ClsReportInput::Deserialize(ZRK_ConfigObj* obj)
{
    ClearUsers();
    // Has to run before the flag is set, while it still describes the old records; otherwise
    // borrowed ones would be deleted here.
    ClearReports();
    m_ownsReports = 1;
    obj->GetField("InputId", &m_inputId);
    obj->GetField("InputSignature", m_signature, sizeof m_signature);
    obj->GetField("InputDescription", m_description, sizeof m_description);
    obj->GetField("ReportTitle", m_title, sizeof m_title);
    ZRK_ConfigObj* section = obj->GetConfigObj("Reports");
    // A missing section is accepted and leaves its list empty. On failure, the entries read so far
    // stay in the lists and are freed with the input.
    if (section && !DeserializeReports(section)) return 0;
    section = obj->GetConfigObj("Users");
    if (section && !DeserializeUsers(section)) return 0;
    return 1;
}

int ZRK_ClsReportInput::DeserializeReports(ZRK_ConfigObj* obj)
{
    for (ZRK_Field* field = obj->GetFieldList()->GetHead(); field; field = field->GetNext()) {
        ZRK_ConfigObj* child = field->AsConfigObj();
        if (!child) continue;
        auto* info = new (std::nothrow) ZRK_ClsReportInfo;
        if (!ZRK_IsCreated(info)) {
            delete info;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportInput::DeserializeReports: cannot create report info object");
            return 0;
        }
        // Deserialize has to come first in this condition, because the item id is the ReportId it
        // reads. A child without that field is listed under 0, the default of a new record.
        if (!info->Deserialize(child) || !m_reports.AddItemToTail(info, info->GetReportId())) {
            delete info;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportInput::DeserializeReports: Cannot deserialize report info object");
            return 0;
        }
    }
    return 1;
}

int ZRK_ClsReportInput::DeserializeUsers(ZRK_ConfigObj* obj)
{
    for (ZRK_Field* field = obj->GetFieldList()->GetHead(); field; field = field->GetNext()) {
        ZRK_ConfigObj* child = field->AsConfigObj();
        if (!child) continue;
        auto* list = new (std::nothrow) ZRK_UserList;
        if (!ZRK_IsCreated(list)) {
            delete list;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportInput::DeserializeUsers: cannot create user list object");
            return 0;
        }
        // The child's name is the report id of its list.
        uint32_t reportId = uint32_t(strtoul(child->GetName() ? child->GetName() : "", nullptr, 10));
        if (!list->Deserialize(child) || !m_users.AddItemToTail(list, reportId)) {
            delete list;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportInput::DeserializeUsers: Cannot deserialize user list object");
            return 0;
        }
        // Set after Deserialize, so the list carries the same id as its item whatever it read
        // itself.
        list->SetReportId(reportId);
    }
    return 1;
}

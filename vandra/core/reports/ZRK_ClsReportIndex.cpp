/*
 * Keeps the list of known reports in memory, stores it in an index file and answers searches and
 * filters over it. The object is itself the list of local records, while m_sqlReports holds a
 * second list read from the SQL database; a reports mode picks between them. New records pass
 * through MakeRecord and AddRecord, which also move the next free id forward. Load and Save turn
 * the local list into a configuration object and back, and changes in memory reach the disk only
 * through a separate write. Filters on the database list reload it first, which frees the records
 * of the load before.
 */
#include "reports/ZRK_ClsReportIndex.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Dck.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "base/WPQ_DateText.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/ZRK_ClsConfigUser.h"
#include "report/ZRK_ClsReport.h"
#include "sql/ZRK_SqlManager.h"
#include "sql/ZRK_SqlReportList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>

#define REPORT ZRK_GetReportFunction(__FILE__, __LINE__)

namespace
{

// The index file stores the next report id beside the records, so that ids of
// deleted reports are never handed out again.
constexpr const char* kNextIdField = "NextReportId";

// Copies the figures and texts of a report into its record. The report id and file name are left
// to MakeRecord, and a report without a command gets ZRK_REPORT_ID_NONE as its command id.
void FillRecord(ZRK_ClsReportInfo* info, ZRK_ClsCommand* command, ZRK_ClsReport* report)
{
    info->SetCommandId(command ? command->GetId() : ZRK_REPORT_ID_NONE);
    info->SetReportStatus(1);
    info->SetAbsTime(report->GetAbsTime());
    info->SetDate(report->GetDate());
    info->SetTime(report->GetTime());
    info->SetTotalDirs(report->GetTotalDirs());
    info->SetTotalFiles(report->GetTotalFiles());
    info->SetTotalSpace(report->GetTotalSpace());
    info->SetProcessedDirs(report->GetProcessedDirs());
    info->SetProcessedFiles(report->GetProcessedFiles());
    info->SetProcessedSpace(report->GetProcessedSpace());
    info->SetExcludedDirs(report->GetExcludedDirs());
    info->SetExcludedFiles(report->GetExcludedFiles());
    info->SetExcludedSpace(report->GetExcludedSpace());
    info->SetReportLevels(report->GetExportLevels());
    info->SetFilesPerClass(report->GetFilesPerClass());
    info->SetReportTitle(report->GetReportTitle());
    info->SetCommandName(report->GetCommandName());
    info->SetHostName(report->GetHostName());
    info->SetUserName(report->GetUserNameA());
    info->SetLabel(report->GetLabel());
    info->SetInputSignature(report->GetInputSignature());
    info->SetInputDescription(report->GetInputDescription());
}

// Only for lists that own their records. Lists filled by FilterReports or FindReports borrow them
// and must not be passed here.
void DeleteRecords(ZRK_List<ZRK_ClsReportInfo*>* list)
{
    for (auto* item = list->GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    list->Clear();
}

} // namespace

// Null means an unsupported field, whereas an empty text is a valid value; callers treat the first
// as an error. The text belongs to the record.
const char* ZRK_ReportFilterText(const ZRK_ClsReportInfo* info, uint32_t field)
{
    switch (field) {
    case ZRK_REPORT_FILTER_LABEL: return info->GetLabel();
    case ZRK_REPORT_FILTER_TITLE: return info->GetReportTitle();
    case ZRK_REPORT_FILTER_HOST: return info->GetHostName();
    case ZRK_REPORT_FILTER_DATE: return info->GetDate();
    case ZRK_REPORT_FILTER_INPUT: return info->GetInputDescription();
    default: return nullptr;
    }
}

ZRK_ClsReportIndex::ZRK_ClsReportIndex(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* params)
    : m_config(config), m_userConfig(userConfig), m_params(params)
{
}

ZRK_ClsReportIndex::~ZRK_ClsReportIndex()
{
    ClearAll();
}

int ZRK_ClsReportIndex::ClearAll()
{
    // Counted even when the list is already empty. The next report id is left alone, so clearing
    // does not free ids for reuse.
    ++m_changes;
    DeleteRecords(this);
    ClearSqlReportIndex();
    return 1;
}

// Leaves m_changes as it is, since the database records are only a loaded copy and not part of the
// index file.
int ZRK_ClsReportIndex::ClearSqlReportIndex()
{
    DeleteRecords(&m_sqlReports);
    return 1;
}

void ZRK_ClsReportIndex::RaiseNextReportId(uint32_t reportId)
{
    // The next id only moves up here: with 5 as the next id, report 9 makes it 10, while report 3
    // leaves it at 5.
    if (reportId >= m_nextReportId && reportId != ZRK_REPORT_ID_NONE) m_nextReportId = reportId + 1;
}

int ZRK_ClsReportIndex::BuildIndexFileName(char* buffer, uint32_t size) const
{
    if (!buffer || size == 0) return 0;
    // The buffer is emptied before the directory is checked, and again if formatting fails, so a
    // caller never sees a partly built path.
    buffer[0] = 0;
    if (!m_userConfig || !m_userConfig->GetReportsDir()[0]) return 0;
    if (!ZRK_Format(buffer, size, "%s/%s", m_userConfig->GetReportsDir(), ZRK_REPORT_INDEX_FILE)) {
        buffer[0] = 0;
        return 0;
    }
    return 1;
}

int ZRK_ClsReportIndex::Load()
{
    // Deserialize restarts the next id at 0, so the present value is saved to be compared again at
    // the end.
    uint32_t keep = m_nextReportId;
    ClearAll();
    char path[ZRK_PATH_SIZE];
    if (!BuildIndexFileName(path, sizeof path)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportIndex::Load: invalid reports directory");
        return 0;
    }
    struct stat st;
    // A missing file is a valid empty index. Any other stat error goes on to the load, which
    // reports it.
    if (stat(path, &st) != 0 && errno == ENOENT) return 1;
    ZRK_ConfigObj obj("ClsReportIndex");
    uint32_t err = 0;
    if (!obj.Load(path, ZRK_GetDck(), &err)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportIndex::Load: cannot load report index - %s (ERR:%lu)", path,
               static_cast<unsigned long>(err));
        return 0;
    }
    if (!Deserialize(&obj)) return 0;
    uint32_t stored = 0;
    // The highest of three values wins. With records up to 7, a stored id of 10 and 12 in memory,
    // Deserialize gives 8, this line raises it to 10 and the next one to 12.
    if (obj.GetField(kNextIdField, &stored) && stored > m_nextReportId) m_nextReportId = stored;
    if (keep > m_nextReportId) m_nextReportId = keep;
    return 1;
}

// Builds the contents of the index file as they would be after a change: adding is written as if
// it were listed, and ids in leaving are skipped. The list in memory stays untouched, so the
// result can be written before the change itself is made.
int ZRK_ClsReportIndex::BuildFileObject(ZRK_ConfigObj* obj, const ZRK_ClsReportInfo* adding,
                                        const std::vector<uint32_t>* leaving)
{
    auto add = [obj](const ZRK_ClsReportInfo* info) {
        char name[16];
        ZRK_Format(name, sizeof name, "%u", info->GetReportId());
        ZRK_ConfigObj* child = obj->AddConfigObj(name);
        if (!child) REPORT(ZRK_LEVEL_ERROR, "Cannot create report info config object");
        return child && info->Serialize(child);
    };
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        // Item ids can stand in for report ids because this class adds each local record under its
        // report id.
        if (leaving && std::find(leaving->begin(), leaving->end(), item->GetId()) != leaving->end()) continue;
        if (!add(item->GetValue())) return 0;
    }
    if (adding && !add(adding)) return 0;
    // Worked out for the file alone; m_nextReportId does not move. With 8 as the next id and
    // report 8 being added, the file gets 9.
    uint32_t next = m_nextReportId;
    if (adding && adding->GetReportId() >= next) next = adding->GetReportId() + 1;
    return obj->AddField(kNextIdField, next, 0);
}

int ZRK_ClsReportIndex::WriteFile(ZRK_ConfigObj* obj, const char* path)
{
    uint32_t err = 0;
    // Load passes the same ZRK_GetDck() value, so the two calls must change together or existing
    // index files cannot be read back.
    if (!obj->Save(path, ZRK_GetDck(), &err)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportIndex::Save: cannot save report index - %s (ERR:%lu)", path,
               static_cast<unsigned long>(err));
        return 0;
    }
    return 1;
}

int ZRK_ClsReportIndex::Save()
{
    char path[ZRK_PATH_SIZE];
    if (!BuildIndexFileName(path, sizeof path)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportIndex::Save: invalid reports directory");
        return 0;
    }
    ZRK_ConfigObj obj("ClsReportIndex");
    return BuildFileObject(&obj) && WriteFile(&obj, path);
}

ZRK_List<ZRK_ClsReportInfo*>* ZRK_ClsReportIndex::ListOf(uint32_t reportsMode)
{
    // An unknown mode gives the database list here but the local list in SelectForFilter, so a new
    // mode needs handling in both. Nothing is loaded: the database list is as the last load left
    // it.
    return reportsMode == ZRK_REPORTS_MODE_STORE ? this : &m_sqlReports;
}

int ZRK_ClsReportIndex::SelectForFilter(uint32_t reportsMode, ZRK_List<ZRK_ClsReportInfo*>** list)
{
    if (reportsMode != ZRK_REPORTS_MODE_SQL) {
        *list = this;
        return 1;
    }
    // Each call in SQL mode reads the database again and deletes the records loaded before, so
    // pointers kept from an earlier call are no longer valid.
    if (!LoadSqlReportIndex()) return 0;
    *list = &m_sqlReports;
    return 1;
}

int ZRK_ClsReportIndex::Serialize(uint32_t reportsMode, ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    // Also reloads the database list, with the same effect on older record pointers.
    if (reportsMode != ZRK_REPORTS_MODE_STORE && !LoadSqlReportIndex()) return 0;
    for (auto* item = ListOf(reportsMode)->GetHead(); item; item = item->GetNext()) {
        char name[16];
        ZRK_Format(name, sizeof name, "%u", item->GetValue()->GetReportId());
        ZRK_ConfigObj* child = obj->AddConfigObj(name);
        if (!child) {
            REPORT(ZRK_LEVEL_ERROR, "Cannot create report info config object");
            return 0;
        }
        item->GetValue()->Serialize(child);
    }
    return 1;
}

int ZRK_ClsReportIndex::Deserialize(ZRK_ConfigObj* obj)
{
    // Clearing comes before the null check, so a null object still leaves an empty index whose
    // next id is 0.
    ClearAll();
    m_nextReportId = 0;
    if (!obj) return 0;
    for (ZRK_Field* field = obj->GetFieldList()->GetHead(); field; field = field->GetNext()) {
        ZRK_ConfigObj* child = field->AsConfigObj();
        if (!child) continue; // the stored next id and any other plain field
        auto* info = new (std::nothrow) ZRK_ClsReportInfo;
        if (!ZRK_IsCreated(info)) {
            delete info;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportIndex::Deserilaize: cannot create report info object");
            return 0;
        }
        // The record is read first because the id it is listed under comes from the payload. On
        // failure the records added so far stay listed.
        if (!info->Deserialize(child) || !AddItemToTail(info, info->GetReportId())) {
            delete info;
            REPORT(ZRK_LEVEL_ERROR, "Cannot deserialize report info to the report index");
            return 0;
        }
        RaiseNextReportId(info->GetReportId());
    }
    return 1;
}

int ZRK_ClsReportIndex::AddReport(ZRK_ClsCommand* command, ZRK_ClsReport* report, const char* fileName, uint32_t* id)
{
    // Taken before the add, which raises m_nextReportId; reading it afterwards would return the id
    // of the next report. The caller's id is written only on success.
    uint32_t reportId = m_nextReportId;
    if (!AddReport(command, report, fileName, reportId)) return 0;
    if (id) *id = reportId;
    return 1;
}

// Makes a record without listing it. The caller owns the result and must either pass it to
// AddRecord or delete it; null means that nothing was made.
ZRK_ClsReportInfo* ZRK_ClsReportIndex::MakeRecord(ZRK_ClsCommand* command, ZRK_ClsReport* report, const char* fileName,
                                                  uint32_t reportId)
{
    if (!report || reportId == ZRK_REPORT_ID_NONE) return nullptr;
    auto* info = new (std::nothrow) ZRK_ClsReportInfo;
    if (!ZRK_IsCreated(info)) {
        delete info;
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportIndex::AddReport: Cannot create report info object");
        return nullptr;
    }
    info->SetReportId(reportId);
    FillRecord(info, command, report);
    // A file name that cannot be stored fails the whole record, because a record without it would
    // not lead to its report.
    if (!info->SetFileName(fileName)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportIndex::AddReport: report file name is too long - %s",
               fileName ? fileName : "");
        delete info;
        return nullptr;
    }
    return info;
}

int ZRK_ClsReportIndex::AddReport(ZRK_ClsCommand* command, ZRK_ClsReport* report, const char* fileName,
                                  uint32_t reportId)
{
    ZRK_ClsReportInfo* info = MakeRecord(command, report, fileName, reportId);
    if (!info) return 0;
    // AddRecord does not free a record it could not list, so it is deleted here.
    if (!AddRecord(info)) {
        delete info;
        return 0;
    }
    return 1;
}

// Takes ownership only when it returns 1. The change count and next id move after the add has
// succeeded, so a failed call leaves both as they were.
int ZRK_ClsReportIndex::AddRecord(ZRK_ClsReportInfo* info)
{
    if (!info || !AddItemToTail(info, info->GetReportId())) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportIndex::AddReport: Cannot create report info object");
        return 0;
    }
    ++m_changes;
    RaiseNextReportId(info->GetReportId());
    return 1;
}

// Searches what is already in memory. In SQL mode a report is found only if an earlier call loaded
// the database list, and the record lives until the next load or clear.
int ZRK_ClsReportIndex::GetReportInfo(uint32_t reportsMode, uint32_t reportId, ZRK_ClsReportInfo** info)
{
    return ListOf(reportsMode)->GetItem(reportId, info);
}

int ZRK_ClsReportIndex::DeleteReport(uint32_t reportId)
{
    // Works on the local list only. The next id stays, so the id of the deleted report is not
    // given to a new one.
    auto* item = GetListItem(reportId);
    if (!item) return 0;
    ++m_changes;
    delete item->GetValue();
    return DeleteListItem(item);
}

int ZRK_ClsReportIndex::FindReports(uint32_t commandId, ZRK_List<ZRK_ClsReportInfo*>* out)
{
    if (!out) return 0;
    // Appends to out without clearing it first; the records stay the index's own.
    for (auto* item = GetHead(); item; item = item->GetNext())
        if (item->GetValue()->GetCommandId() == commandId) out->AddItemToTail(item->GetValue(), item->GetId());
    return 1;
}

int ZRK_ClsReportIndex::FindLastReport(const char* hostName, const char* inputSignature, ZRK_ClsReportInfo** info)
{
    ZRK_ClsReportInfo* last = nullptr;
    if (!hostName || !inputSignature || !info) return 0;
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        ZRK_ClsReportInfo* record = item->GetValue();
        // With equal times the record further down the list wins: for 100, 200 and 200 the third
        // is returned. When nothing matches, the caller's pointer is set to null.
        if (strcmp(record->GetHostName(), hostName) == 0 && strcmp(record->GetInputSignature(), inputSignature) == 0 &&
            (!last || record->GetAbsTime() >= last->GetAbsTime()))
            last = record;
    }
    *info = last;
    return last ? 1 : 0;
}

int ZRK_ClsReportIndex::IsReportExists(uint32_t reportsMode, const char* date, const char* time, const char* hostName,
                                       const char* label, const char* inputSignature, uint32_t* id)
{
    ZRK_List<ZRK_ClsReportInfo*>* list = nullptr;
    // The texts are checked before the list is selected, so a null argument does not cause a
    // database load.
    if (!date || !time || !hostName || !label || !inputSignature || !SelectForFilter(reportsMode, &list)) return 0;
    for (auto* item = list->GetHead(); item; item = item->GetNext()) {
        const ZRK_ClsReportInfo* info = item->GetValue();
        // All five texts must match exactly, letter case included, unlike the patterns in
        // FilterReport.
        if (strcmp(info->GetDate(), date) == 0 && strcmp(info->GetTime(), time) == 0 &&
            strcmp(info->GetHostName(), hostName) == 0 && strcmp(info->GetLabel(), label) == 0 &&
            strcmp(info->GetInputSignature(), inputSignature) == 0) {
            if (id) *id = info->GetReportId();
            return 1;
        }
    }
    return 0;
}

int ZRK_ClsReportIndex::FilterReport(uint32_t matchMode, const char* pattern, const char* value)
{
    // Texts longer than the buffers are compared by their first 259 bytes.
    char p[ZRK_NAME_SIZE], v[ZRK_NAME_SIZE];
    // Both sides are converted to upper case, so a filter ignores the case the user typed.
    ZRK_StrCopyToUpper(pattern, p, sizeof p);
    ZRK_StrCopyToUpper(value, v, sizeof v);
    size_t pl = strlen(p), vl = strlen(v);
    switch (matchMode) {
    case ZRK_REPORT_MATCH_BEGINS: return strncmp(v, p, pl) == 0;
    // The length test must come first, or vl - pl would wrap below zero. For pattern "log" and
    // value "Catalog" the lengths are 3 and 7, so the compare starts at offset 4 and matches.
    case ZRK_REPORT_MATCH_ENDS: return pl <= vl && memcmp(v + vl - pl, p, pl) == 0;
    case ZRK_REPORT_MATCH_EQUALS: return strcmp(v, p) == 0;
    // Any other mode means "contains". An empty pattern matches every value here and in the begins
    // and ends modes, but in the equals mode only an empty value.
    default: return strstr(v, p) != nullptr;
    }
}

// The walk shared by FilterReports and CopyReports, which differ only in what take does with a
// match. take returns 0 to stop the walk and fail the call; whatever it has already put in the
// output stays there.
template <class Take>
int ZRK_ClsReportIndex::Select(const char* caller, uint32_t reportsMode, int filterOn, uint32_t field,
                               uint32_t matchMode, const char* pattern, Take&& take)
{
    ZRK_List<ZRK_ClsReportInfo*>* list = nullptr;
    if (!SelectForFilter(reportsMode, &list)) return 0;
    for (auto* item = list->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsReportInfo* info = item->GetValue();
        // With the filter off, field, matchMode and pattern are not looked at and every record is
        // taken.
        if (filterOn) {
            const char* text = ZRK_ReportFilterText(info, field);
            // The field is checked per record, so an unsupported one goes unnoticed when the list
            // is empty and the call returns 1.
            if (!text) {
                REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportIndex::%s: unsupported filter mode - %lu", caller,
                       static_cast<unsigned long>(field));
                return 0;
            }
            if (!FilterReport(matchMode, pattern ? pattern : "", text)) continue;
        }
        if (!take(info)) return 0;
    }
    return 1;
}

int ZRK_ClsReportIndex::FilterReports(uint32_t reportsMode, int filterOn, uint32_t field, uint32_t matchMode,
                                      const char* pattern, ZRK_List<ZRK_ClsReportInfo*>* out)
{
    if (!out) return 0;
    // The output borrows the records. In SQL mode they last only until the database list is next
    // loaded or cleared, so a caller that keeps them longer needs CopyReports.
    return Select("FilterReports", reportsMode, filterOn, field, matchMode, pattern,
                  [out](ZRK_ClsReportInfo* info) { return out->AddItemToTail(info, info->GetReportId()); });
}

int ZRK_ClsReportIndex::CopyReports(uint32_t reportsMode, int filterOn, uint32_t field, uint32_t matchMode,
                                    const char* pattern, ZRK_List<ZRK_ClsReportInfo*>* out)
{
    if (!out) return 0;
    return Select("CopyReports", reportsMode, filterOn, field, matchMode, pattern, [out](ZRK_ClsReportInfo* info) {
        // Each match is cloned, so the output survives later loads and deletions; the caller has
        // to delete the copies. A copy that could not be listed is freed here.
        ZRK_ClsReportInfo* copy = info->Clone();
        if (!copy || !out->AddItemToTail(copy, copy->GetReportId())) {
            delete copy;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportIndex::CopyReports: Cannot copy report info - %lu",
                   static_cast<unsigned long>(info->GetReportId()));
            return 0;
        }
        return 1;
    });
}

int ZRK_ClsReportIndex::FillFilterValues(uint32_t reportsMode, uint32_t field, ZRK_ConfigObj* obj, int addAll)
{
    ZRK_List<ZRK_ClsReportInfo*>* list = nullptr;
    if (!obj || !SelectForFilter(reportsMode, &list)) return 0;
    obj->Clear();
    // Added before the loop so that it comes first. It counts all records, including those whose
    // text is empty and skipped below, so it can exceed the sum of the other counts.
    if (addAll) obj->AddField("Show All", list->Count(), 0);
    // Runs from the tail, so the values of the newest records come first. Hosts A, B, B from head
    // to tail give B with 2 and then A with 1.
    for (auto* item = list->GetTail(); item; item = item->GetPrev()) {
        const char* text = ZRK_ReportFilterText(item->GetValue(), field);
        if (!text) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportIndex::FillFilterValues: unsupported filter mode - %lu",
                   static_cast<unsigned long>(field));
            return 0;
        }
        if (!text[0]) continue;
        ZRK_Field* existing = nullptr;
        if (obj->GetFieldByName(text, &existing) && !existing->AsConfigObj()) {
            // Counted in place, so that each value keeps the position where
            // it was first met.
            uint32_t count = 0;
            existing->GetU32(&count);
            existing->SetValueU32(count + 1);
            continue;
        }
        if (!obj->AddField(text, uint32_t(1), 0)) {
            REPORT(ZRK_LEVEL_ERROR, "Cannot add filter value");
            return 0;
        }
    }
    return 1;
}

int ZRK_ClsReportIndex::LoadSqlReportIndex()
{
    // Cleared before anything can fail, so a disabled or unreachable database leaves an empty list
    // rather than old records.
    ClearSqlReportIndex();
    if (!m_userConfig || !m_userConfig->GetEnableOdbc()) return 0;
    ZRK_SqlManager manager(m_config, m_userConfig, m_params);
    char errText[ZRK_PATH_SIZE] = "";
    const char* user = m_userConfig->GetOdbcUser();
    const char* password = m_userConfig->GetOdbcPassword();
    // An empty user or password is passed as null, which keeps "not set" apart from a given value.
    if (!manager.Connect(m_userConfig->GetOdbcDataSource(), *user ? user : nullptr, *password ? password : nullptr,
                         errText, sizeof errText))
        return 0;
    ZRK_SqlReportList reports;
    // Every classification report, newest first: inserting each at the head
    // leaves the database list oldest first, as the local list runs.
    if (!reports.Load(&manager, ZRK_CLS_REPORT_TYPE, 0, 1)) return 0;
    // The records are copied one by one because the loaded list is local and ends with this call.
    for (auto* item = reports.GetHead(); item; item = item->GetNext())
        if (!AddSqlReportInfo(item->GetValue())) return 0;
    return 1;
}

// Turns one database row into a record of the same type as the local ones. Only the fields set
// below are filled; directory counts and the processed and excluded figures are not among them.
// Neither m_changes nor m_nextReportId moves, since database ids do not use up local ones.
int ZRK_ClsReportIndex::AddSqlReportInfo(ZRK_SqlReportInfo* record)
{
    auto* info = new (std::nothrow) ZRK_ClsReportInfo;
    if (!ZRK_IsCreated(info)) {
        delete info;
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportIndex::AddSqlReportInfo: Cannot create report info object");
        return 0;
    }
    info->SetReportId(record->GetReportId());
    info->SetReportStatus(record->GetReportStatus());
    char text[ZRK_DATE_SIZE];
    // One buffer serves both texts, so the date must be set on the record before the time is
    // written over it.
    WPQ_BuildDateString(record->GetDate(), 3, "/", text, sizeof text);
    info->SetDate(text);
    WPQ_BuildTimeString(record->GetTime(), text, sizeof text);
    info->SetTime(text);
    info->SetTotalFiles(record->GetTotalFiles());
    info->SetTotalSpace(record->GetTotalSpace());
    info->SetReportTitle(record->GetReportTitle());
    info->SetHostName(record->GetHostName());
    info->SetUserName(record->GetUserName());
    info->SetLabel(record->GetLabel());
    info->SetInputSignature(record->GetInputSignature());
    info->SetInputDescription(record->GetInputDescription());
    // Rows arriving as 9, 7, 4 end up as 4, 7, 9.
    if (!m_sqlReports.AddItemToHead(info, info->GetReportId())) {
        delete info;
        return 0;
    }
    return 1;
}

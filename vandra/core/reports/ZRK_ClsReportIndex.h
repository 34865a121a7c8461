#pragma once
// The catalogue of the reports a server keeps: the records of the report
// store (the local list, this list itself) and, filled on demand, the records
// of the ODBC report database (the database list).
//
// Reports mode: 0 the report store, 1 the report database. GetReportInfo and
// Serialize take the database list for every mode but 0; FilterReports,
// CopyReports, IsReportExists and FillFilterValues take it for mode 1 only,
// and reload it from the database first (0 when that fails).
//
// Ownership: the index owns the records of both lists. Lists handed out by
// FilterReports and FindReports point to these records and must not outlive
// them; CopyReports hands out clones that belong to the caller.
//
// Ids: the local list's item id is the record's ReportId; records are appended
// at the tail, oldest first. The next report id only ever grows: ClearAll and
// deleting the newest record keep it, and the index file stores it
// ("NextReportId"), so an id is never given twice by one store.
//
// File: "report_index.qzc" in the reports folder of the user configuration, a
// configuration-object file ("ClsReportIndex", one child per record named by
// its id) written atomically and sealed under ZRK_GetDck().
//
// Not copyable (the records would be shared). No lock: the report store
// serialises the calls on the server; clients use an index on one thread.
#include "ZRK_List.h"
#include "reports/ZRK_ClsReportInfo.h"

#include <cstdint>
#include <vector>

class WPQ_Config;
class ZRK_ClsConfigUser;
class ZRK_ClsCommand;
class ZRK_ClsReport;
class ZRK_ConfigObj;
class ZRK_SqlReportInfo;

#define ZRK_REPORT_INDEX_FILE "report_index.qzc"

enum : uint32_t {
    ZRK_REPORTS_MODE_STORE = 0,
    ZRK_REPORTS_MODE_SQL = 1,
};

// Filter fields of FilterReports, CopyReports and FillFilterValues.
enum : uint32_t {
    ZRK_REPORT_FILTER_LABEL = 0,
    ZRK_REPORT_FILTER_TITLE = 1,
    ZRK_REPORT_FILTER_HOST = 2,
    ZRK_REPORT_FILTER_DATE = 3,
    ZRK_REPORT_FILTER_INPUT = 4,
};

// Match modes; any other value matches as "contains".
enum : uint32_t {
    ZRK_REPORT_MATCH_CONTAINS = 0,
    ZRK_REPORT_MATCH_BEGINS = 1,
    ZRK_REPORT_MATCH_ENDS = 2,
    ZRK_REPORT_MATCH_EQUALS = 3,
};

class ZRK_ClsReportIndex : public ZRK_List<ZRK_ClsReportInfo*>
{
  public:
    // The three pointers are borrowed and may be null on a client (which only
    // deserialises); Load, Save and the database list need them.
    ZRK_ClsReportIndex(WPQ_Config* config = nullptr, ZRK_ClsConfigUser* userConfig = nullptr,
                       ZRK_ConfigObj* params = nullptr);
    ~ZRK_ClsReportIndex() override;
    ZRK_ClsReportIndex(const ZRK_ClsReportIndex&) = delete;
    ZRK_ClsReportIndex& operator=(const ZRK_ClsReportIndex&) = delete;

    // Replaces the local list with the index file. 1 when loaded or when there
    // is no file (empty index); 0 when the file cannot be read or is damaged
    // (the records read before the failure stay).
    int Load();
    // Writes the local list and the next report id atomically. 1 on success.
    int Save();
    // The tree that Save writes; with adding and leaving, the tree as it
    // will be once adding is listed and the records of the ids in leaving
    // are deleted. WriteFile writes such a tree to path (atomic, sealed under
    // ZRK_GetDck(); a level 5 message on failure).
    int BuildFileObject(ZRK_ConfigObj* obj, const ZRK_ClsReportInfo* adding = nullptr,
                        const std::vector<uint32_t>* leaving = nullptr);
    static int WriteFile(ZRK_ConfigObj* obj, const char* path);
    // One child per record of the selected list, named by its id. 0 when a
    // child cannot be made or the database cannot be read.
    int Serialize(uint32_t reportsMode, ZRK_ConfigObj* obj);
    // Replaces the local list with one record per child object of obj; the
    // next report id follows the records read (one above the highest, 0 when
    // none). 0 when a record cannot be made (the records before it stay).
    int Deserialize(ZRK_ConfigObj* obj);

    // Appends a record filled from a finished report under the next report id
    // and advances it; id receives the id. command may be null (CommandId
    // 0xFFFFFFFF). Neither saves the index nor touches the file. 0 when the
    // record cannot be made or the file name does not fit its field.
    int AddReport(ZRK_ClsCommand* command, ZRK_ClsReport* report, const char* fileName, uint32_t* id);
    // The same under an id the caller took with ReserveReportId (or found in a
    // report file's name); the next report id is raised above it.
    int AddReport(ZRK_ClsCommand* command, ZRK_ClsReport* report, const char* fileName, uint32_t id);
    // A new record filled from a finished report, owned by the caller; null
    // (level 5) when it cannot be made or the file name does not fit.
    static ZRK_ClsReportInfo* MakeRecord(ZRK_ClsCommand* command, ZRK_ClsReport* report, const char* fileName,
                                         uint32_t reportId);
    // Appends a record made by MakeRecord; the index owns it on 1.
    int AddRecord(ZRK_ClsReportInfo* info);
    // Hands out the next report id and advances it, so that a report can be
    // written under its final name before it is listed.
    uint32_t ReserveReportId() { return m_nextReportId++; }

    // The first record of the selected list with the id. 1 found, 0 not.
    int GetReportInfo(uint32_t reportsMode, uint32_t reportId, ZRK_ClsReportInfo** info);
    // Unlinks and deletes the first local record with the id. 1 deleted, 0 none.
    int DeleteReport(uint32_t reportId);
    // Appends the local records of the command (item id = report id); 1.
    int FindReports(uint32_t commandId, ZRK_List<ZRK_ClsReportInfo*>* out);
    // The newest local record (by the time of its run; of two at one time
    // the later listed) of the host and input signature: the last report of
    // the same inputs. 1 found, 0 not.
    int FindLastReport(const char* hostName, const char* inputSignature, ZRK_ClsReportInfo** info);
    // The first record whose date, time, host name, label and input signature
    // equal the texts exactly. 1 found (id written), 0 not found or failure.
    int IsReportExists(uint32_t reportsMode, const char* date, const char* time, const char* hostName,
                       const char* label, const char* inputSignature, uint32_t* id);
    // Appends the records that pass the filter (filterOn 0: every record),
    // pointing to the index's own records. 0 for an unsupported field code.
    int FilterReports(uint32_t reportsMode, int filterOn, uint32_t field, uint32_t matchMode, const char* pattern,
                      ZRK_List<ZRK_ClsReportInfo*>* out);
    // As FilterReports, appending clones that the caller owns.
    int CopyReports(uint32_t reportsMode, int filterOn, uint32_t field, uint32_t matchMode, const char* pattern,
                    ZRK_List<ZRK_ClsReportInfo*>* out);
    // Replaces obj's fields with the distinct non-empty values of the field,
    // newest record first, each with its count (and "Show All" first when
    // addAll is non-zero). 0 for an unsupported field code.
    int FillFilterValues(uint32_t reportsMode, uint32_t field, ZRK_ConfigObj* obj, int addAll);

    // Deletes the records of both lists; the next report id stays. 1.
    int ClearAll();
    uint32_t GetNextReportId() const { return m_nextReportId; }
    // Counts every change of the local list (adds, deletions, clears), so a
    // caller can tell whether a tree it built earlier still matches.
    uint64_t GetChangeCount() const { return m_changes; }
    // "<reports folder>/report_index.qzc"; 0 when there is no user
    // configuration or the path does not fit.
    int BuildIndexFileName(char* buffer, uint32_t size) const;

    ZRK_List<ZRK_ClsReportInfo*>* GetSqlReports() { return &m_sqlReports; }

  protected:
    // 1 when value matches pattern in the mode, case-insensitively (ASCII).
    static int FilterReport(uint32_t matchMode, const char* pattern, const char* value);
    int LoadSqlReportIndex();
    int ClearSqlReportIndex();
    int AddSqlReportInfo(ZRK_SqlReportInfo* record);

  private:
    // The list of a mode for GetReportInfo and Serialize (any non-zero mode is
    // the database) and for the filters (only mode 1 is).
    ZRK_List<ZRK_ClsReportInfo*>* ListOf(uint32_t reportsMode);
    int SelectForFilter(uint32_t reportsMode, ZRK_List<ZRK_ClsReportInfo*>** list);
    // Walks the selected records that pass the filter.
    template <class Take>
    int Select(const char* caller, uint32_t reportsMode, int filterOn, uint32_t field, uint32_t matchMode,
               const char* pattern, Take&& take);
    void RaiseNextReportId(uint32_t reportId);

    WPQ_Config* m_config;
    ZRK_ClsConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    uint32_t m_nextReportId = 0;
    uint64_t m_changes = 0;
    ZRK_List<ZRK_ClsReportInfo*> m_sqlReports;
};

// The text of a record's filter field; null for an unsupported code.
const char* ZRK_ReportFilterText(const ZRK_ClsReportInfo* info, uint32_t field);

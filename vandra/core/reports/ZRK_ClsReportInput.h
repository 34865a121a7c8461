#pragma once
// One scanned source of a host in a report view: its signature (the grouping
// key), description and title from its first report, its reports in view
// order and, after a users analysis, one owner list per report.
//
// Ownership: on the server the reports are the view's own records (borrowed);
// an input read by Deserialize owns the records it made (OwnsReports). The
// user lists are always owned (item id = their report id).
//
// Not copyable (the lists would be freed twice). No lock: used on the thread
// that uses its view.
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "ZRK_String.h"
#include "report/ZRK_UserList.h"
#include "reports/ZRK_ClsReportInfo.h"

#include <cstdint>

class ZRK_ClsReportManager;
class ZRK_ConfigObj;
class ZRK_SqlManager;

class ZRK_ClsReportInput : public ZRK_Object
{
  public:
    ZRK_ClsReportInput(const char* signature = "", const char* description = "", const char* title = "");
    ~ZRK_ClsReportInput() override;
    ZRK_ClsReportInput(const ZRK_ClsReportInput&) = delete;
    ZRK_ClsReportInput& operator=(const ZRK_ClsReportInput&) = delete;

    // Appends a borrowed record (item id = its ReportId); 1.
    int AddReport(ZRK_ClsReportInfo* info);
    // Replaces the user lists with one per report: mode 0 from the report files
    // of manager's store (the header is enough), mode 1 from the users table of
    // the report database through sql. A report without a valid list adds
    // none. 0 with a level 5 message when a report or table cannot be read,
    // the store or database is missing, or the mode is neither.
    int LoadUsers(ZRK_ClsReportManager* manager, ZRK_SqlManager* sql, uint32_t reportsMode);
    int ClearUsers();

    // The input object of the view payload. 0 with a level 5 message when a
    // section cannot be made or written ("Users" only after "Reports").
    int Serialize(ZRK_ConfigObj* obj);
    // Reads the keys present; the records and user lists read belong to the
    // input. 0 when one cannot be made or read.
    int Deserialize(ZRK_ConfigObj* obj);

    uint32_t GetInputId() const { return m_inputId; }
    void SetInputId(uint32_t id) { m_inputId = id; }
    const char* GetInputSignature() const { return m_signature; }
    const char* GetInputDescription() const { return m_description; }
    const char* GetReportTitle() const { return m_title; }
    ZRK_List<ZRK_ClsReportInfo*>* GetReports() { return &m_reports; }
    ZRK_List<ZRK_UserList*>* GetUsers() { return &m_users; }
    int OwnsReports() const { return m_ownsReports; }

  protected:
    int SerializeReports(ZRK_ConfigObj* obj);
    int SerializeUsers(ZRK_ConfigObj* obj);
    int DeserializeReports(ZRK_ConfigObj* obj);
    int DeserializeUsers(ZRK_ConfigObj* obj);

  private:
    int LoadUsersFromFiles(ZRK_ClsReportManager* manager);
    int LoadUsersFromDatabase(ZRK_SqlManager* sql);
    void ClearReports();

    uint32_t m_inputId = 0;
    char m_signature[ZRK_NAME_SIZE] = "";
    char m_description[ZRK_NAME_SIZE] = "";
    char m_title[ZRK_NAME_SIZE] = "";
    ZRK_List<ZRK_ClsReportInfo*> m_reports;
    ZRK_List<ZRK_UserList*> m_users;
    int m_ownsReports = 0;
};

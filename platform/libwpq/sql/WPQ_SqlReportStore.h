#pragma once
// Saves a classification report into the SQL report database and loads it
// back: the report row, its results tree as node rows, its directories as
// path rows, its file entries as file rows and its owners in its own users
// table. A save is one transaction: a failure rolls everything back, so the
// database never holds half a report.
//
// Texts of the file system go through WPQ_SqlText; every value is bound.
#include <atomic>
#include <cstdint>
#include <functional>

class WPQ_ReportTotals;
class ZRK_ClsReport;
class ZRK_UserList;
class ZRK_SqlManager;

class WPQ_SqlReportStore
{
  public:
    // Called now and then with the progress (0 to 100); returns 0 to stop.
    using Progress = std::function<int(uint32_t)>;

    explicit WPQ_SqlReportStore(ZRK_SqlManager* manager) : m_manager(manager) {}

    // Stores the report; levels limits the depth of the tree stored (0: all),
    // filesPerClass the file entries stored per class (0xFFFFFFFF: all). id
    // receives the report's database id. 1 on success; 0 with the reason in
    // the manager's GetLastError (nothing stored). A report whose identity
    // (type, host, label, input signature, moment of the run) is stored
    // already, also by a save at the same moment, is refused: 0 with
    // IsAlreadyStored, GetStoredId the stored one's id and the reason "This
    // report is already in the database.".
    int SaveReport(ZRK_ClsReport* report, uint32_t levels, uint32_t filesPerClass, uint32_t* id,
                   const Progress& progress = Progress());
    // Replaces the report's contents with the stored report id. 1 on success;
    // 0 with the report left empty and the reason in GetLastError.
    int LoadReport(uint32_t id, ZRK_ClsReport* report, const Progress& progress = Progress());
    // Replaces list's records with the owners of the stored report id (its
    // users table). 1 on success; 0 with the list empty and the reason in
    // GetLastError.
    int LoadUserList(uint32_t id, ZRK_UserList* list);

    // The figures of the newest classification report stored of host and
    // inputSignature (the last report of the same inputs): 1 with its
    // folders, files, processed and excluded files in totals; 0 when there
    // is none, or with the reason in GetLastError when the database cannot
    // be read.
    int FindLastReport(const char* host, const char* inputSignature, WPQ_ReportTotals* totals);

    // After a refused SaveReport: 1 when the report was stored already.
    int IsAlreadyStored() const { return m_alreadyStored; }
    uint32_t GetStoredId() const { return m_storedId; }

  private:
    // 1 (with its id) when the report's identity is stored.
    int FindStored(ZRK_ClsReport* report, uint32_t* id);

    ZRK_SqlManager* m_manager;
    int m_alreadyStored = 0;
    uint32_t m_storedId = 0xFFFFFFFF;
};

#pragma once
// The reports of the SQL report database, oldest first, as the report lists
// and the report index read them.
//
// Ownership: the list owns its records and deletes them with itself or on
// ClearAll. Not copyable (the records would be freed twice). One thread.
#include "ZRK_List.h"
#include "sql/ZRK_SqlReportInfo.h"

#include <cstdint>

class ZRK_SqlManager;

class ZRK_SqlReportList : public ZRK_List<ZRK_SqlReportInfo*>
{
  public:
    ZRK_SqlReportList() = default;
    ~ZRK_SqlReportList() override { ClearAll(); }
    ZRK_SqlReportList(const ZRK_SqlReportList&) = delete;
    ZRK_SqlReportList& operator=(const ZRK_SqlReportList&) = delete;

    // Replaces the list with the stored reports of the type (0: every type),
    // at most maxReports of them (0: all); newestFirst non-zero keeps the
    // newest ones and lists them first. Item ids are the report ids. 1 on
    // success; 0 with the list empty and the reason in the manager.
    int Load(ZRK_SqlManager* manager, uint32_t type, uint32_t maxReports, int newestFirst);
    void ClearAll();
};

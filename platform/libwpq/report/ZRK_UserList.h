#pragma once
// The owner totals of one report input: one ZRK_UserInfo per owner, named by
// the owner's name. The list owns the records; copies are deep.
#include "ZRK_List.h"
#include "report/ZRK_UserInfo.h"

class ZRK_UserList : public ZRK_List<ZRK_UserInfo*>
{
  public:
    ZRK_UserList() = default;
    ZRK_UserList(const ZRK_UserList& other);
    ZRK_UserList& operator=(const ZRK_UserList& other);
    ~ZRK_UserList() override;

    uint32_t GetReportId() const { return m_reportId; }
    void SetReportId(uint32_t id) { m_reportId = id; }
    int GetUserInfo(uint32_t id, ZRK_UserInfo** info) const { return GetItem(id, info); }
    int GetUserInfo(const char* name, ZRK_UserInfo** info) const { return GetItem(name, info); }
    int IsUserExists(const char* name) const { return name && GetListItem(name) ? 1 : 0; }

    // The record of that owner, made (with zero totals) when missing; null on no memory.
    ZRK_UserInfo* FindOrAdd(const char* name);
    int ClearAll();
    int SetContent(const ZRK_UserList* other);
    // A new copy owned by the caller, or null.
    ZRK_UserList* Clone() const;
    int IsValid() const { return m_valid == 1; }

    // "ReportId" and one child "User" per record.
    int Serialize(ZRK_ConfigObj* object) const;
    int Deserialize(ZRK_ConfigObj* object);

  private:
    uint32_t m_reportId = 0;
};

#pragma once
// The owners of the files of one report with their totals. Item names are the
// owners' names and item ids their user ids (file entries refer to them).
//
// Ownership: the list owns its records and deletes them with itself or on
// ClearAll. Not copyable (the records would be freed twice); Clone makes an
// independent copy. No lock.
#include "ZRK_List.h"
#include "ZRK_UserInfo.h"

#include <cstdint>

class ZRK_UserList : public ZRK_List<ZRK_UserInfo*>
{
  public:
    ZRK_UserList() : ZRK_List<ZRK_UserInfo*>(1) {}
    ~ZRK_UserList() override { ClearAll(); }
    ZRK_UserList(const ZRK_UserList&) = delete;
    ZRK_UserList& operator=(const ZRK_UserList&) = delete;

    uint32_t GetReportId() const { return m_reportId; }
    void SetReportId(uint32_t id) { m_reportId = id; }

    int GetUserInfo(uint32_t id, ZRK_UserInfo** user) const { return GetItem(id, user); }
    int GetUserInfo(const char* name, ZRK_UserInfo** user) const { return name ? GetItem(name, user) : 0; }
    int IsUserExists(const char* name) const { return name && GetListItem(name) ? 1 : 0; }

    // Appends a record of that name under the next item id (ids start at 1,
    // 0 meaning "no owner"); the record's user id is set to the item id.
    int AddUser(const char* name, ZRK_UserInfo** user);
    // Appends a record under a given item name (may be null) and item id, as a
    // loader restores it; the list owns the record only on success.
    int AttachUser(ZRK_UserInfo* user, const char* itemName, uint32_t itemId);

    void ClearAll();
    ZRK_UserList* Clone() const;
    int IsValid() const { return m_valid == 1; }

  private:
    uint32_t m_reportId = 0;
};

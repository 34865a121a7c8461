#pragma once
// The server's user accounts. Each item carries an account, is named by the
// account's name and has an item id (the account's user id as well). The
// list owns the accounts; copies are deep.
#include "ZRK_List.h"
#include "config/ZRK_WpqUser.h"

class ZRK_WpqUserList : public ZRK_List<ZRK_WpqUser*>
{
  public:
    ZRK_WpqUserList() : ZRK_List(1) {}
    ZRK_WpqUserList(const ZRK_WpqUserList& other);
    ZRK_WpqUserList& operator=(const ZRK_WpqUserList& other);
    ~ZRK_WpqUserList() override;

    int GetUser(uint32_t id, ZRK_WpqUser** user) const { return GetItem(id, user); }
    int GetUser(const char* name, ZRK_WpqUser** user) const { return GetItem(name, user); }
    int IsUserExists(const char* name) const { return name && GetListItem(name) ? 1 : 0; }

    // Appends a new account; 0 (and a level 4 report) for an empty or
    // too long name or one that an account already has.
    int AddUser(const char* name, const char* password, uint32_t permissions, ZRK_WpqUser** user);
    int DeleteUser(const char* name);
    int ClearAll();
    int SetContent(const ZRK_WpqUserList* other);

    // One child "User" per account (ZRK_WpqUser::Serialize, password enciphered).
    int Serialize(ZRK_ConfigObj* object) const;
    // The same without any password: what a client may see.
    int SerializePublic(ZRK_ConfigObj* object) const;
    // Replaces the accounts; on 0 the list is left empty.
    int Deserialize(ZRK_ConfigObj* object);
    // Prints the accounts (id, name, permissions; never a password) on standard output.
    void Show() const;

    uint32_t GetStamp() const { return m_stamp; }

  private:
    int Append(ZRK_WpqUser* user, uint32_t id);

    uint32_t m_stamp = 0; // grows with every change, so callers can tell that the accounts changed
};

#pragma once
// The network shares of the server, each item named with the share name and
// carrying the share id as its item id.
//
// Ownership: the list owns its shares; a copy is deep. No lock.
#include "ZRK_List.h"
#include "volumes/ZRK_NetShareInfo.h"

#include <cstdint>

class ZRK_ConfigObj;

class ZRK_NetShareList : public ZRK_List<ZRK_NetShareInfo*>
{
  public:
    ZRK_NetShareList() : ZRK_List<ZRK_NetShareInfo*>(1) {}
    ~ZRK_NetShareList() override;
    ZRK_NetShareList(const ZRK_NetShareList& source);
    ZRK_NetShareList& operator=(const ZRK_NetShareList& source);

    int GetShare(const char* name, ZRK_NetShareInfo** share) const { return name ? GetItem(name, share) : 0; }
    int GetShare(uint32_t id, ZRK_NetShareInfo** share) const { return GetItem(id, share); }
    int IsShareExists(const char* name) const { return name && GetListItem(name) ? 1 : 0; }

    // Adds a copy of share with the next share id (written to *id when not
    // null). 0 for an empty or already listed share name, or no memory.
    int AddShare(const ZRK_NetShareInfo& share, uint32_t* id);
    void ClearAll();

    // Sets the status of every share.
    void SetSharesStatus(uint32_t status);
    uint32_t GetAutoConnectShareCount() const;
    // For every share that came without its password but with the mark that
    // it has one, takes the password of the share of that name in old.
    void KeepSecretsFrom(const ZRK_NetShareList& old);

    // withSecrets as for ZRK_NetShareInfo::Serialize; the shares are children
    // "NetShare". Deserialize replaces the list; 0 on a bad share.
    int Serialize(ZRK_ConfigObj* obj, int withSecrets = 1) const;
    int Deserialize(ZRK_ConfigObj* obj);

  private:
    int CopyItemsOf(const ZRK_NetShareList& source);
};

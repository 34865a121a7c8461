#pragma once
// One network server of a batch command and the shares of it to classify; the
// share items are named by the share names and carry ids from the list.
//
// Ownership: the host owns its share list. Copies are deep.
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_BatchHost : public ZRK_Object
{
  public:
    explicit ZRK_BatchHost(const char* hostName = nullptr, uint32_t hostId = 0xFFFFFFFF);
    ZRK_BatchHost(const ZRK_BatchHost& other) = default;
    ZRK_BatchHost& operator=(const ZRK_BatchHost& other) = default;
    ~ZRK_BatchHost() override = default;

    uint32_t GetHostId() const { return m_hostId; }
    void SetHostId(uint32_t id) { m_hostId = id; }
    const char* GetHostName() const { return m_hostName; }
    void SetHostName(const char* name) { ZRK_SetText(m_hostName, name); }
    ZRK_List<uint32_t>* GetShareList() { return &m_shares; }
    const ZRK_List<uint32_t>* GetShareList() const { return &m_shares; }

    // Appends a share; 0 for a null or empty name. A share already listed is
    // kept once (1, nothing added).
    int AddShare(const char* shareName);

    int Serialize(ZRK_ConfigObj* obj) const;
    // All or nothing: on 0 (no host name, an unreadable share) the host is unchanged.
    int Deserialize(ZRK_ConfigObj* obj);

  private:
    uint32_t m_hostId;
    char m_hostName[ZRK_NAME_SIZE] = {};
    ZRK_List<uint32_t> m_shares;
};

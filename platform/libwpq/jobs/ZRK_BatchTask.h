#pragma once
// One task of a batch run: one classification command over one server's shares
// (all of them, or one share), with the ids of the run that carries it out.
//
// Ownership: the task owns its share list. Copies are deep.
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_BatchTask : public ZRK_Object
{
  public:
    // A pending task (status 14) without run task or report (0xFFFFFFFF each).
    ZRK_BatchTask() = default;
    ZRK_BatchTask(const ZRK_BatchTask& other) = default;
    ZRK_BatchTask& operator=(const ZRK_BatchTask& other) = default;
    ~ZRK_BatchTask() override = default;

    uint32_t GetBatchTaskId() const { return m_batchTaskId; }
    void SetBatchTaskId(uint32_t id) { m_batchTaskId = id; }
    uint32_t GetProcessTaskId() const { return m_processTaskId; }
    void SetProcessTaskId(uint32_t id) { m_processTaskId = id; }
    uint32_t GetProcessStatus() const { return m_processStatus; }
    void SetProcessStatus(uint32_t status) { m_processStatus = status; }
    uint32_t GetBatchCommandId() const { return m_batchCommandId; }
    void SetBatchCommandId(uint32_t id) { m_batchCommandId = id; }
    uint32_t GetProcessCommandId() const { return m_processCommandId; }
    void SetProcessCommandId(uint32_t id) { m_processCommandId = id; }
    uint32_t GetReportId() const { return m_reportId; }
    void SetReportId(uint32_t id) { m_reportId = id; }
    uint32_t GetParentCommandId() const { return m_parentCommandId; }
    void SetParentCommandId(uint32_t id) { m_parentCommandId = id; }
    const char* GetParentCommandName() const { return m_parentCommandName; }
    void SetParentCommandName(const char* name) { ZRK_SetText(m_parentCommandName, name); }
    uint32_t GetHostId() const { return m_hostId; }
    void SetHostId(uint32_t id) { m_hostId = id; }
    const char* GetHostName() const { return m_hostName; }
    void SetHostName(const char* name) { ZRK_SetText(m_hostName, name); }
    ZRK_List<uint32_t>* GetShareList() { return &m_shares; }
    const ZRK_List<uint32_t>* GetShareList() const { return &m_shares; }
    uint32_t GetShareCount() const { return m_shareCount; }
    void SetShareCount(uint32_t count) { m_shareCount = count; }

    // 1 for a final status: 0, 1, 17, 22 or 24.
    int IsCompleted() const;
    // 1 for the statuses that count as success: 1 and 22.
    static int IsSuccessStatus(uint32_t status);

    // Appends a share; the share's item id goes to id (may be null). 0 for a
    // null or empty name. The share count follows the list.
    int AddShare(const char* shareName, uint32_t* id);

    // withShares 0 leaves the share names out (a status summary).
    int Serialize(ZRK_ConfigObj* obj, int withShares) const;
    // All or nothing: on 0 the task is unchanged.
    int Deserialize(ZRK_ConfigObj* obj);

  private:
    uint32_t m_batchTaskId = 0xFFFFFFFF;
    uint32_t m_processTaskId = 0xFFFFFFFF;
    uint32_t m_processStatus = ZRK_STATUS_PENDING;
    uint32_t m_batchCommandId = 0xFFFFFFFF;
    uint32_t m_processCommandId = 0xFFFFFFFF;
    uint32_t m_reportId = 0xFFFFFFFF;
    uint32_t m_parentCommandId = 0xFFFFFFFF;
    char m_parentCommandName[ZRK_NAME_SIZE] = {};
    uint32_t m_hostId = 0xFFFFFFFF;
    char m_hostName[ZRK_NAME_SIZE] = {};
    ZRK_List<uint32_t> m_shares;
    uint32_t m_shareCount = 0;
};

#pragma once
// The error log of one run: the operations of a classification or file action
// that failed, in the order they failed, each with its local date and time.
//
// The log keeps the first maximum operations; later ones are counted (see
// GetDroppedCount) but not kept, so a run that fails everywhere cannot exhaust
// memory. Every operation takes the log's mutex: the scanner and action
// threads of a run add to it while clients read it. GetOperationList is for
// the owner's single-threaded use. Not copyable.
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "ZRK_Mutex.h"
#include "ZRK_Object.h"
#include "run/ZRK_ProcessOp.h"

#include <cstdint>

// The failed operations a file operation (copy, delete, a report's file
// action) keeps in its log; the rest are counted.
constexpr uint32_t ZRK_FILE_OP_LOG_MAXIMUM = 100000;

class ZRK_ProcessLog : public ZRK_Object
{
  public:
    explicit ZRK_ProcessLog(uint32_t maximum);
    ~ZRK_ProcessLog() override;
    ZRK_ProcessLog(const ZRK_ProcessLog&) = delete;
    ZRK_ProcessLog& operator=(const ZRK_ProcessLog&) = delete;

    ZRK_List<ZRK_ProcessOp*>* GetOperationList() { return &m_operations; }
    uint32_t GetMaxOperation();
    void SetMaxOperation(uint32_t maximum);
    // Each kept operation is one error.
    uint32_t GetErrorCount();
    // Operations that failed after the log was full.
    uint32_t GetDroppedCount();

    // Logs a failed operation stamped with the current local date and time;
    // mask non-zero hides the letters of the name (see ZRK_ProcessOp::SetName).
    // 0 when the log is full (the operation is counted as dropped).
    int AddOperation(const char* name, const char* description, int mask = 0);
    int Clear();

    int Serialize(ZRK_ConfigObj* obj);
    // Replaces the log's operations with those of obj; all or nothing.
    int Deserialize(ZRK_ConfigObj* obj);
    // One line per operation: date, time, name, " - " and the description.
    int SaveTextReport(const char* file, uint32_t* err = nullptr);

  private:
    void DeleteAll() ZRK_REQUIRES(m_mutex);
    int Append(const char* date, const char* time, const char* name, const char* description, int mask)
        ZRK_REQUIRES(m_mutex);

    ZRK_Mutex m_mutex;
    ZRK_List<ZRK_ProcessOp*> m_operations ZRK_GUARDED_BY(m_mutex);
    uint32_t m_maxOperations ZRK_GUARDED_BY(m_mutex);
    uint32_t m_dropped ZRK_GUARDED_BY(m_mutex) = 0;
};

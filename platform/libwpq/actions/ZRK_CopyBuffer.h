#pragma once
// One chunk of a file being copied: its data buffer, how much of it is used,
// where it belongs in the destination and which task it serves.
//
// Ownership: the buffer owns its data (allocated by the constructor, freed
// with it); the task and the two destination files are borrowed. Copies are
// deep: a copy gets its own data buffer with the same bytes (a shared buffer
// would be freed twice). No lock: a buffer passes between threads through
// queues.
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_File;
class ZRK_FileTask;

class ZRK_CopyBuffer : public ZRK_Object
{
  public:
    // Valid only when the data buffer of length bytes could be allocated.
    explicit ZRK_CopyBuffer(uint32_t length);
    ZRK_CopyBuffer(const ZRK_CopyBuffer& other);
    ZRK_CopyBuffer& operator=(const ZRK_CopyBuffer& other);
    ~ZRK_CopyBuffer() override;

    uint32_t GetCommand() const { return m_command; }
    void SetCommand(uint32_t command) { m_command = command; }
    void* GetDataBuffer() const { return m_data; }
    uint32_t GetBufferLength() const { return m_bufferLength; }
    // Reallocates the data buffer (its bytes are not kept); 0 when that fails.
    int SetBufferLength(uint32_t length);
    uint32_t GetActiveLength() const { return m_activeLength; }
    // At most the buffer length; a longer length is refused (0).
    int SetActiveLength(uint32_t length);
    int IsFirstBuffer() const { return m_firstBuffer; }
    void SetFirstBuffer(int first) { m_firstBuffer = first; }
    int IsLastBuffer() const { return m_lastBuffer; }
    void SetLastBuffer(int last) { m_lastBuffer = last; }
    int IsFirstTask() const { return m_firstTask; }
    void SetFirstTask(int first) { m_firstTask = first; }
    int IsLastTask() const { return m_lastTask; }
    void SetLastTask(int last) { m_lastTask = last; }
    uint32_t GetTaskId() const { return m_taskId; }
    void SetTaskId(uint32_t id) { m_taskId = id; }
    ZRK_FileTask* GetTask() const { return m_task; }
    void SetTask(ZRK_FileTask* task) { m_task = task; }
    const char* GetDestFileName() const { return m_destFileName; }
    // The whole path must fit with its terminator; a longer one is refused (0).
    int SetDestFileName(const char* path) { return ZRK_SetPath(m_destFileName, path); }
    ZRK_File* GetBufferedDestFile() const { return m_bufferedDestFile; }
    void SetBufferedDestFile(ZRK_File* file) { m_bufferedDestFile = file; }
    ZRK_File* GetNonBufferedDestFile() const { return m_nonBufferedDestFile; }
    void SetNonBufferedDestFile(ZRK_File* file) { m_nonBufferedDestFile = file; }
    uint64_t GetFilePos() const { return m_filePos; }
    void SetFilePos(uint64_t pos) { m_filePos = pos; }

  private:
    void CopyFrom(const ZRK_CopyBuffer& other);

    uint32_t m_command = 0;
    uint32_t m_reserved = 0;
    uint64_t m_reserved64 = 0;
    void* m_data = nullptr;
    uint32_t m_bufferLength = 0;
    uint32_t m_activeLength = 0;
    int m_firstBuffer = 0;
    int m_lastBuffer = 0;
    int m_firstTask = 0;
    int m_lastTask = 0;
    uint32_t m_taskId = 0;
    ZRK_FileTask* m_task = nullptr;
    char m_destFileName[ZRK_PATH_SIZE] = "";
    ZRK_File* m_bufferedDestFile = nullptr;
    ZRK_File* m_nonBufferedDestFile = nullptr;
    uint64_t m_filePos = 0;
};

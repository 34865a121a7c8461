#pragma once
// One unit of work of the scanning and classifying pipeline: the file being
// processed (and optionally a reference file it is compared with) plus what
// the workers compute on the way.
//
// A task has no lock: it passes between threads through the pipeline's queues,
// whose hand-over orders the accesses. Path setters refuse a text that does
// not fit (the field becomes empty and 0 is returned): a cut path names another
// file. Name and text setters cut to the buffer.
#include "ZRK_Object.h"
#include "ZRK_ProcessStatus.h"
#include "report/WPQ_FileRecords.h"

#include <cstdint>

enum : uint32_t {
    ZRK_FILE_TASK_CANCEL = 0,
    ZRK_FILE_TASK_SCAN = 1,
    ZRK_FILE_TASK_CRC = 2,
    ZRK_FILE_TASK_SIG = 3,
    ZRK_FILE_TASK_DIR = 6,
};

class ZRK_FileTask : public ZRK_Object
{
  public:
    explicit ZRK_FileTask(uint32_t type = ZRK_FILE_TASK_SCAN);
    ZRK_FileTask(const ZRK_FileTask&) = default;
    ZRK_FileTask& operator=(const ZRK_FileTask&) = default;

    // Prepares the task for reuse; keeps id, worker id, worker task id and session id.
    void Reset(uint32_t type);
    // Clears one file-information block (of this task or any other).
    static void ResetFileInfo(tagWPQ_FILE_INFO* info);
    // Fills the extension (text after the last '.' of the file name, not for
    // names that only start with a dot); empty when there is none or it does not fit.
    void ExtractFileExtension();

    const char* GetTaskDescr() const;

    tagWPQ_FILE_INFO* GetFileInfo() { return &m_fileInfo; }
    tagWPQ_FILE_INFO* GetRefFileInfo() { return &m_refFileInfo; }

    const char* GetFullName() const { return m_fileInfo.fullName; }
    int SetFullName(const char* name);
    const char* GetFileName() const { return m_fileInfo.fileName; }
    int SetFileName(const char* name);
    const char* GetDirName() const { return m_fileInfo.dirName; }
    int SetDirName(const char* name);
    const char* GetFileExt() const { return m_fileInfo.fileExt; }
    int SetFileExt(const char* ext);
    const unsigned char* GetSignature() const { return m_fileInfo.signature; }
    uint32_t GetSigLength() const { return m_fileInfo.sigLength; }
    // Copies length bytes (at most 260; longer signatures are refused with 0).
    int SetSignature(const unsigned char* bytes, uint32_t length) { return CopySignature(&m_fileInfo, bytes, length); }
    const unsigned char* GetRefSignature() const { return m_refFileInfo.signature; }
    uint32_t GetRefSigLength() const { return m_refFileInfo.sigLength; }
    int SetRefSignature(const unsigned char* bytes, uint32_t length)
    {
        return CopySignature(&m_refFileInfo, bytes, length);
    }
    uint64_t GetSize() const { return m_fileInfo.size; }
    void SetSize(uint64_t size) { m_fileInfo.size = size; }
    tagZRK_FILE_DATE* GetFileDate() { return &m_fileInfo.fileDate; }
    void SetFileDate(const tagZRK_FILE_DATE* date) { m_fileInfo.fileDate = *date; }
    void SetFileDate(uint64_t creation, uint64_t modification, uint64_t access)
    {
        m_fileInfo.fileDate = {creation, modification, access};
    }
    void SetModificationDate(uint64_t modification) { m_fileInfo.fileDate.modificationTime = modification; }

    uint32_t GetDirAttributes() const { return m_dirAttributes; }
    void SetDirAttributes(uint32_t value) { m_dirAttributes = value; }
    tagZRK_FILE_DATE* GetDirDate() { return &m_dirDate; }
    void SetDirDate(const tagZRK_FILE_DATE* date) { m_dirDate = *date; }
    uint32_t GetStatus() const { return m_status; }
    void SetStatus(uint32_t value) { m_status = value; }
    uint32_t GetStatusCode() const { return m_statusCode; }
    void SetStatusCode(uint32_t value) { m_statusCode = value; }
    uint32_t GetTaskType() const { return m_taskType; }
    void SetTaskType(uint32_t value) { m_taskType = value; }
    uint32_t GetScanMode() const { return m_scanMode; }
    void SetScanMode(uint32_t value) { m_scanMode = value; }
    uint32_t GetCrc() const { return m_crc; }
    void SetCrc(uint32_t value) { m_crc = value; }
    uint32_t GetId() const { return m_id; }
    void SetId(uint32_t value) { m_id = value; }
    uint32_t GetWorkerId() const { return m_workerId; }
    void SetWorkerId(uint32_t value) { m_workerId = value; }
    uint32_t GetWorkerTaskId() const { return m_workerTaskId; }
    void SetWorkerTaskId(uint32_t value) { m_workerTaskId = value; }
    uint32_t GetSessionId() const { return m_sessionId; }
    void SetSessionId(uint32_t value) { m_sessionId = value; }
    uint32_t GetAttributes() const { return m_attributes; }
    void SetAttributes(uint32_t value) { m_attributes = value; }
    uint32_t GetHardLinks() const { return m_hardLinks; }
    void SetHardLinks(uint32_t value) { m_hardLinks = value; }
    int IsLastFileInDirectory() const { return m_lastFileInDirectory; }
    void SetLastFileInDirectory(int value) { m_lastFileInDirectory = value; }
    int IsLinkFile() const { return m_linkFile; }
    void SetLinkFile(int value) { m_linkFile = value; }
    int IsCompressedFile() const { return m_compressedFile; }
    void SetCompressedFile(int value) { m_compressedFile = value; }
    uint32_t GetMatchCount() const { return m_matchCount; }
    void SetMatchCount(uint32_t value) { m_matchCount = value; }
    void AddMatch() { ++m_matchCount; }
    uint64_t GetSizeOnDisk() const { return m_sizeOnDisk; }
    void SetSizeOnDisk(uint64_t value) { m_sizeOnDisk = value; }
    void* GetUserData() const { return m_userData; }
    void SetUserData(void* value) { m_userData = value; }
    const char* GetScanRoot() const { return m_scanRoot; }
    int SetScanRoot(const char* path);
    int IsDirectScan() const { return m_directScan; }
    void SetDirectScan(int value) { m_directScan = value; }
    const char* GetDestFileName() const { return m_destFileName; }
    int SetDestFileName(const char* path);
    const char* GetSourceSignature() const { return m_sourceSignature; }
    int SetSourceSignature(const char* text);
    int IsDestError() const { return m_destError; }
    void SetDestError(int value) { m_destError = value; }
    const char* GetErrorObjectName() const { return m_errorObjectName; }
    int SetErrorObjectName(const char* path);
    const char* GetErrorDescription() const { return m_errorDescription; }
    int SetErrorDescription(const char* text);
    const char* GetUserName() const { return m_userName; }
    int SetUserName(const char* name);
    const char* GetDirUserName() const { return m_dirUserName; }
    int SetDirUserName(const char* name);
    uint32_t GetActionId() const { return m_actionId; }
    void SetActionId(uint32_t value) { m_actionId = value; }

  private:
    static int CopySignature(tagWPQ_FILE_INFO* info, const unsigned char* bytes, uint32_t length);

    tagWPQ_FILE_INFO m_fileInfo;
    tagWPQ_FILE_INFO m_refFileInfo;
    uint32_t m_dirAttributes = 0;
    tagZRK_FILE_DATE m_dirDate{};
    uint32_t m_status = ZRK_STATUS_IDLE;
    uint32_t m_statusCode = 1;
    uint32_t m_taskType = ZRK_FILE_TASK_SCAN;
    uint32_t m_scanMode = 0;
    uint32_t m_crc = 0;
    uint32_t m_id = 0;
    uint32_t m_workerId = 0;
    uint32_t m_workerTaskId = 0;
    uint32_t m_sessionId = 0;
    uint32_t m_attributes = 0;
    uint32_t m_hardLinks = 1;
    int m_lastFileInDirectory = 0;
    int m_linkFile = 0;
    int m_compressedFile = 0;
    uint32_t m_matchCount = 0;
    uint64_t m_sizeOnDisk = 0;
    void* m_userData = nullptr;
    char m_scanRoot[4096];
    int m_directScan = 0;
    char m_destFileName[4096];
    char m_sourceSignature[260];
    int m_destError = 0;
    char m_errorObjectName[4096];
    char m_errorDescription[260];
    char m_userName[260];
    char m_dirUserName[260];
    uint32_t m_actionId = 0xFFFFFFFF;
};

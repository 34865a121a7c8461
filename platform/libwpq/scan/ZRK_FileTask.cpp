/*
 * Keeps one reusable record of file work: it resets the fields, names the task type and fills the
 * fixed text and signature buffers. The constructor runs through Reset, so new and reused tasks
 * begin alike apart from their ids. ExtractFileExtension reads the stored file name, so that name
 * must be set first.
 */
#include "scan/ZRK_FileTask.h"

#include "ZRK_String.h"

#include <cstring>

ZRK_FileTask::ZRK_FileTask(uint32_t type)
{
    Reset(type);
    m_id = m_workerId = m_workerTaskId = m_sessionId = 0;
    m_valid = 1;
}

void ZRK_FileTask::ResetFileInfo(tagWPQ_FILE_INFO* info)
{
    // Only the first byte of each buffer is cleared; older bytes stay behind it, so signature
    // readers must go by sigLength.
    info->fullName[0] = 0;
    info->fileName[0] = 0;
    info->dirName[0] = 0;
    info->fileExt[0] = 0;
    info->signature[0] = 0;
    info->sigLength = 0;
    info->flags = 0;
    info->size = 0;
    info->fileDate = {};
}

void ZRK_FileTask::Reset(uint32_t type)
{
    m_taskType = type;
    m_status = ZRK_STATUS_IDLE;
    m_statusCode = 1;
    m_hardLinks = 1;
    m_actionId = 0xFFFFFFFF;
    m_scanMode = m_matchCount = m_crc = m_attributes = m_dirAttributes = 0;
    m_sizeOnDisk = 0;
    m_lastFileInDirectory = m_linkFile = m_compressedFile = m_directScan = m_destError = 0;
    // The pointer is dropped, not freed; whoever attached it must still release it.
    m_userData = nullptr;
    m_scanRoot[0] = m_destFileName[0] = m_sourceSignature[0] = m_errorObjectName[0] = 0;
    m_errorDescription[0] = m_userName[0] = m_dirUserName[0] = 0;
    ResetFileInfo(&m_fileInfo);
    ResetFileInfo(&m_refFileInfo);
    m_dirDate = {};
}

const char* ZRK_FileTask::GetTaskDescr() const
{
    switch (m_taskType) {
    case ZRK_FILE_TASK_CANCEL: return "CANCEL";
    case ZRK_FILE_TASK_SCAN: return "SCAN";
    case ZRK_FILE_TASK_CRC: return "CRC";
    case ZRK_FILE_TASK_SIG: return "SIG";
    case ZRK_FILE_TASK_DIR: return "DIR";
    default: return "ERR";
    }
}

void ZRK_FileTask::ExtractFileExtension()
{
    const char* dot = strrchr(m_fileInfo.fileName, '.');
    m_fileInfo.fileExt[0] = 0;
    // A name such as ".profile" keeps an empty extension, while "a.tar.gz" gives "gz".
    if (!dot || dot == m_fileInfo.fileName) return;
    ZRK_SetPath(m_fileInfo.fileExt, dot + 1);
}

int ZRK_FileTask::CopySignature(tagWPQ_FILE_INFO* info, const unsigned char* bytes, uint32_t length)
{
    // A refusal leaves the previous signature and length in place. Length 0 is accepted even with
    // null bytes and empties the signature.
    if (length > WPQ_SIGNATURE_SIZE || (length && !bytes)) return 0;
    info->sigLength = length;
    if (length) memcpy(info->signature, bytes, length);
    return 1;
}

int ZRK_FileTask::SetFullName(const char* name)
{
    return ZRK_SetPath(m_fileInfo.fullName, name);
}
// The extension is not updated here; call ExtractFileExtension afterwards.
int ZRK_FileTask::SetFileName(const char* name)
{
    return ZRK_SetPath(m_fileInfo.fileName, name);
}
int ZRK_FileTask::SetDirName(const char* name)
{
    return ZRK_SetPath(m_fileInfo.dirName, name);
}
int ZRK_FileTask::SetFileExt(const char* ext)
{
    return ZRK_SetPath(m_fileInfo.fileExt, ext);
}
int ZRK_FileTask::SetScanRoot(const char* path)
{
    return ZRK_SetPath(m_scanRoot, path);
}
int ZRK_FileTask::SetDestFileName(const char* path)
{
    return ZRK_SetPath(m_destFileName, path);
}
int ZRK_FileTask::SetSourceSignature(const char* text)
{
    return ZRK_SetText(m_sourceSignature, text);
}
int ZRK_FileTask::SetErrorObjectName(const char* path)
{
    return ZRK_SetPath(m_errorObjectName, path);
}
// Changes neither m_status nor m_statusCode; callers set those separately.
int ZRK_FileTask::SetErrorDescription(const char* text)
{
    return ZRK_SetText(m_errorDescription, text);
}
int ZRK_FileTask::SetUserName(const char* name)
{
    return ZRK_SetText(m_userName, name);
}
int ZRK_FileTask::SetDirUserName(const char* name)
{
    return ZRK_SetText(m_dirUserName, name);
}

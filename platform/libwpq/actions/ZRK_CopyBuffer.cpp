/*
 * Manages the memory of one copy chunk so that copies are deep. Construction, copying and resizing
 * all go through SetBufferLength, which replaces the block and sets the active length to 0;
 * CopyFrom therefore puts in the bytes and the active length afterwards.
 */
#include "actions/ZRK_CopyBuffer.h"

#include <cstdlib>
#include <cstring>

ZRK_CopyBuffer::ZRK_CopyBuffer(uint32_t length)
{
    m_valid = SetBufferLength(length) ? 1 : 0;
}

ZRK_CopyBuffer::ZRK_CopyBuffer(const ZRK_CopyBuffer& other) : ZRK_Object(other)
{
    CopyFrom(other);
}

ZRK_CopyBuffer& ZRK_CopyBuffer::operator=(const ZRK_CopyBuffer& other)
{
    // Without this test SetBufferLength would free the very bytes that are about to be copied.
    if (this != &other) {
        ZRK_Object::operator=(other);
        CopyFrom(other);
    }
    return *this;
}

ZRK_CopyBuffer::~ZRK_CopyBuffer()
{
    free(m_data);
}

void ZRK_CopyBuffer::CopyFrom(const ZRK_CopyBuffer& other)
{
    if (!SetBufferLength(other.m_bufferLength)) {
        m_valid = 0;
        return;
    }
    if (other.m_data && other.m_activeLength) memcpy(m_data, other.m_data, other.m_activeLength);
    m_command = other.m_command;
    m_reserved = other.m_reserved;
    m_reserved64 = other.m_reserved64;
    m_activeLength = other.m_activeLength;
    m_firstBuffer = other.m_firstBuffer;
    m_lastBuffer = other.m_lastBuffer;
    m_firstTask = other.m_firstTask;
    m_lastTask = other.m_lastTask;
    m_taskId = other.m_taskId;
    m_task = other.m_task;
    memcpy(m_destFileName, other.m_destFileName, sizeof m_destFileName);
    m_bufferedDestFile = other.m_bufferedDestFile;
    m_nonBufferedDestFile = other.m_nonBufferedDestFile;
    m_filePos = other.m_filePos;
}

int ZRK_CopyBuffer::SetBufferLength(uint32_t length)
{
    // The new block is obtained before the old one is freed, so a failed allocation leaves data
    // and lengths as they were. Length 0 succeeds with a null block.
    void* data = length ? malloc(length) : nullptr;
    if (length && !data) return 0;
    free(m_data);
    m_data = data;
    m_bufferLength = length;
    m_activeLength = 0;
    return 1;
}

int ZRK_CopyBuffer::SetActiveLength(uint32_t length)
{
    if (length > m_bufferLength) return 0;
    m_activeLength = length;
    return 1;
}

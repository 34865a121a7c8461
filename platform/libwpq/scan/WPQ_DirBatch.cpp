/*
 * Copies a directory's path, entries and names into buffers the batch owns, then points the copied
 * records at them. Assign clears first, so refilling a batch closes the descriptor it held before.
 */
#include "scan/WPQ_DirBatch.h"

#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

int WPQ_DirBatch::Assign(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count, bool keepDir)
{
    Clear();
    try {
        m_path.assign(dir.path, dir.pathLength);
        size_t bytes = 0;
        // One extra byte per name for its terminator: names of 3 and 5 bytes take 10.
        for (uint32_t i = 0; i < count; ++i)
            bytes += entries[i].nameLength + 1;
        m_names.resize(bytes);
        m_entries.assign(entries, entries + count);
    } catch (const std::bad_alloc&) {
        m_entries.clear();
        return 0;
    }
    // Names are packed first and pointed at afterwards: the buffer no longer moves.
    char* text = m_names.data();
    for (WPQ_ScanEntry& e : m_entries) {
        memcpy(text, e.name, e.nameLength);
        text[e.nameLength] = 0;
        e.name = text;
        text += e.nameLength + 1;
    }
    // The plain copy still carries the source's path and descriptor; the batch's own replace both
    // below.
    m_dir = dir;
    m_dir.path = m_path.c_str();
    m_dirFd.Reset(keepDir && dir.fd >= 0 ? fcntl(dir.fd, F_DUPFD_CLOEXEC, 0) : -1);
    m_dir.fd = m_dirFd.Get();
    return 1;
}

void WPQ_DirBatch::Clear()
{
    m_dirFd.Reset();
    m_dir.fd = -1;
    m_entries.clear();
}

/*
 * Serves blocks by advancing through the current page and gives memory back only by whole pages.
 * AllocBuffer starts a page itself when none is current, so requests work without a prior Init.
 */
#include "ZRK_MemPool1.h"

#include "ZRK_Report.h"

ZRK_MemPool1::~ZRK_MemPool1()
{
    ClearAll();
}

int ZRK_MemPool1::AddPage()
{
    auto* page = ListPage(m_pages, NewPage(m_pages, kHeapPages, m_chunks));
    if (!page) return 0;
    m_current = page;
    return 1;
}

unsigned char* ZRK_MemPool1::AllocBuffer(uint32_t length)
{
    if (length > kPageData) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_MemPool1: Unsupported buffer length - %ld",
                                                  static_cast<long>(length));
        return nullptr;
    }
    // Steps of 8 keep freeBytes a multiple of 8, so a length that fits still fits once padded: 13
    // bytes take 16.
    if ((!m_current || m_current->freeBytes < length) && !AddPage()) return nullptr;
    m_allocatedLength += length;
    return TakeSpan(m_current, length);
}

int ZRK_MemPool1::ReleaseBuffer(void*)
{
    return 0;
}

int ZRK_MemPool1::ClearAll()
{
    FreePages(m_pages, m_chunks);
    m_current = nullptr;
    m_allocatedLength = 0;
    return 1;
}

int ZRK_MemPool1::Reset()
{
    // The first page is a heap page: the pool keeps it for the next blocks.
    m_current = KeepFirstPage(m_pages, m_chunks);
    m_allocatedLength = 0;
    return 1;
}

int ZRK_MemPool1::Init()
{
    ClearAll();
    return AddPage();
}

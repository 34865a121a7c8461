#include "ZRK_MemPool1.h"

#include "ZRK_Heap.h"
#include "ZRK_Report.h"

#include <algorithm>
#include <cinttypes>

ZRK_MemPool1::~ZRK_MemPool1()
{
    ClearAll();
}

int ZRK_MemPool1::AddPage()
{
    auto* page = static_cast<tagZRK_QUIL_MEM_PAGE*>(ZRK_HeapAlloc(sizeof(tagZRK_QUIL_MEM_PAGE)));
    uint32_t id = 0;
    if (page && !m_pages.AddItemToTail(page, &id)) {
        ZRK_HeapFree(page);
        page = nullptr;
    }
    if (!page) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot alloc %ld bytes of memory",
                                                  static_cast<long>(sizeof(tagZRK_QUIL_MEM_PAGE)));
        return 0;
    }
    page->pageId = id;
    page->usedBytes = 0;
    page->freeBytes = kPageData;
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
    if ((!m_current || m_current->freeBytes < length) && !AddPage()) return nullptr;
    unsigned char* block = m_current->data + m_current->usedBytes;
    // Padding keeps the next block 8-aligned; the last block of a page may end
    // the page without it.
    const uint32_t step = std::min(AlignedLength(length), m_current->freeBytes);
    m_current->usedBytes += step;
    m_current->freeBytes -= step;
    m_allocatedLength += length;
    return block;
}

int ZRK_MemPool1::ReleaseBuffer(void*)
{
    return 0;
}

int ZRK_MemPool1::ClearAll()
{
    for (auto* item = m_pages.GetHead(); item; item = item->GetNext())
        ZRK_HeapFree(item->GetValue());
    m_pages.Clear();
    m_current = nullptr;
    m_allocatedLength = 0;
    return 1;
}

int ZRK_MemPool1::Reset()
{
    auto* first = m_pages.GetHead();
    if (!first) return ClearAll();
    while (first->GetNext()) {
        ZRK_HeapFree(first->GetNext()->GetValue());
        m_pages.DeleteListItem(first->GetNext());
    }
    m_current = first->GetValue();
    m_current->usedBytes = 0;
    m_current->freeBytes = kPageData;
    m_allocatedLength = 0;
    return 1;
}

int ZRK_MemPool1::Init()
{
    ClearAll();
    return AddPage();
}

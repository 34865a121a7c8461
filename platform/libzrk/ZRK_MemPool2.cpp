/*
 * Cuts length-prefixed blocks from a current page and files released ones by size class for reuse.
 * AllocBuffer tries GetReleasedBuffer first and cuts new room only when that finds nothing;
 * ReleaseBuffer reads the prefix to find the class and files the block in a page from
 * GetReleasedPage. The filing pages are heap blocks of their own holding bare pointers into the
 * data pages, so ClearAll and Reset drop the filings along with the data.
 */
#include "ZRK_MemPool2.h"

#include "ZRK_Heap.h"
#include "ZRK_Report.h"

#include <cstring>

using ReleasedPage = tagZRK_QUIL_MEMPOOL2_RELEASED_PAGE;

// SizeClassOf divides by the granularity, so it must not be 0.
ZRK_MemPool2::ZRK_MemPool2(uint32_t granularity) : m_granularity(granularity ? granularity : 1) {}

ZRK_MemPool2::~ZRK_MemPool2()
{
    ClearAll();
}

// The block must come from AllocBuffer of a pool of this kind: the 4 bytes before any other
// pointer are no length.
uint32_t ZRK_MemPool2::StoredLength(const void* block)
{
    uint32_t length;
    memcpy(&length, static_cast<const unsigned char*>(block) - 4, sizeof length);
    return length;
}

int ZRK_MemPool2::AddPage()
{
    Page* page = ListPage(m_pages, NewPage(m_pages, kHeapPages, m_chunks));
    if (!page) return 0;
    m_current = page;
    return 1;
}

unsigned char* ZRK_MemPool2::AllocBuffer(uint32_t length)
{
    // At the limit, 16,380 + 4 fills an empty page exactly. The check also keeps length + 4 below
    // from wrapping.
    if (length > kMaxBlock) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_MemPool2: Unsupported buffer length - %ld",
                                                  static_cast<long>(length));
        return nullptr;
    }
    unsigned char* block = nullptr;
    if (GetReleasedBuffer(length, &block)) {
        ++m_reuseCount;
        // Counts the length the block was cut with, since its release subtracts the same. With
        // granularity 16, a request for 20 bytes may get a block of 30, and 30 is added.
        m_allocatedLength += StoredLength(block);
        return block;
    }
    if ((!m_current || m_current->freeBytes < length + 4) && !AddPage()) return nullptr;
    // The page's data starts at 4 mod 8, so 8-byte steps keep every prefix
    // there and every block 8-aligned.
    unsigned char* prefix = TakeSpan(m_current, 4 + length);
    memcpy(prefix, &length, sizeof length);
    m_allocatedLength += length;
    ++m_allocCount;
    return prefix + 4;
}

int ZRK_MemPool2::GetReleasedBuffer(uint32_t length, unsigned char** block)
{
    const uint32_t sizeClass = SizeClassOf(length);
    ReleasedList* list = m_released[sizeClass];
    if (!list || !block) return 0;
    for (auto* item = list->GetHead(); item; item = item->GetNext()) {
        ReleasedPage* page = item->GetValue();
        for (uint32_t slot = 0; slot < kSlots; ++slot) {
            unsigned char* candidate = page->blocks[slot];
            // One class mixes lengths, so each candidate is measured: 17 and 30 both lie in class
            // 1. The mask also wraps: 4100 / 16 is 256, class 0, so a block of 4100 bytes may
            // serve a request for 10.
            if (!candidate || StoredLength(candidate) < length) continue;
            *block = candidate;
            page->blocks[slot] = nullptr;
            // Emptied filing pages and lists go at once, so GetReleasedCounts sees only classes
            // that file a block. The return below ends the walk before the deleted item could be
            // used again.
            if (--page->entryCount == 0) {
                list->DeleteListItem(item);
                ZRK_HeapFree(page);
                if (list->Count() == 0) {
                    delete list;
                    m_released[sizeClass] = nullptr;
                }
            }
            return 1;
        }
    }
    return 0;
}

int ZRK_MemPool2::AddReleasedPage(ReleasedList* list, ReleasedPage** page)
{
    auto* fresh = static_cast<ReleasedPage*>(ZRK_HeapAlloc(sizeof(ReleasedPage)));
    uint32_t id = 0;
    if (fresh) {
        // Null slots and a zero entryCount mark the page as empty; the slot search in
        // ReleaseBuffer relies on both.
        memset(fresh, 0, sizeof *fresh);
        if (!list->AddItemToTail(fresh, &id)) {
            ZRK_HeapFree(fresh);
            fresh = nullptr;
        }
    }
    if (!fresh) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot alloc released buffer page (%ld)",
                                                  static_cast<long>(sizeof(ReleasedPage)));
        return 0;
    }
    fresh->pageId = id;
    *page = fresh;
    return 1;
}

int ZRK_MemPool2::GetReleasedPage(ReleasedList* list, ReleasedPage** page)
{
    if (!list || !page) return 0;
    // Takes the first page with a gap, so slots emptied by reuse are filled again before the list
    // grows.
    for (auto* item = list->GetHead(); item; item = item->GetNext()) {
        if (item->GetValue()->entryCount < kSlots) {
            *page = item->GetValue();
            return 1;
        }
    }
    return AddReleasedPage(list, page);
}

int ZRK_MemPool2::ReleaseBuffer(void* block)
{
    if (!block) return 0;
    const uint32_t length = StoredLength(block);
    const uint32_t sizeClass = SizeClassOf(length);
    // A reference, so that making or deleting the list below updates the table entry itself.
    ReleasedList*& list = m_released[sizeClass];
    const bool madeList = !list;
    if (madeList) {
        list = new (std::nothrow) ReleasedList(0);
        if (!list) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot alloc released buffer list (%ld)",
                                                      static_cast<long>(sizeClass));
            return 0;
        }
    }
    ReleasedPage* page = nullptr;
    if (!GetReleasedPage(list, &page)) {
        // A class list stays only while it files a block.
        if (madeList) {
            delete list;
            list = nullptr;
        }
        return 0;
    }
    // entryCount below 256 promises a null slot here; the error after the loop is reached only
    // when count and slots disagree.
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        if (page->blocks[slot]) continue;
        page->blocks[slot] = static_cast<unsigned char*>(block);
        ++page->entryCount;
        // Subtracted only once the block is filed, so a failed release leaves its length counted.
        m_allocatedLength -= length;
        return 1;
    }
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_MemPool2::ReleaseBuffer: internal error.");
    return 0;
}

int ZRK_MemPool2::GetReleasedCounts(uint32_t* classes, uint32_t* pages) const
{
    uint32_t classCount = 0, pageCount = 0;
    for (const ReleasedList* list : m_released) {
        if (!list) continue;
        ++classCount;
        pageCount += list->Count();
    }
    if (classes) *classes = classCount;
    if (pages) *pages = pageCount;
    return 1;
}

void ZRK_MemPool2::DropReleasedLists()
{
    for (ReleasedList*& list : m_released) {
        if (!list) continue;
        for (auto* item = list->GetHead(); item; item = item->GetNext())
            ZRK_HeapFree(item->GetValue());
        delete list;
        list = nullptr;
    }
}

int ZRK_MemPool2::ClearAll()
{
    DropReleasedLists();
    FreePages(m_pages, m_chunks);
    m_current = nullptr;
    m_allocCount = m_reuseCount = 0;
    m_allocatedLength = 0;
    return 1;
}

int ZRK_MemPool2::Reset()
{
    // Read before KeepFirstPage, which may empty the list. A pool that had no pages succeeds
    // without one, and the next AllocBuffer adds it.
    const bool hadPages = m_pages.GetHead() != nullptr;
    DropReleasedLists();
    m_current = KeepFirstPage(m_pages, m_chunks);
    m_allocCount = m_reuseCount = 0;
    m_allocatedLength = 0;
    // A first page that lay in a chunk (taken over from another pool) went
    // with its chunk: the pool starts again from a fresh heap page.
    return m_current || !hadPages ? 1 : Init();
}

int ZRK_MemPool2::AdoptPages(ZRK_MemPool2* other)
{
    if (!other || other == this) return 0;
    // The chunks are this pool's now; other's unused chunk pages go unused.
    if (!m_chunks.TakeOver(&other->m_chunks)) return 0;
    // Each turn removes the head, which ends the loop. The page is listed here before it leaves
    // the other list, so a failed add never leaves it in neither.
    while (auto* item = other->m_pages.GetHead()) {
        tagZRK_QUIL_MEMPOOL2_PAGE* page = item->GetValue();
        uint32_t id = 0;
        if (!m_pages.AddItemToTail(page, &id)) return 0;
        page->pageId = id;
        if (other->m_current == page) other->m_current = nullptr;
        other->m_pages.DeleteListItem(item);
    }
    // The adopted blocks will be released into this pool, which subtracts their lengths; without
    // this sum the count would wrap below zero.
    m_allocatedLength += other->m_allocatedLength;
    m_allocCount += other->m_allocCount;
    // The filed blocks lie in pages this pool now owns, so other must not hand them out again.
    other->DropReleasedLists();
    other->m_current = nullptr;
    other->m_allocCount = other->m_reuseCount = 0;
    other->m_allocatedLength = 0;
    return 1;
}

int ZRK_MemPool2::Init()
{
    ClearAll();
    return AddPage();
}

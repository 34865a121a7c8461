#pragma once
// Page allocators for the many small records of a report or a display: one
// heap call per page instead of one per record.
//
// Contract: AllocBuffer hands out blocks that stay valid until ClearAll,
// Reset, Init or the destructor; every block is aligned to 8 bytes, so 64-bit
// fields may be stored in it. Init, ClearAll and Reset leave a pool that
// serves AllocBuffer again. No lock: the owner serialises all use. Not
// copyable: a copy would share the pages and free them a second time.
#include "ZRK_Event.h"
#include "ZRK_Heap.h"
#include "ZRK_List.h"
#include "ZRK_MemChunks.h"
#include "ZRK_Object.h"
#include "ZRK_Report.h"

#include <cstdint>

class ZRK_MemPool : public ZRK_Object
{
  public:
    ZRK_MemPool();
    ZRK_MemPool(const ZRK_MemPool&) = delete;
    ZRK_MemPool& operator=(const ZRK_MemPool&) = delete;

    // Empties the pool and prepares its first page: 1 when it is ready.
    virtual int Init() = 0;
    // Returns every page to the heap.
    virtual int ClearAll() = 0;
    // Keeps one page for the next allocations and returns the others.
    virtual int Reset() = 0;
    // n bytes, or null (reported) when n is too long or no page can be had.
    virtual unsigned char* AllocBuffer(uint32_t length) = 0;
    virtual int ReleaseBuffer(void* block) = 0;
    virtual uint64_t GetAllocatedLength() = 0;

    // An event the pool's owners may use to tell that the pool is filled; the
    // pool neither sets nor waits on it.
    ZRK_Event* GetReady() { return &m_ready; }

  protected:
    // Rounds a block's length up so that the next block stays 8-aligned.
    static uint32_t AlignedLength(uint32_t length) { return (length + 7u) & ~7u; }

    // The page chain both pool kinds keep. A Page has data[], lead (where
    // it came from), pageId, usedBytes and freeBytes.
    enum : uint32_t {
        kFromHeap = 0,
        kFromChunk = 1,
    };

    // A fresh page: from the heap while pages holds fewer than heapPages,
    // else the next page of chunks (the heap again when no chunk can be
    // mapped); null when no memory. Not yet listed.
    template <class Page> static Page* NewPage(const ZRK_List<Page*>& pages, uint32_t heapPages, ZRK_MemChunks& chunks)
    {
        if (pages.Count() >= heapPages)
            if (auto* page = static_cast<Page*>(chunks.TakePage())) {
                page->lead = kFromChunk;
                return page;
            }
        auto* page = static_cast<Page*>(ZRK_HeapAlloc(sizeof(Page)));
        if (page) page->lead = kFromHeap;
        return page;
    }
    // Lists page (null: it could not be had) empty at the tail of pages and
    // returns it; null (reported) when either fails. A heap page that cannot
    // be listed is given back; a chunk page stays unused until its chunk goes.
    template <class Page> static Page* ListPage(ZRK_List<Page*>& pages, Page* page)
    {
        uint32_t id = 0;
        if (page && !pages.AddItemToTail(page, &id)) {
            if (page->lead == kFromHeap) ZRK_HeapFree(page);
            page = nullptr;
        }
        if (!page) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot alloc %ld bytes of memory",
                                                      static_cast<long>(sizeof(Page)));
            return nullptr;
        }
        page->pageId = id;
        EmptyPage(page);
        return page;
    }
    // Frees every page but keep (which stays listed; null: none), which must
    // be a heap page, and unmaps every chunk.
    template <class Page> static void FreePagesBut(ZRK_List<Page*>& pages, Page* keep, ZRK_MemChunks& chunks)
    {
        for (auto* item = pages.GetHead(); item;) {
            auto* next = item->GetNext();
            Page* page = item->GetValue();
            if (page != keep) {
                if (page->lead == kFromHeap) ZRK_HeapFree(page);
                pages.DeleteListItem(item);
            }
            item = next;
        }
        chunks.UnmapAll();
    }
    // Frees every page and unmaps every chunk.
    template <class Page> static void FreePages(ZRK_List<Page*>& pages, ZRK_MemChunks& chunks)
    {
        FreePagesBut(pages, static_cast<Page*>(nullptr), chunks);
    }
    // Frees every page but the first, which stays listed and emptied, when it
    // is a heap page, and unmaps every chunk; returns that page. Null, with
    // every page freed, when there is none or the first lies in a chunk.
    template <class Page> static Page* KeepFirstPage(ZRK_List<Page*>& pages, ZRK_MemChunks& chunks)
    {
        Page* first = pages.GetHead() ? pages.GetHead()->GetValue() : nullptr;
        if (first && first->lead != kFromHeap) first = nullptr;
        FreePagesBut(pages, first, chunks);
        if (first) EmptyPage(first);
        return first;
    }
    template <class Page> static void EmptyPage(Page* page)
    {
        page->usedBytes = 0;
        page->freeBytes = sizeof page->data;
    }

    // Takes span bytes, rounded up so that the next span starts 8 bytes on,
    // from a page that has at least span bytes free; the last span of a page
    // may end the page without the padding. Returns where the span starts.
    template <class Page> static unsigned char* TakeSpan(Page* page, uint32_t span)
    {
        unsigned char* start = page->data + page->usedBytes;
        const uint32_t step = AlignedLength(span) < page->freeBytes ? AlignedLength(span) : page->freeBytes;
        page->usedBytes += step;
        page->freeBytes -= step;
        return start;
    }

  private:
    ZRK_Event m_ready;
};

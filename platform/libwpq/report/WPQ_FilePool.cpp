/*
 * Keeps the file entries of one results class as records in a page pool it does not own, with an
 * index of pointers that gives each entry a position. A linked entry stores that position right
 * behind itself, so an entry reached through the list view leads back to its index place without a
 * search. Removal leaves a null hole, which Compact closes before the next positional read or
 * sort. The list view is built from the index on request; while it exists, linking, removal and
 * sorting keep it in step.
 */
#include "report/WPQ_FilePool.h"

#include "ZRK_MemPool.h"
#include "ZRK_Report.h"
#include "report/WPQ_ResultsSort.h"

#include <algorithm>
#include <cstring>

namespace
{

// Longest name an entry takes: a pool block holds at most 16,380 bytes.
constexpr uint32_t kMaxName = 4096;

} // namespace

WPQ_FilePool::WPQ_FilePool(ZRK_MemPool* pool) : m_pool(pool)
{
    m_valid = pool ? 1 : 0;
}

// The entries' blocks stay with the page pool, whose owner frees them in one go
// (a report drops its whole pool when it is cleared or destroyed): releasing a
// million blocks one by one just before that would only cost time.
WPQ_FilePool::~WPQ_FilePool()
{
    ReleaseFileItemList();
}

void* WPQ_FilePool::AllocRecord(ZRK_MemPool* pool, uint32_t payload)
{
    unsigned char* block = pool->AllocBuffer(payload);
    if (!block) return nullptr;
    if (reinterpret_cast<uintptr_t>(block) % 8 != 0) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "WPQ_FilePool: report memory pool block is not aligned");
        pool->ReleaseBuffer(block);
        return nullptr;
    }
    return block;
}

void WPQ_FilePool::FreeRecord(ZRK_MemPool* pool, void* record)
{
    if (record) pool->ReleaseBuffer(record);
}

tagWPQ_FILE_EX* WPQ_FilePool::MakeEntry(ZRK_MemPool* pool, const tagWPQ_FILE_EX& fields, const char* name,
                                        uint32_t length)
{
    if (!pool || !name || length > kMaxName) return nullptr;
    // The block holds 56 bytes of entry, 4 of position slot, the name and its NUL. A name of 5
    // bytes asks for 66 bytes and starts at offset 60.
    void* record = AllocRecord(pool, uint32_t(sizeof(tagWPQ_FILE_EX) + sizeof(uint32_t)) + length + 1);
    if (!record) return nullptr;
    tagWPQ_FILE_EX* entry = static_cast<tagWPQ_FILE_EX*>(record);
    char* text = reinterpret_cast<char*>(entry + 1) + sizeof(uint32_t);
    memcpy(text, name, length);
    text[length] = 0;
    *entry = fields;
    // Must follow the struct copy, which puts the caller's own name pointer into the entry.
    entry->fileName = text;
    return entry;
}

size_t WPQ_FilePool::ReserveTail(size_t count)
{
    size_t base = m_entries.size();
    // PlaceEntries fills only the index, so a held list view would miss the new entries. The
    // subtraction keeps positions within the 32 bits of a slot.
    if (m_list || count > 0xFFFFFFFFu - base) return kNoRoom;
    try {
        m_entries.resize(base + count, nullptr);
    } catch (const std::bad_alloc&) {
        m_entries.resize(base);
        return kNoRoom;
    }
    return base;
}

void WPQ_FilePool::PlaceEntries(size_t pos, tagWPQ_FILE_EX* const* entries, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        m_entries[pos + i] = entries[i];
        Slot(entries[i]) = uint32_t(pos + i);
    }
}

int WPQ_FilePool::LinkEntry(tagWPQ_FILE_EX* entry)
{
    if (!entry || m_entries.size() >= 0xFFFFFFFFu) return 0;
    // The list goes first because its new tail can be taken off again when the index cannot grow;
    // both then hold what they held before.
    if (m_list && !m_list->AddItemToTail(entry)) return 0;
    try {
        m_entries.push_back(entry);
    } catch (const std::bad_alloc&) {
        if (m_list) m_list->DeleteListItem(m_list->GetTail());
        return 0;
    }
    Slot(entry) = uint32_t(m_entries.size() - 1);
    return 1;
}

tagWPQ_FILE_EX* WPQ_FilePool::AddEntry(const tagWPQ_FILE_EX& fields, const char* name, uint32_t length)
{
    tagWPQ_FILE_EX* entry = MakeEntry(m_pool, fields, name, length);
    if (!entry) return nullptr;
    if (!LinkEntry(entry)) {
        FreeRecord(m_pool, entry);
        return nullptr;
    }
    return entry;
}

int WPQ_FilePool::AddFileItem(const tagWPQ_FILE_EX* entry, tagWPQ_FILE_EX** added)
{
    if (!entry || !entry->fileName) return 0;
    size_t length = strlen(entry->fileName);
    if (length > kMaxName) return 0;
    tagWPQ_FILE_EX* stored = AddEntry(*entry, entry->fileName, uint32_t(length));
    if (!stored) return 0;
    if (added) *added = stored;
    return 1;
}

int WPQ_FilePool::ClearAll()
{
    ReleaseFileItemList();
    for (tagWPQ_FILE_EX* entry : m_entries)
        FreeRecord(m_pool, entry);
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_holes = 0;
    return 1;
}

// Closes the holes without reordering the rest, then renumbers the slots. With A, null, C at
// positions 0 to 2, C moves to 1 and its slot changes from 2 to 1.
void WPQ_FilePool::Compact()
{
    if (!m_holes) return;
    auto end = std::remove(m_entries.begin(), m_entries.end(), nullptr);
    m_entries.erase(end, m_entries.end());
    for (uint32_t i = 0; i < m_entries.size(); ++i)
        Slot(m_entries[i]) = i;
    m_holes = 0;
}

int WPQ_FilePool::SortFileList(uint32_t mode)
{
    if (mode > 3) return 0;
    Compact();
    std::stable_sort(m_entries.begin(), m_entries.end(), [mode](const tagWPQ_FILE_EX* a, const tagWPQ_FILE_EX* b) {
        return WPQ_ResultsSort::FileBefore(a, b, mode);
    });
    for (uint32_t i = 0; i < m_entries.size(); ++i)
        Slot(m_entries[i]) = i;
    // A held list view follows the new order.
    if (m_list) {
        // The old list is deleted, so list items taken before the sort are no longer valid. When
        // the new list cannot be made the answer is 0, although the index is already sorted.
        ReleaseFileItemList();
        return GetFileItemList() ? 1 : 0;
    }
    return 1;
}

int WPQ_FilePool::RemoveFileItem(ZRK_ListItem<tagWPQ_FILE_EX*>* item)
{
    if (!item || !m_list) return 0;
    tagWPQ_FILE_EX* entry = item->GetValue();
    uint32_t pos = entry ? Slot(entry) : 0xFFFFFFFFu;
    // The slot is believed only if the index holds this very entry there; otherwise nothing is
    // removed or released.
    if (pos >= m_entries.size() || m_entries[pos] != entry) return 0;
    m_list->DeleteListItem(item);
    // A hole instead of an erase keeps the slots of the later entries right, so many removals
    // share one Compact.
    m_entries[pos] = nullptr;
    ++m_holes;
    FreeRecord(m_pool, entry);
    return 1;
}

int WPQ_FilePool::GetFileItem(uint32_t pos, tagWPQ_FILE_EX** entry)
{
    Compact();
    if (pos >= m_entries.size() || !entry) return 0;
    *entry = m_entries[pos];
    return 1;
}

uint32_t WPQ_FilePool::GetFileItems(uint32_t pos, uint32_t count, tagWPQ_FILE_EX** entries)
{
    Compact();
    if (!entries || pos >= m_entries.size()) return 0;
    // With 10 entries, pos 8 and count 5, the answer is 2.
    const uint32_t n = uint32_t(std::min<size_t>(count, m_entries.size() - pos));
    std::copy_n(m_entries.begin() + pos, n, entries);
    return n;
}

int WPQ_FilePool::ReleaseFileItemList()
{
    delete m_list;
    m_list = nullptr;
    return 1;
}

ZRK_List<tagWPQ_FILE_EX*>* WPQ_FilePool::GetFileItemList()
{
    if (m_list) return m_list;
    ZRK_List<tagWPQ_FILE_EX*>* list = new (std::nothrow) ZRK_List<tagWPQ_FILE_EX*>();
    if (!list) return nullptr;
    for (tagWPQ_FILE_EX* entry : m_entries) {
        if (entry && !list->AddItemToTail(entry)) {
            delete list;
            return nullptr;
        }
    }
    m_list = list;
    return m_list;
}

// A deque grows without copying: there is nothing to reserve.
int WPQ_FilePool::ReserveFileItems(uint32_t)
{
    return 1;
}

/*
 * Gathers one thread's classified files per results class and later moves them into the report's
 * file pools. While filling, Find and Remember cache the builder's target for a placement, SlotOf
 * turns that target into an index, and Hold appends the made entry at that index. Merging depends
 * on the order Reserve, Place, Finish: Reserve records in each slot where its room starts and how
 * many entries fit, Place reads the room, and Finish counts what was placed and clears everything.
 */
#include "engine/WPQ_PartialResults.h"

#include "report/WPQ_FilePool.h"
#include "report/ZRK_ClsResultsClass.h"
#include "report/ZRK_UserInfo.h"

#include <new>

const WPQ_PartialResults::Target* WPQ_PartialResults::Find(const Placement& where) const
{
    // The key is looked at only when there is no module class, and Remember makes the same choice,
    // so a placement is found in the map it was stored in.
    if (where.moduleClass) {
        auto it = m_byClass.find(where.moduleClass);
        return it == m_byClass.end() ? nullptr : it->second;
    }
    auto it = m_byKey.find(where.key);
    return it == m_byKey.end() ? nullptr : it->second;
}

bool WPQ_PartialResults::Remember(const Placement& where, const Target* target)
{
    try {
        if (where.moduleClass)
            m_byClass[where.moduleClass] = target;
        else
            m_byKey[where.key] = target;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

size_t WPQ_PartialResults::SlotOf(const Target* target)
{
    try {
        auto it = m_heldIndex.find(target);
        if (it != m_heldIndex.end()) return it->second;
        // A new slot starts with no room and nothing placed; Reserve fills in both.
        m_held.push_back({target, {}, 0, WPQ_FilePool::kNoRoom, 0});
        m_heldIndex.emplace(target, m_held.size() - 1);
    } catch (const std::bad_alloc&) {
        // When the entry was appended but its index could not be stored, the entry is taken off
        // again, so that m_held and m_heldIndex keep the same length and no slot is left that
        // cannot be found.
        if (m_held.size() > m_heldIndex.size()) m_held.pop_back();
        return kNoSlot;
    }
    return m_held.size() - 1;
}

bool WPQ_PartialResults::Hold(size_t slot, tagWPQ_FILE_EX* entry, uint64_t bytes)
{
    try {
        m_held[slot].entries.push_back(entry);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Added only after the append succeeded, so a refused entry leaves the sum as it was.
    m_held[slot].bytes += bytes;
    return true;
}

bool WPQ_PartialResults::NameDir(uint32_t id, const char* path, uint32_t length)
{
    try {
        // The offset is taken before the path is appended, so it marks the path's start: after
        // "/a" and its NUL at offset 0, the next path starts at 3.
        m_dirs.push_back({id, uint32_t(m_dirPaths.size())});
        m_dirPaths.append(path, length);
        m_dirPaths.push_back(0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

ZRK_UserInfo* WPQ_PartialResults::FindOwner(uint32_t uid) const
{
    auto it = m_owners.find(uid);
    return it == m_owners.end() ? nullptr : it->second.user;
}

bool WPQ_PartialResults::RememberOwner(uint32_t uid, ZRK_UserInfo* user)
{
    try {
        m_owners.emplace(uid, Owner{user, 0, 0});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void WPQ_PartialResults::AddOwnerFile(uint32_t uid, uint64_t bytes)
{
    auto it = m_owners.find(uid);
    if (it == m_owners.end()) return;
    ++it->second.files;
    it->second.bytes += bytes;
}

void WPQ_PartialResults::ListDirs(std::vector<std::pair<uint32_t, const char*>>* out) const
{
    // The pointers lead into m_dirPaths itself, so they hold only as long as that string is
    // neither extended nor cleared.
    for (const Dir& dir : m_dirs)
        out->emplace_back(dir.id, m_dirPaths.c_str() + dir.offset);
}

namespace
{
WPQ_FilePool* PoolOf(const WPQ_ResultsBuilder::Target* target)
{
    return static_cast<WPQ_FilePool*>(target->cls->GetFilePool());
}
} // namespace

WPQ_PartialResults::Lost WPQ_PartialResults::Reserve()
{
    Lost lost;
    for (Held& held : m_held) {
        WPQ_FilePool* pool = PoolOf(held.target);
        held.room = pool->ReserveTail(held.entries.size());
        if (held.room != WPQ_FilePool::kNoRoom) {
            held.placed = held.entries.size();
            continue;
        }
        // No room in one piece: one at a time, as far as memory goes.
        held.placed = 0;
        while (held.placed < held.entries.size() && pool->LinkEntry(held.entries[held.placed]))
            ++held.placed;
        // With 5 entries of which 3 could be linked, entries 3 and 4 are lost; their sizes leave
        // held.bytes, so that Finish counts only the linked ones.
        for (size_t i = held.placed; i < held.entries.size(); ++i) {
            held.bytes -= held.entries[i]->size;
            lost.bytes += held.entries[i]->size;
            ++lost.files;
        }
    }
    return lost;
}

void WPQ_PartialResults::Place()
{
    // Slots without room were already linked one by one in Reserve and must not be placed again.
    for (const Held& held : m_held)
        if (held.room != WPQ_FilePool::kNoRoom)
            PoolOf(held.target)->PlaceEntries(held.room, held.entries.data(), held.entries.size());
}

void WPQ_PartialResults::Finish(WPQ_ResultsBuilder* builder)
{
    uint32_t linked = 0;
    uint64_t linkedBytes = 0;
    for (const Held& held : m_held) {
        if (!held.placed) continue;
        WPQ_ResultsBuilder::Count(*held.target, uint32_t(held.placed), held.bytes);
        linked += uint32_t(held.placed);
        linkedBytes += held.bytes;
    }
    builder->CountModule(linked, linkedBytes);
    for (auto& [uid, owner] : m_owners) {
        owner.user->SetTotalFiles(owner.user->GetTotalFiles() + owner.files);
        owner.user->SetTotalSpace(owner.user->GetTotalSpace() + owner.bytes);
    }
    m_byClass.clear();
    m_byKey.clear();
    m_heldIndex.clear();
    m_held.clear();
    m_dirs.clear();
    m_dirPaths.clear();
    m_owners.clear();
}

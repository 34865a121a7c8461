#include "report/WPQ_PathHash.h"

#include "ZRK_Report.h"

#include <cinttypes>
#include <new>
#include <unordered_map>

WPQ_PathHash::WPQ_PathHash(const WPQ_PathHash& source) : ZRK_Object(source), m_nextId(source.m_nextId)
{
    CopyFrom(source);
}

WPQ_PathHash& WPQ_PathHash::operator=(const WPQ_PathHash& source)
{
    if (this == &source) return *this;
    m_names = ZRK_NameHashTable<uint32_t>();
    m_ids = ZRK_IdHashTable<PathItem*>();
    m_byId.clear();
    ZRK_Object::operator=(source);
    m_nextId = source.m_nextId;
    CopyFrom(source);
    return *this;
}

// The id table points into the name table, so a copy rebuilds both, bucket by
// bucket in their order (first entries stay first), and points the copied ids
// at the copied items.
void WPQ_PathHash::CopyFrom(const WPQ_PathHash& source)
{
    std::unordered_map<const PathItem*, PathItem*> copied;
    for (uint32_t b = 0; b < ZRK_NameHashTable<uint32_t>::BUCKETS; ++b) {
        const ZRK_List<uint32_t>* bucket = source.m_names.GetBucket(b);
        for (PathItem* item = bucket ? bucket->GetHead() : nullptr; item; item = item->GetNext()) {
            PathItem* copy = nullptr;
            if (!m_names.AddItem(item->GetValue(), item->GetName(), &copy)) m_valid = 0;
            copied[item] = copy;
        }
    }
    for (uint32_t b = 0; b < ZRK_IdHashTable<PathItem*>::BUCKETS; ++b) {
        const ZRK_List<PathItem*>* bucket = source.m_ids.GetBucket(b);
        for (auto* entry = bucket ? bucket->GetHead() : nullptr; entry; entry = entry->GetNext()) {
            PathItem* target = entry->GetValue() ? copied[entry->GetValue()] : nullptr;
            if (!m_ids.AddItem(target, entry->GetId())) m_valid = 0;
            if (target) IndexPath(entry->GetId(), target->GetName());
        }
    }
}

uint32_t WPQ_PathHash::GetPathId(const char* path)
{
    uint32_t id;
    if (path && m_names.GetItem(path, &id)) return id;
    id = m_nextId;
    if (id == ZRK_NO_ID) return id; // exhausted: handing it out would wrap onto restored ids
    // A path whose entry cannot be made still consumes its id; the id then names no path.
    PathItem* item = nullptr;
    if (path) m_names.AddItem(id, path, &item);
    m_ids.AddItem(item, id);
    if (item) IndexPath(id, item->GetName());
    m_nextId = id + 1;
    return id;
}

int WPQ_PathHash::AddPath(uint32_t id, const char* path)
{
    if (!path) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "WPQ_PathHash::AddPath: cannot add path to the hash");
        return 0;
    }
    // The reserved id names no path, and restoring it would wrap the next id onto id 0.
    if (id == ZRK_NO_ID) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "WPQ_PathHash::AddPath: invalid path ID - %" PRIu32,
                                                  id);
        return 0;
    }
    // Every id held is below the next id, so ids in ascending order (as a
    // stored report lists them) cost no lookup.
    PathItem* held;
    if (id < m_nextId && m_ids.GetItem(id, &held)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "WPQ_PathHash::AddPath: duplicate path ID - %" PRIu32, id);
        return 0;
    }
    PathItem* item = nullptr;
    if (!m_names.AddItem(id, path, &item)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "WPQ_PathHash::AddPath: cannot add path to the hash");
        return 0;
    }
    if (!m_ids.AddItem(item, id)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "WPQ_PathHash::AddPath: cannot add path ID to the hash");
        return 0;
    }
    if (id >= m_nextId) m_nextId = id + 1;
    IndexPath(id, item->GetName());
    return 1;
}

void WPQ_PathHash::IndexPath(uint32_t id, const char* text)
{
    // A stored report's ids are dense; a stray high id stays in the hash
    // alone rather than making the index huge.
    if (size_t(id) >= m_byId.size()) {
        if (size_t(id) > 2 * m_byId.size() + 4096) return;
        try {
            m_byId.resize(size_t(id) + 1, nullptr);
        } catch (const std::bad_alloc&) {
            return;
        }
    }
    m_byId[id] = text;
}

const char* WPQ_PathHash::GetPath(uint32_t id) const
{
    if (id < m_byId.size() && m_byId[id]) return m_byId[id];
    PathItem* item = nullptr;
    return m_ids.GetItem(id, &item) && item ? item->GetName() : nullptr;
}

uint32_t WPQ_PathHash::GetPathCount() const
{
    uint32_t count = 0;
    for (uint32_t b = 0; b < ZRK_NameHashTable<uint32_t>::BUCKETS; ++b) {
        const ZRK_List<uint32_t>* bucket = m_names.GetBucket(b);
        if (bucket) count += bucket->Count();
    }
    return count;
}

int WPQ_PathHash::GetPathArray(std::vector<const char*>* out) const
{
    try {
        out->assign(m_nextId, nullptr);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // A bucket lists its ids in the order they came: the first of an id is
    // the one GetPath finds.
    std::vector<bool> seen(m_nextId, false);
    for (uint32_t b = 0; b < ZRK_IdHashTable<PathItem*>::BUCKETS; ++b) {
        const ZRK_List<PathItem*>* bucket = m_ids.GetBucket(b);
        for (auto* entry = bucket ? bucket->GetHead() : nullptr; entry; entry = entry->GetNext()) {
            const uint32_t id = entry->GetId();
            if (id >= m_nextId || seen[id]) continue;
            seen[id] = true;
            (*out)[id] = entry->GetValue() ? entry->GetValue()->GetName() : nullptr;
        }
    }
    return 1;
}

#pragma once
// WPQ_PathHash: interns the directory paths of a report as 32-bit path ids,
// so that a file record stores one id instead of a path.
//
// Contracts:
// - GetPathId answers the id of a path, handing out the next id for a new
//   one; AddPath puts a path back under the id it had in a stored report.
//   Paths are compared exactly (case-sensitive, byte for byte).
// - The next id always exceeds every id handed out or restored, so ids
//   interned after a load continue above the highest restored id.
// - A restored id that the table already holds is refused: two paths under
//   one id would put files into the wrong directory.
// - The path texts belong to the table and live as long as it; callers copy
//   them. A copy is deep (its own paths under the same ids); a copy that
//   could not be completed has its valid flag at 0.
// - GetPath is one array read for the ids a report hands out (dense from 0),
//   since every reader of a report's files asks it for each file; ids far
//   above the count of paths are found through the id hash.
// - No lock: the table belongs to the thread that builds, loads or reads its
//   report; readers may share it while nobody adds paths.
#include "ZRK_IdHashTable.h"
#include "ZRK_ListItem.h"
#include "ZRK_NameHashTable.h"
#include "ZRK_Object.h"

#include <cstdint>
#include <vector>

class WPQ_PathHash : public ZRK_Object
{
  public:
    WPQ_PathHash() = default;
    ~WPQ_PathHash() override = default;
    WPQ_PathHash(const WPQ_PathHash& source);
    WPQ_PathHash& operator=(const WPQ_PathHash& source);

    // The id of path; a new path (or a null one, which gets no text) takes the
    // next id. Never fails while ids last: once the next id has reached
    // 0xFFFFFFFF (only after restoring id 0xFFFFFFFE) a new path gets
    // 0xFFFFFFFF, which names no path.
    uint32_t GetPathId(const char* path);

    // Restores path under id. 0, with a level 5 message, for a null path, for
    // the reserved id 0xFFFFFFFF, for an id the table already holds, and when
    // the entry cannot be allocated; the table keeps what it had.
    int AddPath(uint32_t id, const char* path);

    // The table's own text of id, or null when no path has that id.
    const char* GetPath(uint32_t id) const;

    // Number of path entries, a path restored twice under two ids counting twice.
    uint32_t GetPathCount() const;

    // The id the next new path will get.
    uint32_t GetNextPathId() const { return m_nextId; }

    // Every path by its id in one array, for a reader that looks up many:
    // (*out)[id] is what GetPath(id) answers, for each id below the next id.
    // 0 when the array cannot be allocated.
    int GetPathArray(std::vector<const char*>* out) const;

  private:
    using PathItem = ZRK_ListItem<uint32_t>;

    void CopyFrom(const WPQ_PathHash& source);
    // Keeps the text of id in the dense index when id is near the count.
    void IndexPath(uint32_t id, const char* text);

    ZRK_NameHashTable<uint32_t> m_names; // path -> id; its items own the path texts
    ZRK_IdHashTable<PathItem*> m_ids;    // id -> the name-table item of the path, or null
    uint32_t m_nextId = 0;
    std::vector<const char*> m_byId; // id -> the path text (in m_names), for the dense ids
};

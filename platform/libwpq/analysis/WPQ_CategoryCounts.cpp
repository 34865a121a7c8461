/*
 * Tallies files and bytes per category text in a private map and later pours them into a
 * WPQ_CategoryTable. A file in two categories adds its size to both, but only once to the overall
 * totals.
 */
#include "analysis/WPQ_CategoryCounts.h"

#include "analysis/WPQ_CategoryTable.h"

void WPQ_CategoryCounts::CountFile(const char (*names)[kNameSize], uint32_t count, uint64_t size)
{
    for (uint32_t i = 0; i < count; ++i) {
        // m_last is tested as well because an empty text would equal the initial, empty
        // m_lastName.
        if (!m_last || m_lastName != names[i]) {
            auto found = m_table.find(std::string_view(names[i]));
            if (found == m_table.end()) found = m_table.emplace(names[i], Counts()).first;
            // The view and the pointer refer to the map's own node, which stays in place when
            // later insertions rehash the table.
            m_lastName = found->first;
            m_last = &found->second;
        }
        ++m_last->files;
        m_last->space += size;
    }
    ++m_files;
    m_space += size;
}

int WPQ_CategoryCounts::MergeInto(WPQ_CategoryTable* table, int keyed, const char* owner, uint32_t* created,
                                  uint32_t* files, uint64_t* space)
{
    int ok = 1;
    for (const auto& [name, counts] : m_table) {
        bool made = false;
        if (!table->AddCounts(name.c_str(), keyed ? name.c_str() : nullptr, counts.files, counts.space, owner, &made)) {
            ok = 0;
            break;
        }
        if (made) ++*created;
    }
    *files += m_files;
    *space += m_space;
    Clear();
    return ok;
}

void WPQ_CategoryCounts::Clear()
{
    m_table.clear();
    m_lastName = {};
    m_last = nullptr;
    m_files = 0;
    m_space = 0;
}

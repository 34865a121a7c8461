#pragma once
// The filter counters every node of a results tree keeps (class, group and
// the module at the root): the files of the node that passed the last filter
// and their bytes. ZRK_ClsFilter writes them; the views read them beside the
// node's own totals. No lock: the report's owner serialises use.
#include "ZRK_Object.h"

#include <cstdint>

class WPQ_FilterCounts : public ZRK_Object
{
  public:
    uint32_t GetFilterFiles() const { return m_filterFiles; }
    void SetFilterFiles(uint32_t count) { m_filterFiles = count; }
    void AddFilterFiles(uint32_t count) { m_filterFiles += count; }
    uint64_t GetFilterSpace() const { return m_filterSpace; }
    void SetFilterSpace(uint64_t size) { m_filterSpace = size; }
    void AddFilterSpace(uint64_t size) { m_filterSpace += size; }

  protected:
    uint32_t m_filterFiles = 0;
    uint64_t m_filterSpace = 0;
};

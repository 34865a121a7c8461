#pragma once
// One category of a history chart: four key texts (the first names the
// category in a chart title) and the category's value per chart report, as
// disk space in bytes and as file counts, in report order.
//
// The category owns its two value lists. Not copyable (a chart owns its
// categories and never hands out copies). No lock: used on the chart's thread.
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_ClsChartCategory : public ZRK_Object
{
  public:
    // Null keys are taken as empty texts; each is cut to 259 bytes.
    ZRK_ClsChartCategory(const char* key1, const char* key2, const char* key3, const char* key4);
    ~ZRK_ClsChartCategory() override;
    ZRK_ClsChartCategory(const ZRK_ClsChartCategory&) = delete;
    ZRK_ClsChartCategory& operator=(const ZRK_ClsChartCategory&) = delete;

    uint32_t GetCategoryId() const { return m_categoryId; }
    void SetCategoryId(uint32_t id) { m_categoryId = id; }
    // index 0 to 3; another index gives an empty text.
    const char* GetKey(uint32_t index) const { return index < 4 ? m_keys[index] : ""; }
    // 1 when the four keys equal these texts byte for byte (null is empty).
    int HasKeys(const char* key1, const char* key2, const char* key3, const char* key4) const;
    ZRK_List<uint64_t>* GetSpaceValues() { return &m_space; }
    ZRK_List<uint64_t>* GetFileValues() { return &m_files; }

  private:
    uint32_t m_categoryId = 0xFFFFFFFF;
    char m_keys[4][ZRK_NAME_SIZE] = {};
    ZRK_List<uint64_t> m_space;
    ZRK_List<uint64_t> m_files;
};

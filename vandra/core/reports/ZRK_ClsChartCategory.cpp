/*
 * Keeps a category's four keys as normalised copies, so that construction and later comparison
 * treat a null key and an empty one alike.
 */
#include "reports/ZRK_ClsChartCategory.h"

#include <cstring>

namespace
{
const char* Text(const char* text)
{
    return text ? text : "";
}
} // namespace

ZRK_ClsChartCategory::ZRK_ClsChartCategory(const char* key1, const char* key2, const char* key3, const char* key4)
{
    const char* keys[4] = {key1, key2, key3, key4};
    for (int i = 0; i < 4; ++i)
        ZRK_SetText(m_keys[i], Text(keys[i]));
}

ZRK_ClsChartCategory::~ZRK_ClsChartCategory()
{
    m_space.Clear();
    m_files.Clear();
}

int ZRK_ClsChartCategory::HasKeys(const char* key1, const char* key2, const char* key3, const char* key4) const
{
    const char* keys[4] = {key1, key2, key3, key4};
    // One differing key is enough to fail; null matches a key stored as empty.
    for (int i = 0; i < 4; ++i)
        if (strcmp(m_keys[i], Text(keys[i])) != 0) return 0;
    return 1;
}

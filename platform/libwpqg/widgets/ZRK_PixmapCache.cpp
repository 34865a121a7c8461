/*
 * Holds pictures by key in a map of owning pointers. A copy builds new ZRK_Pixmap objects, so two
 * caches never own the same one.
 */
#include "widgets/ZRK_PixmapCache.h"

#include "widgets/ZRK_Pixmap.h"

ZRK_PixmapCache::ZRK_PixmapCache() = default;
ZRK_PixmapCache::~ZRK_PixmapCache() = default;
ZRK_PixmapCache::ZRK_PixmapCache(ZRK_PixmapCache&& other) noexcept = default;
ZRK_PixmapCache& ZRK_PixmapCache::operator=(ZRK_PixmapCache&& other) noexcept = default;

ZRK_PixmapCache::ZRK_PixmapCache(const ZRK_PixmapCache& other)
{
    m_pictures.reserve(other.m_pictures.size());
    for (const auto& [key, picture] : other.m_pictures)
        m_pictures.emplace(key, std::make_unique<ZRK_Pixmap>(*picture));
}

ZRK_PixmapCache& ZRK_PixmapCache::operator=(const ZRK_PixmapCache& other)
{
    // The copy is finished before the old pictures go; the temporary is then moved in.
    if (this != &other) *this = ZRK_PixmapCache(other);
    return *this;
}

ZRK_Pixmap* ZRK_PixmapCache::Find(const char* key) const
{
    if (!key) return nullptr;
    auto found = m_pictures.find(key);
    return found == m_pictures.end() ? nullptr : found->second.get();
}

int ZRK_PixmapCache::Insert(const char* key, ZRK_Pixmap* pixmap)
{
    // The key is checked first, since a failed emplace would free a pixmap that the caller still
    // owns.
    if (!key || !pixmap || m_pictures.count(key)) return 0;
    m_pictures.emplace(key, std::unique_ptr<ZRK_Pixmap>(pixmap));
    return 1;
}

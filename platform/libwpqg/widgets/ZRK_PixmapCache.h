#pragma once
// The pictures of a pixmap factory by key. The cache owns what it holds and
// frees it with itself. A copy holds copies of the pictures (the images are
// shared until one is changed); assigning replaces what the cache held, so
// pointers it handed out before are no longer valid. Not thread-safe: the
// factory locks around it.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class ZRK_Pixmap;

class ZRK_PixmapCache
{
  public:
    ZRK_PixmapCache();
    ~ZRK_PixmapCache();
    ZRK_PixmapCache(const ZRK_PixmapCache& other);
    ZRK_PixmapCache& operator=(const ZRK_PixmapCache& other);
    ZRK_PixmapCache(ZRK_PixmapCache&& other) noexcept;
    ZRK_PixmapCache& operator=(ZRK_PixmapCache&& other) noexcept;

    // The picture of key, or null.
    ZRK_Pixmap* Find(const char* key) const;
    // Takes pixmap under key. 0 (and pixmap stays the caller's) for a null
    // key or pixmap or a key that is taken already.
    int Insert(const char* key, ZRK_Pixmap* pixmap);
    uint32_t GetCount() const { return uint32_t(m_pictures.size()); }

  private:
    std::unordered_map<std::string, std::unique_ptr<ZRK_Pixmap>> m_pictures;
};

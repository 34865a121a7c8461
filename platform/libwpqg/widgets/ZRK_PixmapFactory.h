#pragma once
// File-type icons: the kind of a file by its name, as the freedesktop MIME
// database (shared-mime-info) knows it from the name's patterns, shown with
// that kind's generic picture (documents, spreadsheets, images, archives,
// scripts, ...), folders for paths that end with "/". The content is never
// read: the files of a report may be on another computer or gone.
//
// Pictures are made once per kind and kept by the factory (ZRK_PixmapCache)
// until it goes; at a device pixel ratio above 1 (when the factory is made)
// they are drawn at twice the size. Thread-safe: a loader thread may ask
// while the GUI thread does.
#include <QMimeDatabase>

#include "ZRK_StdMutex.h"
#include "widgets/ZRK_PixmapCache.h"

#include <cstdint>

class WPQ_Config;
class ZRK_Pixmap;

class ZRK_PixmapFactory
{
  public:
    // config is borrowed (and may be null).
    explicit ZRK_PixmapFactory(WPQ_Config* config);
    ~ZRK_PixmapFactory();

    // 1 and *pixmap, the 16 px picture of the type of path (kept by the
    // factory); 0 for a null or empty path or when no picture can be made.
    int CreateFileTypeIconSmall(const char* path, ZRK_Pixmap** pixmap);
    // The resource of the picture for a MIME type name ("image/png").
    const char* ResourceOf(const char* mimeType) const;

  private:
    WPQ_Config* m_config;
    qreal m_ratio;
    QMimeDatabase m_database;
    ZRK_StdMutex m_lock;
    ZRK_PixmapCache m_cache ZRK_GUARDED_BY(m_lock);
};

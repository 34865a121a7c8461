#pragma once
// File-type icons: the kind of a file by its name, as the freedesktop MIME
// database (shared-mime-info) knows it from the name's patterns, shown with
// that kind's generic picture (documents, spreadsheets, images, archives,
// scripts, ...), folders for paths that end with "/". By default the content
// is never read: the files of a report may be on another computer or gone,
// and a list of millions of rows must not open each one.
//
// File-specific icons (SetFileSpecificIcons(1)): a path that names a folder
// or a regular file here gets the icon of what it is, a regular file's kind
// told by its name and, where the name does not tell (no extension, an
// ambiguous one), by its first 16 KiB as the database's magic rules read
// them. The asking thread never touches the file: WPQ_FileKindProbe looks
// on threads of its own, takes the kind before it opens anything and opens
// regular files only (a FIFO or a device is never opened). Until its answer
// comes (a file system that does not answer within a short wait) the file
// gets the icon of its name, "unsettled": ask again later, the answer is
// kept once it comes. A file that cannot be read keeps its name's icon.
//
// Pictures are made once per kind and kept by the factory (ZRK_PixmapCache)
// until it goes or is assigned another factory; at a device pixel ratio
// above 1 (when the factory is made) they are drawn at twice the size. One
// cache of pictures by kind, not one per size and a third per file: every
// icon handed out is of 16 px, and a file here has no picture of its own,
// only its kind's, so that a list of a million files of one kind shares one
// picture. What the probe found of each file is kept beside it (names, not
// pictures).
// Copies take the source's configuration, ratio, flag and pictures (copies
// of them: each factory frees its own) and a probe of their own. Thread-safe:
// a loader thread may ask while the GUI thread does; a copy or an assignment
// locks the source.
#include <QMimeDatabase>

#include "ZRK_StdMutex.h"
#include "widgets/WPQ_FileKindProbe.h"
#include "widgets/ZRK_PixmapCache.h"

#include <atomic>
#include <cstdint>

class WPQ_Config;
class ZRK_Pixmap;

class ZRK_PixmapFactory
{
  public:
    // config is borrowed (and may be null).
    explicit ZRK_PixmapFactory(WPQ_Config* config);
    ~ZRK_PixmapFactory();
    ZRK_PixmapFactory(const ZRK_PixmapFactory& other);
    // Replaces this factory's pictures: those it handed out before are freed.
    ZRK_PixmapFactory& operator=(const ZRK_PixmapFactory& other);

    // Non-zero: icons by what each file is (see above); 0 (the default): by name.
    int GetFileSpecificIcons() const { return m_fileSpecificIcons.load(); }
    void SetFileSpecificIcons(int on) { m_fileSpecificIcons.store(on); }

    // 1 and *pixmap, the 16 px picture of the type of path (kept by the
    // factory); 0 for a null or empty path or when no picture can be made.
    int CreateFileTypeIconSmall(const char* path, ZRK_Pixmap** pixmap);
    // The same; *settled (may be null) 1 when the picture is the file's
    // final one, 0 when it stands for the file's name until the probe of a
    // file-specific icon answers.
    int CreateFileTypeIconSmall(const char* path, ZRK_Pixmap** pixmap, int* settled);
    // The resource of the picture for a MIME type name ("image/png").
    const char* ResourceOf(const char* mimeType) const;

  private:
    // The MIME type name of path (name: its last component); *settled as
    // above.
    QString TypeOf(const char* path, const char* name, int* settled);

    WPQ_Config* m_config;
    qreal m_ratio;
    std::atomic<int> m_fileSpecificIcons{0};
    QMimeDatabase m_database;
    WPQ_FileKindProbe m_probe;
    mutable ZRK_StdMutex m_lock;
    ZRK_PixmapCache m_cache ZRK_GUARDED_BY(m_lock);
};

/*
 * Turns a path into a 16 px picture of its kind. CreateFileTypeIconSmall cuts out the last
 * component, TypeOf finds a MIME type from it or from the probe, and ResourceOf maps that type to
 * a compiled-in picture, whose resource path is also the cache key. Pictures are loaded on first
 * use and lent to the caller. The type is found before m_lock is taken, so a waiting probe does
 * not keep other threads from the cache.
 */
#include "widgets/ZRK_PixmapFactory.h"

#include "widgets/ZRK_Pixmap.h"

#include <QFile>
#include <QGuiApplication>

#include <cstring>

namespace
{

// Icon names of the database and the pictures compiled in for them.
struct GenericPicture {
    const char* icon;
    const char* resource;
};
const GenericPicture kPictures[] = {
    {"audio-x-generic", ":/images/mime-audio-x-generic.png"},
    {"font-x-generic", ":/images/mime-font-x-generic.png"},
    {"image-x-generic", ":/images/mime-image-x-generic.png"},
    {"package-x-generic", ":/images/mime-package-x-generic.png"},
    {"text-html", ":/images/mime-text-html.png"},
    {"text-x-generic", ":/images/mime-text-x-generic.png"},
    {"text-x-generic-template", ":/images/mime-text-x-generic-template.png"},
    {"text-x-script", ":/images/mime-text-x-script.png"},
    {"video-x-generic", ":/images/mime-video-x-generic.png"},
    {"x-office-document", ":/images/mime-x-office-document.png"},
    {"x-office-drawing", ":/images/mime-x-office-drawing.png"},
    {"x-office-presentation", ":/images/mime-x-office-presentation.png"},
    {"x-office-spreadsheet", ":/images/mime-x-office-spreadsheet.png"},
    {"x-office-calendar", ":/images/mime-x-office-calendar.png"},
    {"x-office-address-book", ":/images/mime-x-office-address-book.png"},
    {"application-x-executable", ":/images/mime-application-x-executable.png"},
    {"folder", ":/images/mime-folder.png"},
};
// Used for unknown types and for types without a picture. The path equals that of the
// text-x-generic entry, so both share one cached picture.
const char kAnyFile[] = ":/images/mime-text-x-generic.png";

} // namespace

ZRK_PixmapFactory::ZRK_PixmapFactory(WPQ_Config* config)
    : m_config(config), m_ratio(qGuiApp ? qGuiApp->devicePixelRatio() : 1.0)
{
}

ZRK_PixmapFactory::~ZRK_PixmapFactory() = default;

ZRK_PixmapFactory::ZRK_PixmapFactory(const ZRK_PixmapFactory& other)
    : m_config(other.m_config), m_ratio(other.m_ratio), m_fileSpecificIcons(other.m_fileSpecificIcons.load())
{
    // The cache starts empty and is filled here, because the source's pictures may be read only
    // under its lock.
    ZRK_StdLock guard(other.m_lock);
    m_cache = other.m_cache;
}

ZRK_PixmapFactory& ZRK_PixmapFactory::operator=(const ZRK_PixmapFactory& other)
{
    if (this == &other) return *this;
    ZRK_PixmapCache pictures;
    {
        // One lock at a time: two factories assigned to each other on two
        // threads cannot wait for each other.
        ZRK_StdLock guard(other.m_lock);
        pictures = other.m_cache;
    }
    m_config = other.m_config;
    m_ratio = other.m_ratio;
    m_fileSpecificIcons.store(other.m_fileSpecificIcons.load());
    ZRK_StdLock guard(m_lock);
    m_cache = std::move(pictures);
    return *this;
}

const char* ZRK_PixmapFactory::ResourceOf(const char* mimeType) const
{
    QMimeType type = m_database.mimeTypeForName(QString::fromUtf8(mimeType ? mimeType : ""));
    if (!type.isValid()) return kAnyFile;
    // As the icon naming rules of the database look up: the type's own icon
    // name ("text-html") when there is a picture for it, then its generic
    // icon (the database's, else the one of the media kind: "audio/ogg" ->
    // "audio-x-generic").
    for (const QString& name : {type.iconName(), type.genericIconName()}) {
        QByteArray wanted = name.toUtf8();
        for (const GenericPicture& picture : kPictures)
            if (wanted == picture.icon) return picture.resource;
    }
    return kAnyFile;
}

int ZRK_PixmapFactory::CreateFileTypeIconSmall(const char* path, ZRK_Pixmap** pixmap)
{
    return CreateFileTypeIconSmall(path, pixmap, nullptr);
}

int ZRK_PixmapFactory::CreateFileTypeIconSmall(const char* path, ZRK_Pixmap** pixmap, int* settled)
{
    if (pixmap) *pixmap = nullptr;
    if (settled) *settled = 1;
    if (!path || !*path || !pixmap) return 0;
    // "/data/a.txt" gives "a.txt"; "/data/" gives an empty name, which TypeOf takes as a folder.
    const char* slash = strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    int final = 1;
    const char* resource = ResourceOf(TypeOf(path, name, &final).toUtf8().constData());
    if (settled) *settled = final;
    // Held from the lookup to the insert, so two threads cannot both make the picture of one
    // resource.
    ZRK_StdLock guard(m_lock);
    if (ZRK_Pixmap* kept = m_cache.Find(resource)) {
        *pixmap = kept;
        return 1;
    }
    QString file = QString::fromUtf8(resource);
    QImage image;
    if (m_ratio > 1.0 && image.load(QString(file).replace(".png", "@2x.png")))
        image.setDevicePixelRatio(2.0);
    else if (!image.load(file))
        return 0;
    auto* made = new ZRK_Pixmap(image, 16);
    // The cache owns the picture only after a successful Insert; until then it must be deleted
    // here.
    if (!made->IsValidObject() || !m_cache.Insert(resource, made)) {
        delete made;
        return 0;
    }
    *pixmap = made;
    return 1;
}

QString ZRK_PixmapFactory::TypeOf(const char* path, const char* name, int* settled)
{
    *settled = 1;
    if (!*name) return QString("inode/directory");
    // Only the name is passed and only its pattern is matched, so the file is not opened.
    const QString byName = m_database.mimeTypeForFile(QFile::decodeName(name), QMimeDatabase::MatchExtension).name();
    if (!m_fileSpecificIcons.load()) return byName;
    std::string type;
    if (!m_probe.Ask(path, &type)) {
        *settled = 0;
        return byName;
    }
    // An empty answer is final too: settled stays 1 and the name's type is used.
    return type.empty() ? byName : QString::fromStdString(type);
}

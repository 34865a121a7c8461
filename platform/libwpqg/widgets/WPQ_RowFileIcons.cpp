/*
 * Finds an icon in two cached steps, row to picture and picture to icon, so rows with the same
 * picture share one icon.
 */
#include "widgets/WPQ_RowFileIcons.h"

#include "base/WPQ_Style.h"
#include "widgets/ZRK_Pixmap.h"
#include "widgets/ZRK_PixmapFactory.h"

#include <QPixmap>

QIcon WPQ_RowFileIcons::Icon(int row, const std::function<std::string()>& path)
{
    const ZRK_Pixmap* picture = nullptr;
    auto looked = m_rowPictures.find(row);
    if (looked != m_rowPictures.end()) {
        picture = looked->second;
    } else {
        ZRK_Pixmap* made = nullptr;
        int settled = 1;
        if (!m_factory || !m_factory->CreateFileTypeIconSmall(path().c_str(), &made, &settled)) made = nullptr;
        // A settled failure is stored as null, which spares further lookups; an unsettled result
        // is not stored, even if a picture came.
        if (settled) m_rowPictures.emplace(row, made);
        picture = made;
    }
    if (!picture) return WPQ_Style::Icon("file_16px.png");
    auto found = m_icons.find(picture);
    if (found == m_icons.end()) found = m_icons.emplace(picture, QIcon(QPixmap::fromImage(picture->GetImage()))).first;
    return found->second;
}

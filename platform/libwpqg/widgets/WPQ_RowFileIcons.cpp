#include "widgets/WPQ_RowFileIcons.h"

#include "base/WPQ_Style.h"
#include "widgets/ZRK_Pixmap.h"
#include "widgets/ZRK_PixmapFactory.h"

#include <QPixmap>

QIcon WPQ_RowFileIcons::Icon(int row, const std::function<std::string()>& path)
{
    auto looked = m_rowPictures.find(row);
    if (looked == m_rowPictures.end()) {
        ZRK_Pixmap* made = nullptr;
        if (!m_factory || !m_factory->CreateFileTypeIconSmall(path().c_str(), &made)) made = nullptr;
        looked = m_rowPictures.emplace(row, made).first;
    }
    const ZRK_Pixmap* picture = looked->second;
    if (!picture) return WPQ_Style::Icon("file_16px.png");
    auto found = m_icons.find(picture);
    if (found == m_icons.end()) found = m_icons.emplace(picture, QIcon(QPixmap::fromImage(picture->GetImage()))).first;
    return found->second;
}

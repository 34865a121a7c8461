#pragma once
// The file-type pictures of the rows of one level of a list model, looked up
// as the rows are drawn: one lookup of the factory per row drawn (by the
// path the row names), one icon per picture the factory hands out. A model
// of half a million files thus makes the icons of the few dozen rows shown,
// never one per file. Clear whenever the rows change (a new level), or a
// row shows the picture of the file that was there before. A row whose
// picture is not settled yet (the factory still reads what the file is)
// is asked again each time it is drawn, until it is.
//
// The factory is borrowed (may be null: every file gets the generic
// picture). GUI thread only.
#include <QIcon>

#include <functional>
#include <string>
#include <unordered_map>

class ZRK_Pixmap;
class ZRK_PixmapFactory;

class WPQ_RowFileIcons
{
  public:
    explicit WPQ_RowFileIcons(ZRK_PixmapFactory* factory) : m_factory(factory) {}

    // The picture of row's file; path gives its path when the row is asked
    // for the first time since Clear.
    QIcon Icon(int row, const std::function<std::string()>& path);
    // Forgets the rows' pictures (the icons of the pictures stay).
    void Clear() { m_rowPictures.clear(); }
    ZRK_PixmapFactory* Factory() const { return m_factory; }

  private:
    ZRK_PixmapFactory* m_factory;
    std::unordered_map<int, const ZRK_Pixmap*> m_rowPictures; // null: none for its type
    std::unordered_map<const ZRK_Pixmap*, QIcon> m_icons;
};

#pragma once
// One picture handed out by a pixmap factory: a QImage (usable on any
// thread) with one number, its size in logical pixels. The factory keeps it;
// callers never free it.
#include "ZRK_Object.h"

#include <QImage>

#include <cstdint>

class ZRK_Pixmap : public ZRK_Object
{
  public:
    explicit ZRK_Pixmap(const QImage& image, uint32_t size = 16) : m_image(image), m_size(size)
    {
        if (image.isNull()) m_valid = 0;
    }

    const QImage& GetImage() const { return m_image; }
    uint32_t GetSize() const { return m_size; }

  private:
    QImage m_image;
    uint32_t m_size;
};

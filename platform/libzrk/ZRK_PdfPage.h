#pragma once
// One page of a PDF being drawn: the libharu page and its number. Pages
// belong to the ZRK_PdfCanvas that made them.
#include "ZRK_Object.h"

#include <cstdint>

struct _HPDF_Dict_Rec;

class ZRK_PdfPage : public ZRK_Object
{
  public:
    ZRK_PdfPage(_HPDF_Dict_Rec* page, uint32_t number) : m_page(page), m_number(number) {}
    _HPDF_Dict_Rec* GetHandle() const { return m_page; }
    uint32_t GetPageNumber() const { return m_number; }

  private:
    _HPDF_Dict_Rec* m_page;
    uint32_t m_number;
};

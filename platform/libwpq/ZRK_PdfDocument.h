#pragma once
// A PDF document being drawn: its fonts, pages, page header and footer texts.
// This is the data part; drawing (Init, AddPage, Save) belongs to the PDF
// drawing layer over libharu, whose font handles the document keeps.
//
// Copies take every field; the page list copy holds the same page pointers
// (pages belong to the drawing layer). Text setters cut to 259 bytes. No lock.
#include "ZRK_List.h"
#include "ZRK_Object.h"

#include <cstdint>

struct _HPDF_Dict_Rec;
class ZRK_PdfPage;

class ZRK_PdfDocument : public ZRK_Object
{
  public:
    enum : uint32_t { kTextSize = 260 };

    ZRK_PdfDocument() = default;
    ZRK_PdfDocument(const ZRK_PdfDocument&) = default;
    ZRK_PdfDocument& operator=(const ZRK_PdfDocument&) = default;

    _HPDF_Dict_Rec* GetDefaultFont() const { return m_defaultFont; }
    _HPDF_Dict_Rec* GetCaptionFont() const { return m_captionFont; }
    _HPDF_Dict_Rec* GetHeaderFont() const { return m_headerFont; }
    // Set by the drawing layer once it has loaded the fonts.
    void SetFonts(_HPDF_Dict_Rec* defaultFont, _HPDF_Dict_Rec* captionFont, _HPDF_Dict_Rec* headerFont)
    {
        m_defaultFont = defaultFont;
        m_captionFont = captionFont;
        m_headerFont = headerFont;
    }
    ZRK_PdfPage* GetCurrentPage() const { return m_currentPage; }
    void SetCurrentPage(ZRK_PdfPage* page) { m_currentPage = page; }
    ZRK_List<ZRK_PdfPage*>* GetPageList() { return &m_pages; }

    void ShowHeaderBackground(int show) { m_showHeaderBackground = show; }
    int IsHeaderBackgroundShown() const { return m_showHeaderBackground; }
    void SetHeaderBackground(float red, float green, float blue)
    {
        m_headerRed = red;
        m_headerGreen = green;
        m_headerBlue = blue;
    }
    void GetHeaderBackground(float* red, float* green, float* blue) const
    {
        *red = m_headerRed;
        *green = m_headerGreen;
        *blue = m_headerBlue;
    }

    const char* GetHeaderLeft() const { return m_headerLeft; }
    void SetHeaderLeft(const char* text);
    const char* GetHeaderRight() const { return m_headerRight; }
    void SetHeaderRight(const char* text);
    const char* GetFooterLeft() const { return m_footerLeft; }
    void SetFooterLeft(const char* text);
    const char* GetFooterRight() const { return m_footerRight; }
    void SetFooterRight(const char* text);

  private:
    _HPDF_Dict_Rec* m_defaultFont = nullptr;
    _HPDF_Dict_Rec* m_captionFont = nullptr;
    _HPDF_Dict_Rec* m_headerFont = nullptr;
    ZRK_PdfPage* m_currentPage = nullptr;
    ZRK_List<ZRK_PdfPage*> m_pages;
    int m_showHeaderBackground = 0;
    float m_headerRed = 0, m_headerGreen = 0, m_headerBlue = 0;
    char m_headerLeft[kTextSize] = "";
    char m_headerRight[kTextSize] = "";
    char m_footerLeft[kTextSize] = "";
    char m_footerRight[kTextSize] = "";
};

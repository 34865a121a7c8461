#pragma once
// A PDF document being drawn: its fonts, pages, page header and footer texts.
// Drawing (Init, AddPage, Save) goes through the drawing layer over libharu
// (ZRK_PdfCanvas), whose font handles the document keeps.
//
// Copies take every field; the page list copy holds the same page pointers
// (pages belong to the drawing layer) and a copy shares the canvas, which
// lives until the last document that uses it. Text setters cut to 259 bytes.
// No lock.
#include "ZRK_List.h"
#include "ZRK_Object.h"

#include <cstdint>
#include <memory>

struct _HPDF_Dict_Rec;
class ZRK_PdfPage;
class ZRK_PdfCanvas;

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

    // ---- drawing ------------------------------------------------------
    // Creates the canvas and its fonts (flags bit 0: compressed streams);
    // title, author and subject go into the document information. 0 when
    // libharu or the font cannot be set up.
    int Init(uint32_t flags, const char* title, const char* author, const char* subject);
    // A new page with this document's header and footer; page may be null.
    int AddPage(ZRK_PdfPage** page);
    // Writes the document to file (callers pass a temporary name); err (may
    // be null) receives why it could not (ZRK_PdfCanvas::Save).
    int Save(const char* file, uint32_t* err = nullptr);
    // Makes sure height points fit below the canvas cursor, adding a page
    // (with header and footer) when they do not.
    int EnsureSpace(float height);
    // Null before Init.
    ZRK_PdfCanvas* GetCanvas() const { return m_canvas.get(); }

  private:
    std::shared_ptr<ZRK_PdfCanvas> m_canvas;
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

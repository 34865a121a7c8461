#pragma once
// The PDF drawing layer on libharu: one document with A4 pages, a header
// line (left and right texts over an optional coloured band), a footer line
// with the page number, and a text cursor that tables and charts move down
// the page. ZRK_PdfDocument and its tables and charts draw through it.
//
// Texts: every text is UTF-8 drawn with DejaVu Sans; bytes that are not
// valid UTF-8 or are control characters are drawn as "\xHH" (SafeText), so
// no outside name can upset the encoder. Texts wider than their room are cut
// with "...".
//
// Not copyable: the libharu document would be freed twice (documents share
// one canvas through a shared_ptr). One thread.
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "ZRK_PdfPage.h"

#include <cstdint>
#include <string>

struct _HPDF_Doc_Rec;
struct _HPDF_Dict_Rec;

class ZRK_PdfCanvas : public ZRK_Object
{
  public:
    ZRK_PdfCanvas();
    ~ZRK_PdfCanvas() override;
    ZRK_PdfCanvas(const ZRK_PdfCanvas&) = delete;
    ZRK_PdfCanvas& operator=(const ZRK_PdfCanvas&) = delete;

    // Creates the document; flags bit 0 turns on compression. title, author
    // and subject go into the document information (may be null). 0 when
    // libharu or the font cannot be set up.
    int Init(uint32_t flags, const char* title, const char* author, const char* subject);
    // Starts a new page with header and footer; page (may be null) receives it.
    int AddPage(ZRK_PdfPage** page);
    // Writes the document to file (the caller chooses a temporary name). 0
    // with the reason in err (may be null): the system's error of the write
    // (a full disk is ENOSPC), else ZRK_ERR_INTERNAL.
    int Save(const char* file, uint32_t* err = nullptr);

    _HPDF_Dict_Rec* GetDefaultFont() const { return m_defaultFont; }
    _HPDF_Dict_Rec* GetCaptionFont() const { return m_captionFont; }
    _HPDF_Dict_Rec* GetHeaderFont() const { return m_headerFont; }
    ZRK_PdfPage* GetCurrentPage() const { return m_currentPage; }
    // Page header and footer of the pages that follow.
    void SetHeader(const char* left, const char* right, int showBackground, float red, float green, float blue);
    void SetFooter(const char* left, const char* right);

    // ---- drawing services for tables and charts -------------------------
    float GetPageWidth() const { return 595.0f; }
    float GetLeft() const { return 40.0f; }
    float GetRight() const { return 555.0f; }
    // The cursor: the y where the next block starts (PDF y grows upwards).
    float GetCursorY() const { return m_cursorY; }
    void SetCursorY(float y) { m_cursorY = y; }
    // 1 when height points fit below the cursor on the current page.
    int HasSpace(float height) const;
    // Draws text with its baseline at (x, y), cut with "..." to width (0: no limit).
    int DrawText(float x, float y, _HPDF_Dict_Rec* font, float size, const char* text, float width = 0);
    // Draws text right-aligned to the x given.
    int DrawTextRight(float right, float y, _HPDF_Dict_Rec* font, float size, const char* text);
    float TextWidth(_HPDF_Dict_Rec* font, float size, const char* text);
    // The colour of the following texts (black after each FillRect).
    void SetTextColor(float r, float g, float b);
    void FillRect(float x, float y, float w, float h, float r, float g, float b);
    void StrokeRect(float x, float y, float w, float h, float r, float g, float b);
    // A pie slice (degrees clockwise from twelve o'clock); a sweep of 360 or
    // more is the whole circle, one too small to see is not drawn.
    void FillSlice(float cx, float cy, float radius, double start, double sweep, float r, float g, float b);
    // A line through n points (xy holds x and y of each).
    void StrokePolyline(const float* xy, size_t n, float width, float r, float g, float b);
    // The page handle of the current page, or null.
    _HPDF_Dict_Rec* GetPageHandle() const;
    // A colour of the chart palette.
    static void PaletteColor(uint32_t index, float* r, float* g, float* b);
    // UTF-8 safe for drawing (see above).
    static std::string SafeText(const char* text);
    // The last libharu error code (0 when none).
    uint32_t GetLastError() const { return m_lastError; }
    void SetLastError(uint32_t code) { m_lastError = code; }

  private:
    std::string FitText(_HPDF_Dict_Rec* font, float size, const std::string& text, float width);
    void DrawHeaderFooter();

    _HPDF_Doc_Rec* m_doc = nullptr;
    uint32_t m_flags = 0;
    uint32_t m_lastError = 0;
    _HPDF_Dict_Rec* m_defaultFont = nullptr;
    _HPDF_Dict_Rec* m_captionFont = nullptr;
    _HPDF_Dict_Rec* m_headerFont = nullptr;
    ZRK_PdfPage* m_currentPage = nullptr;
    ZRK_List<ZRK_PdfPage*> m_pages;
    int m_showHeaderBackground = 1;
    float m_headerRed = 0.23f;
    float m_headerGreen = 0.37f;
    float m_headerBlue = 0.56f;
    std::string m_headerLeft;
    std::string m_headerRight;
    std::string m_footerLeft;
    std::string m_footerRight;
    float m_cursorY = 0;
};

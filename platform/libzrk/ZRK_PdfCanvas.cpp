/*
 * Draws text and shapes on the pages of a libharu document held in memory and writes its bytes out
 * on Save. Init has to come first, then AddPage, because the drawing methods work on the handle of
 * the current page and draw nothing without one. Text goes through SafeText, then FitText, before
 * it reaches the page. A libharu failure arrives in OnError, which stores its code in m_lastError;
 * no drawing method clears that code, so AddPage and Save keep returning 0 after the first error.
 */
#include "ZRK_PdfCanvas.h"

#include "ZRK_AtomicFile.h"
#include "ZRK_Error.h"
#include "ZRK_OwnedValues.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"

#include <hpdf.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Points, with y growing upwards. Blocks use the range from kTop down to kBottom; the header band
// covers 806 to 826 and the footer baseline is at 28, so neither meets a block that stays within
// 50 to 790.
const float kPageHeight = 842.0f;
const float kTop = 790.0f;
const float kBottom = 50.0f;

void OnError(HPDF_STATUS error, HPDF_STATUS detail, void* user)
{
    // user is the canvas that Init passed to HPDF_New. The handler returns normally, so the
    // failing libharu call also returns and the methods here find the error in m_lastError.
    static_cast<ZRK_PdfCanvas*>(user)->SetLastError(uint32_t(error));
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_PdfCanvas: PDF library error 0x%04X (detail %u)",
                                              unsigned(error), unsigned(detail));
}
} // namespace

ZRK_PdfCanvas::ZRK_PdfCanvas() = default;

ZRK_PdfCanvas::~ZRK_PdfCanvas()
{
    // The page objects come from new in AddPage and are released here. The libharu pages and fonts
    // belong to the document and go with HPDF_Free, so font handles taken from this canvas must
    // not outlive it.
    ZRK_DeleteValues(m_pages);
    if (m_doc) HPDF_Free(m_doc);
}

void ZRK_PdfCanvas::SetHeader(const char* left, const char* right, int showBackground, float red, float green,
                              float blue)
{
    // Null becomes an empty text, since a std::string must not be assigned a null pointer. The
    // values are only stored: pages already added keep the header they were drawn with.
    m_headerLeft = left ? left : "";
    m_headerRight = right ? right : "";
    m_showHeaderBackground = showBackground;
    m_headerRed = red;
    m_headerGreen = green;
    m_headerBlue = blue;
}

void ZRK_PdfCanvas::SetFooter(const char* left, const char* right)
{
    m_footerLeft = left ? left : "";
    m_footerRight = right ? right : "";
}

int ZRK_PdfCanvas::Init(uint32_t flags, const char* title, const char* author, const char* subject)
{
    // One document per canvas: a second call returns 0, even after a first call that failed once
    // the document existed.
    if (m_doc) return 0;
    m_flags = flags;
    m_doc = HPDF_New(OnError, this);
    if (!m_doc) return 0;
    if (flags & 1) HPDF_SetCompressionMode(m_doc, HPDF_COMP_ALL);
    // This registers the UTF-8 encoder, so it has to run before the encoder is selected and before
    // HPDF_GetFont asks for it by name.
    HPDF_UseUTFEncodings(m_doc);
    HPDF_SetCurrentEncoder(m_doc, "UTF-8");
    const char* regular = HPDF_LoadTTFontFromFile(m_doc, kFont, HPDF_TRUE);
    const char* bold = HPDF_LoadTTFontFromFile(m_doc, kBoldFont, HPDF_TRUE);
    if (!regular) return 0;
    m_defaultFont = HPDF_GetFont(m_doc, regular, "UTF-8");
    m_captionFont = bold ? HPDF_GetFont(m_doc, bold, "UTF-8") : m_defaultFont;
    m_headerFont = m_captionFont;
    if (!m_defaultFont || !m_captionFont) return 0;
    if (title) HPDF_SetInfoAttr(m_doc, HPDF_INFO_TITLE, SafeText(title).c_str());
    if (author) HPDF_SetInfoAttr(m_doc, HPDF_INFO_AUTHOR, SafeText(author).c_str());
    if (subject) HPDF_SetInfoAttr(m_doc, HPDF_INFO_SUBJECT, SafeText(subject).c_str());
    HPDF_SetInfoAttr(m_doc, HPDF_INFO_CREATOR, "Vandra");
    return m_lastError == 0;
}

int ZRK_PdfCanvas::AddPage(ZRK_PdfPage** page)
{
    if (!m_doc) return 0;
    HPDF_Page handle = HPDF_AddPage(m_doc);
    if (!handle) return 0;
    HPDF_Page_SetSize(handle, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    auto* added = new ZRK_PdfPage(handle, m_pages.Count() + 1);
    if (!m_pages.AddItemToTail(added)) {
        delete added;
        return 0;
    }
    // Set before the header is drawn, because DrawHeaderFooter finds its page through
    // m_currentPage. The cursor is set last and starts each page at kTop.
    m_currentPage = added;
    DrawHeaderFooter();
    m_cursorY = kTop;
    if (page) *page = added;
    return m_lastError == 0;
}

void ZRK_PdfCanvas::DrawHeaderFooter()
{
    float top = kPageHeight - 30;
    if (m_showHeaderBackground)
        FillRect(GetLeft(), top - 6, GetRight() - GetLeft(), 20, m_headerRed, m_headerGreen, m_headerBlue);
    // FillRect leaves the fill colour black and libharu paints text with the fill colour, so the
    // header's text colour is chosen only after the band is drawn.
    HPDF_Page page = GetPageHandle();
    if (m_showHeaderBackground)
        HPDF_Page_SetRGBFill(page, 1, 1, 1);
    else
        HPDF_Page_SetRGBFill(page, 0, 0, 0);
    DrawText(GetLeft() + 4, top, m_headerFont, 9, m_headerLeft.c_str(), 330);
    DrawTextRight(GetRight() - 4, top, m_headerFont, 9, m_headerRight.c_str());
    HPDF_Page_SetRGBFill(page, 0.3f, 0.3f, 0.3f);
    DrawText(GetLeft(), 28, m_defaultFont, 8, m_footerLeft.c_str(), 330);
    // AddPage has already put the new page in m_pages, so the count is this page's number. A right
    // footer "Report" on the third page gives "Report  Page 3", an empty one "Page 3".
    std::string number =
        m_footerRight + (m_footerRight.empty() ? "" : "  ") + "Page " + std::to_string(m_pages.Count());
    DrawTextRight(GetRight(), 28, m_defaultFont, 8, number.c_str());
    HPDF_Page_SetRGBFill(page, 0, 0, 0);
}

int ZRK_PdfCanvas::HasSpace(float height) const
{
    // A block may end exactly on kBottom: from a fresh cursor at 790 a height of 740 fits and 741
    // does not. Without a page the answer is 0.
    return m_currentPage && m_cursorY - height >= kBottom ? 1 : 0;
}

HPDF_Page ZRK_PdfCanvas::GetPageHandle() const
{
    return m_currentPage ? m_currentPage->GetHandle() : nullptr;
}

// Decodes one character at a time, copies it when it is valid and printable, and otherwise escapes
// a single byte. The bytes C3 A9 give code point 0xE9 and are kept, while a tab becomes "\x09".
// The result passes through a second call unchanged, which DrawTextRight relies on.
std::string ZRK_PdfCanvas::SafeText(const char* text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    if (!text) return out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        unsigned char c = *p;
        size_t n = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 0;
        uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
        // A sequence cut short by the end of the text stops here, since the terminating zero is
        // not a continuation byte; nothing after it is read.
        for (size_t i = 1; i < n; ++i) {
            if ((p[i] & 0xc0) != 0x80) {
                n = 0;
                break;
            }
            cp = (cp << 6) | (p[i] & 0x3f);
        }
        // Smallest code point for each length, indexed by n, which rejects overlong forms: C0 80
        // decodes to 0, below 0x80, and comes out as "\xC0\x80".
        static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        bool ok = n && cp >= minimum[n] && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff) && cp >= 0x20 &&
                  cp != 0x7f && !(cp >= 0x80 && cp <= 0x9f);
        if (ok) {
            out.append(reinterpret_cast<const char*>(p), n);
            p += n;
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
            // Only one byte is skipped, so the next is examined afresh: C3 41 becomes "\xC3"
            // followed by "A".
            ++p;
        }
    }
    return out;
}

float ZRK_PdfCanvas::TextWidth(HPDF_Font font, float size, const char* text)
{
    if (!font || !text || !*text) return 0;
    HPDF_TextWidth tw = HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(text), HPDF_UINT(strlen(text)));
    // libharu measures in thousandths of the font size: 5000 units at size 8 are 40 points.
    return float(tw.width) * size / 1000.0f;
}

std::string ZRK_PdfCanvas::FitText(HPDF_Font font, float size, const std::string& text, float width)
{
    if (width <= 0 || TextWidth(font, size, text.c_str()) <= width) return text;
    // Cut at character boundaries until the text and the ellipsis fit.
    std::string cut = text;
    while (!cut.empty()) {
        // Steps back over continuation bytes (10xxxxxx) to the lead byte, so a whole character is
        // removed and the text stays valid UTF-8. Once nothing is left, "..." alone is tried, and
        // if that is too wide the result is empty.
        size_t end = cut.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xc0) == 0x80)
            --end;
        cut.resize(end);
        std::string candidate = cut + "...";
        if (TextWidth(font, size, candidate.c_str()) <= width) return candidate;
    }
    return "";
}

int ZRK_PdfCanvas::DrawText(float x, float y, HPDF_Font font, float size, const char* text, float width)
{
    HPDF_Page page = GetPageHandle();
    if (!page || !font) return 0;
    std::string safe = FitText(font, size, SafeText(text), width);
    // An empty text, or one with no room even for the dots, counts as success with nothing drawn.
    if (safe.empty()) return 1;
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, font, size);
    HPDF_Page_TextOut(page, x, y, safe.c_str());
    HPDF_Page_EndText(page);
    return m_lastError == 0;
}

int ZRK_PdfCanvas::DrawTextRight(float right, float y, HPDF_Font font, float size, const char* text)
{
    std::string safe = SafeText(text);
    // The width is measured on the escaped text, because that is what gets drawn; measuring the
    // raw text would misplace the right edge whenever a byte is escaped.
    return DrawText(right - TextWidth(font, size, safe.c_str()), y, font, size, safe.c_str());
}

void ZRK_PdfCanvas::SetTextColor(float r, float g, float b)
{
    if (HPDF_Page page = GetPageHandle()) HPDF_Page_SetRGBFill(page, r, g, b);
}

void ZRK_PdfCanvas::FillRect(float x, float y, float w, float h, float r, float g, float b)
{
    HPDF_Page page = GetPageHandle();
    if (!page) return;
    HPDF_Page_SetRGBFill(page, r, g, b);
    HPDF_Page_Rectangle(page, x, y, w, h);
    HPDF_Page_Fill(page);
    HPDF_Page_SetRGBFill(page, 0, 0, 0);
}

void ZRK_PdfCanvas::StrokeRect(float x, float y, float w, float h, float r, float g, float b)
{
    HPDF_Page page = GetPageHandle();
    if (!page) return;
    HPDF_Page_SetRGBStroke(page, r, g, b);
    HPDF_Page_SetLineWidth(page, 0.5f);
    HPDF_Page_Rectangle(page, x, y, w, h);
    HPDF_Page_Stroke(page);
    HPDF_Page_SetRGBStroke(page, 0, 0, 0);
}

void ZRK_PdfCanvas::PaletteColor(uint32_t index, float* r, float* g, float* b)
{
    static const float colors[][3] = {{0.29f, 0.50f, 0.76f}, {0.89f, 0.45f, 0.18f}, {0.35f, 0.67f, 0.33f},
                                      {0.84f, 0.26f, 0.26f}, {0.58f, 0.42f, 0.74f}, {0.55f, 0.34f, 0.29f},
                                      {0.89f, 0.47f, 0.76f}, {0.50f, 0.50f, 0.50f}, {0.74f, 0.74f, 0.13f},
                                      {0.09f, 0.75f, 0.81f}};
    // The palette repeats after ten colours: index 12 gives the same colour as index 2.
    const float* c = colors[index % 10];
    *r = c[0];
    *g = c[1];
    *b = c[2];
}

int ZRK_PdfCanvas::Save(const char* file, uint32_t* err)
{
    // Preset for the failures before the write, which have no system error of their own.
    ZRK_SetErr(err, ZRK_ERR_INTERNAL);
    if (!m_doc || !file) return 0;
    // A document without pages gets one here, with its header and footer, so that there is
    // something to save.
    if (!m_currentPage && !AddPage(nullptr)) return 0;
    // libharu builds the document in memory; the file is written by the
    // system's one writer, which says why a write failed (libharu's own file
    // writer does not).
    if (HPDF_SaveToStream(m_doc) != HPDF_OK || m_lastError != 0) return 0;
    std::vector<unsigned char> bytes(HPDF_GetStreamSize(m_doc));
    HPDF_UINT32 size = HPDF_UINT32(bytes.size());
    if (HPDF_ResetStream(m_doc) != HPDF_OK) return 0;
    HPDF_STATUS read = size ? HPDF_ReadFromStream(m_doc, bytes.data(), &size) : HPDF_OK;
    // size went in as the buffer size and comes back as the bytes read. Reaching the end of the
    // stream is normal, but a short read is refused so that no truncated document replaces the
    // file.
    if ((read != HPDF_OK && read != HPDF_STREAM_EOF) || size != bytes.size()) return 0;
    return ZRK_WriteFileAtomic(file, bytes.data(), size, 0644, err);
}

void ZRK_PdfCanvas::FillSlice(float cx, float cy, float radius, double start, double sweep, float r, float g, float b)
{
    HPDF_Page page = GetPageHandle();
    // libharu draws arcs of a tiny sweep with broken numbers: such a slice
    // cannot be seen anyway.
    if (!page || sweep < 0.5) return;
    HPDF_Page_SetRGBFill(page, r, g, b);
    if (sweep >= 359.999) {
        HPDF_Page_Circle(page, cx, cy, radius);
    } else {
        double a = start * M_PI / 180.0;
        HPDF_Page_MoveTo(page, cx, cy);
        // Angles run clockwise from twelve o'clock, so sine gives x and cosine gives y: a start of
        // 90 lies at (cx + radius, cy). This is the point where the arc begins.
        HPDF_Page_LineTo(page, float(cx + radius * std::sin(a)), float(cy + radius * std::cos(a)));
        HPDF_Page_Arc(page, cx, cy, radius, float(start), float(start + sweep));
        HPDF_Page_LineTo(page, cx, cy);
    }
    HPDF_Page_Fill(page);
    HPDF_Page_SetRGBFill(page, 0, 0, 0);
}

void ZRK_PdfCanvas::StrokePolyline(const float* xy, size_t n, float width, float r, float g, float b)
{
    HPDF_Page page = GetPageHandle();
    // A line needs two points. xy must hold 2 * n floats, with point i at xy[2 * i] and xy[2 * i +
    // 1].
    if (!page || n < 2) return;
    HPDF_Page_SetRGBStroke(page, r, g, b);
    HPDF_Page_SetLineWidth(page, width);
    HPDF_Page_MoveTo(page, xy[0], xy[1]);
    for (size_t i = 1; i < n; ++i)
        HPDF_Page_LineTo(page, xy[2 * i], xy[2 * i + 1]);
    HPDF_Page_Stroke(page);
    HPDF_Page_SetRGBStroke(page, 0, 0, 0);
}

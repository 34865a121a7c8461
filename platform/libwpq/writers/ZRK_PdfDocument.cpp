/*
 * Connects the report writers to one shared canvas: Init creates it, AddPage passes it the current
 * header and footer and starts a page, and Save writes the result. Init must succeed first, as the
 * other drawing calls return 0 without a canvas. Header and footer setters only store text, which
 * reaches the canvas at the next AddPage.
 */
#include "writers/ZRK_PdfDocument.h"

#include "ZRK_PdfCanvas.h"
#include "ZRK_String.h"

void ZRK_PdfDocument::SetHeaderLeft(const char* text)
{
    ZRK_SetText(m_headerLeft, text);
}
void ZRK_PdfDocument::SetHeaderRight(const char* text)
{
    ZRK_SetText(m_headerRight, text);
}
void ZRK_PdfDocument::SetFooterLeft(const char* text)
{
    ZRK_SetText(m_footerLeft, text);
}
void ZRK_PdfDocument::SetFooterRight(const char* text)
{
    ZRK_SetText(m_footerRight, text);
}

int ZRK_PdfDocument::Init(uint32_t flags, const char* title, const char* author, const char* subject)
{
    if (m_canvas) return 0;
    auto canvas = std::make_shared<ZRK_PdfCanvas>();
    if (!canvas->Init(flags, title, author, subject)) return 0;
    // Stored only after its Init succeeded, so a failed attempt can be repeated, whereas a second
    // Init after success returns 0.
    m_canvas = canvas;
    SetFonts(canvas->GetDefaultFont(), canvas->GetCaptionFont(), canvas->GetHeaderFont());
    return 1;
}

int ZRK_PdfDocument::AddPage(ZRK_PdfPage** page)
{
    if (!m_canvas) return 0;
    m_canvas->SetHeader(m_headerLeft, m_headerRight, m_showHeaderBackground, m_headerRed, m_headerGreen, m_headerBlue);
    m_canvas->SetFooter(m_footerLeft, m_footerRight);
    ZRK_PdfPage* added = nullptr;
    if (!m_canvas->AddPage(&added) || !m_pages.AddItemToTail(added)) return 0;
    m_currentPage = added;
    if (page) *page = added;
    return 1;
}

int ZRK_PdfDocument::Save(const char* file, uint32_t* err)
{
    if (!m_canvas) return 0;
    // A document without pages gets an empty one before it is saved.
    if (!m_currentPage && !AddPage(nullptr)) return 0;
    return m_canvas->Save(file, err);
}

int ZRK_PdfDocument::EnsureSpace(float height)
{
    if (!m_canvas) return 0;
    if (m_currentPage && m_canvas->HasSpace(height)) return 1;
    return AddPage(nullptr);
}

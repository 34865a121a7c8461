/*
 * Copies header and footer texts into the document's own fixed-size buffers, so the caller's
 * strings may be released afterwards.
 */
#include "ZRK_PdfDocument.h"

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

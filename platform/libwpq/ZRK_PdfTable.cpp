/*
 * Sets up a table with its document, flag and title.
 */
#include "ZRK_PdfTable.h"

#include "ZRK_String.h"

ZRK_PdfTable::ZRK_PdfTable(ZRK_PdfDocument* document, const char* title, int flag) : m_document(document), m_flag(flag)
{
    ZRK_SetText(m_text, title);
}

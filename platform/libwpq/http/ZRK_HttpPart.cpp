/*
 * Keeps one uploaded file in memory: the constructor turns null texts into empty ones, and
 * AppendData joins the chunks in call order.
 */
#include "http/ZRK_HttpPart.h"

#include <new>

ZRK_HttpPart::ZRK_HttpPart(const char* name, const char* fileName, const char* contentType)
    : m_name(name ? name : ""), m_fileName(fileName ? fileName : ""), m_contentType(contentType ? contentType : "")
{
}

int ZRK_HttpPart::AppendData(const char* data, size_t length)
{
    try {
        m_data.append(data, length);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

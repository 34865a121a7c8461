#pragma once
// One file of a multipart POST (an <input type='file'> of a form): the form
// field's name, the file name the browser sent, its content type and its
// bytes. Plain fields of a multipart form go to the request's POST data, not
// here.
//
// Ownership: the part owns its bytes. Filled by the HTTP server base on the
// connection's thread, then read by the handler on the same thread.
#include "ZRK_Object.h"

#include <cstddef>
#include <cstdint>
#include <string>

class ZRK_HttpPart : public ZRK_Object
{
  public:
    ZRK_HttpPart(const char* name, const char* fileName, const char* contentType);

    // Texts as the browser sent them (bytes; the file name may hold anything
    // but NUL and must never be used as a path).
    const char* GetName() const { return m_name.c_str(); }
    const char* GetFileName() const { return m_fileName.c_str(); }
    const char* GetContentType() const { return m_contentType.c_str(); }
    const char* GetData() const { return m_data.data(); }
    uint32_t GetDataLength() const { return uint32_t(m_data.size()); }

    // Appends bytes of the file as they arrive; 0 when no memory.
    int AppendData(const char* data, size_t length);

  private:
    std::string m_name;
    std::string m_fileName;
    std::string m_contentType;
    std::string m_data;
};

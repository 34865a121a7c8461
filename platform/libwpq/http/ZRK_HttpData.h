#pragma once
// The data body of a reply (XML status replies, style sheets, scripts,
// downloads): bytes with their content type and content disposition.
//
// Ownership and threads: one body per reply, used by the connection's thread.
#include "ZRK_Object.h"

#include <cstddef>
#include <cstdint>
#include <string>

class ZRK_StringList;

enum : uint64_t {
    ZRK_HTTP_MAX_LOADED_FILE = 64ull << 20, // LoadFile refuses larger files
};

class ZRK_HttpData : public ZRK_Object
{
  public:
    ZRK_HttpData() = default;
    ZRK_HttpData(const ZRK_HttpData&) = delete;
    ZRK_HttpData& operator=(const ZRK_HttpData&) = delete;

    // Empty: the HTTP server base takes the type from the file name of the
    // request (GetContentTypeOf), else "application/octet-stream".
    const char* GetContentType() const { return m_contentType.c_str(); }
    void SetContentType(const char* type) { m_contentType = type ? type : ""; }
    const char* GetContentDisposition() const { return m_contentDisposition.c_str(); }
    void SetContentDisposition(const char* text) { m_contentDisposition = text ? text : ""; }
    // Sets the disposition "attachment" with the file name (the last path
    // element), quoted for any byte. 1; 0 when the name is empty.
    int SetAttachment(const char* fileName);

    // The strings of the list, each followed by a line feed. 1; 0 when no memory.
    int SetData(const ZRK_StringList* list);
    int SetData(const char* data, size_t length);
    // The whole file (at most ZRK_HTTP_MAX_LOADED_FILE bytes). 0 with err
    // when it cannot be read, is not a regular file or is too large.
    int LoadFile(const char* path, uint32_t* err = nullptr);
    const char* GetData() const { return m_data.data(); }
    uint64_t GetDataLength() const { return m_data.size(); }

    // The content type of a file by its extension (case-insensitive):
    // css, js, html, htm, xml, txt, csv, json, png, gif, jpg, jpeg, svg, ico,
    // pdf, xlsx, zip, gz, qzr, qzc; null for any other.
    static const char* GetContentTypeOf(const char* fileName);

  private:
    std::string m_contentType;
    std::string m_contentDisposition;
    std::string m_data;
};

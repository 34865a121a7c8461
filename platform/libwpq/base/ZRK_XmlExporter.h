#pragma once
// An XML text writer: lines added one by one, each indented by a number of
// tabs, then saved as one file. The caller writes the markup and escapes
// what it puts into it (WPQ_Escape::AppendXml); the writer adds no
// declaration and checks nothing.
//
// Threads: one thread per writer.
#include "ZRK_Object.h"

#include <cstdint>
#include <string>

class WPQ_Config;

class ZRK_XmlExporter : public ZRK_Object
{
  public:
    // The product configuration is kept for derived writers; it may be null.
    explicit ZRK_XmlExporter(WPQ_Config* config = nullptr);
    ~ZRK_XmlExporter() override = default;
    void Destroy() override { delete this; }

    // Appends text as a line after indent tabs. 1, or 0 for a null text.
    int AddString(uint32_t indent, const char* text);
    // Writes the lines to path atomically (temporary file, rename; mode 0600).
    // 1 on success; 0 with err.
    int SaveFile(const char* path, uint32_t* err = nullptr);
    uint32_t GetDataLength() const { return uint32_t(m_text.size()); }
    const std::string& GetText() const { return m_text; }
    WPQ_Config* GetConfig() const { return m_config; }

  private:
    WPQ_Config* m_config;
    std::string m_text;
};

#pragma once
// An XML text writer: lines added one by one, each indented by a number of
// tabs, then saved as one file. The caller writes the markup and escapes
// what it puts into it (WPQ_Escape::AppendXml); the writer adds no
// declaration and checks nothing.
//
// Copies are whole (the lines are values): a copy and its source write on
// independently. Threads: one thread per writer.
#include "ZRK_Object.h"

#include <cstdint>
#include <string>
#include <vector>

class WPQ_Config;

// The lines an XML writer has written so far, in order: each with its
// indent tabs and without its line end.
struct tagZRK_QUIL_LIST {
    std::vector<std::string> lines;
};

class ZRK_XmlExporter : public ZRK_Object
{
  public:
    // The product configuration is kept for derived writers; it may be null.
    explicit ZRK_XmlExporter(WPQ_Config* config = nullptr);
    ~ZRK_XmlExporter() override = default;
    ZRK_XmlExporter(const ZRK_XmlExporter&) = default;
    ZRK_XmlExporter& operator=(const ZRK_XmlExporter&) = default;
    void Destroy() override { delete this; }

    // Appends text as a line after indent tabs. 1, or 0 for a null text.
    int AddString(uint32_t indent, const char* text);
    // Writes the lines, each ended by "\n", to path atomically (temporary
    // file, rename; mode 0600). 1 on success; 0 with err.
    int SaveFile(const char* path, uint32_t* err = nullptr);
    // The lines written so far; the writer keeps them.
    tagZRK_QUIL_LIST* GetStringList() { return &m_lines; }
    const tagZRK_QUIL_LIST* GetStringList() const { return &m_lines; }
    // Bytes of the file SaveFile writes: the lines with their line ends.
    uint32_t GetDataLength() const { return m_length; }
    WPQ_Config* GetConfig() const { return m_config; }

  private:
    WPQ_Config* m_config;
    tagZRK_QUIL_LIST m_lines;
    uint32_t m_length = 0;
};

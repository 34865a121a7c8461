#pragma once
// Options of one log file: its mode, its format (a report format code) and
// how many runs it keeps.
#include "ZRK_Object.h"

#include <cstdint>

class ZRK_ConfigObj;

class ZRK_LogOptions : public ZRK_Object
{
  public:
    // Defaults: mode 0, a text log (format 1), 10 runs kept.
    ZRK_LogOptions(uint32_t mode = 0, uint32_t format = 1, uint32_t history = 10)
        : m_mode(mode), m_format(format), m_history(history)
    {
    }

    uint32_t GetMode() const { return m_mode; }
    void SetMode(uint32_t mode) { m_mode = mode; }
    uint32_t GetFormat() const { return m_format; }
    void SetFormat(uint32_t format) { m_format = format; }
    uint32_t GetHistory() const { return m_history; }
    void SetHistory(uint32_t history) { m_history = history; }
    // "html" (0), "csv" (2), "xml" (5), "pdf" (6), else "txt".
    const char* GetFileExtension() const;

    int Serialize(ZRK_ConfigObj* object) const;
    int Deserialize(ZRK_ConfigObj* object);

  private:
    uint32_t m_mode;
    uint32_t m_format;
    uint32_t m_history;
};

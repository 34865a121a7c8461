#pragma once
// The output file of a report writer: written to a temporary file in the
// target's folder and renamed over the target only when complete, so a failed
// or stopped export leaves neither a partial file nor a damaged old one.
// Writes are buffered; a write error is sticky and makes Commit fail.
#include "ZRK_Fd.h"
#include <cstdint>
#include <cstdio>
#include <string>

class WPQ_ReportOutput
{
  public:
    WPQ_ReportOutput() = default;
    // Removes the temporary file when Commit was not reached.
    ~WPQ_ReportOutput();
    WPQ_ReportOutput(const WPQ_ReportOutput&) = delete;
    WPQ_ReportOutput& operator=(const WPQ_ReportOutput&) = delete;

    // Creates the temporary file for target. 0 with err (ZRK_Error code).
    int Open(const char* target, uint32_t* err);
    // For writers whose library writes the file by name (PDF, XLSX): the
    // temporary path is reserved but left closed.
    int Reserve(const char* target, uint32_t* err);
    const char* GetTempPath() const { return m_temp.c_str(); }
    const std::string& GetTarget() const { return m_target; }

    void Write(const std::string& text) { Write(text.data(), text.size()); }
    void Write(const char* data, size_t size);
    // Bytes written so far.
    uint64_t GetSize() const { return m_size; }

    // Flushes, syncs and renames over the target. 0 with err; the temporary
    // file is then removed and the target untouched.
    int Commit(uint32_t* err);
    // Removes the temporary file now.
    void Abort();

  private:
    int Create(const char* target, uint32_t* err);

    std::string m_target;
    std::string m_temp;
    FILE* m_file = nullptr;
    ZRK_Fd m_fd;
    uint32_t m_error = 0;
    uint64_t m_size = 0;
    bool m_pending = false;
};

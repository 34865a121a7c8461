#pragma once
// The output file of a report writer: written to a temporary file in the
// target's folder and renamed over the target only when complete, so a failed
// or stopped export leaves neither a partial file nor a damaged old one.
// Writes are buffered and go to the file in pieces of kChunkBytes on a
// thread of their own (WPQ_WriteBehind) while the writer makes the next (a
// file smaller than one piece is written at Commit); a write error is sticky
// and makes Commit fail.
#include "ZRK_Fd.h"
#include <cstdint>
#include <memory>
#include <string>

class WPQ_WriteBehind;

class WPQ_ReportOutput
{
  public:
    WPQ_ReportOutput();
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
    // Write(text) for a writer that makes its text in a buffer of its own:
    // a full buffer goes to the file as it is, without a copy, and text
    // comes back empty (with at least its capacity) to go on in.
    void Take(std::string& text);
    // Bytes written so far.
    uint64_t GetSize() const { return m_size; }

    // Flushes, syncs and renames over the target. 0 with err; the temporary
    // file is then removed and the target untouched.
    int Commit(uint32_t* err);
    // Removes the temporary file now.
    void Abort();

    // The pieces the file is written in: few writes, and buffers that stay
    // in the cache.
    static constexpr size_t kChunkBytes = 1 << 20;

  private:
    void HandOver(std::string& bytes);
    // Writes what is still buffered and waits for the writing thread: the
    // first write error, or 0.
    uint32_t Drain();

    std::string m_target;
    std::string m_temp;
    ZRK_Fd m_fd;                               // open from Open to Commit; closed when reserved
    std::string m_buffer;                      // written, not yet handed over
    std::unique_ptr<WPQ_WriteBehind> m_behind; // from the first full piece on
    uint64_t m_size = 0;
    bool m_pending = false;
};

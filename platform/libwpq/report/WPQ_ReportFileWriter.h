#pragma once
// Writes a native report file section by section, so that a report of
// millions of files never needs its whole image in memory.
//
// A file is written to a temporary file in the target's folder, flushed to the
// disk and renamed over the target only by Commit: a reader sees the old file
// or the whole new one, never a part. Without Commit (an error, or the writer
// destroyed early) the temporary file is removed and the target is untouched.
// The memory form (OpenMemory) builds the same image in a caller's buffer.
//
// Results are 1 on success and 0 on failure with err set; after a failure
// only Abort and the destructor may be called. One thread at a time.
#include "ZRK_Fd.h"
#include "report/WPQ_ReportFormat.h"

#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <vector>

class WPQ_ReportFileWriter
{
  public:
    WPQ_ReportFileWriter();
    ~WPQ_ReportFileWriter();
    WPQ_ReportFileWriter(const WPQ_ReportFileWriter&) = delete;
    WPQ_ReportFileWriter& operator=(const WPQ_ReportFileWriter&) = delete;

    int OpenFile(const char* path, uint32_t* err);
    // Appends the image to *image (the caller keeps the buffer).
    int OpenMemory(std::vector<uint8_t>* image, uint32_t* err);

    // Writes one section of raw payload (at most kMaxRawSection bytes),
    // compressed when that makes it smaller. Sections are compressed on up to
    // SetThreads() worker threads while the caller prepares the next ones; they
    // reach the file in the order they were given.
    int WriteSection(uint32_t type, const void* raw, size_t length, uint32_t* err);
    // The same, taking the payload over (the caller's vector is left empty).
    int WriteSection(uint32_t type, std::vector<uint8_t>&& raw, uint32_t* err);
    // Seals the file with the END section and makes it visible.
    int Commit(uint32_t* err);
    // Drops what was written (removes the temporary file).
    void Abort();

    // zstd level; 1 favours speed, which is what a server saving large
    // reports needs. Set before the first section.
    void SetLevel(int level) { m_level = level; }
    // Compression threads (1: in the caller's thread). Defaults to the
    // machine's cores, at most 4.
    void SetThreads(uint32_t threads) { m_threads = threads ? threads : 1; }

    // One section on its way: compressed and checksummed by a worker.
    struct Job {
        uint32_t type = 0;
        std::vector<uint8_t> raw;
        std::vector<uint8_t> stored;
        bool compressed = false;
        uint32_t crc = 0;
        uint32_t err = 0;
    };

  private:
    int Emit(const void* data, size_t length, uint32_t* err);
    int EmitJob(Job& job, uint32_t* err);
    // Writes finished sections until at most keep are in flight.
    int Drain(size_t keep, uint32_t* err);
    int Fail(uint32_t code, uint32_t* err);

    int m_level = 1;
    uint32_t m_threads;
    std::deque<std::future<std::unique_ptr<Job>>> m_pending;
    ZRK_Fd m_fd;
    std::string m_path;
    std::string m_tempPath;
    std::vector<uint8_t>* m_memory = nullptr;
    uint32_t m_sequence = 0;
    uint32_t m_chainCrc = 0;
    bool m_open = false;
};

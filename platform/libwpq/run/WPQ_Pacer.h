#pragma once
// The pace of a performance mode for one worker: the file delay after every
// 100 files and the block delay after every 10 folders, never a delay per
// file, so that a mode costs what it says (the scanner paces its walk by
// the same counts). A folder counts once, however often the worker comes
// back to it (an action takes files class by class, not folder by folder).
//
// Threads: one pacer per worker thread; the stop flag may be set from any.
#include <atomic>
#include <cstdint>
#include <unordered_set>

class WPQ_Pacer
{
  public:
    enum : uint32_t {
        kFilesPerDelay = 100,
        kDirsPerDelay = 10,
    };

    WPQ_Pacer(uint32_t fileDelayMs = 0, uint32_t blockDelayMs = 0) { Reset(fileDelayMs, blockDelayMs); }
    void Reset(uint32_t fileDelayMs, uint32_t blockDelayMs);

    // Counts one file of folder (may be null) and sleeps when a delay is
    // due: in steps of at most 100 ms, ending early once stop (may be null)
    // is non-zero.
    void AfterFile(const char* folder, const std::atomic<int>* stop);
    // Sleeps ms in steps of at most 100 ms, ending early on a stop.
    static void Sleep(uint32_t ms, const std::atomic<int>* stop);

  private:
    uint32_t m_fileDelay = 0;
    uint32_t m_blockDelay = 0;
    uint32_t m_files = 0;
    uint32_t m_folders = 0;
    std::unordered_set<uint64_t> m_seen; // hashes of the folders counted
};

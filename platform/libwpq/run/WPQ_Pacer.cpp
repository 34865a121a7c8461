/*
 * Slows a worker down by counting files and distinct folders and sleeping whenever a count is
 * full. A count advances only while its delay is non-zero.
 */
#include "run/WPQ_Pacer.h"

#include <chrono>
#include <string_view>
#include <thread>

void WPQ_Pacer::Reset(uint32_t fileDelayMs, uint32_t blockDelayMs)
{
    m_fileDelay = fileDelayMs;
    m_blockDelay = blockDelayMs;
    m_files = 0;
    m_folders = 0;
    m_seen.clear();
}

void WPQ_Pacer::Sleep(uint32_t ms, const std::atomic<int>* stop)
{
    while (ms > 0 && !(stop && stop->load())) {
        // Short steps bound how late a stop is noticed: 250 ms sleeps 100, 100 and 50, testing
        // stop before each.
        uint32_t step = ms < 100 ? ms : 100;
        std::this_thread::sleep_for(std::chrono::milliseconds(step));
        ms -= step;
    }
}

void WPQ_Pacer::AfterFile(const char* folder, const std::atomic<int>* stop)
{
    if (!m_fileDelay && !m_blockDelay) return;
    if (m_fileDelay && ++m_files >= kFilesPerDelay) {
        m_files = 0;
        Sleep(m_fileDelay, stop);
    }
    // Only a hash not seen since Reset is inserted, so a return to a folder adds nothing.
    if (m_blockDelay && folder && m_seen.insert(std::hash<std::string_view>()(folder)).second) {
        if (++m_folders >= kDirsPerDelay) {
            m_folders = 0;
            Sleep(m_blockDelay, stop);
        }
    }
}

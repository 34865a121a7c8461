#pragma once
// Searches the files of a report by a search command's rules into a search
// report. This is the finder's data part: status, progress and the totals of
// the search; the thread body and StartSearch are the engine's (a derived class
// supplies ThreadFunc). Numbers are atomics written by the worker and polled
// by the caller; the status text is read after the status has left 11.
#include "ZRK_ProgressObj.h"
#include "ZRK_ThreadObj.h"

#include <atomic>
#include <cstdint>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;

class ZRK_ClsFinder : public ZRK_ProgressObj, public ZRK_ThreadObj
{
  public:
    ZRK_ClsFinder(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params);

    uint32_t GetProgress() override { return m_progress.load(); }
    void SetProgress(uint32_t progress) override { m_progress.store(progress > 100 ? 100 : progress); }
    uint32_t GetProcessStatus() override { return m_processStatus.load(); }
    void SetProcessStatus(uint32_t status) { m_processStatus.store(status); }
    const char* GetStatusString() override { return m_statusString; }
    void SetStatusString(const char* text);
    void Destroy() override { delete this; }
    uint32_t GetStatusCode() const { return m_statusCode.load(); }
    void SetStatusCode(uint32_t code) { m_statusCode.store(code); }
    uint32_t GetTotalFiles() const { return m_totalFiles.load(); }
    uint64_t GetTotalSpace() const { return m_totalSpace.load(); }
    void AddFile(uint64_t size)
    {
        ++m_totalFiles;
        m_totalSpace += size;
    }
    uint64_t GetProcessTime() const { return m_processTime.load(); }
    void SetProcessTime(uint64_t ticks) { m_processTime.store(ticks); }
    double GetFilesPerSec() const { return m_filesPerSec.load(); }
    void SetFilesPerSec(double rate) { m_filesPerSec.store(rate); }
    WPQ_Config* GetConfig() const { return m_config; }
    WPQ_ConfigUser* GetUserConfig() const { return m_userConfig; }
    ZRK_ConfigObj* GetParams() const { return m_params; }

  private:
    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    char m_statusString[260] = "";
    std::atomic<uint32_t> m_processStatus{10};
    std::atomic<uint32_t> m_statusCode{0};
    std::atomic<uint32_t> m_progress{0};
    std::atomic<uint32_t> m_totalFiles{0};
    std::atomic<uint64_t> m_totalSpace{0};
    std::atomic<uint64_t> m_processTime{0};
    std::atomic<double> m_filesPerSec{0};
};

#pragma once
// Marks the files of a report that pass a rule list. This is the filter's
// data part: status, progress and the totals of the files that passed; the
// thread body and SetClsFilter are the engine's (a derived class supplies
// ThreadFunc). Status, progress and totals are atomics written by the worker
// and polled by the caller. Not copyable (the worker cannot be shared).
#include "ZRK_DateRecord.h"
#include "ZRK_ThreadObj.h"
#include "ZRK_ViewClassifier.h"

#include <atomic>
#include <cstdint>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;

class ZRK_ClsFilter : public ZRK_ThreadObj, public ZRK_ViewClassifier
{
  public:
    ZRK_ClsFilter(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params);

    uint32_t GetProcessStatus() override { return m_processStatus.load(); }
    void SetProcessStatus(uint32_t status) { m_processStatus.store(status); }
    uint32_t GetProgress() override { return m_progress.load(); }
    void SetProgress(uint32_t progress) { m_progress.store(progress > 100 ? 100 : progress); }
    uint32_t GetTotalFiles() const { return m_totalFiles.load(); }
    uint64_t GetTotalSpace() const { return m_totalSpace.load(); }
    void AddFile(uint64_t size)
    {
        ++m_totalFiles;
        m_totalSpace += size;
    }
    void ResetCounters()
    {
        m_totalFiles = 0;
        m_totalSpace = 0;
        m_progress = 0;
    }
    WPQ_Config* GetConfig() const { return m_config; }
    WPQ_ConfigUser* GetUserConfig() const { return m_userConfig; }
    ZRK_ConfigObj* GetParams() const { return m_params; }

    // year x 365 + month x 30 + day, as the filter's day arithmetic counts;
    // month and day are taken as they are.
    static uint32_t CalcDays(const tagZRK_DATE* date);

  private:
    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    std::atomic<uint32_t> m_processStatus{10};
    std::atomic<uint32_t> m_progress{0};
    std::atomic<uint32_t> m_totalFiles{0};
    std::atomic<uint64_t> m_totalSpace{0};
};

#pragma once
// What the classifiers share (ZRK_ClsClassifier of a classification report,
// ZRK_SearchClassifier of a search report, ZRK_SizeClassifier of a
// disk-space analysis): the status and progress a progress dialog polls
// (ZRK_ViewClassifier), the classification mode, the options of the
// category texts (user names, short names, pre-built categories, and the
// history days and year range of the classifier's WPQ_CategoryNamer), and
// the start and stop of a run on the classifier's own thread.
//
// Threads: the owner sets the options and starts and stops; the run's
// thread writes the status and the progress, which any thread reads.
#include "ZRK_ProcessStatus.h"
#include "ZRK_ThreadObj.h"
#include "analysis/WPQ_CategoryNamer.h"
#include "run/ZRK_ViewClassifier.h"

#include <atomic>
#include <cstdint>

class WPQ_Classifier : public ZRK_ThreadObj, public ZRK_ViewClassifier
{
  public:
    WPQ_Classifier(const WPQ_Classifier&) = delete;
    WPQ_Classifier& operator=(const WPQ_Classifier&) = delete;

    // ZRK_ViewClassifier: 11 while a run is on, then 1 done or 0 failed or
    // stopped; 10 idle. Progress 0 to 100.
    uint32_t GetProcessStatus() override { return m_processStatus.load(); }
    uint32_t GetProgress() override { return m_progress.load(); }

    uint32_t GetClsMode() const { return m_clsMode; }
    uint32_t GetHistoryDays() const { return m_textNamer->GetHistoryDays(); }
    void SetHistoryDays(uint32_t days) { m_textNamer->SetHistoryDays(days); }
    // 0: mode 3 puts every file into "Unknown" without looking up owners.
    // 1: owners come from the report, and for a classification report made
    // on this host, a file the report names no owner for gets the owner its
    // file has on disk now.
    int GetFetchUserNames() const { return m_fetchUserNames; }
    void SetFetchUserNames(int value) { m_fetchUserNames = value; }
    int GetBuildShortNames() const { return m_buildShortNames; }
    void SetBuildShortNames(int value) { m_buildShortNames = value; }
    int GetPreBuildCategories() const { return m_preBuildCategories; }
    void SetPreBuildCategories(int value) { m_preBuildCategories = value; }
    uint32_t GetMinYear() const { return m_textNamer->GetMinYear(); }
    void SetMinYear(uint32_t year) { m_textNamer->SetMinYear(year); }
    uint32_t GetMaxYear() const { return m_textNamer->GetMaxYear(); }
    void SetMaxYear(uint32_t year) { m_textNamer->SetMaxYear(year); }

    // Ends a running classification (status 0) and returns a finished
    // classifier to idle (10).
    int StopProcess();

  protected:
    // owner names the classifier in messages.
    explicit WPQ_Classifier(const char* owner) : m_owner(owner) {}
    // The derived classifier's namer (once it is made, in its constructor).
    void SetNamer(WPQ_CategoryNamer* namer) { m_textNamer = namer; }
    // Starts the run's thread in mode: status 11, progress 0; 0 with status
    // 0 when the thread cannot start.
    int StartRun(uint32_t mode);

    std::atomic<uint32_t> m_processStatus{ZRK_STATUS_IDLE};
    std::atomic<uint32_t> m_progress{0};
    uint32_t m_clsMode = 0;
    int m_fetchUserNames = 1;
    int m_buildShortNames = 0;
    int m_preBuildCategories = 0;

  private:
    const char* m_owner;
    WPQ_CategoryNamer* m_textNamer = nullptr; // the derived classifier's
};

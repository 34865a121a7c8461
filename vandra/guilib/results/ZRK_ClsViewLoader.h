#pragma once
// Gives the results tree the file rows of one class and reports how far it
// got, as the progress object of a long operation does: its process status,
// progress (0 to 100) and status text. The rows are the entries of the
// class's file pool in its order (the filtered ones while a filter is
// active), one pointer each, handed to the tree's WPQ_ClsLevelModel with the
// loader's picture factory for their file-type pictures; they are in the
// tree when UpdateFileView returns.
//
// A class of at most the direct update threshold files (a million, the
// default) is read at once on the calling thread: a pass over the pool's
// index, some milliseconds for half a million files. A larger one is read
// on the loader's thread while a progress dialog keeps the window answering;
// a cancel there keeps the rows read so far.
//
// The design has the loader in the GUI platform library, making a tree item
// per file; here it lives beside the model it fills (the platform library
// cannot see the results), and a file row is the pool's entry
// (tagWPQ_FILE_EX), not a list item.
//
// Threads: UpdateFileView on the GUI thread, and the report must not change
// while it runs (the progress dialog is modal). The progress getters may be
// read from any thread. One loader serves one call at a time; it is made for
// the call and destroyed after it.
#include "ZRK_ProgressObj.h"
#include "ZRK_StatusText.h"
#include "ZRK_ThreadObj.h"

#include <atomic>
#include <cstdint>
#include <vector>

class QWidget;
class ZRK_ClsReport;
class ZRK_ClsResultsClass;
class ZRK_ClsView;
class ZRK_PixmapFactory;
struct tagWPQ_FILE_EX;

class ZRK_ClsViewLoader : public ZRK_ProgressObj, public ZRK_ThreadObj
{
  public:
    enum : uint32_t { kDefaultDirectUpdateThreshold = 1000000 };

    // factory is borrowed (may be null: every file gets the generic picture).
    explicit ZRK_ClsViewLoader(ZRK_PixmapFactory* factory);
    // Stops a read still running (never, after UpdateFileView returned).
    ~ZRK_ClsViewLoader() override;

    // The files of cls (with filterActive those that pass the filter) into
    // view's model, their bars sharing the class's space in effect; the rows
    // of the class shown already whole and unfiltered stay as they are. 1
    // when every row is in; 0 without a view, report or class, when the
    // read could not start, or when the user cancelled it (the rows read so
    // far are shown).
    int UpdateFileView(QWidget* parent, ZRK_ClsView* view, ZRK_ClsReport* report, ZRK_ClsResultsClass* cls,
                       int filterActive);

    uint32_t GetProgress() override { return m_progress.load(); }
    void SetProgress(uint32_t progress) override { m_progress.store(progress > 100 ? 100 : progress); }
    // Idle (10) before a call; running (11) while it reads; then completed
    // (1), canceled (17) or failed (0).
    uint32_t GetProcessStatus() override { return m_processStatus.load(); }
    const char* GetStatusString() override { return m_statusText.Get(); }
    // The design's status text of 260 bytes: a longer text is cut to 259
    // bytes (it is a status line, never a path that is used).
    void SetStatusString(const char* text) { m_statusText.Set(text); }
    uint32_t GetDirectUpdateThreshold() const { return m_directUpdateThreshold; }
    void SetDirectUpdateThreshold(uint32_t files) { m_directUpdateThreshold = files; }
    // The files the last call read.
    uint32_t GetLoadedFiles() const { return m_loaded.load(); }

    // The read on the loader's thread.
    uint32_t ThreadFunc() override;
    // Stops a read on the loader's thread (a cancelled progress dialog). 1.
    int StopAll();

  private:
    // Reads the class's entries into m_entries; progress by block, a stop
    // seen between blocks. The status it ends with.
    uint32_t Read();
    // The entries read so far into the model.
    void Show(ZRK_ClsView* view);

    ZRK_PixmapFactory* m_factory;
    ZRK_ClsReport* m_report = nullptr;
    ZRK_ClsResultsClass* m_class = nullptr;
    int m_filterActive = 0;
    uint64_t m_space = 0;
    uint32_t m_directUpdateThreshold = kDefaultDirectUpdateThreshold;
    // Written by the reading thread, read by the caller after it ended.
    std::vector<tagWPQ_FILE_EX*> m_entries;
    std::atomic<uint32_t> m_processStatus{10};
    std::atomic<uint32_t> m_progress{0};
    std::atomic<uint32_t> m_loaded{0};
    ZRK_StatusText m_statusText;
};

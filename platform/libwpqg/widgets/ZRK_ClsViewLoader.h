#pragma once
// Fills a results tree with the file rows of one class: one row of type
// 1002 per file (the filtered ones while a filter is active), the file-type
// picture in column 0, the full path in column 1, the size in column 3 and
// the share of the class's space as a bar in column 4; column 0 holds the
// file's list item (ZRK_ListItem<tagWPQ_FILE_EX*>*) under Qt::UserRole.
//
// A class of up to the direct update threshold files is filled at once.
// A larger one is read on the loader's thread, which makes the rows, while
// the GUI thread puts them into the tree a batch at a time under a progress
// dialog: the window keeps answering, also for a million files. The rows are
// in the tree when UpdateFileView returns (all of them, or those read before
// the user cancelled).
//
// Threads: UpdateFileView on the GUI thread; the report must not change
// while it runs. The progress getters may be read from any thread.
#include "ZRK_ProgressObj.h"
#include "ZRK_StdMutex.h"
#include "ZRK_String.h"
#include "ZRK_ThreadObj.h"
#include "ZRK_ThreadSafety.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class ZRK_ClsReport;
class ZRK_ClsResultsClass;
class ZRK_PixmapFactory;

class ZRK_ClsViewLoader : public ZRK_ProgressObj, public ZRK_ThreadObj
{
  public:
    enum : uint32_t { kRowType = 1002, kBatch = 4096 };
    // Rows made and not yet in the tree that the reading thread lets wait:
    // more make the event loop stall while one turn adds them all.
    enum : uint32_t { kMaxReady = 4 * kBatch };

    // factory is borrowed (may be null: every row gets the generic picture).
    explicit ZRK_ClsViewLoader(ZRK_PixmapFactory* factory);
    ~ZRK_ClsViewLoader() override;

    // Adds the rows of cls to tree (which the caller cleared). 1 when every
    // row is in; 0 without a tree, report or class, or when the user
    // cancelled (the rows read so far stay).
    int UpdateFileView(QWidget* parent, QTreeWidget* tree, ZRK_ClsReport* report, ZRK_ClsResultsClass* cls,
                       int filterActive);

    uint32_t GetProgress() override { return m_progress.load(); }
    void SetProgress(uint32_t progress) override { m_progress.store(progress > 100 ? 100 : progress); }
    uint32_t GetProcessStatus() override { return m_processStatus.load(); }
    const char* GetStatusString() override;
    void SetStatusString(const char* text);
    uint32_t GetDirectUpdateThreshold() const { return m_directUpdateThreshold; }
    void SetDirectUpdateThreshold(uint32_t files) { m_directUpdateThreshold = files; }
    // Rows made so far.
    uint32_t GetLoadedRows() const { return m_loaded.load(); }

    uint32_t ThreadFunc() override;

  private:
    QTreeWidgetItem* MakeRow(void* item);
    // The picture of a path's type, asked of the factory once per extension.
    void* PictureOf(const std::string& path);
    // Puts the rows the thread has made into the tree; how many.
    uint32_t Drain(QTreeWidget* tree);
    void Prepare(QTreeWidget* tree);
    // Hands a batch to the event loop's side, first waiting while it holds
    // kMaxReady rows (when the rows are read on a thread of their own); 0
    // when stopped meanwhile.
    int Hand(std::vector<QTreeWidgetItem*>* batch);
    // Moves the batch's rows to the ready ones and counts them loaded.
    void PushReady(std::vector<QTreeWidgetItem*>* batch) ZRK_REQUIRES(m_lock);

    ZRK_PixmapFactory* m_factory;
    ZRK_ClsReport* m_report = nullptr;
    ZRK_ClsResultsClass* m_class = nullptr;
    int m_filterActive = 0;
    uint64_t m_classSpace = 0;
    uint32_t m_directUpdateThreshold = 20000;
    bool m_onThread = false; // rows read by the thread while the event loop drains
    std::atomic<uint32_t> m_processStatus{10};
    std::atomic<uint32_t> m_progress{0};
    std::atomic<uint32_t> m_loaded{0};
    ZRK_StdMutex m_lock;
    char m_statusString[ZRK_NAME_SIZE] ZRK_GUARDED_BY(m_lock) = "";
    char m_statusCopy[ZRK_NAME_SIZE] = "";
    std::vector<QTreeWidgetItem*> m_ready ZRK_GUARDED_BY(m_lock); // made, not yet in the tree
    std::unordered_map<std::string, void*> m_pictures;            // by extension; the reading thread's
};

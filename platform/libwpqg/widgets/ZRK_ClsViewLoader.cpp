/*
 * Builds tree rows for the files of one class, directly for small classes and on a worker thread
 * for large ones. ThreadFunc walks the file list and makes rows in batches, Hand passes each full
 * batch to m_ready, and Drain gives the rows their icons and moves them into the tree. m_ready and
 * the status text are shared under m_lock; progress, status and the row count are atomics. The
 * class, filter and space fields carry no lock, because UpdateFileView sets them before the thread
 * starts.
 */
#include "widgets/ZRK_ClsViewLoader.h"

#include "ZRK_Format.h"
#include "ZRK_ProcessStatus.h"
#include "base/WPQ_Style.h"
#include "report/ZRK_ClsReport.h"
#include "widgets/WPQ_PercentDelegate.h"
#include "widgets/WPQ_WidgetDialogs.h"
#include "widgets/ZRK_Pixmap.h"
#include "widgets/ZRK_PixmapFactory.h"

#include <QHash>
#include <QPixmap>
#include <QTimer>
#include <QTreeWidget>

#include <cctype>
#include <cstring>
#include <string>

namespace
{
// Where a row keeps its file-type picture until the GUI thread makes the icon
// (pictures may only become pixmaps on the GUI thread).
constexpr int kPictureRole = Qt::UserRole + 8;
} // namespace

ZRK_ClsViewLoader::ZRK_ClsViewLoader(ZRK_PixmapFactory* factory) : m_factory(factory) {}

ZRK_ClsViewLoader::~ZRK_ClsViewLoader()
{
    // The thread must end first, as it could still add to m_ready; rows left there belong to no
    // tree and are deleted here.
    if (GetStatus() == ZRK_THREAD_RUNNING) Unlock("ZRK_ClsViewLoader::~ZRK_ClsViewLoader");
    ZRK_StdLock lock(m_lock);
    for (QTreeWidgetItem* row : m_ready)
        delete row;
}

const char* ZRK_ClsViewLoader::GetStatusString()
{
    ZRK_StdLock lock(m_lock);
    memcpy(m_statusCopy, m_statusString, sizeof m_statusCopy);
    return m_statusCopy;
}

void ZRK_ClsViewLoader::SetStatusString(const char* text)
{
    ZRK_StdLock lock(m_lock);
    ZRK_StrnCpy(m_statusString, text ? text : "", sizeof m_statusString);
}

// May run on the reading thread, so it touches no tree and stores the picture as a bare pointer.
// The row also points to the list item, so that pointer is good only as long as the class's list
// lives.
QTreeWidgetItem* ZRK_ClsViewLoader::MakeRow(void* listItem)
{
    auto* item = static_cast<ZRK_ListItem<tagWPQ_FILE_EX*>*>(listItem);
    const tagWPQ_FILE_EX* e = item->GetValue();
    const char* dir = m_report->GetPathHash()->GetPath(e->dirId);
    std::string path = dir ? dir : "";
    if (!path.empty() && path.back() != '/') path += '/';
    path += e->fileName ? e->fileName : "";
    auto* row = new QTreeWidgetItem(int(kRowType));
    row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(item)));
    if (void* picture = PictureOf(path)) row->setData(0, kPictureRole, QVariant::fromValue(picture));
    row->setText(1, QString::fromUtf8(path.data(), int(path.size())));
    char size[64];
    ZRK_FormatSize(e->size, size, sizeof size);
    row->setText(3, QString::fromUtf8(size));
    row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    // A file of 50 MB in a class of 200 MB gives 25.0; a class space of 0 gives 0 instead of a
    // division by zero.
    row->setData(4, WPQ_PercentDelegate::kPercentRole,
                 m_classSpace ? 100.0 * double(e->size) / double(m_classSpace) : 0.0);
    return row;
}

void* ZRK_ClsViewLoader::PictureOf(const std::string& path)
{
    if (!m_factory) return nullptr;
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // True when the name has no dot, or its last dot is its first character: in "/a/.profile" the
    // slash is at 2 and the dot at 3, below 4, so the whole path is asked and nothing is cached.
    // "/a/b.txt" has its dot at 4 and goes on with ".txt".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash + 2)) {
        ZRK_Pixmap* picture = nullptr;
        return m_factory->CreateFileTypeIconSmall(path.c_str(), &picture) ? picture : nullptr;
    }
    std::string ext = path.substr(dot);
    for (char& c : ext)
        c = char(tolower(static_cast<unsigned char>(c)));
    auto found = m_pictures.find(ext);
    if (found != m_pictures.end()) return found->second;
    ZRK_Pixmap* picture = nullptr;
    m_factory->CreateFileTypeIconSmall(("file" + ext).c_str(), &picture);
    // A failed request is stored as well, so the factory is not asked again for that extension.
    m_pictures.emplace(ext, picture);
    return picture;
}

uint32_t ZRK_ClsViewLoader::ThreadFunc()
{
    ZRK_FilePoolEx* pool = m_class->GetFilePool();
    ZRK_List<tagWPQ_FILE_EX*>* list = pool ? pool->GetFileItemList() : nullptr;
    const uint32_t total = pool ? pool->GetFileCount() : 0;
    std::vector<QTreeWidgetItem*> batch;
    batch.reserve(kBatch);
    uint32_t seen = 0;
    int stopped = 0;
    for (auto* item = list ? list->GetHead() : nullptr; item; item = item->GetNext()) {
        // Stop and progress are looked at once per 1024 files; the 64-bit product keeps seen * 100
        // from overflowing past some 42.9 million files.
        if ((++seen & 1023) == 0) {
            if (GetStopEvent()->Wait(0) == ZRK_WAIT_OK) {
                stopped = 1;
                break;
            }
            SetProgress(total ? uint32_t(uint64_t(seen) * 100 / total) : 100);
        }
        if (m_filterActive && !item->GetValue()->filtered) continue;
        batch.push_back(MakeRow(item));
        if (batch.size() == kBatch && !Hand(&batch)) {
            stopped = 1;
            break;
        }
    }
    {
        // The last rows (at most a batch, whatever the event loop holds; none
        // when a stop met them waiting for room).
        ZRK_StdLock lock(m_lock);
        PushReady(&batch);
    }
    SetProgress(100);
    SetStatusString(stopped ? "Operation Canceled" : "Operation Successfully Completed");
    // Set after the progress and the text, so a reader that sees the end finds both final. A class
    // without a file list counts as failed.
    m_processStatus = stopped ? ZRK_STATUS_CANCELED : (list ? ZRK_STATUS_COMPLETED : ZRK_STATUS_FAILED);
    return 0;
}

int ZRK_ClsViewLoader::Hand(std::vector<QTreeWidgetItem*>* batch)
{
    for (;;) {
        {
            ZRK_StdLock lock(m_lock);
            // Without a thread nobody drains meanwhile, so waiting would never end. With one, four
            // undrained batches of 4096 rows reach the limit of 16384 and the fifth waits.
            if (!m_onThread || m_ready.size() < kMaxReady) {
                PushReady(batch);
                return 1;
            }
        }
        // Waits with the lock released, so that Drain can take the rows.
        if (GetStopEvent()->Wait(2) == ZRK_WAIT_OK) {
            // The rows of the batch were made but go nowhere.
            for (QTreeWidgetItem* row : *batch)
                delete row;
            batch->clear();
            return 0;
        }
    }
}

void ZRK_ClsViewLoader::PushReady(std::vector<QTreeWidgetItem*>* batch)
{
    m_loaded.fetch_add(uint32_t(batch->size()));
    m_ready.insert(m_ready.end(), batch->begin(), batch->end());
    batch->clear();
}

uint32_t ZRK_ClsViewLoader::Drain(QTreeWidget* tree)
{
    std::vector<QTreeWidgetItem*> rows;
    {
        ZRK_StdLock lock(m_lock);
        // Swapping keeps the lock short; the icons are made after it is released.
        rows.swap(m_ready);
    }
    if (rows.empty()) return 0;
    // One icon per picture: the factory hands out one picture per kind.
    QHash<void*, QIcon> icons;
    QList<QTreeWidgetItem*> add;
    add.reserve(qsizetype(rows.size()));
    for (QTreeWidgetItem* row : rows) {
        void* picture = row->data(0, kPictureRole).value<void*>();
        auto found = icons.find(picture);
        if (found == icons.end())
            found =
                icons.insert(picture, picture ? QIcon(QPixmap::fromImage(static_cast<ZRK_Pixmap*>(picture)->GetImage()))
                                              : WPQ_Style::Icon("file_16px.png"));
        row->setData(0, kPictureRole, QVariant());
        row->setIcon(0, found.value());
        add.append(row);
    }
    tree->addTopLevelItems(add);
    return uint32_t(rows.size());
}

void ZRK_ClsViewLoader::Prepare(QTreeWidget* tree)
{
    // The bars of file rows are painted from their percent: one picture per
    // row would cost gigabytes for a million files.
    if (!qobject_cast<WPQ_PercentDelegate*>(tree->itemDelegateForColumn(4)))
        tree->setItemDelegateForColumn(4, new WPQ_PercentDelegate(tree, 120));
}

int ZRK_ClsViewLoader::UpdateFileView(QWidget* parent, QTreeWidget* tree, ZRK_ClsReport* report,
                                      ZRK_ClsResultsClass* cls, int filterActive)
{
    if (!tree || !report || !cls || GetStatus() == ZRK_THREAD_RUNNING) return 0;
    m_report = report;
    m_class = cls;
    m_filterActive = filterActive;
    // With a filter the shares are of the filtered space, so the bars relate to the rows shown.
    m_classSpace = filterActive ? cls->GetFilterSpace() : cls->GetTotalSize();
    m_loaded = 0;
    Prepare(tree);
    ZRK_FilePoolEx* pool = cls->GetFilePool();
    const uint32_t count = pool ? pool->GetFileCount() : 0;
    SetStatusString("Loading Files ...");
    m_processStatus = ZRK_STATUS_RUNNING;
    // With the default threshold, a class of 20000 files is read right here and one of 20001 on
    // the thread.
    m_onThread = count > m_directUpdateThreshold;
    if (!m_onThread) {
        ThreadFunc();
        Drain(tree);
        return m_processStatus.load() == ZRK_STATUS_COMPLETED;
    }
    uint32_t err = 0;
    if (!Lock(&err)) {
        m_processStatus = ZRK_STATUS_FAILED;
        return 0;
    }
    // The progress dialog keeps the window answering; a timer of its event
    // loop moves the rows into the tree as they come.
    QTimer mover;
    mover.setInterval(30);
    QObject::connect(&mover, &QTimer::timeout, tree, [this, tree] { Drain(tree); });
    mover.start();
    WPQ_WidgetDialogs::Get().followProgress(parent, this);
    mover.stop();
    Unlock("ZRK_ClsViewLoader::UpdateFileView"); // stops a cancelled read, collects the thread
    // Only after the thread has ended is m_ready final; a last drain before Unlock could leave
    // rows out of the tree.
    Drain(tree);
    return m_processStatus.load() == ZRK_STATUS_COMPLETED;
}

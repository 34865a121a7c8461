// The disk-space analysis results dialog: its construction, the filling of
// one level, the status lines and the navigation. The actions on the rows
// are in ZRK_SizeResultsDlgActions.cpp.
#include "space/ZRK_SizeResultsDlg.h"

#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_Shell.h"
#include "base/WPQ_DialogGeometry.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Mnemonics.h"
#include "base/WPQ_Prompter.h"
#include "size/ZRK_SizeManager.h"
#include "space/WPQ_SizeLevelModel.h"
#include "space/ZRK_SizeView.h"
#include "widgets/WPQ_PercentDelegate.h"
#include "widgets/ZRK_StatusLabel.h"
#include "widgets/ZRK_ToolButton.h"
#include "window/WPQ_MainWindow.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>

#include <sys/stat.h>

namespace
{

constexpr uint32_t kStatusLocation = 3;
constexpr int kBarWidth = 100;

const char* const kViewStyle =
    "QTreeView { selection-color: black; selection-background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
    "stop: 0.0 #b0c8d8, stop: 0.06 #dae8f4, stop: 0.87 #dae8f4, stop: 1.0 #b0c8d8); }";

// A program file, as the desktop decides what it runs: a regular file with
// an execute bit (the design's .exe, .com and .bat).
bool IsProgramFile(const std::string& path)
{
    // lstat does not follow links, so a symbolic link fails the regular-file test even when its
    // target is a program. 0111 covers the execute bits of owner, group and others: mode 0755
    // passes, 0644 does not.
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111);
}

} // namespace

// Builds the window from top to bottom: status label, size view, separator line, then the button
// row with the summary. No level is filled here; that is left to UpdateDialog.
ZRK_SizeResultsDlg::ZRK_SizeResultsDlg(WPQ_MainWindow* mainWindow, WPQ_Config* config, WPQ_ConfigUser* user,
                                       ZRK_ConfigObj* results, ZRK_SizeManager* manager, const char* title)
    : QDialog(mainWindow, Qt::WindowMaximizeButtonHint), m_config(config), m_userConfig(user), m_results(results),
      m_manager(manager), m_mainWindow(mainWindow), m_pixmaps(config), m_title(title),
      m_mainLayout(new QBoxLayout(QBoxLayout::TopToBottom, this)),
      m_buttonLayout(new QBoxLayout(QBoxLayout::LeftToRight))
{
    setModal(true);
    setSizeGripEnabled(true);
    setWindowTitle(title ? QString::fromUtf8(title) : QString("Analysis Results"));

    m_statusLabel = new ZRK_StatusLabel(this);
    m_statusLabel->setFixedHeight(48);
    m_mainLayout->addWidget(m_statusLabel, 1);
    CreateSizeView();
    WPQ_DialogKit::AddLine(this, m_mainLayout, 10);

    // Each row names the member that receives the button, so one loop can create, place and
    // connect them alike. The order of the rows is the order on screen, from left to right.
    struct Button {
        QToolButton** button;
        const char* text;
        int width;
        const char* icon;
        void (ZRK_SizeResultsDlg::*slot)();
    } const buttons[] = {
        {&m_charts, "Charts", 68, "chart_16px.png", &ZRK_SizeResultsDlg::ViewCharts},
        {&m_save, "Save", 60, "save_16px.png", &ZRK_SizeResultsDlg::ExportReport},
        {&m_copy, "Copy", 60, "file_copy_16px.png", &ZRK_SizeResultsDlg::CopyFiles},
        {&m_move, "Move", 62, "file_move_16px.png", &ZRK_SizeResultsDlg::MoveFiles},
        {&m_delete, "Delete", 68, "file_delete_16px.png", &ZRK_SizeResultsDlg::DeleteFiles},
        {&m_up, "Up", 50, "gau_16px.png", &ZRK_SizeResultsDlg::GoUp},
    };
    for (const Button& b : buttons) {
        *b.button = new ZRK_ToolButton(this, b.text, b.icon, b.width);
        (*b.button)->setFocusPolicy(Qt::TabFocus);
        m_buttonLayout->addWidget(*b.button, 0);
        connect(*b.button, &QToolButton::clicked, this, b.slot);
    }
    // No level is shown yet, so there is none above it; UpdateDialog and Refill set this again
    // from the shown node.
    m_up->setEnabled(false);

    m_summaryLabel = new QLabel(this);
    m_summaryLabel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_summaryLabel->setAlignment(Qt::AlignCenter);
    // A label does not fill its background by default; without this the white Window colour set
    // below would not show.
    m_summaryLabel->setAutoFillBackground(true);
    QPalette palette = m_summaryLabel->palette();
    palette.setColor(QPalette::Window, QColor("#FFFFFF"));
    m_summaryLabel->setPalette(palette);
    m_summaryLabel->setFixedHeight(24);
    m_buttonLayout->addWidget(m_summaryLabel, 1);

    m_close = new ZRK_ToolButton(this, "Close", nullptr, 60);
    WPQ_DialogKit::SetDefaultButton(this, m_close);
    connect(m_close, &QToolButton::clicked, this, &QDialog::accept);
    m_buttonLayout->addWidget(m_close, 0);
    m_close->setFocus(Qt::OtherFocusReason);

    // The button layout was made without a parent; adding it here gives it to the main layout,
    // which then owns it.
    m_mainLayout->addLayout(m_buttonLayout, 0);
    setMinimumSize(640, 320);
    resize(640, 320);
    WPQ_DialogGeometry::Keep(this, "ZRK_SizeResultsDlg");
}

ZRK_SizeResultsDlg::~ZRK_SizeResultsDlg()
{
    // The model borrows the tree; the caller may free it right after us.
    if (m_sizeView) m_sizeView->GetModel()->Clear();
}

QToolButton* ZRK_SizeResultsDlg::GetButton(const char* text) const
{
    for (QToolButton* b : {m_charts, m_save, m_copy, m_move, m_delete, m_up, m_close})
        if (b && WPQ_Mnemonics::Plain(b->text()) == QString(text)) return b;
    return nullptr;
}

int ZRK_SizeResultsDlg::CreateSizeView()
{
    m_sizeView = new ZRK_SizeView(this, this, &m_pixmaps);
    m_sizeView->setStyleSheet(kViewStyle);
    // The model's rows have no children, so there is nothing to expand: a folder opens by
    // replacing the whole level.
    m_sizeView->setRootIsDecorated(false);
    // Lets the view take one row's height for all instead of measuring each, which counts in a
    // level of half a million files.
    m_sizeView->setUniformRowHeights(true);
    // The rows arrive already ordered by UpdateSizeTree, and the model has no sort of its own for
    // a header click to use.
    m_sizeView->setSortingEnabled(false);
    m_sizeView->setItemsExpandable(false);
    m_sizeView->setAllColumnsShowFocus(true);
    m_sizeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_sizeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Column 4 is the one for which the model answers kPercentRole.
    m_sizeView->setItemDelegateForColumn(4, new WPQ_PercentDelegate(m_sizeView, kBarWidth));
    // The 240 of the name column holds only until the first resize event, which sets it from the
    // dialog's width.
    const int widths[] = {22, 240, 100, 100, 10};
    for (int column = 0; column < 5; ++column)
        m_sizeView->header()->resizeSection(column, widths[column]);
    m_sizeView->header()->setSectionsMovable(false);
    // Activation is a double click, or Enter on the current row.
    connect(m_sizeView, &QAbstractItemView::activated, this, &ZRK_SizeResultsDlg::ItemClicked);
    m_mainLayout->addWidget(m_sizeView, 0);
    return 1;
}

// Starts again from the root of the manager's tree, so a level the user had opened is left. If the
// root holds only folder a, and a holds only folder b with five files, the loop below ends at b
// and shows the five. A single file has no subtree and stops the walk.
int ZRK_SizeResultsDlg::UpdateDialog()
{
    m_shownNode = m_manager ? m_manager->GetSizeTree() : nullptr;
    m_shownEntry = nullptr;
    // Down the chain of single folders: the first level worth a look.
    while (m_shownNode && m_shownNode->GetItemList()->count == 1 && m_shownNode->GetItemList()->first->subtree) {
        m_shownEntry = m_shownNode->GetItemList()->first;
        m_shownNode = m_shownEntry->subtree;
    }
    // The parent link decides, so the levels skipped by the walk above can still be reached with
    // Up.
    m_up->setEnabled(m_shownNode && m_shownNode->GetParentTree());
    m_save->setEnabled(true);
    UpdateSizeTree();
    UpdateStatusLabels();
    return 1;
}

std::string ZRK_SizeResultsDlg::ShownPath() const
{
    return m_shownNode ? m_shownNode->FullPath() : std::string();
}

std::string ZRK_SizeResultsDlg::Join(const std::string& path, const char* name)
{
    // An empty path leaves the name as it is. Otherwise exactly one slash separates the two: "/"
    // and "tmp" give "/tmp", "/home" and "a" give "/home/a".
    if (path.empty()) return name;
    return path + (path.back() == '/' ? "" : "/") + name;
}

int ZRK_SizeResultsDlg::UpdateSizeTree()
{
    WPQ_SizeLevelModel* model = m_sizeView->GetModel();
    if (!m_shownNode) {
        // Without a node the model must also let go of entries it borrowed for an earlier level.
        model->Clear();
        return 0;
    }
    // The order is made of the size command's sorting mode and the dialog's own m_sortOrder;
    // without a manager the mode is 0.
    const uint32_t mode = m_manager ? m_manager->GetSizeCommand()->GetSortingMode() : 0;
    std::vector<tagZRK_SIZE_LIST_ITEM*> entries;
    if (!m_shownNode->SortItems(mode, int(m_sortOrder), &entries)) {
        // A mode the tree does not know, or no memory: the list as it is.
        entries.clear();
        // The clear above drops whatever a failed sort may have added, so this walk lists no entry
        // twice.
        for (tagZRK_SIZE_LIST_ITEM* e = m_shownNode->GetItemList()->first; e; e = e->next)
            entries.push_back(e);
    }
    // Only the pointers move into the model; the entries stay in the tree, so the model has to be
    // refilled or cleared before they are freed.
    model->SetLevel(std::move(entries), ShownPath(), m_shownNode->GetTotalSpace());
    return 1;
}

int ZRK_SizeResultsDlg::UpdateStatusLabels()
{
    const std::string path = ShownPath();
    QString status;
    // A node without a parent is the root and gets a fixed title. Below it, a disk's root reads as
    // "Disk" with its path, and another folder as the bare path.
    if (!m_shownNode || !m_shownNode->GetParentTree())
        status = "Disk Space Analysis Results";
    else if (ZRK_IsDiskRoot(path.c_str()))
        status = QString("Disk %1").arg(QString::fromUtf8(path.c_str()));
    else
        status = QString::fromUtf8(path.c_str());
    m_statusLabel->SetStatusString(kStatusLocation, status.toUtf8().constData(), 0);

    const uint32_t files = m_shownNode ? m_shownNode->GetTotalFiles() : 0;
    char size[ZRK_NAME_SIZE];
    ZRK_FormatSize(m_shownNode ? m_shownNode->GetTotalSpace() : 0, size, sizeof size);
    // The plural starts at two: 1 gives "1 File" and 2 gives "2 Files", each followed by the
    // formatted size.
    m_summaryLabel->setText(QString("%1 File%2, %3").arg(files).arg(files > 1 ? "s" : "").arg(QString::fromUtf8(size)));
    return 1;
}

// Brings the Up button, the rows and the labels in line with m_shownNode, so callers must set the
// node first, as OpenDirectory and GoUp do.
void ZRK_SizeResultsDlg::Refill()
{
    m_up->setEnabled(m_shownNode && m_shownNode->GetParentTree());
    UpdateSizeTree();
    UpdateStatusLabels();
}

// Looks the raw name up in the shown node, which yields the tree's own modifiable entry where the
// model hands out const ones. Null when no node is shown or the name is not found.
tagZRK_SIZE_LIST_ITEM* ZRK_SizeResultsDlg::FindEntry(const QByteArray& name) const
{
    tagZRK_SIZE_LIST_ITEM* entry = nullptr;
    if (!m_shownNode || !m_shownNode->GetItem(name.constData(), &entry)) return nullptr;
    return entry;
}

// No current row, or one of the other kind, gives null silently. A row whose name the tree cannot
// find is reported as an error, because view and tree then disagree.
tagZRK_SIZE_LIST_ITEM* ZRK_SizeResultsDlg::CurrentEntry(WPQ_SizeRowKind kind) const
{
    const int row = m_sizeView->CurrentRow();
    if (!m_shownNode || row < 0 || m_sizeView->RowKind(row) != kind) return nullptr;
    const QByteArray name = m_sizeView->RowName(row);
    tagZRK_SIZE_LIST_ITEM* entry = FindEntry(name);
    if (!entry)
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot access size tree - %s", name.constData());
    return entry;
}

// Works on the view's current row and ignores the index it is given, so a current row that
// CurrentRow does not report opens nothing.
void ZRK_SizeResultsDlg::ItemClicked(const QModelIndex&)
{
    const int row = m_sizeView->CurrentRow();
    if (!m_shownNode || row < 0) return;
    // Held as a copy, because opening a folder refills the model while the name is still in use.
    const QByteArray name = m_sizeView->RowName(row);
    if (m_sizeView->RowKind(row) == WPQ_SizeRowKind::Folder) {
        OpenDirectory(name.constData());
        return;
    }
    tagZRK_SIZE_LIST_ITEM* entry = FindEntry(name);
    if (!entry) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot access size tree - %s", name.constData());
        return;
    }
    const std::string dir = ShownPath();
    const std::string path = Join(dir, entry->name);
    // The prompt is reached only for a program file, as && stops before it for others; any answer
    // but Yes ends here.
    if (IsProgramFile(path) && WPQ_Prompter::Ask(this, QMessageBox::Information, "Message",
                                                 "You have clicked on a program file.\nDo you want to execute it?",
                                                 QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    if (!ZRK_ShellExecute(path.c_str(), dir.c_str()))
        WPQ_Prompter::Information(this, "No application assosiated with this file type.");
}

void ZRK_SizeResultsDlg::OpenDirectory()
{
    tagZRK_SIZE_LIST_ITEM* entry = CurrentEntry(WPQ_SizeRowKind::Folder);
    if (entry) OpenDirectory(entry->name);
}

int ZRK_SizeResultsDlg::OpenDirectory(const char* name)
{
    if (!m_shownNode || !name) return 0;
    tagZRK_SIZE_LIST_ITEM* entry = FindEntry(QByteArray(name));
    if (!entry) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot access size tree - %s", name);
        return 0;
    }
    // A file has no subtree to show, so the present level stays.
    if (!entry->subtree) return 0;
    // The two move together: m_shownEntry is the folder's entry in the level being left,
    // m_shownNode the subtree below it.
    m_shownEntry = entry;
    m_shownNode = entry->subtree;
    Refill();
    return 1;
}

void ZRK_SizeResultsDlg::GoUp()
{
    if (!m_shownNode || !m_shownNode->GetParentTree()) return;
    ZRK_SizeTree* parent = m_shownNode->GetParentTree();
    m_shownNode = parent;
    m_shownEntry = nullptr;
    ZRK_SizeTree* grandparent = parent->GetParentTree();
    tagZRK_SIZE_LIST_ITEM* entry = nullptr;
    // The entry that leads to the parent sits in the grandparent's list: going up from b to a, a
    // is looked up in the level above it. When the parent is the root there is no such list, and
    // m_shownEntry stays null.
    if (grandparent && grandparent->GetItem(parent->GetName(), &entry)) m_shownEntry = entry;
    Refill();
}

void ZRK_SizeResultsDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The name column takes up the change in width: at the minimum of 640 it gets 640 - 374 = 266,
    // and at 800 it gets 426. The size view must exist by now; the constructor creates it before
    // calling resize.
    m_sizeView->header()->resizeSection(1, width() - 374);
}

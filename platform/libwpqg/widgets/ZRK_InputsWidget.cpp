/*
 * Shows and edits a list of input paths, with the tree itself as the only store: a row's item type
 * is the input type and its column 1 text is the path. FillWidget loads rows from a list and
 * UpdateInputs writes them back. The buttons and the menu get paths from the dialog table or the
 * disk list and pass them to AddInput, which trims them and refuses duplicates. DiskRoots and
 * IsShare tell disks, shares and folders apart for the icons and for the counts of AnalyzeInputs.
 */
#include "widgets/ZRK_InputsWidget.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_FileSys.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "commands/WPQ_Command.h"
#include "volumes/ZRK_DiskVolume.h"
#include "volumes/ZRK_VolumeInfo.h"
#include "widgets/WPQ_WidgetDialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <set>
#include <string>

using namespace WPQ_DialogKit;

namespace
{

bool IsShare(const QString& path)
{
    return path.startsWith("//") || path.startsWith("smb://");
}

// The mount points of the local and removable disks.
std::set<std::string> DiskRoots()
{
    std::set<std::string> roots;
    ZRK_List<tagZRK_DISK_VOLUME*> volumes;
    if (ZRK_GetDiskVolumeList(&volumes))
        for (auto* item = volumes.GetHead(); item; item = item->GetNext())
            if (item->GetValue()->type == ZRK_VOLUME_FIXED || item->GetValue()->type == ZRK_VOLUME_REMOVABLE)
                roots.insert(item->GetValue()->rootPath);
    // The set holds copies of the root paths, so the volume list can be freed before returning.
    ZRK_FreeDiskVolumeList(&volumes);
    return roots;
}

QToolButton* SmallButton(QWidget* parent, const char* icon, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setIcon(WPQ_Style::Icon(icon));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

} // namespace

ZRK_InputsWidget::ZRK_InputsWidget(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, const char* title)
    : QWidget(parent), m_config(config), m_userConfig(userConfig)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* head = new QHBoxLayout();
    auto* caption = new QLabel(Text(title && *title ? title : "Inputs"), this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    head->addWidget(caption, 1);
    QToolButton* folder = SmallButton(this, "add_dir_16px.png", "Add a folder");
    QToolButton* more = SmallButton(this, "add_blue_16px.png", "Add files, disks or a network share");
    m_remove = SmallButton(this, "remove_16px.png", "Remove the selected inputs");
    for (QToolButton* b : {folder, more, m_remove})
        head->addWidget(b);
    layout->addLayout(head);
    m_list = NewList(this, {"", "Path"}, true);
    m_list->setHeaderHidden(true);
    m_list->setColumnWidth(0, 24);
    m_list->header()->setStretchLastSection(true);
    layout->addWidget(m_list, 1);
    connect(folder, &QToolButton::clicked, this, &ZRK_InputsWidget::AddDirectory);
    connect(more, &QToolButton::clicked, this, &ZRK_InputsWidget::ShowMenu);
    connect(m_remove, &QToolButton::clicked, this, &ZRK_InputsWidget::RemoveSelected);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_remove->setEnabled(!m_list->selectedItems().isEmpty()); });
    // No selection signal has fired yet, so the starting state is set by hand.
    m_remove->setEnabled(false);
    setMinimumHeight(110);
}

QTreeWidgetItem* ZRK_InputsWidget::NewRow(uint32_t type, const QString& path, const std::set<std::string>& disks)
{
    auto* row = new QTreeWidgetItem(int(type));
    // The order decides: a file on a share gets the file icon. A disk is recognised only when the
    // path is written exactly like its mount point.
    const char* icon = type == WPQ_INPUT_FILE            ? "file_16px.png"
                       : IsShare(path)                   ? "share_16px.png"
                       : disks.count(path.toStdString()) ? "hard_disk_16px.png"
                                                         : "folder_16px.png";
    row->setIcon(0, WPQ_Style::Icon(icon));
    row->setText(1, path);
    row->setToolTip(1, path);
    return row;
}

int ZRK_InputsWidget::FillWidget(ZRK_List<uint32_t>* inputs)
{
    m_list->clear();
    const std::set<std::string> disks = DiskRoots();
    // Entries without a name are skipped, and a null list just empties the widget. Paths are taken
    // as given, without AddInput's trimming and duplicate check.
    for (auto* item = inputs ? inputs->GetHead() : nullptr; item; item = item->GetNext())
        if (item->GetName()) m_list->addTopLevelItem(NewRow(item->GetValue(), Text(item->GetName()), disks));
    emit InputsChanged();
    return 1;
}

int ZRK_InputsWidget::UpdateInputs(ZRK_List<uint32_t>* inputs)
{
    if (!inputs) return 0;
    // Cleared before the rows are added, so a failure midway returns 0 with only the earlier rows
    // in the list.
    inputs->Clear();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        QByteArray path = row->text(1).toUtf8();
        if (!WPQ_Command::AddInput(inputs, uint32_t(row->type()), path.constData())) return 0;
    }
    return 1;
}

uint32_t ZRK_InputsWidget::GetInputCount() const
{
    return uint32_t(m_list->topLevelItemCount());
}

int ZRK_InputsWidget::AnalyzeInputs(ZRK_ConfigObj* servers, uint32_t* disks, uint32_t* folders, uint32_t* shares,
                                    uint32_t* files)
{
    uint32_t d = 0, f = 0, s = 0, n = 0;
    const std::set<std::string> roots = DiskRoots();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        const QString path = row->text(1);
        // A row counts once, and the file type is tested first: a file on a share counts as a file
        // and its host is not added to servers.
        if (row->type() == int(WPQ_INPUT_FILE)) {
            ++n;
        } else if (IsShare(path)) {
            ++s;
            QString host = path.mid(path.startsWith("smb://") ? 6 : 2).section('/', 0, 0);
            QByteArray name = host.toUtf8();
            // A host with several shares gets one field, with an empty value.
            if (servers && !host.isEmpty() && !servers->IsFieldExists(name.constData()))
                servers->AddField(name.constData(), "", 0);
        } else if (roots.count(path.toStdString())) {
            ++d;
        } else {
            ++f;
        }
    }
    if (disks) *disks = d;
    if (folders) *folders = f;
    if (shares) *shares = s;
    if (files) *files = n;
    return 1;
}

int ZRK_InputsWidget::AddInput(uint32_t type, const QString& typed)
{
    QString path = typed.trimmed();
    // "/data//" becomes "/data", "/" stays, and "//nas/photos/" with 4 slashes loses the last one.
    // "//nas/" has only 3 and keeps it.
    while (path.size() > 1 && path.endsWith('/') && !(IsShare(path) && path.count('/') <= 3))
        path.chop(1);
    if (path.isEmpty() || !(path.startsWith('/') || path.startsWith("smb://"))) return 0;
    // Compared after trimming, so "/data/" is a duplicate of "/data"; the same path under another
    // type is a row of its own.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->type() == int(type) && m_list->topLevelItem(i)->text(1) == path) return 0;
    m_list->addTopLevelItem(NewRow(type, path, DiskRoots()));
    emit InputsChanged();
    return 1;
}

int ZRK_InputsWidget::RemoveSelected()
{
    // This list is a copy, so deleting rows does not disturb the loop; afterwards its pointers are
    // dead and only its size may be used.
    QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    for (QTreeWidgetItem* row : rows)
        delete row;
    if (!rows.isEmpty()) emit InputsChanged();
    return rows.isEmpty() ? 0 : 1;
}

void ZRK_InputsWidget::AddDirectory()
{
    char path[ZRK_PATH_SIZE];
    // A cancelled dialog ends the test early, so the message appears only for a path that AddInput
    // refused.
    if (WPQ_WidgetDialogs::Get().askPath(this, "Add Directory", 1, 1, path, sizeof path) &&
        !AddInput(WPQ_INPUT_DIRECTORY, Text(path)))
        WPQ_Prompter::Information(this, "Enter the full path of a folder that is not listed yet.");
}

void ZRK_InputsWidget::AddFiles()
{
    ZRK_List<uint32_t> chosen;
    if (!WPQ_WidgetDialogs::Get().chooseInputs(this, m_config, m_userConfig, "Select Directories or Files", &chosen))
        return;
    // The result is ignored, so entries already listed are passed over silently. InputsChanged is
    // emitted for each row added, not once at the end.
    for (auto* item = chosen.GetHead(); item; item = item->GetNext())
        AddInput(item->GetValue(), Text(item->GetName()));
}

void ZRK_InputsWidget::AddShare()
{
    char path[ZRK_PATH_SIZE];
    if (!WPQ_WidgetDialogs::Get().askPath(this, "Add Network Share (//host/share)", 1, 0, path, sizeof path)) return;
    QString share = Text(path);
    // IsShare comes first, so a local path such as "/data" is refused here though AddInput would
    // take it.
    if (!IsShare(share) || !AddInput(WPQ_INPUT_DIRECTORY, share))
        WPQ_Prompter::Information(this, "Enter a network share as //host/share.");
}

void ZRK_InputsWidget::AddDisks()
{
    // AddInput skips roots already listed as directories, so repeating this adds only new disks.
    for (const std::string& root : DiskRoots())
        AddInput(WPQ_INPUT_DIRECTORY, Text(root.c_str()));
}

void ZRK_InputsWidget::ShowMenu()
{
    QMenu menu(this);
    menu.addAction(WPQ_Style::Icon("add_file_16px.png"), "Folders and Files ...", this, &ZRK_InputsWidget::AddFiles);
    menu.addAction(WPQ_Style::Icon("hard_disk_16px.png"), "All Local Disks", this, &ZRK_InputsWidget::AddDisks);
    menu.addAction(WPQ_Style::Icon("share_16px.png"), "Network Share ...", this, &ZRK_InputsWidget::AddShare);
    menu.exec(QCursor::pos());
}

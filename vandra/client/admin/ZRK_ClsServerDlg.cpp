/*
 * Browses the connected server's file system in one tree that shows either its disks or one
 * directory. An empty m_location means the disk view, and navigation, classification and
 * disconnecting all branch on it. Double clicks, typed paths, Up and Refresh lead to
 * OpenDirectory, which changes rows, location and buttons only after the listing has arrived;
 * GoHome leads back to the disks. UpdateRootView fills m_volumes, which later tells disk roots
 * apart and finds the drive to disconnect. Column 1 holds the name or mount path that requests are
 * built from, so its text must stay exactly what the server sent.
 */
#include "admin/ZRK_ClsServerDlg.h"

#include "ZRK_Directory.h"
#include "ZRK_Error.h"
#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "admin/ZRK_ClsServerDirView.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "config/ZRK_WpqUser.h"
#include "protocol/ZRK_VandraInterface.h"
#include "session/ZRK_ClnActions.h"
#include "session/ZRK_ClnSession.h"
#include "session/ZRK_ClnSteps.h"
#include "widgets/WPQ_ButtonRow.h"
#include "widgets/ZRK_StatusLabel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <cinttypes>
#include <cstring>
#include <iterator>

namespace
{

// Columns of the two views: header text and width.
struct Column {
    const char* title;
    int width;
};

// Column 0 has no title because it carries only the row's icon. The order must match the setText
// indexes in UpdateRootView, and entry 1 also gives the least width of the name column.
const Column kDiskColumns[] = {{"", 22},      {"Disk", 100},        {"Label", 120},
                               {"Type", 120}, {"Total Space", 120}, {"Free Space", 60}};
// The order must match the setText indexes in UpdateDirView. The last column is stretched by the
// tree's header by default, so its 60 is only a starting width.
const Column kDirColumns[] = {{"", 22}, {"Name", 200}, {"Type", 120}, {"Size", 100}, {"Last Modified", 60}};

QString SizeText(uint64_t bytes)
{
    char text[ZRK_NAME_SIZE] = "";
    ZRK_FormatSize(bytes, text, sizeof text);
    return QString::fromUtf8(text);
}

// "YYYY-MM-DD HH:MM:SS" of an absolute time, local.
QString TimeText(uint64_t absTime)
{
    tagZRK_DATE date{};
    tagZRK_TIME time{};
    char day[ZRK_DATE_SIZE] = "", clock[ZRK_DATE_SIZE] = "";
    // A time that cannot be converted leaves the cell empty instead of showing a zero date.
    if (!ZRK_ConvertAbsTime(absTime, &date, &time)) return QString();
    ZRK_FormatDateString(&date, 0, "-", day, sizeof day);
    ZRK_FormatTimeString(&time, clock, sizeof clock);
    return QString("%1 %2").arg(QString::fromUtf8(day), QString::fromUtf8(clock));
}

} // namespace

ZRK_ClsServerDlg::ZRK_ClsServerDlg(QWidget* parent, ZRK_ClnSession* session, WPQ_Config*, ZRK_ClsConfigUser*)
    : QDialog(parent), m_session(session)
{
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setModal(true);
    setWindowTitle("Server File System");
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    m_statusLabel = new ZRK_StatusLabel(this);
    m_statusLabel->setFixedHeight(48);
    m_statusLabel->SetStatusString(ZRK_StatusLabel::kFilter, "Server File System");
    layout->addWidget(m_statusLabel);
    // Sets m_tree, so it has to run before the tree is added to the layout.
    CreateDirView();
    layout->addWidget(m_tree, 1);
    m_locationEdit = new QLineEdit(this);
    m_locationEdit->setFixedHeight(24);
    m_locationEdit->setMaxLength(2048);
    connect(m_locationEdit, &QLineEdit::returnPressed, this, &ZRK_ClsServerDlg::SetLocation);
    layout->addWidget(m_locationEdit);
    WPQ_DialogKit::AddLine(this, layout, 10);

    WPQ_ButtonRow row(this, layout);
    m_classify = row.Add("Classify ...", "vandrag_16px.png", 60, this, &ZRK_ClsServerDlg::ClassifyFiles);
    m_refresh = row.Add("Refresh", "sync_16px.png", 74, this, &ZRK_ClsServerDlg::Refresh);
    m_home = row.Add("Home", "home_16px.png", 60, this, &ZRK_ClsServerDlg::GoHome);
    m_up = row.Add("Up", "gau_16px.png", 52, this, &ZRK_ClsServerDlg::GoUp);
    row.AddStretch();
    m_connect = row.Add("Connect", "network_drive_16px.png", 76, this, &ZRK_ClsServerDlg::ConnectNetworkShare);
    m_disconnect = row.Add("Disconnect", nullptr, 74, this, &ZRK_ClsServerDlg::DisconnectNetworkShare);
    row.AddStretch();
    m_close = row.Add("Close", nullptr, 60, this, &QDialog::accept);
    // The dialog starts in the disk view, which has nothing above it; OpenDirectory enables both
    // buttons and GoHome disables them again.
    m_home->setEnabled(false);
    m_up->setEnabled(false);
    // Drives are connected by the window's network drive action, once built.
    m_connect->setEnabled(m_session && m_session->GetActions() && m_session->GetActions()->CanConnectNetworkDrive());
    resize(640, 344);
    setMinimumSize(640, 344);
    m_close->setFocus();
}

int ZRK_ClsServerDlg::CreateDirView()
{
    m_tree = new ZRK_ClsServerDirView(this, this);
    m_tree->setStyleSheet(WPQ_Style::kTreeWidgetSelection);
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    // Rows stay in the order they are added, which keeps directories ahead of files.
    m_tree->setSortingEnabled(false);
    // The rows have no children, and a double click is meant to open a directory through
    // ItemClicked, not to expand a row.
    m_tree->setItemsExpandable(false);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setIconSize(QSize(16, 16));
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &ZRK_ClsServerDlg::ItemClicked);
    // Needs m_tree to be set, and gives the dialog its disk columns before the first request is
    // made.
    InitHeader(0);
    return 1;
}

// Compares the whole visible label, so the classify button is found by "Classify ..." and not by
// "Classify". Changing a label in the constructor changes what callers must pass; an unknown text
// gives null.
QToolButton* ZRK_ClsServerDlg::GetButton(const QString& text) const
{
    for (QToolButton* b : {m_classify, m_refresh, m_home, m_up, m_connect, m_disconnect, m_close})
        if (b->text() == text) return b;
    return nullptr;
}

int ZRK_ClsServerDlg::FillDialog()
{
    // Emptied first, so a failed request leaves no host name from an earlier call.
    m_serverHostName[0] = 0;
    uint32_t productType = 0;
    char version[ZRK_NAME_SIZE] = "", host[ZRK_NAME_SIZE] = "";
    ZRK_ClnSteps info(m_session, QString());
    if (!info.Do("asking the server's name",
                 [&](ZRK_VandraInterface* server) { return server->GetServerInfo(&productType, version, host); })) {
        info.Report("ZRK_ClsServerDlg::FillDialog: cannot get server info");
        return 0;
    }
    ZRK_StrCopyToUpper(host, m_serverHostName, sizeof m_serverHostName);
    // A server that calls itself srv01 gives the title "SRV01 - Server File System".
    setWindowTitle(QString("%1 - Server File System").arg(QString::fromUtf8(m_serverHostName)));
    // The result is not passed on: 1 from FillDialog says that the server info arrived, even if
    // the disk list then failed and the tree is empty.
    UpdateRootView();
    return 1;
}

int ZRK_ClsServerDlg::InitHeader(uint32_t viewMode)
{
    // Coming from the disk view this drops the sixth column, since setHeaderLabels adds missing
    // columns but does not remove surplus ones. For the disks, the six titles below raise the
    // count from 5 to 6 again.
    m_tree->setColumnCount(5);
    QStringList titles;
    const Column* columns = viewMode == 0 ? kDiskColumns : kDirColumns;
    const int count = viewMode == 0 ? int(std::size(kDiskColumns)) : int(std::size(kDirColumns));
    for (int i = 0; i < count; ++i)
        titles << columns[i].title;
    m_tree->setHeaderLabels(titles);
    // Widths are set after the labels because only then do all the columns exist.
    for (int i = 0; i < count; ++i)
        m_tree->setColumnWidth(i, columns[i].width);
    return 1;
}

int ZRK_ClsServerDlg::UpdateRootView()
{
    // Unlike OpenDirectory, this clears the rows before asking, so a failure leaves an empty disk
    // view and the old status line.
    m_tree->clear();
    ZRK_ClnSteps list(m_session, QString());
    if (!list.Do("asking the server's disks",
                 [&](ZRK_VandraInterface* server) { return server->GetDiskVolumeList(&m_volumes); })) {
        list.Report("ZRK_ClsServerDlg::UpdateRootView: cannot get the server's disks");
        return 0;
    }
    for (auto* item = m_volumes.GetHead(); item; item = item->GetNext()) {
        const ZRK_DiskVolume* v = item->GetValue();
        auto* row = new QTreeWidgetItem(m_tree);
        // The icon by the kind the server's volume list gives each mount.
        row->setIcon(0, WPQ_Style::Icon(WPQ_Style::VolumeIcon(v->GetType())));
        // The mount path doubles as the key: ItemClicked opens it, ClassifyFiles sends it, and
        // DisconnectNetworkShare looks the volume up by it.
        row->setText(1, QString::fromUtf8(v->GetPath()));
        row->setText(2, QString::fromUtf8(v->GetLabel()));
        row->setText(3, QString::fromUtf8(v->GetDescription()));
        row->setText(4, SizeText(v->GetTotalDiskSpace()));
        row->setText(5, SizeText(v->GetFreeDiskSpace()));
        // In the disk view this role holds the volume type, while UpdateDirView stores the row
        // kind there. Readers must check m_location before they interpret the number.
        row->setData(0, Qt::UserRole, v->GetType());
    }
    WidenNameColumn(kDiskColumns[1].width);
    UpdateStatusLine(&m_volumes, nullptr);
    return 1;
}

// The result is the larger of width and what the contents need. In a directory, where width is
// 200, names needing 260 give 260, and a next listing needing only 70 gives 200.
void ZRK_ClsServerDlg::WidenNameColumn(int width)
{
    // A long mount point or name shows whole: the column grows, never shrinks.
    m_tree->resizeColumnToContents(1);
    if (m_tree->columnWidth(1) < width) m_tree->setColumnWidth(1, width);
}

// Copies everything it shows into the rows, so the caller's directory object may go away
// afterwards. Neither the header nor m_location is touched; OpenDirectory looks after both.
int ZRK_ClsServerDlg::UpdateDirView(ZRK_Directory* directory)
{
    m_tree->clear();
    for (const tagZRK_DIR_ITEM* d = directory->GetDirList()->first; d; d = d->next) {
        auto* row = new QTreeWidgetItem(m_tree);
        row->setIcon(0, WPQ_Style::Icon("folder_16px.png"));
        row->setText(1, QString::fromUtf8(d->name));
        row->setText(2, "Directory");
        row->setText(3, "--");
        row->setText(4, TimeText(d->time));
        row->setData(0, Qt::UserRole, kDirectoryRow);
    }
    for (const tagZRK_DIR_ITEM* f = directory->GetFileList()->first; f; f = f->next) {
        auto* row = new QTreeWidgetItem(m_tree);
        row->setIcon(0, WPQ_Style::Icon("attr_16px.png"));
        row->setText(1, QString::fromUtf8(f->name));
        row->setText(2, "File");
        row->setText(3, SizeText(f->size));
        row->setText(4, TimeText(f->time));
        row->setData(0, Qt::UserRole, kFileRow);
    }
    WidenNameColumn(kDirColumns[1].width);
    return 1;
}

int ZRK_ClsServerDlg::UpdateStatusLine(ZRK_DiskVolumeList* volumes, ZRK_Directory* directory)
{
    char text[ZRK_NAME_SIZE] = "";
    // Volumes win when both arguments are given; with neither, the status text becomes empty.
    if (volumes) {
        volumes->BuildStatusString(text, sizeof text);
    } else if (directory) {
        const uint32_t dirs = directory->GetDirList()->count, files = directory->GetFileList()->count;
        char dirText[ZRK_NAME_SIZE] = "No Directories", fileText[ZRK_NAME_SIZE] = "No Files";
        // One directory gives "1 Directory" and three give "3 Directories"; at zero the preset "No
        // Directories" stays. Files work the same way, with their total size added, so the line
        // may read "No Directories, 1 File, " and then the size.
        if (dirs) ZRK_Format(dirText, sizeof dirText, "%" PRIu32 " Director%s", dirs, dirs == 1 ? "y" : "ies");
        if (files) {
            char size[ZRK_NAME_SIZE] = "";
            ZRK_FormatSize(directory->GetTotalSize(), size, sizeof size);
            ZRK_Format(fileText, sizeof fileText, "%" PRIu32 " File%s, %s", files, files == 1 ? "" : "s", size);
        }
        ZRK_Format(text, sizeof text, "%s, %s", dirText, fileText);
        // The server lists files only to who may act as its account: the
        // others would read "No Files" as the truth.
        if (!(m_session->GetUserPermissions() & ZRK_PERMISSION_MANAGE_SERVER))
            ZRK_Format(text, sizeof text, "%s, %s (the server lists files only to users who may manage it)", dirText,
                       fileText);
    }
    m_statusLabel->SetStatusString(ZRK_StatusLabel::kFilter, text);
    return 1;
}

// Callers treat 0 as nothing to open: SetLocation and ItemClicked then send no request, and
// ClassifyFiles leaves that row out.
int ZRK_ClsServerDlg::NormalServerPath(const char* path, char* out, uint32_t size)
{
    // Never against this machine's working folder: the path is the server's.
    return ZRK_NormalizePath(path, out, size, 0);
}

int ZRK_ClsServerDlg::OpenDirectory(const char* path)
{
    ZRK_Directory directory;
    uint32_t status = 0;
    ZRK_ClnSteps list(m_session, QString());
    // The listing goes into a local object, and no member changes until it has succeeded. That is
    // what keeps the old view usable after a failure.
    if (!list.Do("listing the directory", [&](ZRK_VandraInterface* server) {
            return server->GetDirectory(path, "*", ZRK_PARSE_DETAILS, 0, 1, &status, &directory);
        })) {
        char shortName[ZRK_NAME_SIZE] = "";
        // Only the message gets the shortened path; the request above used the whole one.
        ZRK_BuildShortName(path, 80, shortName, sizeof shortName);
        // A folder the server could not list says why; a failed request
        // (status 0) tells what became of it.
        const QString why = status ? QString::fromUtf8(ZRK_GetErrorDescr(status)) : list.GetReason();
        WPQ_Prompter::Ask(this, QMessageBox::Warning, "Message",
                          QString("Cannot open directory (%1) - %2").arg(why, QString::fromUtf8(shortName)),
                          QMessageBox::Ok);
        return 0;
    }
    // An empty location means the disk columns are still up. Between two directories the header is
    // left alone, so widths the user has set for the other columns survive. The test must come
    // before m_location is overwritten below.
    if (!m_location[0]) InitHeader(1);
    UpdateDirView(&directory);
    UpdateStatusLine(nullptr, &directory);
    ZRK_StrCpyWhole(m_location, path, sizeof m_location);
    // Replaces what was typed with the path actually opened. After a failure this is not reached,
    // so the typed text stays in the field and can be corrected.
    m_locationEdit->setText(QString::fromUtf8(m_location));
    m_home->setEnabled(true);
    m_up->setEnabled(true);
    return 1;
}

int ZRK_ClsServerDlg::IsServerDiskRoot(const char* path) const
{
    // Tested without the volume list, so Up from "/" leads to the disk view even when the list
    // does not contain it.
    if (strcmp(path, "/") == 0) return 1;
    ZRK_DiskVolume* volume = nullptr;
    return m_volumes.GetDiskVolume(path, &volume) ? 1 : 0;
}

QTreeWidgetItem* ZRK_ClsServerDlg::SelectedCurrentRow() const
{
    // Qt keeps an item current after it has been deselected, for instance by Ctrl+click, so being
    // current alone does not mean the user chose it.
    QTreeWidgetItem* row = m_tree->currentItem();
    return row && row->isSelected() ? row : nullptr;
}

// ---- slots ---------------------------------------------------------------------------

void ZRK_ClsServerDlg::GoHome()
{
    // Cleared before anything is requested, so the dialog counts as being in the disk view even if
    // the disk list cannot be had.
    m_location[0] = 0;
    m_locationEdit->clear();
    // The header comes before the rows, because UpdateRootView adjusts the name column after
    // filling them and a later reset would undo that.
    InitHeader(0);
    UpdateRootView();
    m_home->setEnabled(false);
    m_up->setEnabled(false);
}

void ZRK_ClsServerDlg::GoUp()
{
    if (!m_location[0]) return;
    // The way up from a disk's mount point ends at the disk list, not at the parent folder. With a
    // volume at /mnt/data, Up goes from /mnt/data/a to /mnt/data and from there to the disks,
    // without showing /mnt.
    if (IsServerDiskRoot(m_location)) {
        GoHome();
        return;
    }
    char parent[ZRK_PATH_SIZE] = "";
    if (ZRK_GetDirName(m_location, parent, sizeof parent)) OpenDirectory(parent);
}

void ZRK_ClsServerDlg::Refresh()
{
    if (m_location[0]) {
        // OpenDirectory copies its argument into m_location, so passing m_location itself would
        // make source and destination the same buffer.
        char location[ZRK_PATH_SIZE];
        ZRK_StrCpyWhole(location, m_location, sizeof location);
        OpenDirectory(location);
    } else {
        GoHome();
    }
}

void ZRK_ClsServerDlg::SetLocation()
{
    const QByteArray typed = m_locationEdit->text().trimmed().toUtf8();
    // An emptied field is the typed way back to the disks.
    if (typed.isEmpty()) {
        GoHome();
        return;
    }
    // A relative path is taken from the folder shown (or the root).
    const std::string full =
        typed.startsWith('/') ? typed.toStdString() : ZRK_JoinPath(m_location[0] ? m_location : "/", typed.constData());
    char path[ZRK_PATH_SIZE] = "";
    // With /var shown, typing logs asks for /var/logs; in the disk view the same text asks for
    // /logs.
    if (NormalServerPath(full.c_str(), path, sizeof path)) OpenDirectory(path);
}

void ZRK_ClsServerDlg::ItemClicked(QTreeWidgetItem*, int)
{
    // The signal's item and column are ignored; the row comes from the tree's current selection,
    // as in the other commands.
    QTreeWidgetItem* row = SelectedCurrentRow();
    if (!row) return;
    const QByteArray name = row->text(1).toUtf8();
    // A disk row already holds a full path, while a directory row holds a bare name that has to be
    // joined to the location.
    const std::string full = m_location[0] ? ZRK_JoinPath(m_location, name.constData()) : name.toStdString();
    char path[ZRK_PATH_SIZE] = "";
    if (NormalServerPath(full.c_str(), path, sizeof path)) OpenDirectory(path);
}

void ZRK_ClsServerDlg::ClassifyFiles()
{
    ZRK_List<uint32_t> inputs;
    if (SelectedCurrentRow()) {
        for (QTreeWidgetItemIterator it(m_tree, QTreeWidgetItemIterator::Selected); *it; ++it) {
            const QByteArray name = (*it)->text(1).toUtf8();
            char path[ZRK_PATH_SIZE] = "";
            // Stays as it is for disks: each is classified as a directory, and its item data is a
            // volume type that must not be passed on as a kind.
            uint32_t kind = kDirectoryRow;
            if (m_location[0]) {
                // A path that does not fit its buffer drops only this row; the other selected rows
                // are still collected.
                if (!NormalServerPath(ZRK_JoinPath(m_location, name.constData()).c_str(), path, sizeof path)) continue;
                kind = (*it)->data(0, Qt::UserRole).toUInt();
            } else if (!ZRK_StrCpyWhole(path, name.constData(), sizeof path)) {
                continue;
            }
            inputs.AddItemToTail(kind, path);
        }
    }
    // Also reached when no selected row gave a usable path, so an empty command is not started.
    if (inputs.Count() == 0) {
        WPQ_Prompter::Information(this, "Select one or more disks or directories.");
        return;
    }
    if (m_session->GetActions()) m_session->GetActions()->DoClassifyFiles(&inputs);
}

void ZRK_ClsServerDlg::ConnectNetworkShare()
{
    ZRK_ClnActions* actions = m_session->GetActions();
    // Checked again here because the slot can be called without going through the button's enabled
    // state.
    if (!actions || !actions->CanConnectNetworkDrive()) return;
    // The disk list is read again only after a connection was made, so that the new drive appears;
    // otherwise the current view stays.
    if (actions->DoConnectNetworkDrive()) GoHome();
}

void ZRK_ClsServerDlg::DisconnectNetworkShare()
{
    // Inside a directory the row is dropped on purpose: its item data is a row kind there and
    // would be compared with a volume type.
    QTreeWidgetItem* row = m_location[0] ? nullptr : SelectedCurrentRow();
    if (!row || row->data(0, Qt::UserRole).toUInt() != ZRK_VOLUME_REMOTE) {
        WPQ_Prompter::Information(this, "Select a network drive to disconnect and try again.");
        return;
    }
    ZRK_DiskVolume* volume = nullptr;
    const QByteArray disk = row->text(1).toUtf8();
    // Looks in the list that was read for the rows on screen, which supplies the path for the
    // request and the remote name for the warning.
    if (!m_volumes.GetDiskVolume(disk.constData(), &volume) || !volume) {
        WPQ_Prompter::Information(this, "Cannot access disk volume information.");
        return;
    }
    uint32_t status = 0;
    char error[ZRK_NAME_SIZE] = "";
    ZRK_ClnSteps request(m_session, QString());
    const int sent = request.Do("disconnecting the network drive", [&](ZRK_VandraInterface* server) {
        return server->DisconnectNetworkDrive(volume->GetPath(), 0, &status, error);
    });
    // Two things must hold: the request got through, and the server reported status 1. A request
    // that arrived but was refused falls through to the warning.
    if (sent && status == 1) {
        GoHome();
        return;
    }
    // The server's own text explains a refusal; if the request itself failed, that text was never
    // filled and the reason comes from the request steps.
    const QString why = sent ? QString::fromUtf8(error) : request.GetReason();
    WPQ_Prompter::Ask(
        this, QMessageBox::Warning, "Message",
        QString("Cannot disconnect network drive (%1) - %2").arg(why, QString::fromUtf8(volume->GetRemoteName())),
        QMessageBox::Ok);
}

int ZRK_ClsServerDlg::ShowContextMenu(QContextMenuEvent* event)
{
    // The menu can live on the stack because exec returns only after it has closed.
    QMenu menu(this);
    menu.addAction(WPQ_Style::Icon("vandrag_16px.png"), "Classify Files ...", this, &ZRK_ClsServerDlg::ClassifyFiles);
    menu.addSeparator();
    QAction* connectDrive = menu.addAction(WPQ_Style::Icon("network_drive_16px.png"), "Connect Network Drive ...", this,
                                           &ZRK_ClsServerDlg::ConnectNetworkShare);
    // Follows the button, whose state was set once in the constructor, so the two ways to connect
    // agree.
    connectDrive->setEnabled(m_connect->isEnabled());
    menu.addAction(WPQ_Style::Icon("close_16px.png"), "Disconnect Network Drive", this,
                   &ZRK_ClsServerDlg::DisconnectNetworkShare);
    menu.exec(event->globalPos());
    return 1;
}

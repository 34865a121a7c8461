/*
 * Edits a batch command through two trees: a checkable list of classification commands and a
 * two-level tree of servers with their shares. FillDialog copies the command into the widgets,
 * editing changes the widgets alone, and UpdateCommand writes them back after an accepted exec.
 * FillDialog has to come first, since UpdateCommand empties the command and rebuilds it from
 * whatever the trees hold. Shares typed by the user pass through AddShare, which normalises the
 * path and groups it under its server, and accept keeps the dialog open while a command or a share
 * is missing.
 */
#include "dialogs/ZRK_BatchCommandDlg.h"

#include "ZRK_OwnedValues.h"
#include "ZRK_String.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "jobs/ZRK_BatchCommand.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

using namespace WPQ_DialogKit;

namespace
{

// Item data role, on column 0 of a command row, that carries the command id from FillDialog to
// UpdateCommand.
const int kIdRole = Qt::UserRole;

// "//host/share" of a typed path, or "" when it is not a share.
QString SharePath(QString path, QString* host)
{
    path = path.trimmed();
    if (path.startsWith("smb://")) path = "//" + path.mid(6);
    while (path.endsWith('/'))
        path.chop(1);
    if (!path.startsWith("//")) return QString();
    // Empty parts are dropped, so "//srv//data" also gives "//srv/data". "//srv" has one part and
    // is refused; folders below the share are kept. The host is set only when the path is
    // accepted.
    const QStringList parts = path.mid(2).split('/', Qt::SkipEmptyParts);
    if (parts.size() < 2) return QString();
    if (host) *host = parts[0];
    return "//" + parts.join('/');
}

} // namespace

// Both pointers are kept as given, so the command list and the batch command must outlive the
// dialog. The trees stay empty until FillDialog is called.
ZRK_BatchCommandDlg::ZRK_BatchCommandDlg(QWidget* parent, WPQ_Config*, WPQ_ConfigUser*, ZRK_List<uint32_t>* commands,
                                         ZRK_BatchCommand* command, const char* title, const char* icon)
    : QDialog(parent), m_commandList(commands), m_command(command)
{
    // Cuts the nine characters of the resource prefix: ":/images/a.png" becomes "a.png". A bare
    // name or null passes unchanged.
    const char* name = icon && strncmp(icon, ":/images/", 9) == 0 ? icon + 9 : icon;
    QVBoxLayout* layout = NewFrame(this, title && *title ? title : "Batch File Classification Command", name);
    auto* form = new QFormLayout();
    m_name = new QLabel(this);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    form->addRow("Batch command:", m_name);
    m_mode = new QComboBox(this);
    AddCode(m_mode, "One report for each network server", 0);
    AddCode(m_mode, "One report for each network share", 1);
    form->addRow("Reports:", m_mode);
    layout->addLayout(form);

    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QGroupBox("Classification commands", split);
    auto* leftLayout = new QVBoxLayout(left);
    m_commands = NewList(left, {"Command"}, false);
    m_commands->setRootIsDecorated(false);
    leftLayout->addWidget(m_commands);
    auto* right = new QGroupBox("Network shares", split);
    auto* rightLayout = new QVBoxLayout(right);
    m_shares = NewList(right, {"Server / Share"}, true);
    m_shares->setRootIsDecorated(true);
    rightLayout->addWidget(m_shares, 1);
    auto* buttons = new QHBoxLayout();
    auto* add = new QPushButton(WPQ_Style::Icon("add_blue_16px.png"), "Add Share ...", right);
    auto* remove = new QPushButton(WPQ_Style::Icon("remove_16px.png"), "Delete", right);
    for (QPushButton* b : {add, remove}) {
        // Push buttons in a dialog are auto-default in Qt; without this, Enter could trigger Add
        // or Delete instead of OK.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    rightLayout->addLayout(buttons);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);
    connect(add, &QPushButton::clicked, this, &ZRK_BatchCommandDlg::AskShare);
    connect(remove, &QPushButton::clicked, this, &ZRK_BatchCommandDlg::DeleteSelected);
    AddLine(this, layout);
    AddOkCancel(this, layout);
    resize(720, 440);
}

int ZRK_BatchCommandDlg::FillDialog()
{
    if (!m_command) return 0;
    m_name->setText(Text(m_command->GetCommandName()));
    // A mode other than one report per share is shown as one per server.
    SelectCode(m_mode, m_command->GetProcessMode() == ZRK_BATCH_REPORT_PER_SHARE ? 1 : 0);
    m_commands->clear();
    ZRK_List<uint32_t>* chosen = m_command->GetCommandList();
    for (auto* item = m_commandList ? m_commandList->GetHead() : nullptr; item; item = item->GetNext()) {
        auto* row = new QTreeWidgetItem(m_commands, {Text(item->GetName())});
        row->setIcon(0, WPQ_Style::Icon("vandrag_16px.png"));
        row->setData(0, kIdRole, item->GetValue());
        // Commands are matched by name, not by id, while the row stores the server's id. A command
        // that now has another id under the same name is therefore written back with the server's
        // id. An item without a name stays unchecked.
        row->setCheckState(0, item->GetName() && chosen->GetListItem(item->GetName()) ? Qt::Checked : Qt::Unchecked);
    }
    // Commands of the batch that the server no longer has stay listed, checked.
    for (auto* item = chosen->GetHead(); item; item = item->GetNext())
        if (item->GetName() && !(m_commandList && m_commandList->GetListItem(item->GetName()))) {
            auto* row = new QTreeWidgetItem(m_commands, {Text(item->GetName())});
            row->setIcon(0, WPQ_Style::Icon("warning_16px.png"));
            row->setToolTip(0, "The server has no command of this name any more.");
            // The server has no id to offer for this name, so the batch's own id is kept and goes
            // back unchanged if the row stays checked.
            row->setData(0, kIdRole, item->GetValue());
            row->setCheckState(0, Qt::Checked);
        }
    m_shares->clear();
    for (auto* item = m_command->GetHostList()->GetHead(); item; item = item->GetNext()) {
        const ZRK_BatchHost* host = item->GetValue();
        // HostRow is used even while loading, so hosts whose names differ only in case, such as
        // "SRV1" and "srv1", end up under one row.
        QTreeWidgetItem* row = HostRow(Text(host->GetHostName()), true);
        for (auto* share = host->GetShareList()->GetHead(); share; share = share->GetNext()) {
            auto* child = new QTreeWidgetItem(row, {Text(share->GetName())});
            child->setIcon(0, WPQ_Style::Icon("share_16px.png"));
        }
        row->setExpanded(true);
    }
    return 1;
}

QTreeWidgetItem* ZRK_BatchCommandDlg::HostRow(const QString& host, bool create)
{
    for (int i = 0; i < m_shares->topLevelItemCount(); ++i)
        if (m_shares->topLevelItem(i)->text(0).compare(host, Qt::CaseInsensitive) == 0)
            return m_shares->topLevelItem(i);
    if (!create) return nullptr;
    auto* row = new QTreeWidgetItem(m_shares, {host});
    row->setIcon(0, WPQ_Style::Icon("network_drive_16px.png"));
    return row;
}

int ZRK_BatchCommandDlg::AddShare(const QString& typed)
{
    QString host;
    const QString path = SharePath(typed, &host);
    // The length is measured in UTF-8 bytes, the form UpdateCommand hands on, and must leave room
    // for the terminating zero.
    if (path.isEmpty() || path.toUtf8().size() >= int(ZRK_NAME_SIZE)) return 0;
    // The server row is made only once the path has passed. A new row has no children, so the
    // duplicate test below cannot return and leave an empty server behind.
    QTreeWidgetItem* row = HostRow(host, true);
    // Unlike server names, paths are compared with their case: "//srv/Data" and "//srv/data" are
    // two shares.
    for (int i = 0; i < row->childCount(); ++i)
        if (row->child(i)->text(0) == path) return 0;
    auto* child = new QTreeWidgetItem(row, {path});
    child->setIcon(0, WPQ_Style::Icon("share_16px.png"));
    row->setExpanded(true);
    m_shares->setCurrentItem(child);
    return 1;
}

void ZRK_BatchCommandDlg::AskShare()
{
    ZRK_EntryDlg entry(this, "Add Network Share", 0);
    QTreeWidgetItem* current = m_shares->currentItem();
    QString start = "//";
    // Starts the entry at the server of the current row, whether that row is the server or one of
    // its shares: with "//srv/data" selected the field opens with "//srv/".
    if (current) start += (current->parent() ? current->parent() : current)->text(0) + "/";
    entry.AddEntry("Network share (//host/share):", start.toUtf8().constData(), 130);
    char text[ZRK_NAME_SIZE];
    if (entry.exec() != QDialog::Accepted || !entry.GetData(0, text, sizeof text)) return;
    if (!AddShare(Text(text)))
        WPQ_Prompter::Information(this, "Enter a network share as //host/share that is not listed yet.");
}

int ZRK_BatchCommandDlg::DeleteSelected()
{
    QList<QTreeWidgetItem*> rows = m_shares->selectedItems();
    int n = 0;
    for (QTreeWidgetItem* row : rows)
        if (!row->parent()) {
            n += row->childCount() ? row->childCount() : 1;
            delete row;
        }
    // The selection is read again because the pass above has deleted rows. What is handled here
    // are shares selected on their own.
    for (QTreeWidgetItem* row : m_shares->selectedItems()) {
        QTreeWidgetItem* host = row->parent();
        delete row;
        ++n;
        // A server goes with its last share. Its pointer is fetched before the share is deleted,
        // as the share can't be asked for its parent afterwards.
        if (host && host->childCount() == 0) delete host;
    }
    return n;
}

void ZRK_BatchCommandDlg::accept()
{
    // A checked command that the server no longer has counts as a choice too. For the shares, a
    // server row without children does not count.
    bool command = false;
    for (int i = 0; i < m_commands->topLevelItemCount(); ++i)
        command = command || m_commands->topLevelItem(i)->checkState(0) == Qt::Checked;
    if (!command) return WPQ_Prompter::Information(this, "Choose one or more classification commands.");
    bool share = false;
    for (int i = 0; i < m_shares->topLevelItemCount(); ++i)
        share = share || m_shares->topLevelItem(i)->childCount() > 0;
    if (!share) return WPQ_Prompter::Information(this, "Add one or more network shares.");
    QDialog::accept();
}

int ZRK_BatchCommandDlg::UpdateCommand()
{
    if (!m_command) return 0;
    m_command->SetProcessMode(CurrentCode(m_mode) ? ZRK_BATCH_REPORT_PER_SHARE : ZRK_BATCH_REPORT_PER_SERVER);
    // The old contents go before the new ones are added, so a return of 0 from a failed add leaves
    // the batch command partly filled.
    m_command->GetCommandList()->Clear();
    ZRK_List<ZRK_BatchHost*>* hosts = m_command->GetHostList();
    // This list holds pointers to host objects, not plain ids, hence a different call from the one
    // for the commands.
    ZRK_DeleteValues(*hosts);
    int commands = 0, shares = 0;
    for (int i = 0; i < m_commands->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_commands->topLevelItem(i);
        if (row->checkState(0) != Qt::Checked) continue;
        QByteArray name = row->text(0).toUtf8();
        if (!m_command->AddCommand(row->data(0, kIdRole).toUInt(), name.constData())) return 0;
        ++commands;
    }
    for (int i = 0; i < m_shares->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_shares->topLevelItem(i);
        // FillDialog can show a server that has no shares; such a row is not written back.
        if (!row->childCount()) continue;
        ZRK_BatchHost* host = nullptr;
        QByteArray name = row->text(0).toUtf8();
        if (!m_command->AddHost(name.constData(), &host) || !host) return 0;
        for (int j = 0; j < row->childCount(); ++j) {
            QByteArray path = row->child(j)->text(0).toUtf8();
            if (!host->AddShare(path.constData())) return 0;
            ++shares;
        }
    }
    // Callers can get here without going through accept, so both counts are tested again. With one
    // share but no checked command the result is 0, although the batch command has already been
    // changed.
    return commands && shares ? 1 : 0;
}

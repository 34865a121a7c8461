/*
 * Edits a server's list of network shares on a working copy. FillDialog copies the caller's list
 * into m_work, the add, edit and delete actions change that copy and call FillList to rebuild the
 * rows, and accept writes it back, so Cancel drops those changes. Rows hold share ids rather than
 * pointers, and Current turns the selected row's id into the share in m_work. FillDialog has to
 * run before the dialog is shown, or OK would replace the caller's list with one that was not
 * loaded from it.
 */
#include "dialogs/ZRK_NetShareListDlg.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_String.h"
#include "base/WPQ_CheckedDialog.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "net/ZRK_NetShareCtrl.h"
#include "widgets/WPQ_SecretEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

using namespace WPQ_DialogKit;

namespace
{

// Column numbers, in the order of the headings the constructor gives to NewList.
enum { kShare, kDrive, kAuto, kLogin, kStatus };
const int kIdRole = Qt::UserRole;

QString ShareOf(QString path)
{
    path = path.trimmed();
    if (path.startsWith("smb://")) path = "//" + path.mid(6);
    while (path.endsWith('/'))
        path.chop(1);
    if (!path.startsWith("//") || path.mid(2).split('/', Qt::SkipEmptyParts).size() < 2) return QString();
    return path;
}

// The editor of one share; others: the shares it must not repeat.
bool EditShareDlg(QWidget* parent, ZRK_NetShareInfo* share, ZRK_ConfigObj* letters, const ZRK_NetShareList& others)
{
    // Nothing is written to share until exec has returned Accepted, so a cancelled edit leaves it
    // as it was.
    WPQ_CheckedDialog dialog(parent);
    QVBoxLayout* layout =
        NewFrame(&dialog, share->GetShareName()[0] ? "Edit Network Share" : "Add Network Share", "share_16px.png");
    auto* form = new QFormLayout();
    auto* name = new QLineEdit(Text(share->GetShareName()), &dialog);
    name->setPlaceholderText("//server/share");
    name->setMaxLength(ZRK_NAME_SIZE / 2);
    name->setMinimumWidth(300);
    form->addRow("Network share:", name);
    auto* autoConnect = new QCheckBox("Connect when the server starts", &dialog);
    autoConnect->setChecked(share->GetAutoConnect());
    form->addRow(autoConnect);
    auto* assign = new QCheckBox("As the drive", &dialog);
    assign->setChecked(share->GetAssignDriveLetter());
    auto* letter = new QComboBox(&dialog);
    letter->setEditable(false);
    for (uint32_t i = 0; letters && i < letters->GetFieldCount(); ++i) {
        ZRK_Field* f = nullptr;
        if (letters->GetFieldByIndex(i, &f) && f && f->GetValue() && strcmp(f->GetName(), "Letter") == 0)
            letter->addItem(Text(f->GetValue()));
    }
    // The drive a share already has may be absent from letters. It is then put first so that it
    // can be kept: with X and Y offered and Z assigned, the box lists Z, X, Y and shows Z.
    if (share->GetDriveLetter()[0] && letter->findText(Text(share->GetDriveLetter())) < 0)
        letter->insertItem(0, Text(share->GetDriveLetter()));
    if (share->GetDriveLetter()[0]) letter->setCurrentText(Text(share->GetDriveLetter()));
    form->addRow(assign, letter);
    auto* login = new QCheckBox("With its own account", &dialog);
    login->setChecked(share->GetUseCustomLogin());
    form->addRow(login);
    auto* user = new QLineEdit(Text(share->GetUserName()), &dialog);
    user->setMaxLength(ZRK_NAME_SIZE / 2);
    form->addRow("User name:", user);
    auto* password = new WPQ_SecretEdit(&dialog);
    // The field is told just that a password exists, not what it is.
    password->SetStored(share->GetPassword()[0] || share->IsPasswordKept());
    form->addRow("Password:", password);
    layout->addLayout(form);
    // The pointers are captured by value, since copies of the lambda live on in both connections.
    // The direct call after them sets the first state, because toggled reports only later changes.
    auto states = [=] {
        letter->setEnabled(assign->isChecked());
        user->setEnabled(login->isChecked());
        password->setEnabled(login->isChecked());
    };
    QObject::connect(assign, &QCheckBox::toggled, &dialog, states);
    QObject::connect(login, &QCheckBox::toggled, &dialog, states);
    states();
    AddLine(&dialog, layout);
    AddOkCancel(&dialog, layout);
    // Returns the message for the first rule that fails, or an empty string. The captures by
    // reference hold because the dialog runs only inside this function.
    dialog.check = [&]() -> QString {
        const QString path = ShareOf(name->text());
        if (path.isEmpty()) return "Enter the network share as //server/share.";
        QByteArray bytes = path.toUtf8();
        ZRK_NetShareInfo* other = nullptr;
        // Comparing ids lets an edited share keep its own name; a clash counts just when another
        // entry holds it.
        if (others.GetShare(bytes.constData(), &other) && other && other->GetShareId() != share->GetShareId())
            return "This share is listed already.";
        if (assign->isChecked() && letter->currentText().isEmpty()) return "There is no free drive name.";
        if (login->isChecked() && user->text().trimmed().isEmpty()) return "Enter the user name of the account.";
        return QString();
    };
    if (dialog.exec() != QDialog::Accepted) return false;
    share->SetShareName(ShareOf(name->text()).toUtf8().constData());
    share->SetAutoConnect(autoConnect->isChecked() ? 1 : 0);
    share->SetAssignDriveLetter(assign->isChecked() ? 1 : 0);
    // Turning an option off also clears what depended on it, here the drive and below the user
    // name.
    share->SetDriveLetter(assign->isChecked() ? letter->currentText().toUtf8().constData() : "");
    share->SetUseCustomLogin(login->isChecked() ? 1 : 0);
    share->SetUserName(login->isChecked() ? user->text().trimmed().toUtf8().constData() : "");
    char secret[ZRK_NAME_SIZE];
    // Just a typed or forgotten password changes the share; any other outcome keeps the stored
    // password and its kept flag.
    switch (password->GetOutcome()) {
    case WPQ_SecretEdit::Typed:
        if (password->Resolve(nullptr, secret, sizeof secret)) {
            share->SetPassword(secret);
            share->SetPasswordKept(0);
        }
        // Wipes the plain text from the stack; an ordinary memset on a buffer not read again may
        // be optimised away.
        explicit_bzero(secret, sizeof secret);
        break;
    case WPQ_SecretEdit::Forgotten:
        share->SetPassword("");
        share->SetPasswordKept(0);
        break;
    default: break;
    }
    return true;
}

} // namespace

ZRK_NetShareListDlg::ZRK_NetShareListDlg(QWidget* parent, WPQ_Config*, WPQ_ConfigUser*, ZRK_NetShareList* shares,
                                         ZRK_ConfigObj* letters, ZRK_NetShareCtrlProc control, void* controlArgument)
    : QDialog(parent), m_shares(shares), m_letters(letters), m_control(control), m_controlArgument(controlArgument)
{
    QVBoxLayout* layout = NewFrame(this, "Network Shares of the Server", "network_drive_16px.png");
    auto* body = new QHBoxLayout();
    m_list = NewList(this, {"Network Share", "Drive", "At Start", "Account", "Status"}, false);
    m_list->setColumnWidth(kShare, 240);
    m_list->setColumnWidth(kDrive, 60);
    m_list->setColumnWidth(kAuto, 70);
    m_list->setColumnWidth(kLogin, 110);
    body->addWidget(m_list, 1);
    auto* side = new QVBoxLayout();
    AddSideButton(this, side, "add_blue_16px.png", "Add ...", [this] { AddShare(); });
    m_edit = AddSideButton(this, side, "options_16px.png", "Edit ...", [this] { EditShare(); });
    m_delete = AddSideButton(this, side, "remove_16px.png", "Delete", [this] { DeleteShare(); });
    side->addSpacing(12);
    m_connect = AddSideButton(this, side, "connect_16px.png", "Connect", [this] { ConnectShare(0); });
    m_disconnect = AddSideButton(this, side, "close_16px.png", "Disconnect", [this] { ConnectShare(1); });
    side->addStretch(1);
    body->addLayout(side);
    layout->addLayout(body, 1);
    AddLine(this, layout);
    AddOkCancel(this, layout);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &ZRK_NetShareListDlg::SelectionChanged);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { EditShare(); });
    // Connecting needs the caller's callback; without one both buttons stay hidden.
    m_connect->setVisible(control != nullptr);
    m_disconnect->setVisible(control != nullptr);
    resize(760, 360);
}

int ZRK_NetShareListDlg::FillDialog()
{
    if (!m_shares) return 0;
    m_work = *m_shares;
    FillList();
    return 1;
}

void ZRK_NetShareListDlg::FillList()
{
    // Read before clear, since Current depends on the selected row. The id survives the rebuild
    // where a row pointer would not.
    const uint32_t current = Current() ? Current()->GetShareId() : 0xFFFFFFFF;
    m_list->clear();
    for (auto* item = m_work.GetHead(); item; item = item->GetNext()) {
        const ZRK_NetShareInfo* s = item->GetValue();
        auto* row = new QTreeWidgetItem(m_list);
        row->setIcon(kShare, WPQ_Style::Icon("share_16px.png"));
        row->setText(kShare, Text(s->GetShareName()));
        row->setText(kDrive, s->GetAssignDriveLetter() ? Text(s->GetDriveLetter()) : QString("-"));
        row->setText(kAuto, s->GetAutoConnect() ? "Yes" : "No");
        row->setText(kLogin, s->GetUseCustomLogin() ? Text(s->GetUserName()) : QString("the server's"));
        row->setText(kStatus, s->GetStatus() == ZRK_NetShareCtrl::kStatusConnected    ? "Connected"
                              : s->GetStatus() == ZRK_NetShareCtrl::kStatusConnecting ? "Connecting"
                                                                                      : "-");
        row->setData(kShare, kIdRole, s->GetShareId());
        if (s->GetShareId() == current) m_list->setCurrentItem(row);
    }
    if (!m_list->currentItem() && m_list->topLevelItemCount()) m_list->setCurrentItem(m_list->topLevelItem(0));
    SelectionChanged();
}

// Returns a pointer into m_work, so callers change the working list through it. Null when the
// current row is not selected or its id is no longer in the list.
ZRK_NetShareInfo* ZRK_NetShareListDlg::Current() const
{
    QTreeWidgetItem* row = m_list->currentItem();
    ZRK_NetShareInfo* share = nullptr;
    if (!row || !row->isSelected() || !m_work.GetShare(row->data(kShare, kIdRole).toUInt(), &share)) return nullptr;
    return share;
}

void ZRK_NetShareListDlg::SelectionChanged()
{
    const bool one = Current() != nullptr;
    for (QPushButton* b : {m_edit, m_delete, m_connect, m_disconnect})
        b->setEnabled(one);
}

int ZRK_NetShareListDlg::AddShare()
{
    ZRK_NetShareInfo share;
    share.SetShareId(0xFFFFFFFF);
    share.SetAutoConnect(1);
    if (!EditShareDlg(this, &share, m_letters, m_work)) return 0;
    uint32_t id = 0;
    // AddShare reports the id of the new entry, by which its row is found and selected after the
    // rebuild.
    if (!m_work.AddShare(share, &id)) return 0;
    FillList();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->data(kShare, kIdRole).toUInt() == id)
            m_list->setCurrentItem(m_list->topLevelItem(i));
    return 1;
}

int ZRK_NetShareListDlg::EditShare()
{
    ZRK_NetShareInfo* share = Current();
    if (!share) return 0;
    ZRK_NetShareInfo edited = *share;
    if (!EditShareDlg(this, &edited, m_letters, m_work)) return 0;
    *share = edited;
    // The list's items are named by the share.
    auto* item = m_work.GetListItem(share->GetShareId());
    if (item) item->SetName(share->GetShareName());
    FillList();
    return 1;
}

int ZRK_NetShareListDlg::DeleteShare()
{
    ZRK_NetShareInfo* share = Current();
    if (!share) return 0;
    if (!WPQ_Prompter::Question(
            this, "Warning",
            QString("The share %1 will be removed from the list. Are you sure?").arg(Text(share->GetShareName()))))
        return 0;
    // The id is needed after the object is gone. The item has to leave m_work before FillList
    // runs, because FillList first looks up the row still selected and would otherwise meet the
    // deleted share.
    const uint32_t id = share->GetShareId();
    delete share;
    m_work.DeleteItem(id);
    FillList();
    return 1;
}

// Acts at once, not on OK: code 0 connects, 1 disconnects, and a later Cancel does not undo it.
int ZRK_NetShareListDlg::ConnectShare(unsigned long code)
{
    ZRK_NetShareInfo* share = Current();
    if (!share || !m_control) return 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int ok = m_control(share, code, m_controlArgument);
    // Restored before any warning, so the message box does not appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (ok) share->SetStatus(code == 0 ? 1 : 0);
    FillList();
    if (!ok)
        WPQ_Prompter::Warning(this, code == 0 ? "The share could not be connected. The message log tells why."
                                              : "The share could not be disconnected. The message log tells why.");
    return ok;
}

void ZRK_NetShareListDlg::accept()
{
    *m_shares = m_work;
    QDialog::accept();
}

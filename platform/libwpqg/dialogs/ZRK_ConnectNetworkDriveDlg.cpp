/*
 * Collects a share, a drive name and an optional login, and hands them out as UTF-8 texts. The
 * constructor fills the drive names from this computer, and UpdateAvailableDiskLetters can replace
 * them later through the same FillLetters. accept checks the form of the share and the presence of
 * a user name; GetData then normalises the share and copies the values, checking their sizes but
 * not repeating those checks. The login box controls both whether the two account fields can be
 * edited and whether their texts are handed out.
 */
#include "dialogs/ZRK_ConnectNetworkDriveDlg.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_String.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "net/ZRK_NetDrives.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>
#include <strings.h>

using namespace WPQ_DialogKit;

namespace
{

bool IsShare(const QString& path)
{
    QString p = path.trimmed();
    if (p.startsWith("smb://")) p = "//" + p.mid(6);
    return p.startsWith("//") && p.mid(2).split('/', Qt::SkipEmptyParts).size() >= 2;
}

int CopyText(const QString& text, char* out)
{
    QByteArray bytes = text.toUtf8();
    // The terminating null needs a byte as well, so with buffers of 260 bytes the longest text
    // that fits has 259.
    if (bytes.size() >= int(ZRK_NAME_SIZE)) return 0;
    memcpy(out, bytes.constData(), size_t(bytes.size()) + 1);
    // The bytes may be the password; explicit_bzero is used because the compiler may not drop it
    // as it could a plain memset.
    explicit_bzero(bytes.data(), size_t(bytes.size()));
    return 1;
}

} // namespace

ZRK_ConnectNetworkDriveDlg::ZRK_ConnectNetworkDriveDlg(QWidget* parent, WPQ_Config*, WPQ_ConfigUser*) : QDialog(parent)
{
    QVBoxLayout* layout = NewFrame(this, "Connect Network Drive", "network_drive_16px.png");
    auto* form = new QFormLayout();
    m_share = new QLineEdit(this);
    m_share->setPlaceholderText("//server/share");
    // The limit counts characters, not bytes: 130 ASCII characters take 130 bytes, but 130
    // characters of three bytes each take 390, so CopyText still has to check the size.
    m_share->setMaxLength(ZRK_NAME_SIZE / 2);
    m_share->setMinimumWidth(320);
    form->addRow("Network share:", m_share);
    m_letters = new QComboBox(this);
    form->addRow("Drive name:", m_letters);
    m_folder = new QLabel(this);
    m_folder->setWordWrap(true);
    form->addRow("", m_folder);
    m_login = new QCheckBox("Connect as another user", this);
    form->addRow(m_login);
    m_user = new QLineEdit(this);
    m_user->setMaxLength(ZRK_NAME_SIZE / 2);
    m_user->setPlaceholderText("user or DOMAIN\\user");
    form->addRow("User name:", m_user);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(ZRK_NAME_SIZE / 2);
    form->addRow("Password:", m_password);
    layout->addLayout(form);
    AddLine(this, layout);
    QDialogButtonBox* buttons = AddOkCancel(this, layout, "Connect");
    buttons->button(QDialogButtonBox::Ok)->setIcon(WPQ_Style::Icon("connect_16px.png"));
    connect(m_login, &QCheckBox::toggled, this, [this](bool on) {
        m_user->setEnabled(on);
        m_password->setEnabled(on);
    });
    // toggled is emitted only on a change, so the state that goes with the unchecked box is set by
    // hand.
    m_user->setEnabled(false);
    m_password->setEnabled(false);
    // This computer's free drive names until a server's are handed in.
    ZRK_ConfigObj letters("Letters");
    uint32_t err = 0;
    if (ZRK_GetAvailableDiskLetters(&letters, &err))
        FillLetters(&letters);
    else
        FillLetters(nullptr);
}

ZRK_ConnectNetworkDriveDlg::~ZRK_ConnectNetworkDriveDlg()
{
    m_password->clear();
}

// Rebuilds the choice from scratch, which drops an earlier selection. A null list leaves just
// "(none)"; fields without a value are skipped, and the last "Folder" field wins.
void ZRK_ConnectNetworkDriveDlg::FillLetters(ZRK_ConfigObj* letters)
{
    m_letters->clear();
    // The empty item data is what GetData hands out as the drive name when no drive is wanted.
    m_letters->addItem("(none)", QString());
    QString folder;
    for (uint32_t i = 0; letters && i < letters->GetFieldCount(); ++i) {
        ZRK_Field* f = nullptr;
        if (!letters->GetFieldByIndex(i, &f) || !f || !f->GetValue()) continue;
        if (strcmp(f->GetName(), "Letter") == 0) m_letters->addItem(Text(f->GetValue()), Text(f->GetValue()));
        if (strcmp(f->GetName(), "Folder") == 0) folder = Text(f->GetValue());
    }
    // Index 0 is "(none)", so the first free name is preselected when there is one.
    if (m_letters->count() > 1) m_letters->setCurrentIndex(1);
    m_folder->setText(folder.isEmpty() ? QString() : QString("Drives appear in %1/<name>.").arg(folder));
    m_folder->setVisible(!folder.isEmpty());
}

int ZRK_ConnectNetworkDriveDlg::UpdateAvailableDiskLetters(ZRK_ConfigObj* letters)
{
    FillLetters(letters);
    return 1;
}

void ZRK_ConnectNetworkDriveDlg::accept()
{
    if (!IsShare(m_share->text())) {
        m_share->setFocus();
        return WPQ_Prompter::Information(this, "Enter the network share as //server/share.");
    }
    // Only the user name is required; an empty password is accepted.
    if (m_login->isChecked() && m_user->text().trimmed().isEmpty()) {
        m_user->setFocus();
        return WPQ_Prompter::Information(this, "Enter the user name of the share's account.");
    }
    QDialog::accept();
}

int ZRK_ConnectNetworkDriveDlg::GetData(char* localName, char* remoteName, char* userName, char* password)
{
    if (!localName || !remoteName || !userName || !password) return 0;
    QString share = m_share->text().trimmed();
    if (share.startsWith("smb://")) share = "//" + share.mid(6);
    while (share.endsWith('/'))
        share.chop(1);
    const bool login = m_login->isChecked();
    // The copies stop at the first text that does not fit, so on 0 some buffers may already be
    // filled and others untouched. The user name is trimmed but the password is not, as spaces can
    // belong to it.
    return CopyText(m_letters->currentData().toString(), localName) && CopyText(share, remoteName) &&
           CopyText(login ? m_user->text().trimmed() : QString(), userName) &&
           CopyText(login ? m_password->text() : QString(), password);
}

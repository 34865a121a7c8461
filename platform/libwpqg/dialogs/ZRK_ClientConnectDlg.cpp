/*
 * Asks for the host, port, user name and password of a server connection. The constructor fills in
 * the known values but shows a remembered password only as a hint; accept insists on a host and a
 * user name, and GetData then copies the entries into the caller's buffers. The remembered
 * password lives in m_remembered until the destructor wipes it.
 */
#include "dialogs/ZRK_ClientConnectDlg.h"

#include "ZRK_String.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>
#include <strings.h>

using namespace WPQ_DialogKit;

ZRK_ClientConnectDlg::ZRK_ClientConnectDlg(QWidget* parent, const char* title, const char* icon, const char* host,
                                           uint16_t port, const char* user, const char* password)
    : QDialog(parent), m_remembered(password ? password : "")
{
    QVBoxLayout* layout = NewFrame(this, title && *title ? title : "Connect to Server", nullptr);
    auto* body = new QHBoxLayout();
    body->setSpacing(16);
    auto* picture = new QLabel(this);
    const char* name = WPQ_Style::BareName(icon);
    picture->setPixmap(WPQ_Style::Icon(name && *name ? name : "connect_48px.png").pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    body->addWidget(picture);
    auto* form = new QFormLayout();
    m_host = new QLineEdit(Text(host), this);
    m_host->setMaxLength(ZRK_NAME_SIZE - 1);
    m_host->setPlaceholderText("Host name or address");
    m_port = new QSpinBox(this);
    m_port->setRange(1, 65535);
    // The spin box starts at 1, so a port of 0, meaning none given, is shown as 1.
    m_port->setValue(port ? port : 1);
    m_port->setMinimumWidth(90);
    auto* hostRow = new QHBoxLayout();
    hostRow->addWidget(m_host, 1);
    hostRow->addWidget(new QLabel("Port:", this));
    hostRow->addWidget(m_port);
    form->addRow("Server:", hostRow);
    m_user = new QLineEdit(Text(user), this);
    m_user->setMaxLength(ZRK_NAME_SIZE - 1);
    form->addRow("User name:", m_user);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(ZRK_NAME_SIZE - 1);
    m_password->setPlaceholderText(m_remembered.empty() ? QString() : "(remembered: type to change)");
    form->addRow("Password:", m_password);
    body->addLayout(form, 1);
    layout->addLayout(body);
    AddLine(this, layout);
    QDialogButtonBox* buttons = AddOkCancel(this, layout, "Connect");
    buttons->button(QDialogButtonBox::Ok)->setIcon(WPQ_Style::Icon("connect_16px.png"));
    (m_host->text().isEmpty() ? m_host : m_user->text().isEmpty() ? m_user : m_password)->setFocus();
    setMinimumWidth(460);
}

ZRK_ClientConnectDlg::~ZRK_ClientConnectDlg()
{
    m_password->clear();
    // explicit_bzero is used because a plain memset just before the string is freed could be
    // optimised away.
    if (!m_remembered.empty()) explicit_bzero(&m_remembered[0], m_remembered.size());
}

void ZRK_ClientConnectDlg::accept()
{
    // Blanks alone count as empty. The password is not required, as an empty field can be meant.
    if (m_host->text().trimmed().isEmpty() || m_user->text().trimmed().isEmpty()) {
        WPQ_Prompter::Information(this, "Enter the server's host name and your user name.");
        (m_host->text().trimmed().isEmpty() ? m_host : m_user)->setFocus();
        return;
    }
    QDialog::accept();
}

// Each of the three buffers must hold ZRK_NAME_SIZE bytes. On a return of 0 some of them may
// already be written, so the caller should use none of them.
int ZRK_ClientConnectDlg::GetData(char* host, uint16_t* port, char* user, char* password)
{
    if (!host || !port || !user || !password) return 0;
    const QString h = m_host->text().trimmed(), u = m_user->text().trimmed();
    if (h.isEmpty() || u.isEmpty()) return 0;
    if (!CopyWhole(h, host, ZRK_NAME_SIZE) || !CopyWhole(u, user, ZRK_NAME_SIZE)) return 0;
    *port = uint16_t(m_port->value());
    // An empty field stands for the remembered password, which is itself empty if none was passed
    // in. A typed one replaces it and is not trimmed, since blanks may belong to it.
    if (m_password->text().isEmpty()) {
        if (m_remembered.size() >= ZRK_NAME_SIZE) return 0;
        memcpy(password, m_remembered.c_str(), m_remembered.size() + 1);
        return 1;
    }
    QByteArray typed = m_password->text().toUtf8();
    // The field limits characters, but the buffer counts UTF-8 bytes: 200 letters "ü" take 400
    // bytes. A password that is too long is refused, not cut.
    int ok = typed.size() < int(ZRK_NAME_SIZE);
    if (ok) memcpy(password, typed.constData(), size_t(typed.size()) + 1);
    // The temporary copy is wiped whether or not it fitted.
    explicit_bzero(typed.data(), size_t(typed.size()));
    return ok;
}

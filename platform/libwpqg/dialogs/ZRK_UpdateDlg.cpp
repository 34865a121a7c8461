/*
 * Asks the update site for the newest release and tells whether it is newer than the one the
 * server runs. GetUpdate starts the request, waits in a local event loop until the manager stops
 * running or the time is up, and goes on to ShowResult only after a completed run. ShowResult
 * compares the versions and fills both labels from m_update, which the notes button reads again
 * when clicked. The caller runs GetUpdate before showing the dialog, since the labels are empty
 * until then.
 */
#include "dialogs/ZRK_UpdateDlg.h"

#include "ZRK_Format.h"
#include "ZRK_Shell.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "config/WPQ_Config.h"
#include "engine/WPQ_Product.h"
#include "update/WPQ_UpdateManager.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

ZRK_UpdateDlg::ZRK_UpdateDlg(QWidget* parent, WPQ_Config* serverConfig, WPQ_ConfigUser* serverUserConfig,
                             const char* host)
    : QDialog(parent), m_serverConfig(serverConfig), m_serverUserConfig(serverUserConfig), m_host(Text(host))
{
    QVBoxLayout* layout = NewFrame(this, "Server Software Update", nullptr);
    QHBoxLayout* body = AddPictureRow(this, layout, "update_48px.png", 48);
    auto* column = new QVBoxLayout();
    m_headline = new QLabel(this);
    QFont bold = m_headline->font();
    bold.setBold(true);
    m_headline->setFont(bold);
    m_headline->setWordWrap(true);
    column->addWidget(m_headline);
    m_details = new QLabel(this);
    m_details->setWordWrap(true);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_details);
    column->addStretch(1);
    body->addLayout(column, 1);
    AddLine(this, layout);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_notes = buttons->addButton("Release Notes ...", QDialogButtonBox::ActionRole);
    // Stays off until ShowResult knows whether the release has notes.
    m_notes->setEnabled(false);
    connect(m_notes, &QPushButton::clicked, this, [this] {
        const char* url = m_update.GetReleaseNotesUrl();
        if (url[0]) ZRK_ShellExecute(url, nullptr);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

int ZRK_UpdateDlg::GetUpdate(uint32_t timeoutMs)
{
    // ShowResult uses m_serverConfig without a test of its own, so a null one has to end here.
    if (!m_serverConfig) return 0;
    WPQ_UpdateManager manager(m_serverConfig, m_serverUserConfig);
    // A fresh record keeps the answer of an earlier check out of this one.
    m_update = WPQ_Update();
    m_update.SetRemoteFileName(m_serverConfig->GetUpdateResourceName());
    int started = manager.GetUpdateEx(&m_update);
    if (started) {
        // The window keeps answering while the site is asked.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QEventLoop wait;
        QTimer poll;
        QElapsedTimer clock;
        clock.start();
        // Looks every 20 ms. Any status other than running ends the wait, be it success or
        // failure; otherwise the first look after timeoutMs does.
        QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
            if (manager.GetProcessStatus() != ZRK_STATUS_RUNNING || clock.elapsed() > qint64(timeoutMs)) wait.quit();
        });
        poll.start(20);
        // Clicks and keys are held back until the loop ends, so no button can start something in
        // the middle of this call, while timers and repaints still run.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        QApplication::restoreOverrideCursor();
        // Ends a request that outlasted the timeout, before the local manager is destroyed.
        manager.StopAll();
    }
    // Also catches a request that never started, so every path without a completed run gives the
    // warning.
    if (manager.GetProcessStatus() != ZRK_STATUS_COMPLETED) {
        QString why = Text(manager.GetStatusString());
        WPQ_Prompter::Warning(this, "Cannot check for a newer release of the server" +
                                        (why.isEmpty() ? QString(".") : ":\n" + why));
        return 0;
    }
    ShowResult();
    return 1;
}

void ZRK_UpdateDlg::ShowResult()
{
    const char* version = m_serverConfig->GetSavedProductVersion();
    // Versions are compared as numbers because text order would put 10.0 before 9.0. An equal
    // version does not count as newer.
    const uint32_t running = ZRK_GetAbsVersion(version);
    m_newer = m_update.GetAbsVersion() > running ? 1 : 0;
    const QString product = Text(WPQ_GetProductName(m_serverConfig->GetProductType()));
    // Carries its own leading space, so the sentence reads "The server on alpha runs" with a host
    // and "The server runs" without.
    const QString where = m_host.isEmpty() ? QString() : " on " + m_host;
    if (m_newer)
        m_headline->setText(QString("%1 %2 is available.").arg(product, Text(m_update.GetVersion())));
    else
        m_headline->setText(QString("The server%1 runs the newest release.").arg(where));
    QString details =
        QString("Server%1: %2 %3\nNewest release: %4%5")
            .arg(where, product, version[0] ? Text(version) : QString("(version unknown)"), Text(m_update.GetVersion()),
                 m_update.GetDate()[0] ? " of " + Text(m_update.GetDate()) : QString());
    if (m_newer)
        details += "\n\nInstall it on the server from the package repository of its system, then restart the "
                   "server.";
    m_details->setText(details);
    m_notes->setEnabled(m_update.GetReleaseNotesUrl()[0] != '\0');
}

/*
 * Builds the console's log view with a check box and buttons below it, and brings new log messages
 * into the view when Refresh is called. Nothing here calls Refresh on a timer; besides the owner,
 * only ClearMessages does. The hold flag is shared through a pointer: the box writes it and
 * Refresh reads it back.
 */
#include "window/WPQ_MessageConsole.h"

#include "base/WPQ_Style.h"
#include "jobs/ZRK_DebugLog.h"
#include "widgets/ZRK_ClientLogView.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

WPQ_MessageConsole::WPQ_MessageConsole(QWidget* parent, ZRK_DebugLog* log, int* hold)
    : QDialog(parent), m_log(log), m_hold(hold)
{
    setWindowTitle("Message Console");
    setWindowIcon(WPQ_Style::Icon("error_log_16px.png"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    m_view = new ZRK_ClientLogView(this);
    connect(m_view, &ZRK_ClientLogView::ClearLog, this, &WPQ_MessageConsole::ClearMessages);
    layout->addWidget(m_view, 1);
    auto* row = new QHBoxLayout();
    m_holdBox = new QCheckBox("Do not open the console on new messages", this);
    // Without a hold flag the box starts unticked, and ticking it is stored nowhere.
    m_holdBox->setChecked(m_hold && *m_hold);
    connect(m_holdBox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_hold) *m_hold = on ? 1 : 0;
    });
    row->addWidget(m_holdBox, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* clear = buttons->addButton("Clear", QDialogButtonBox::ResetRole);
    clear->setIcon(WPQ_Style::Icon("clear_16px.png"));
    connect(clear, &QPushButton::clicked, this, &WPQ_MessageConsole::ClearMessages);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    row->addWidget(buttons);
    layout->addLayout(row);
    resize(720, 300);
}

int WPQ_MessageConsole::Refresh()
{
    // Picks up a flag changed elsewhere. setChecked fires toggled, which only writes the same
    // value back.
    if (m_holdBox->isChecked() != bool(m_hold && *m_hold)) m_holdBox->setChecked(m_hold && *m_hold);
    return m_log ? m_view->Update(m_log, m_log->GetSessionId(), &m_lastId) : 0;
}

void WPQ_MessageConsole::ClearMessages()
{
    // A new session of the log: the view starts over with what comes next.
    if (m_log) m_log->Clear();
    m_view->ClearDebugLog();
    // The starting value of m_lastId, so that the next Refresh asks as a new console does.
    m_lastId = 0xFFFFFFFF;
    Refresh();
}

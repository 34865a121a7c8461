/*
 * Presents a manager's network search in two ways. When following, StartProcess polls once and
 * then every 200 ms: each Poll appends new log messages and refreshes the progress until the
 * status is no longer running, then reads the counts and either accepts or stays open. When
 * looking back, UpdateDialog makes one pass over the finished search. Both paths read the log
 * through ReadLog, whose place in it is kept in m_lastId.
 */
#include "dialogs/ZRK_NetEnumDlg.h"

#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Style.h"
#include "dialogs/WPQ_NetRows.h"
#include "net/ZRK_NetEnumManager.h"
#include "widgets/ZRK_StatusLabel.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

namespace
{

// The error test comes first and takes in levels above ZRK_LEVEL_ERROR too; what is neither error
// nor warning gets the information icon.
const char* LevelIcon(uint32_t level)
{
    return level >= ZRK_LEVEL_ERROR     ? "error_16px.png"
           : level == ZRK_LEVEL_WARNING ? "warning_16px.png"
                                        : "status_info_16px.png";
}

// 100-ns ticks since 1601 as local time.
QString When(uint64_t absTime)
{
    // Dividing by 10000 gives milliseconds, and the constant is the span from 1601 to 1970 in
    // milliseconds: 116444736000000000 ticks become 11644473600000 ms, which less the constant is
    // 0, the Unix epoch.
    const qint64 unixMs = qint64(absTime / 10000) - 11644473600000LL;
    return QDateTime::fromMSecsSinceEpoch(unixMs).toString("HH:mm:ss");
}

} // namespace

ZRK_NetEnumDlg::ZRK_NetEnumDlg(QWidget* parent, ZRK_NetEnumManager* manager, int showLog, int follow)
    : QDialog(parent), m_manager(manager), m_follow(follow)
{
    QVBoxLayout* layout = NewFrame(this, follow ? "Searching the Network" : "Network Search Log", "web_16px.png");
    m_status = new ZRK_StatusLabel(this);
    layout->addWidget(m_status);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(true);
    m_progress->setStyleSheet(WPQ_Style::kProgressBusy);
    m_progress->setVisible(follow);
    layout->addWidget(m_progress);
    m_counts = new QLabel(this);
    layout->addWidget(m_counts);
    m_log = NewList(this, {"Time", "Message"}, false);
    m_log->setRootIsDecorated(false);
    m_log->setColumnWidth(0, 90);
    // A look back shows its log from the start, having no visible Log button to bring it up.
    m_log->setVisible(!follow || showLog);
    layout->addWidget(m_log, 1);
    AddLine(this, layout);
    auto* row = new QHBoxLayout();
    auto* toggle = new QPushButton("Log", this);
    toggle->setCheckable(true);
    toggle->setChecked(!follow || showLog);
    toggle->setAutoDefault(false);
    toggle->setVisible(follow);
    row->addWidget(toggle);
    row->addStretch(1);
    m_stop = new QPushButton(WPQ_Style::Icon("close_16px.png"), "Stop", this);
    m_stop->setToolTip("End the search and go on with what was found");
    m_stop->setVisible(follow);
    m_stop->setAutoDefault(false);
    row->addWidget(m_stop);
    m_close = new QPushButton(follow ? "Cancel" : "Close", this);
    row->addWidget(m_close);
    layout->addLayout(row);
    connect(toggle, &QPushButton::toggled, this, [this](bool on) {
        m_log->setVisible(on);
        if (on && height() < 420) resize(width(), 420);
    });
    // The timer stops first, so no later Poll acts on the search being ended here. m_timer is
    // created further down, but the lambda reads it only on a click.
    connect(m_stop, &QPushButton::clicked, this, [this] {
        m_timer->stop();
        if (m_manager) m_manager->StopAll();
        accept();
    });
    // m_follow does not change when the search ends, so the button still rejects after Poll has
    // relabelled it Close.
    connect(m_close, &QPushButton::clicked, this, [this] { m_follow ? reject() : accept(); });
    m_timer = new QTimer(this);
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, &ZRK_NetEnumDlg::Poll);
    resize(620, !follow || showLog ? 420 : 180);
}

int ZRK_NetEnumDlg::StartProcess()
{
    if (!m_manager || !m_follow) return 0;
    // Clearing the rows and m_lastId together makes the log start over; resetting just one would
    // repeat rows or lose them.
    m_lastId = 0;
    m_log->clear();
    Poll();
    m_timer->start();
    return 1;
}

int ZRK_NetEnumDlg::UpdateDialog()
{
    m_lastId = 0;
    m_log->clear();
    ReadLog();
    ShowCounts();
    if (m_manager) {
        const uint32_t errors = m_manager->GetNetEnumLog()->GetErrorCount();
        // The UTF-8 bytes are temporaries that last until the end of this statement, which is why
        // the text is built inside the call.
        m_status->SetStatusString(errors ? ZRK_StatusLabel::kAction : ZRK_StatusLabel::kDone,
                                  errors ? QString("The search ended with %1 error%2.")
                                               .arg(errors)
                                               .arg(errors == 1 ? "" : "s")
                                               .toUtf8()
                                               .constData()
                                         : "The search ended without errors.",
                                  0);
    }
    return 1;
}

void ZRK_NetEnumDlg::ReadLog()
{
    if (!m_manager) return;
    const int before = m_log->topLevelItemCount();
    for (const tagZRK_NET_ENUM_MESSAGE& m : m_manager->GetNetEnumLog()->GetMessages(m_lastId)) {
        auto* row = new QTreeWidgetItem(m_log, {When(m.absTime), Text(m.text)});
        row->setIcon(0, WPQ_Style::Icon(LevelIcon(m.level)));
        row->setToolTip(1, Text(m.text));
        m_lastId = m.id;
    }
    // Scrolling only after new rows leaves a reader's position alone on the polls that bring
    // nothing.
    if (m_log->topLevelItemCount() != before) m_log->scrollToBottom();
}

void ZRK_NetEnumDlg::ShowCounts()
{
    if (!m_manager) return;
    const uint32_t servers = m_manager->GetServerCount(), shares = WPQ_NetRows::CountShares(m_manager);
    // arg replaces both %2 at once, so one ending serves both nouns: 1 server and 3 shares read "1
    // server or NAS device found, 3 shares".
    m_counts->setText(QString("%1 server%2 or NAS device%2 found, %3 share%4")
                          .arg(servers)
                          .arg(servers == 1 ? "" : "s")
                          .arg(shares)
                          .arg(shares == 1 ? "" : "s"));
}

void ZRK_NetEnumDlg::Poll()
{
    if (!m_manager) return;
    ReadLog();
    const uint32_t status = m_manager->GetProcessStatus();
    if (status == ZRK_STATUS_RUNNING) {
        m_progress->setValue(int(m_manager->GetProgress()));
        m_status->SetStatusString(ZRK_StatusLabel::kBusy, m_manager->GetStatusText().c_str(), 0);
        // The server list is the workers' until the search has ended: only
        // the manager's running share count is read meanwhile.
        const uint32_t shares = m_manager->GetTotalShares();
        m_counts->setText(QString("%1 share%2 found so far").arg(shares).arg(shares == 1 ? "" : "s"));
        return;
    }
    // The search has ended: the servers may be read once the caller stopped it.
    m_timer->stop();
    m_progress->setValue(100);
    m_progress->setStyleSheet(WPQ_Style::kProgressIdle);
    ShowCounts();
    m_stop->hide();
    m_close->setText("Close");
    // Completion alone is not enough to accept: with no server found the dialog falls through,
    // opens its log and waits for the user, as it does for any other final status.
    if (status == ZRK_STATUS_COMPLETED && m_manager->GetServerCount() > 0) {
        m_status->SetStatusString(ZRK_StatusLabel::kDone, "The search is complete.", 0);
        accept();
        return;
    }
    m_status->SetStatusString(
        5, status == ZRK_STATUS_COMPLETED ? "No server or NAS device was found." : "No server answered the search.", 0);
    m_log->setVisible(true);
    if (height() < 420) resize(width(), 420);
}

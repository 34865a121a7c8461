/*
 * Lists the server's space monitors with their sizes and lets the user add, edit, move and delete
 * them. ShowMonitors takes each status: a new status id rebuilds the rows, a known one updates
 * them in place. Rows are tied to monitors by the id kept in column 0 under Qt::UserRole. The menu
 * actions do not change rows themselves; they send requests through the session, and the rows
 * follow with a later status. Adding and editing both pass through RunEditor, which guards against
 * a connection lost while the dialog is open.
 */
#include "window/ZRK_ClsMonitorsView.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Format.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "dialogs/ZRK_SpaceMonDlg.h"
#include "jobs/ZRK_SpaceMon.h"
#include "protocol/ZRK_VandraInterface.h"
#include "session/ZRK_ClnSession.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

#include <cstdio>

ZRK_ClsMonitorsView::ZRK_ClsMonitorsView(QWidget* parent, ZRK_ClnSession* session)
    : QTreeWidget(parent), m_session(session)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    // Rows stay in the order of the server's status, which is what Move Up and Move Down change.
    setSortingEnabled(false);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setIconSize(QSize(16, 16));
    header()->setSectionsMovable(false);
    setColumnCount(4);
    setHeaderLabels({"", "Disk", "Total", "Free"});
    // The last column stretches by Qt's default: of the minimum 240 pixels the first three take
    // 160, so Free gets nearly 80 in spite of its 20.
    const int widths[] = {24, 64, 72, 20};
    for (int i = 0; i < 4; ++i)
        setColumnWidth(i, widths[i]);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &ZRK_ClsMonitorsView::MonitorClicked);
    setMinimumWidth(240);
}

// Codes other than 1, 4 and 5 get the idle icon, among them the 7 that UpdateMonitorItem assumes
// when the field is absent.
const char* ZRK_ClsMonitorsView::GetRepStatusIcon(uint32_t repStatus)
{
    switch (repStatus) {
    case 1: return "ready_16px.png";
    case 4: return "warning_16px.png";
    case 5: return "error_16px.png";
    default: return "idle_16px.png";
    }
}

// An update in place keeps the selection; a rebuild loses it, so it is done only when the id
// differs from the last one shown.
int ZRK_ClsMonitorsView::ShowMonitors(uint32_t statusId, ZRK_ConfigObj* monitorsStatus)
{
    if (statusId == m_statusId) return UpdateMonitorsView(monitorsStatus);
    m_statusId = statusId;
    return FillMonitorsView(monitorsStatus);
}

int ZRK_ClsMonitorsView::FillMonitorsView(ZRK_ConfigObj* monitorsStatus)
{
    clear();
    if (!monitorsStatus) return 1;
    for (ZRK_Field* f = monitorsStatus->GetFieldList()->GetHead(); f; f = f->GetNext()) {
        ZRK_ConfigObj* monitor = f->AsConfigObj();
        // Fields that are not objects describe no monitor and are skipped.
        if (!monitor) continue;
        uint32_t id = 0;
        char path[4096] = "";
        monitor->GetField("Id", &id);
        monitor->GetField("Path", path, sizeof path);
        auto* row = new QTreeWidgetItem(this);
        row->setText(1, QString::fromUtf8(path));
        UpdateMonitorItem(row, monitor, 1);
        row->setData(0, Qt::UserRole, id);
    }
    return 1;
}

// Monitors are looked up by their id as decimal text, so id 12 is found under "12". A row whose
// monitor is not in the status keeps its last values.
int ZRK_ClsMonitorsView::UpdateMonitorsView(ZRK_ConfigObj* monitorsStatus)
{
    if (!monitorsStatus) return 1;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        char name[16];
        snprintf(name, sizeof name, "%u", row->data(0, Qt::UserRole).toUInt());
        if (ZRK_ConfigObj* monitor = monitorsStatus->GetConfigObj(name)) UpdateMonitorItem(row, monitor, 0);
    }
    return 1;
}

int ZRK_ClsMonitorsView::UpdateMonitorItem(QTreeWidgetItem* row, ZRK_ConfigObj* monitor, int newRow)
{
    // These defaults hold when a field is absent: the sizes show as dashes and the icon is the
    // idle one.
    uint32_t status = 10, repStatus = 7;
    monitor->GetField("Status", &status);
    monitor->GetField("RepStatus", &repStatus);
    if (status == 1) {
        uint64_t total = 0, free = 0;
        monitor->GetField("Total", &total);
        monitor->GetField("Free", &free);
        char text[260];
        ZRK_FormatSize(total, text, sizeof text);
        row->setText(2, QString::fromUtf8(text));
        ZRK_FormatSize(free, text, sizeof text);
        row->setText(3, QString::fromUtf8(text));
    } else {
        row->setText(2, "--");
        row->setText(3, "--");
    }
    // The icon is set only when the code differs from the one kept in column 1. A new row must
    // skip this test: its empty data reads as 0, so a first code of 0 would seem unchanged and
    // leave the row without an icon.
    if (!newRow && row->data(1, Qt::UserRole).toUInt() == repStatus) return 1;
    row->setIcon(0, WPQ_Style::Icon(GetRepStatusIcon(repStatus)));
    row->setData(1, Qt::UserRole, repStatus);
    return 1;
}

void ZRK_ClsMonitorsView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(WPQ_Style::Icon("add_blue_16px.png"), "Add Monitor ...", this, &ZRK_ClsMonitorsView::AddMonitor);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("options_16px.png"), "Edit Monitor ...", this, &ZRK_ClsMonitorsView::EditMonitor);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("move_up_16px.png"), "Move Monitor Up", this, &ZRK_ClsMonitorsView::MoveMonitorUp);
    menu.addAction(WPQ_Style::Icon("move_down_16px.png"), "Move Monitor Down", this,
                   &ZRK_ClsMonitorsView::MoveMonitorDown);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("close_16px.png"), "Delete Monitor", this, &ZRK_ClsMonitorsView::DeleteMonitor);
    menu.addAction("Delete All Monitors", this, &ZRK_ClsMonitorsView::DeleteAllMonitors);
    // Blocks until the menu closes, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

// The current row must also be selected, since a row can stay current after its selection was
// cleared; an action would then hit a row not marked on screen. When it gives 0, the id is left
// untouched.
int ZRK_ClsMonitorsView::GetCurrentMonitor(uint32_t* id) const
{
    QTreeWidgetItem* row = currentItem();
    if (!row || !row->isSelected()) return 0;
    *id = row->data(0, Qt::UserRole).toUInt();
    return 1;
}

void ZRK_ClsMonitorsView::MonitorClicked(QTreeWidgetItem*, int)
{
    EditMonitor();
}

// Gives 1 only if the dialog was accepted, its values were taken into the monitor and the
// connection is still the same.
int ZRK_ClsMonitorsView::RunEditor(ZRK_SpaceMon* monitor)
{
    // The editor reads the server's product configuration: the connection
    // that filled it is kept (not made again) until the editor has ended.
    ZRK_ClnSession::Borrow borrow(m_session);
    ZRK_SpaceMonDlg editor(this, m_session->GetServerConfig());
    editor.FillDialog(monitor);
    if (editor.exec() != 1 || !editor.UpdateMonitor(monitor)) return 0;
    // The dialog runs its own event loop, so the connection can drop and be made anew meanwhile.
    // Being connected again is therefore not enough.
    if (!borrow.IsSameConnection() || !m_session->CheckConnected(0)) {
        WPQ_Prompter::Warning(this, "The connection to Vandra Server was lost while the monitor was edited: the "
                                    "monitor was not saved. Edit it again once the client is connected.");
        return 0;
    }
    return 1;
}

void ZRK_ClsMonitorsView::AddMonitor()
{
    ZRK_SpaceMon monitor;
    // The connection is checked first, so no editor opens for a monitor that could not be sent.
    if (!m_session->CheckConnected(1) || !RunEditor(&monitor)) return;
    m_session->ServerRequest([&](ZRK_VandraInterface* server) { return server->AddSpaceMonitor(&monitor); });
}

void ZRK_ClsMonitorsView::EditMonitor()
{
    uint32_t id = 0;
    // The id is read before the dialog opens, because the rows may be rebuilt while it is shown.
    if (!GetCurrentMonitor(&id) || !m_session->CheckConnected(1)) return;
    ZRK_SpaceMon monitor;
    // The monitor is fetched from the server, as a row holds only its path, sizes and codes.
    if (!m_session->ServerRequest([&](ZRK_VandraInterface* server) { return server->GetSpaceMonitor(id, &monitor); }))
        return;
    if (!RunEditor(&monitor)) return;
    m_session->ServerRequest([&](ZRK_VandraInterface* server) { return server->SetSpaceMonitor(id, &monitor); });
}

void ZRK_ClsMonitorsView::Move(int up)
{
    uint32_t id = 0;
    if (!GetCurrentMonitor(&id) || !m_session->CheckConnected(1)) return;
    int moved = m_session->ServerRequest([&](ZRK_VandraInterface* server) {
        return up ? server->MoveSpaceMonitorUp(id) : server->MoveSpaceMonitorDown(id);
    });
    // An update in place finds rows by id and would leave them in the old order; only a rebuild
    // shows the move.
    if (moved) ForgetStatus();
}

void ZRK_ClsMonitorsView::MoveMonitorUp()
{
    Move(1);
}

void ZRK_ClsMonitorsView::MoveMonitorDown()
{
    Move(0);
}

// Deletes at once, without the question DeleteAllMonitors asks.
void ZRK_ClsMonitorsView::DeleteMonitor()
{
    uint32_t id = 0;
    if (!GetCurrentMonitor(&id) || !m_session->CheckConnected(1)) return;
    m_session->ServerRequest([&](ZRK_VandraInterface* server) { return server->DeleteSpaceMonitor(id); });
}

void ZRK_ClsMonitorsView::DeleteAllMonitors()
{
    if (!m_session->CheckConnected(1)) return;
    // Any answer but Yes, closing the box included, deletes nothing.
    if (WPQ_Prompter::Ask(this, QMessageBox::Information, "Message", "Are you sure you want to delete all monitors?",
                          QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    m_session->ServerRequest([](ZRK_VandraInterface* server) { return server->DeleteAllSpaceMonitors(); });
}

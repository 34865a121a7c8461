// The main window's tick and what it learns from the server: the message
// console, the update check's result, the session's status poll (on the
// connection's thread, every second while connected, whether a dialog is
// open or not), the reconnection every 3 s while disconnected, and the rows
// of the command list.
#include "ZRK_Format.h"
#include "base/WPQ_Style.h"
#include "dialogs/ZRK_UpdateCmdDlg.h"
#include "protocol/ZRK_VandraInterface.h"
#include "session/ZRK_ClnPollJob.h"
#include "session/ZRK_ClnSession.h"
#include "update/WPQ_UpdateManager.h"
#include "widgets/ZRK_ClientLogView.h"
#include "widgets/ZRK_StatusList.h"
#include "window/ZRK_ClsCmdView.h"
#include "window/ZRK_ClsMonitorsView.h"
#include "window/ZRK_VandraCln.h"

#include <QTimer>
#include <QTimerEvent>
#include <QTreeWidgetItem>

#include <cstdio>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{

struct CommandStatusRow {
    uint32_t code;
    const char* text;
    const char* icon;
};

// The command status codes as the list shows them.
constexpr CommandStatusRow kCommandStatuses[] = {
    {0, "Failed", "cls_errors_48px.png"},     {1, "Completed", "cls_ready_48px.png"},
    {10, "Idle", "cls_command_48px.png"},     {11, "Running", "cls_task_48px.png"},
    {12, "Paused", "cls_paused_48px.png"},    {14, "Pending", "cls_pending_48px.png"},
    {17, "Canceled", "cls_warning_48px.png"}, {22, "Completed With Errors", "cls_warning_48px.png"},
    {24, "Aborted", "cls_errors_48px.png"},
};

const CommandStatusRow* FindCommandStatus(uint32_t status)
{
    for (const CommandStatusRow& row : kCommandStatuses)
        if (row.code == status) return &row;
    return nullptr;
}

} // namespace

const char* ZRK_VandraCln::GetCommandStatusText(uint32_t status)
{
    const CommandStatusRow* row = FindCommandStatus(status);
    return row ? row->text : "Invalid Command Status";
}

const char* ZRK_VandraCln::GetCommandStatusIcon(uint32_t status)
{
    const CommandStatusRow* row = FindCommandStatus(status);
    return row ? row->icon : "cls_command_48px.png";
}

// ---- the tick --------------------------------------------------------------------

void ZRK_VandraCln::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId) {
        WPQ_MainWindow::timerEvent(event);
        return;
    }
    OpenConsoleOnNewMessages();
    if (CollectUpdateCheck() && updateInfo.GetOpCode() != 0) {
        // Only informs (packages come from the system); its one button
        // keeps the window open.
        ZRK_UpdateCmdDlg dialog(this, &productConfig);
        if (dialog.Init(&updateInfo) && dialog.exec() != 1) {
            close();
            return;
        }
    }
    // A connection lent to another thread (a report download) is polled
    // again when it is back: the session refuses the poll meanwhile.
    if (m_session->IsConnected() && tickCount % 2 == 0) StartPoll();
    m_session->CheckSlowPoll();
    if (autoReconnect && !m_session->IsConnected() && !connectDialogOpen && tickCount != 0 && tickCount % 6 == 0 &&
        !m_connectRunning)
        QTimer::singleShot(100, this, &ZRK_VandraCln::DefaultConnect);
    ++tickCount;
}

// ---- the poll --------------------------------------------------------------------

void ZRK_VandraCln::StartPoll()
{
    m_session->StartPoll(lastDebugMessageId);
}

int ZRK_VandraCln::PollServerStatus()
{
    return m_session->PollNow(lastDebugMessageId);
}

void ZRK_VandraCln::ShowPoll(ZRK_ClnPollJob* job)
{
    ShowCounters(job->status.get());
    uint32_t commandsId = 0, monitorsId = 0, newestMessage = 0;
    job->status->GetField("CommandsStatusId", &commandsId);
    job->status->GetField("MonitorsStatusId", &monitorsId);
    job->status->GetField("LastDebugMessageId", &newestMessage);
    if (commandsStatusId == commandsId)
        UpdateCommandItems(job->commands.get());
    else
        FillCommandList(job->commands.get());
    commandsStatusId = commandsId;
    monitorsView->ShowMonitors(monitorsId, job->monitors.get());
    // The log asked for after the id the view holds still (a clear of the
    // log meanwhile asks again next time).
    if (job->logFetched && newestMessage != lastDebugMessageId)
        logView->Update(job->log.get(), job->logSessionId, &lastDebugMessageId);
}

void ZRK_VandraCln::ShowCounters(ZRK_ConfigObj* status)
{
    struct Counter {
        QTreeWidgetItem* row;
        const char* field;
    };
    const Counter counters[] = {
        {commandsItem, "CommandCount"},    {reportsItem, "Reports"},      {jobsItem, "Jobs"},
        {tasksItem, "TaskCount"},          {runningItem, "RunningTasks"}, {pendingItem, "PendingTasks"},
        {completedItem, "CompletedTasks"}, {failedItem, "ErrorTasks"},
    };
    for (const Counter& c : counters) {
        uint32_t value = 0;
        status->GetField(c.field, &value);
        c.row->setText(2, QString::number(value));
    }
}

// ---- the command rows ------------------------------------------------------------

int ZRK_VandraCln::FillCommandList(ZRK_ConfigObj* list)
{
    // A row that still stands for a command of the list stays: a poll that
    // shows a changed list never deletes the row a click is on (its press
    // and release went to nothing, and the selection was gone), nor what the
    // user selected.
    std::vector<std::pair<uint32_t, ZRK_ConfigObj*>> entries;
    std::unordered_set<uint32_t> ids;
    for (ZRK_Field* f = list ? list->GetFieldList()->GetHead() : nullptr; f; f = f->GetNext()) {
        ZRK_ConfigObj* entry = f->AsConfigObj();
        if (!entry) continue;
        uint32_t id = 0;
        entry->GetField("Id", &id);
        entries.emplace_back(id, entry);
        ids.insert(id);
    }
    for (int i = commandView->topLevelItemCount() - 1; i >= 0; --i)
        if (!ids.count(commandView->topLevelItem(i)->data(0, Qt::UserRole).toUInt()))
            delete commandView->takeTopLevelItem(i);
    for (int i = 0; i < int(entries.size()); ++i) {
        const auto [id, entry] = entries[size_t(i)];
        QTreeWidgetItem* row = nullptr;
        for (int at = i; at < commandView->topLevelItemCount() && !row; ++at)
            if (commandView->topLevelItem(at)->data(0, Qt::UserRole).toUInt() == id)
                row = commandView->topLevelItem(at);
        const bool added = row == nullptr;
        if (added) {
            row = new QTreeWidgetItem();
            row->setData(0, Qt::UserRole, id);
            commandView->insertTopLevelItem(i, row);
        } else if (commandView->indexOfTopLevelItem(row) != i) {
            // Moved in the server's order: it keeps its selection.
            const bool selected = row->isSelected(), current = commandView->currentItem() == row;
            commandView->takeTopLevelItem(commandView->indexOfTopLevelItem(row));
            commandView->insertTopLevelItem(i, row);
            row->setSelected(selected);
            if (current) commandView->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
        }
        char name[260] = "";
        if (entry->GetField("Name", name, sizeof name)) row->setText(1, QString::fromUtf8(name));
        UpdateCommandItem(row, entry, added ? 1 : 0);
    }
    return 1;
}

int ZRK_VandraCln::UpdateCommandItems(ZRK_ConfigObj* list)
{
    if (!list) return 1;
    // The rows are in the server's order while its status id stays: each
    // row's entry is normally the next child, so the look-up by name (a walk
    // from the head) is needed only where the two differ.
    ZRK_Field* next = list->GetFieldList()->GetHead();
    for (int i = 0; i < commandView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = commandView->topLevelItem(i);
        const uint32_t id = row->data(0, Qt::UserRole).toUInt();
        ZRK_ConfigObj* entry = next ? next->AsConfigObj() : nullptr;
        uint32_t entryId = 0xFFFFFFFF;
        if (!entry || !entry->GetField("Id", &entryId) || entryId != id) {
            char name[16];
            snprintf(name, sizeof name, "%u", id);
            entry = list->GetConfigObj(name);
        }
        if (next) next = next->GetNext();
        if (entry) UpdateCommandItem(row, entry, 0);
    }
    return 1;
}

int ZRK_VandraCln::UpdateCommandItem(QTreeWidgetItem* row, ZRK_ConfigObj* entry, int force)
{
    const uint32_t shown = row->data(1, Qt::UserRole).toUInt();
    char date[64] = "", time[64] = "";
    if (entry->GetField("LastStartDate", date, sizeof date) && entry->GetField("LastStartTime", time, sizeof time) &&
        date[0] && time[0])
        row->setText(2, QString("%1\n%2").arg(QString::fromUtf8(date), QString::fromUtf8(time)));
    else
        row->setText(2, "NA");
    uint32_t files = 0;
    uint64_t space = 0;
    if (entry->GetField("TotalFiles", &files) && entry->GetField("TotalSpace", &space) && files != 0) {
        char size[260];
        ZRK_FormatSize(space, size, sizeof size);
        row->setText(3, QString("%1 Files\n%2").arg(files).arg(QString::fromUtf8(size)));
    } else {
        row->setText(3, "NA");
    }
    uint32_t status = 0;
    if (!entry->GetField("Status", &status)) return 1;
    row->setText(4, GetCommandStatusText(status));
    if (status == shown && !force) return 1;
    row->setData(1, Qt::UserRole, status);
    row->setIcon(0, WPQ_Style::Icon(GetCommandStatusIcon(status)));
    return 1;
}

int ZRK_VandraCln::RefreshCommandList()
{
    commandView->clear();
    return ReadCommandList(1);
}

int ZRK_VandraCln::UpdateCommandList()
{
    return ReadCommandList(0);
}

int ZRK_VandraCln::ReadCommandList(int rebuild)
{
    if (!CheckConnected(0)) return 1;
    ZRK_ConfigObj* list = nullptr;
    uint32_t id = 0xFFFFFFFF;
    if (!m_session->ServerRequest(
            [&](ZRK_VandraInterface* server) { return server->GetCommandStatusList(&id, &list); }))
        return 0;
    std::unique_ptr<ZRK_ConfigObj> owned(list);
    commandsStatusId = id;
    return rebuild ? FillCommandList(list) : UpdateCommandItems(list);
}

int ZRK_VandraCln::ClearCommandSelection()
{
    commandView->clearSelection();
    commandView->clearFocus();
    return 1;
}

// The main window's runs: a classification of inputs the user picks (a new
// server command for them, started at once and followed in its progress
// dialog), starting, pausing and stopping the selected commands, a command's
// errors, the double click on a command, and the server file-system browser.
//
// The window's status poll goes on while a progress dialog or the browser
// runs: the dialog's requests and the poll take turns on the connection.
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "admin/ZRK_ClsProcessDlg.h"
#include "admin/ZRK_ClsServerDlg.h"
#include "base/WPQ_Prompter.h"
#include "commands/ZRK_ClsCommand.h"
#include "dialogs/ZRK_ProcessLogDlg.h"
#include "protocol/ZRK_VandraInterface.h"
#include "run/ZRK_ProcessLog.h"
#include "session/ZRK_ClnSession.h"
#include "session/ZRK_ClnSteps.h"
#include "window/ZRK_ClsCmdView.h"
#include "window/ZRK_VandraCln.h"

#include <QTreeWidgetItemIterator>

#include <cstring>

namespace
{

constexpr uint32_t kNoReport = 0xFFFFFFFF;

// Statuses after which a command's report may be shown: completed,
// canceled, completed with errors.
bool EndedWithReport(uint32_t status)
{
    return status == 1 || status == 17 || status == 22;
}

// "<guessed name> (<date> <time>)": the guessed name is shortened (at a
// character boundary) so that the date always fits the command's name.
void NameRun(ZRK_ClsCommand* command, char* name, uint32_t size)
{
    char guessed[ZRK_NAME_SIZE] = "", when[ZRK_NAME_SIZE] = "";
    command->GuessCommandName(guessed, sizeof guessed);
    ZRK_GetDateTimeStringEx(when, sizeof when, "-", "");
    size_t room = size - strlen(when) - 4; // " (", ")" and the NUL
    if (strlen(guessed) > room) {
        while (room > 0 && (static_cast<unsigned char>(guessed[room]) & 0xC0) == 0x80)
            --room;
        guessed[room] = 0;
    }
    ZRK_Format(name, size, "%s (%s)", guessed, when);
}

// A command's last run as GetCommandStatusEx tells it.
struct RunStatus {
    uint32_t status = 0, lastTaskId = 0, lastReportId = kNoReport, totalFiles = 0, errorCount = 0;
};

// 1 with the run's status; 0 after logging the failure (the texts begin
// with logPrefix).
int AskRunStatus(ZRK_ClnSession* session, const char* name, const char* logPrefix, RunStatus* run)
{
    ZRK_ClnSteps ask(session, QString());
    if (ask.Do("asking the command's status", [&](ZRK_VandraInterface* server) {
            return server->GetCommandStatusEx(name, &run->status, &run->lastTaskId, &run->lastReportId,
                                              &run->totalFiles, &run->errorCount);
        }))
        return 1;
    return ask.Report(QString("%1Cannot get command status for - %2").arg(logPrefix, name));
}

} // namespace

// ---- new runs ----------------------------------------------------------------------

void ZRK_VandraCln::Classify()
{
    if (!CheckConnected(1) || !LoadServerConfig()) return;
    ZRK_ClsCommand command(m_session->GetServerUserConfig());
    RunNewCommand(&command, "");
}

int ZRK_VandraCln::DoClassifyFiles(ZRK_List<uint32_t>* inputs)
{
    ZRK_ClsCommand command(m_session->GetServerUserConfig());
    for (auto* item = inputs ? inputs->GetHead() : nullptr; item; item = item->GetNext())
        if (item->GetName()) command.AddInput(item->GetValue(), item->GetName());
    return RunNewCommand(&command, "ZRK_VandraCln::DoClassifyFiles: ");
}

int ZRK_VandraCln::RunNewCommand(ZRK_ClsCommand* command, const char* logPrefix)
{
    if (!EditInDialog(command, 0)) return 0;
    char name[ZRK_NAME_SIZE] = "";
    NameRun(command, name, sizeof name);
    command->SetName(name);
    // The command is made for this run: a run that cannot start leaves none.
    ZRK_ClnSteps steps(m_session, QString("The classification %1 was not started.").arg(ZRK_ClnSteps::Quoted(name)));
    if (!steps.Do("adding its command", [&](ZRK_VandraInterface* server) { return server->AddCommand(name); }))
        return steps.Fail(QString("%1Cannot add command - %2").arg(logPrefix, name));
    steps.OnUndo(QString("deleting the command %1").arg(ZRK_ClnSteps::Quoted(name)),
                 [&](ZRK_VandraInterface* server) { return server->DeleteCommand(name); });
    if (!steps.Do("saving its inputs and settings",
                  [&](ZRK_VandraInterface* server) { return server->SetCommand(name, command); })) {
        steps.Fail(QString("%1Cannot update command - %2").arg(logPrefix, name));
        RefreshCommandList();
        return 0;
    }
    RefreshCommandList();
    uint32_t taskId = 0;
    if (!steps.Do("starting it",
                  [&](ZRK_VandraInterface* server) { return server->StartCommand(name, 1, 0, &taskId); })) {
        steps.Fail(QString("%1Cannot start command - %2").arg(logPrefix, name));
        RefreshCommandList();
        return 0;
    }
    steps.Commit();
    OpenProcessDlg(name);
    return FollowRun(name, logPrefix, 0);
}

int ZRK_VandraCln::FollowRun(const char* name, const char* logPrefix, int needFiles)
{
    RunStatus run;
    if (!AskRunStatus(m_session, name, logPrefix, &run)) return 0;
    if (EndedWithReport(run.status) && run.lastReportId != kNoReport && (!needFiles || run.totalFiles != 0))
        ViewResults(run.lastReportId);
    return 1;
}

int ZRK_VandraCln::OpenProcessDlg(const char* name)
{
    {
        ZRK_ClsProcessDlg dialog(this, &productConfig, &userConfig, &commandLine, m_session, name, 1);
        // A first poll that failed has told the user already.
        if (dialog.FillDialog()) dialog.exec();
    }
    if (CheckConnected(0)) PollServerStatus();
    ClearCommandSelection();
    return 1;
}

// ---- the selected commands -----------------------------------------------------------

int ZRK_VandraCln::StartCommands(uint32_t startMode)
{
    if (!CheckConnected(1)) return 0;
    ZRK_List<uint32_t> commands;
    if (!ChooseCommands("Select one or more commands to start.", &commands)) return 0;
    for (auto* item = commands.GetHead(); item; item = item->GetNext()) {
        const char* name = item->GetName();
        uint32_t taskId = 0;
        ZRK_ClnSteps start(m_session, QString());
        if (!start.Do("starting the command",
                      [&](ZRK_VandraInterface* server) { return server->StartCommand(name, startMode, 0, &taskId); }))
            return start.Report(QString("Cannot start command - %1").arg(name));
    }
    UpdateCommandList();
    ClearCommandSelection();
    if (commands.Count() == 1) {
        const char* name = commands.GetHead()->GetName();
        OpenProcessDlg(name);
        if (!FollowRun(name, "", 0)) return 0;
    }
    return 1;
}

void ZRK_VandraCln::StartCommand()
{
    StartCommands(0);
}

void ZRK_VandraCln::StartInParallel()
{
    StartCommands(1);
}

void ZRK_VandraCln::PauseCommand()
{
    PauseOrStop(0);
}

void ZRK_VandraCln::StopCommand()
{
    PauseOrStop(1);
}

void ZRK_VandraCln::PauseOrStop(int stop)
{
    if (!CheckConnected(1)) return;
    ZRK_List<uint32_t> commands;
    if (!ChooseCommands(stop ? "Select one or more commands to stop." : "Select one or more commands to pause.",
                        &commands))
        return;
    // A command that cannot be paused or stopped does not hold up the others.
    for (auto* item = commands.GetHead(); item; item = item->GetNext()) {
        const char* name = item->GetName();
        ZRK_ClnSteps request(m_session, QString());
        if (!request.Do(stop ? "stopping the command" : "pausing the command", [&](ZRK_VandraInterface* server) {
                return stop ? server->StopCommand(name) : server->PauseCommand(name);
            }))
            request.Report(QString(stop ? "Cannot stop command - %1" : "Cannot pause command - %1").arg(name));
    }
    UpdateCommandList();
    ClearCommandSelection();
}

void ZRK_VandraCln::ViewCommandErrors()
{
    ZRK_ProcessLog log(1000);
    if (!CheckConnected(1)) return;
    char name[ZRK_NAME_SIZE] = "";
    uint32_t id = 0;
    RunStatus run;
    if (!ChooseCommand(nullptr, name, &id) || !AskRunStatus(m_session, name, "", &run)) return;
    if (run.errorCount == 0) {
        WPQ_Prompter::Information(this, "No file classification errors to display.");
        return;
    }
    ZRK_ClnSteps steps(m_session, QString());
    if (!steps.Do("asking the command's errors",
                  [&](ZRK_VandraInterface* server) { return server->GetCommandErrors(name, &log); })) {
        steps.Report(QString("Cannot get error log for command - %1").arg(name));
        return;
    }
    ZRK_ProcessLogDlg dialog(this, &log);
    dialog.UpdateLogView();
    dialog.exec();
}

void ZRK_VandraCln::CommandClicked(QTreeWidgetItem*, int)
{
    if (!CheckConnected(1)) return;
    char name[ZRK_NAME_SIZE] = "";
    uint32_t id = 0;
    RunStatus run;
    if (!ChooseCommand(nullptr, name, &id) || !AskRunStatus(m_session, name, "", &run)) return;
    // A finished run with a report of files opens its results at once; any
    // other command its progress dialog first.
    const uint32_t s = run.status;
    if (s == 10 || s == 11 || s == 12 || s == 14 || s == 0 || s == 24 || run.totalFiles == 0 ||
        run.lastReportId == kNoReport) {
        OpenProcessDlg(name);
        if (!AskRunStatus(m_session, name, "", &run)) return;
    }
    if (EndedWithReport(run.status) && run.lastReportId != kNoReport && run.totalFiles != 0)
        ViewResults(run.lastReportId);
}

// ---- the server's file system ------------------------------------------------------

void ZRK_VandraCln::ViewServer()
{
    if (!CheckConnected(1) || !LoadServerConfig()) return;
    // The browser's classifications show the window's server copies.
    ZRK_ClnSession::Borrow borrow(m_session);
    ZRK_ClsServerDlg dialog(this, m_session, m_session->GetServerConfig(), m_session->GetServerUserConfig());
    dialog.FillDialog();
    dialog.exec();
    RefreshCommandList();
}

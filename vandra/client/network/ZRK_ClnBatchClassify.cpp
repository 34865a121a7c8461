/*
 * Turns a choice of network shares and classification commands into one batch command, stores it
 * on the server and starts it there. ChooseCommands and AddShare both fill m_batch, and Submit
 * sends it, so both must have succeeded before Submit has anything to run. The server is reached
 * through ZRK_ClnSteps, which carries the text for a failed step and the undo of a finished one.
 * In Submit the generated name in m_name ties the calls together: storing, starting, undoing and
 * the progress dialog all use it.
 */
#include "network/ZRK_ClnBatchClassify.h"

#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "admin/ZRK_BatchProcessDlg.h"
#include "base/WPQ_Prompter.h"
#include "dialogs/ZRK_SelectCommandDlg.h"
#include "jobs/ZRK_BatchTaskList.h"
#include "protocol/ZRK_VandraInterface.h"
#include "session/ZRK_ClnSession.h"
#include "session/ZRK_ClnSteps.h"

#include <QComboBox>

#include <string>

ZRK_ClnBatchClassify::ZRK_ClnBatchClassify(QWidget* dialog, ZRK_ClnSession* session, WPQ_Config* config,
                                           WPQ_ConfigUser* userConfig, const char* logPrefix)
    : m_dialog(dialog), m_session(session), m_config(config), m_userConfig(userConfig),
      m_logPrefix(QString::fromUtf8(logPrefix))
{
}

// The text goes through "%s" rather than as the format itself, so a percent sign in a share or
// command name is printed as it stands.
void ZRK_ClnBatchClassify::Log(const char* what, const char* name)
{
    const QString line = QString("%1%2 - %3").arg(m_logPrefix, QString::fromUtf8(what), QString::fromUtf8(name));
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s", line.toUtf8().constData());
}

// Returns 1 once every chosen command is in m_batch. A cancelled dialog, an empty choice or a
// server without commands gives 0.
int ZRK_ClnBatchClassify::ChooseCommands(int perServer)
{
    ZRK_List<uint32_t> commands;
    ZRK_ClnSteps read(m_session, QString());
    if (!read.Do("reading the classification commands",
                 [&](ZRK_VandraInterface* server) { return server->GetCommandInfoList(&commands); }))
        return read.Report(m_logPrefix + "cannot get command info list");
    if (commands.Count() == 0) {
        WPQ_Prompter::Information(m_dialog, "Pre-configure one or more classification commands and try again.");
        return 0;
    }
    ZRK_SelectCommandDlg chooser(m_dialog, "Select One or More File Classification Commands", ":/images/play_16px.png",
                                 "Start", 1);
    // The order of the two entries matters, because the mode is read back from the index. With
    // perServer set, index 0 means a report per server and 1 a report per share; without it, index
    // 0 is the share entry, which is why the test below checks perServer too.
    if (perServer) chooser.optionBox->addItem("Save Individual Report For Each Network Server");
    chooser.optionBox->addItem("Save Individual Report For Each Network Share");
    chooser.FillDialog(&commands, ":/images/vandrag_16px.png", nullptr);
    if (chooser.exec() != QDialog::Accepted) return 0;
    ZRK_List<uint32_t> chosen;
    if (!chooser.GetSelectedCommands(&chosen) || chosen.Count() == 0) return 0;
    m_batch.SetProcessMode(perServer && chooser.optionBox->currentIndex() == 0 ? ZRK_BATCH_REPORT_PER_SERVER
                                                                               : ZRK_BATCH_REPORT_PER_SHARE);
    for (auto* item = chosen.GetHead(); item; item = item->GetNext())
        if (!m_batch.AddCommand(item->GetValue(), item->GetName())) {
            Log("Cannot add classification command to the batch command", item->GetName());
            return 0;
        }
    return 1;
}

int ZRK_ClnBatchClassify::AddShare(const char* host, const char* networkPath)
{
    ZRK_BatchHost* entry = nullptr;
    if (!m_batch.AddHost(host, &entry) || !entry) {
        Log("cannot add server to the batch command", host);
        return 0;
    }
    if (!entry->AddShare(networkPath)) {
        Log("cannot add share to the batch command", networkPath);
        return 0;
    }
    return 1;
}

// Example: 2 commands over 3 shares of one server give 6, whether as 2 tasks of 3 shares or 6
// tasks of one. The result is 0 when either list is empty, which Submit uses as its test for
// nothing to do.
uint32_t ZRK_ClnBatchClassify::ExpectedTaskShares()
{
    // Every chosen command classifies every share, in tasks of one server
    // or of one share alike.
    return m_batch.GetCommandList()->Count() * m_batch.GetShareCount();
}

// Returns 1 once the batch runs on the server; the failing paths return what steps.Fail gives.
int ZRK_ClnBatchClassify::Submit()
{
    char when[ZRK_NAME_SIZE] = "";
    ZRK_GetDateTimeStringEx(when, sizeof when, "-", "");
    ZRK_Format(m_name, sizeof m_name, "Batch File Classification (%s)", when);
    m_batch.SetCommandName(m_name);
    const QString quoted = ZRK_ClnSteps::Quoted(m_name);
    ZRK_ClnSteps steps(m_session, QString("The batch classification %1 was not started.").arg(quoted));
    // Checked before the first request, so an empty batch leaves nothing on the server to take
    // back.
    if (ExpectedTaskShares() == 0) {
        steps.SetFailure("building the batch command", "it holds no network share or no classification command");
        return steps.Fail(m_logPrefix + "nothing to classify");
    }
    if (!steps.Do("storing the batch command on Vandra Server",
                  [&](ZRK_VandraInterface* server) { return server->AddBatchCommand(m_name, &m_batch); }))
        return steps.Fail(m_logPrefix + "Cannot add batch file classification command");
    // The undo step captures its own copy of the name and so does not depend on this object's
    // buffer.
    const std::string name = m_name;
    // Registered only after the store succeeded and before the start, so a failed start or a wrong
    // task count is covered by it.
    steps.OnUndo(QString("deleting the stored batch command %1").arg(quoted), [name](ZRK_VandraInterface* server) {
        // A run it began is ended first.
        server->StopBatchCommand(name.c_str());
        return server->DeleteBatchCommand(name.c_str());
    });
    ZRK_BatchTaskList tasks;
    if (!steps.Do("starting the batch command",
                  [&](ZRK_VandraInterface* server) { return server->StartBatchCommand(m_name, &tasks); }))
        return steps.Fail(m_logPrefix + "Cannot start batch file classification command");
    // Counts shares, not tasks, since a task may hold several. If one of 2 commands over 3 shares
    // yields no tasks, 3 is compared with 6 and the start counts as failed.
    uint32_t started = 0;
    for (auto* item = tasks.GetHead(); item; item = item->GetNext())
        if (item->GetValue()) started += item->GetValue()->GetShareCount();
    const uint32_t expected = ExpectedTaskShares();
    if (started != expected) {
        steps.SetFailure("starting the batch command",
                         QString("Vandra Server made tasks for %1 of the %2 classifications of shares asked for (a "
                                 "chosen classification command may have been deleted meanwhile)")
                             .arg(started)
                             .arg(expected));
        return steps.Fail(m_logPrefix + "Cannot start batch file classification command");
    }
    // Must precede the dialog: from here on the batch is meant to stay, however the dialog ends.
    steps.Commit();
    ZRK_BatchProcessDlg run(m_dialog, m_config, m_userConfig, m_session, m_name);
    // A dialog that cannot be filled is just not shown; the result is still 1 because the batch
    // has already started.
    if (run.FillDialog()) run.exec();
    return 1;
}

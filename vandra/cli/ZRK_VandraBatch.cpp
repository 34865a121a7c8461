// Batch classification through the server: every network share of a list of
// hosts is classified by one of the server's commands, as one batch command
// that the server splits into tasks; finished tasks are listed as they end
// and their reports downloaded and saved.
#include "ZRK_Console.h"
#include "ZRK_Format.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "ZRK_Vandra.h"
#include "ZRK_VandraServerKit.h"
#include "ZRK_VandraSupport.h"
#include "jobs/ZRK_BatchCommand.h"
#include "jobs/ZRK_BatchTaskList.h"
#include "protocol/ZRK_VandraInterface.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportInfo.h"
#include "writers/ZRK_ClsReporter.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Classifies the network shares of the given hosts through a server and saves the reports of
// finished tasks. BatchClassify checks the options, collects the shares into one batch command,
// adds and starts it on the server, then polls its status. As tasks end, ReportBatchTask lists
// them, downloads their reports and exports them in the chosen format. The list of started tasks
// is the shared state: a task is removed from it once reported. The two entry points own the
// connection and lend it to the calls below them.
struct BatchFormat {
    const char* option;
    uint32_t format;
    const char* extension;
};

// The first one present decides the format of the saved reports.
const BatchFormat kBatchFormats[] = {
    {"save_html_reports", 0, "html"}, {"save_pdf_reports", 6, "pdf"}, {"save_text_reports", 1, "text"},
    {"save_csv_reports", 2, "csv"},   {"save_xml_reports", 5, "xml"},
};

// Tells the end states from the others. Failed, canceled and aborted tasks count as finished too,
// so they are reported and taken off the list like completed ones.
int IsFinished(uint32_t status)
{
    return status == ZRK_STATUS_FAILED || status == ZRK_STATUS_COMPLETED || status == ZRK_STATUS_CANCELED ||
           status == ZRK_STATUS_COMPLETED_WITH_ERRORS || status == ZRK_STATUS_ABORTED;
}

// Now as "YYYY-MM-DD HHMMSS", the form file names take.
std::string Now()
{
    char text[260] = "";
    ZRK_GetDateTimeStringEx(text, sizeof text, "-", "");
    return text;
}

// One reading of the batch command's progress, overwritten by each poll. The loop in BatchClassify
// works with tasks, which tells it when to fetch the task list, and process, which tells it when
// to stop.
struct BatchStatus {
    uint32_t session = 0, process = 0, tasks = 0, submitted = 0, completed = 0, errors = 0;
};

// Fills all fields in one request. On 0 the message has been printed already, so callers just
// return.
int ReadBatchStatus(ZRK_VandraInterface* connection, const char* name, BatchStatus* status)
{
    if (connection->GetBatchCommandStatus(name, &status->session, &status->process, &status->tasks, &status->submitted,
                                          &status->completed, &status->errors))
        return 1;
    return ZRK_Vandra::RequestFailed(connection, "Cannot get batch file classification command status.\n");
}

} // namespace

// Prints the line of one finished task and, when a format was chosen, saves its report. A 0 makes
// BatchClassify give up the batch run, so a task without a report must return 1.
int ZRK_Vandra::ReportBatchTask(ZRK_VandraInterface* connection, uint32_t taskId, uint32_t reportId, int format,
                                const char* dir, const char* extension)
{
    // A task can end without a report, for example after a failure; there is nothing to download
    // then.
    if (reportId == kNoReport) {
        printf("%lu - File Classification Task Completed Without Results\n", Ul(taskId));
        return 1;
    }
    ZRK_ClsReportInfo info;
    if (!connection->GetReportInfoObj(reportId, &info))
        return RequestFailed(connection, "Cannot get report info for batch task - %lu\n", Ul(taskId));
    char size[260];
    ZRK_FormatSize(info.GetTotalSpace(), size, sizeof size);
    printf("%lu - File Classification Task Completed: %lu Files, %s\n", Ul(taskId), Ul(info.GetTotalFiles()), size);
    // A format of -1 means that no save option was given: the summary line is enough and the full
    // report is not downloaded.
    if (format < 0) return 1;
    ZRK_ClsReport report(&m_config, &m_userConfig);
    // Store 0 is the one that GetReportsMode returns when SQL is not asked for.
    if (!connection->GetReport(0, reportId, &report))
        return RequestFailed(connection, "Cannot download file classification report - %lu\n", Ul(reportId));
    char name[260], path[4096];
    // The task id keeps apart the names of tasks that finish within the same second; the time
    // keeps apart those of separate runs. Now() gives the time without colons, which some file
    // systems refuse in names.
    snprintf(name, sizeof name, "Vandra Report %lu (%s).%s", Ul(taskId), Now().c_str(), extension);
    if (!ZRK_VandraSupport::BuildFileInFolder(dir, name, path, sizeof path)) {
        Error("Cannot build a report file name in - %s\n", Shown(dir).c_str());
        return 0;
    }
    auto reporter = std::make_unique<ZRK_ClsReporter>(&m_config, &m_userConfig, GetOptions());
    reporter->SetCompress(0);
    reporter->SetFilterActive(0);
    // StartExport only begins the work. The file is complete only after WaitReporter has returned
    // and the status below reads completed, so report and reporter must live until then.
    if (!reporter->StartExport(&report, uint32_t(format), path)) {
        Error("Cannot start the report export - %s\n", Shown(path).c_str());
        return 0;
    }
    if (!WaitReporter(reporter.get())) return 0;
    // Any other end state, completed with errors included, counts as a failed save.
    if (reporter->GetProcessStatus() != ZRK_STATUS_COMPLETED) {
        PrintFailure(reporter.get(), path);
        return 0;
    }
    return 1;
}

// The connection is borrowed: the caller keeps it and frees it. *esc becomes 1 only when the user
// leaves the wait with Esc, which still returns 1; ServerBatchClassifyTest needs it to tell that
// from a normal end.
int ZRK_Vandra::BatchClassify(ZRK_VandraInterface* connection, int* esc)
{
    *esc = 0;
    char command[260], servers[260];
    if (!GetOption("command", command, sizeof command) || !*command) {
        Error("Please, specify a file classification command name.\n");
        return 0;
    }
    if (!GetOption("server", servers, sizeof servers) || !*servers) {
        Error("Please, specify one or more servers to classify files in.\n");
        return 0;
    }
    int format = -1;
    const char* extension = "";
    char dir[4096] = "";
    // The table order decides, not the order on the command line: with both -save_pdf_reports and
    // -save_html_reports given, html is used because it comes first. The folder is checked now,
    // before the slow share search, so that a bad path does not show up only when the first task
    // ends.
    for (const BatchFormat& option : kBatchFormats) {
        if (!IsOption(option.option)) continue;
        if (!GetOption(option.option, dir, sizeof dir) || !ZRK_VandraSupport::IsFolder(dir)) {
            Error("Please, specify an existing directory to save report files in.\n");
            if (*dir) Error("-%s %s: no such directory\n", option.option, Shown(dir).c_str());
            return 0;
        }
        // From here on a format of 0 or more means "save". The value has to be signed because 0 is
        // itself a valid format (html), leaving -1 for none.
        format = int(option.format);
        extension = option.extension;
        break;
    }

    printf("Searching Network Shares ...\n\n");
    ZRK_BatchCommand batch;
    for (const std::string& host : ZRK_VandraSupport::SplitHosts(servers)) {
        std::vector<std::string> shares;
        uint32_t err = 0;
        // Hosts whose shares cannot be listed are passed over.
        if (!ZRK_VandraSupport::EnumNetworkDrives(host.c_str(), &shares, &err) || shares.empty()) continue;
        printf("%lu - network share%s detected on - %s\n", Ul(uint32_t(shares.size())), shares.size() == 1 ? "" : "s",
               Shown(host.c_str()).c_str());
        ZRK_BatchHost* entry = nullptr;
        if (!batch.AddHost(host.c_str(), &entry) || !entry) {
            Error("Cannot add host '%s' to batch command.\n", Shown(host.c_str()).c_str());
            return 0;
        }
        // Empty names are skipped, but a share that cannot be added ends the run, so that a batch
        // never starts with a part of its shares silently missing.
        for (const std::string& share : shares)
            if (!share.empty() && !entry->AddShare(share.c_str())) {
                Error("Cannot add share '%s' to batch command.\n", Shown(share.c_str()).c_str());
                return 0;
            }
    }
    printf("\n");
    if (batch.GetShareCount() == 0) {
        Error("No accessible network shares detected.\n");
        return 1;
    }

    uint32_t exists = 0, commandId = 0;
    // The command is looked up by name on the server because the batch refers to it by the id
    // returned here. As with users, the return value covers only the request, and exists holds the
    // answer.
    if (!connection->IsCommandExists(command, &exists, &commandId))
        return RequestFailed(connection, "Cannot check is file classification command exists.\n");
    if (exists != 1) {
        Error("Invalid file classification command name - %s\n", Shown(command).c_str());
        return 0;
    }
    if (!batch.AddCommand(commandId, command)) {
        Error("Cannot add file classification command to the batch command.\n");
        return 0;
    }
    char name[260];
    // The time in the name tells this batch from earlier ones. The same name is the key for all
    // later requests: start, status, tasks and delete.
    snprintf(name, sizeof name, "Batch File Classification (%s)", Now().c_str());
    batch.SetCommandName(name);
    if (!connection->AddBatchCommand(name, &batch))
        return RequestFailed(connection, "Cannot add batch file classification command\n");
    ZRK_BatchTaskList started, current;
    // The server answers with the tasks it made from the batch. That list is kept as the set of
    // tasks still to be reported.
    if (!connection->StartBatchCommand(name, &started))
        return RequestFailed(connection, "Cannot start batch file classification command\n");
    printf("%s - batch file classification started (%lu Task%s)\n", name, Ul(started.Count()),
           started.Count() == 1 ? "" : "s");
    printf("\nPlease Wait, File Classification In Progress ...\n\n");
    fflush(stdout);

    BatchStatus status;
    // Read once before the loop, so that its first pass already has a status to work on.
    if (!ReadBatchStatus(connection, name, &status)) return 0;
    uint32_t seen = 0;
    for (;;) {
        // The task list is fetched only when the count has changed since the last fetch, which
        // keeps most polls down to one small request.
        if (status.tasks != seen) {
            seen = status.tasks;
            current.ClearAll();
            if (!connection->GetBatchCommandTasks(name, &current))
                return RequestFailed(connection, "Cannot get batch file classification command tasks\n");
            for (auto* item = current.GetHead(); item; item = item->GetNext()) {
                ZRK_BatchTask* task = item->GetValue();
                if (!task) continue;
                ZRK_BatchTask* mine = nullptr;
                if (!started.GetTask(task->GetBatchTaskId(), &mine) || !mine) {
                    Error("Invalid batch task id - %lu\n", Ul(task->GetBatchTaskId()));
                    continue;
                }
                // Unfinished tasks stay in started and are looked at again with a later list.
                if (!IsFinished(task->GetProcessStatus())) continue;
                if (!ReportBatchTask(connection, task->GetBatchTaskId(), task->GetReportId(), format, dir, extension))
                    return 0;
                // Taken off only after a successful report, so started holds just the tasks not
                // yet reported.
                started.DeleteTask(task->GetBatchTaskId());
            }
            fflush(stdout);
        }
        // Tested after the list has been handled, so that tasks counted in the last status are
        // reported before the loop ends.
        if (status.process != ZRK_STATUS_RUNNING) break;
        // A pause of 200 ms limits the polling to about five requests a second and also sets how
        // quickly Esc is noticed.
        usleep(200 * 1000);
        if (ZRK_KbHit() && ZRK_GetChar() == ZRK_KEY_ESC) {
            *esc = 1;
            break;
        }
        if (!ReadBatchStatus(connection, name, &status)) return 0;
    }
    printf("\nBatch File Classification Completed\n\n");
    // Reached after Esc as well as after a normal end, so the batch command does not stay behind
    // on the server in either case.
    if (!connection->DeleteBatchCommand(name))
        return RequestFailed(connection, "Cannot delete batch file classification command - %s\n", name);
    return 1;
}

int ZRK_Vandra::ServerBatchClassify()
{
    ZRK_VandraInterface* connection = nullptr;
    if (!ConnectServer(&connection)) return 0;
    // Takes ownership of the raw pointer at once, so each return below frees the connection.
    std::unique_ptr<ZRK_VandraInterface> owned(connection);
    int esc = 0;
    return BatchClassify(connection, &esc);
}

// Repeats the batch over a single connection, as many times as -i says. The first failure or an
// Esc ends the series; a count of 0 runs nothing and succeeds.
int ZRK_Vandra::ServerBatchClassifyTest()
{
    const uint32_t count = GetOptionNumber("i", 1);
    ZRK_VandraInterface* connection = nullptr;
    if (!ConnectServer(&connection)) return 0;
    std::unique_ptr<ZRK_VandraInterface> owned(connection);
    for (uint32_t i = 0; i < count; ++i) {
        printf("%.4lu ------------- Batch Classification Test -------------\n\n", Ul(i));
        int esc = 0;
        if (!BatchClassify(connection, &esc)) return 0;
        if (esc) break;
        // One second between runs, none after the last: with 3 runs it waits after run 0 and run
        // 1. The gap also gives each run a new second in its batch name.
        if (i + 1 < count) usleep(1000 * 1000);
    }
    return 1;
}

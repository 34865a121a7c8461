// The session agent's requests on classification commands and their runs:
// list, read, add, copy, rename, move, change and delete commands (each
// change saved before the answer), start, pause, resume and stop runs
// through the task manager, and fetch a run's results, errors and report.
#include "agents/ZRK_VandraAgent.h"

#include "ZRK_ConfigImageSink.h"
#include "ZRK_Error.h"
#include "ZRK_NetMessage.h"
#include "ZRK_Report.h"
#include "agents/ZRK_ClsTaskCall.h"
#include "agents/ZRK_ClsTaskManager.h"
#include "agents/ZRK_VandraCtrl.h"
#include "commands/ZRK_ClsCommand.h"
#include "commands/ZRK_ClsCommandList.h"
#include "config/ZRK_ClsConfigUser.h"
#include "engine/ZRK_ClsManager.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportManager.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <vector>

// A macro and not a function, so that __LINE__ gives the line of the REPORT call itself. It
// expands to a callee that takes the level, a printf format and its arguments.
#define REPORT ZRK_GetReportFunction("ZRK_VandraAgent", __LINE__)

namespace
{

// The live task of a command, or null. Under the task manager's Holder.
ZRK_ClsTask* LiveTask(ZRK_ClsTaskManager* tasks, uint32_t lastTaskId)
{
    // A command that has no last task holds ZRK_TASK_NO_ID, which is answered here without a
    // search. The pointer is for use only while the caller's Holder lives; what is needed later
    // must be copied out, as ReadCommandStatus does.
    return lastTaskId == ZRK_TASK_NO_ID ? nullptr : tasks->FindTask(lastTaskId);
}

// One command's row of the command status lists, copied under the locks so
// that the reply objects are built after they are let go.
struct CommandStatusRow {
    // The defaults describe a command without a live task: status and code 10, and a performance
    // of "NA", which ReadCommandStatus replaces only when there is a task.
    uint32_t id = 0;
    uint32_t status = 10;
    uint32_t files = 0;
    uint64_t space = 0;
    uint32_t code = 10;
    char name[ZRK_NAME_SIZE] = "";
    char lastStartDate[ZRK_DATE_SIZE] = "";
    char lastStartTime[ZRK_DATE_SIZE] = "";
    char performance[64] = "NA";
    char text[ZRK_NAME_SIZE] = "";
};

// The row of command with its live task (or none); the caller holds the
// configuration lock and the task manager.
void ReadCommandStatus(ZRK_ClsCommand* command, ZRK_ClsTask* task, ZRK_PeriodicJobs* jobs, CommandStatusRow* row)
{
    // The strings are copied, not pointed to, because the row is read after both locks are gone,
    // when the command may already have been changed or deleted by another session.
    row->id = command->GetId();
    ZRK_StrnCpy(row->name, command->GetName(), sizeof row->name);
    ZRK_StrnCpy(row->lastStartDate, command->GetLastStartDate(), sizeof row->lastStartDate);
    ZRK_StrnCpy(row->lastStartTime, command->GetLastStartTime(), sizeof row->lastStartTime);
    // Without a live task the totals are those stored in the command. With one, the next block
    // replaces them with the run's own counters, so the list shows the current run and not the
    // last stored figures.
    row->status = task ? task->GetStatus() : 10;
    row->files = command->GetTotalFiles();
    row->space = command->GetTotalSpace();
    if (task) {
        ZRK_ClsManager* run = task->GetManager();
        row->files = run->GetTotalFiles();
        row->space = run->GetTotalSpace();
        snprintf(row->performance, sizeof row->performance, "%.2f Files/Sec", run->GetFilesPerSec());
    }
    // The status stays the task's own, while the code and text say what to display, and the two
    // can differ. Scheduled without a task: status 10, code 50, text from the periodic jobs.
    // Scheduled with a running task: code equal to the status, text its name. Neither task nor
    // schedule: status 10, code 10 and the name of status 10.
    const uint32_t status = row->status;
    row->code = status;
    // Statuses that take precedence over a schedule. A completed run is not among them, so a
    // command that is also scheduled shows its schedule (code 50) once its run has completed,
    // while a failed or aborted run stays visible.
    const int shown =
        task && (status == ZRK_STATUS_FAILED || status == ZRK_STATUS_IDLE || status == ZRK_STATUS_RUNNING ||
                 status == ZRK_STATUS_PAUSED || status == ZRK_STATUS_PENDING || status == ZRK_STATUS_ABORTED);
    // The order of the test matters: the periodic jobs are asked only when the status is not
    // shown, and a positive answer leaves the schedule's text in row->text, which the other branch
    // would overwrite.
    if (!shown && jobs->IsCommandScheduled(row->id, row->text, sizeof row->text)) {
        row->code = 50;
    } else {
        if (!task) row->code = 10;
        ZRK_StrnCpy(row->text, ZRK_ClsTask::GetStatusName(row->code), sizeof row->text);
    }
}

// Adds one status child of the command status lists.
int AddCommandStatus(ZRK_ConfigObj* container, const CommandStatusRow& row)
{
    // The child is named by the command's id in decimal (id 7 gives "7"), not by the command's
    // name, which travels as a field. The longest 32-bit id has ten digits, so the buffer always
    // suffices.
    char name[32];
    snprintf(name, sizeof name, "%" PRIu32, row.id);
    ZRK_ConfigObj* child = container->AddConfigObj(name);
    // The chain stops at the first field that cannot be added and leaves the child incomplete in
    // the container. A caller that gets 0 must therefore give up the whole container and not send
    // it.
    return child && child->AddField("Id", row.id, 0) && child->AddField("Name", row.name, 0) &&
           child->AddField("LastStartDate", row.lastStartDate, 0) &&
           child->AddField("LastStartTime", row.lastStartTime, 0) && child->AddField("Status", row.status, 0) &&
           child->AddField("TotalFiles", row.files, 0) && child->AddField("TotalSpace", row.space, 0) &&
           child->AddField("Performance", row.performance, 0) && child->AddField("StatusCode", row.code, 0) &&
           child->AddField("StatusString", row.text, 0);
}

} // namespace

// ---- status lists ----------------------------------------------------------------

int ZRK_VandraAgent::BuildCommandStatusList(ZRK_ConfigObj* container, uint32_t* commandsStatusId)
{
    // The status poll of every client comes here twice a second: the locks
    // are held only to copy the rows, the reply is built without them.
    std::vector<CommandStatusRow> rows;
    {
        ZRK_ClsTaskManager* tasks = m_controller->GetTaskManager();
        // Configuration lock first, task manager second. Code that needs both at once has to keep
        // this order, since two threads taking them in opposite orders could wait for each other
        // forever.
        ZRK_VandraCtrl::ConfigHold hold(m_controller);
        ZRK_ClsTaskManager::Holder taskHold(tasks);
        ZRK_ClsCommandList* list = m_userConfig->GetCommandList();
        ZRK_PeriodicJobs* jobs = m_userConfig->GetPeriodicJobs();
        // Read under the same hold as the rows, so that the counter and the rows describe one
        // state of the list. Read later, it could already count a change that the rows do not
        // show.
        if (commandsStatusId) *commandsStatusId = list->GetCommandsStatus();
        // Sized once before the walk, so the rows are filled in place. The walk is bounded by this
        // size as well as by the end of the list, and the second resize drops rows that were not
        // filled.
        rows.resize(list->Count());
        size_t i = 0;
        for (auto* item = list->GetHead(); item && i < rows.size(); item = item->GetNext(), ++i) {
            ZRK_ClsCommand* command = item->GetValue();
            ReadCommandStatus(command, LiveTask(tasks, command->GetLastTaskId()), jobs, &rows[i]);
        }
        rows.resize(i);
    }
    // Both holds have ended with the block above. From here on only the copied rows may be used,
    // no command or task pointer.
    for (const CommandStatusRow& row : rows)
        if (!AddCommandStatus(container, row)) {
            REPORT(ZRK_LEVEL_ERROR, "Cannot create command status object");
            return 0;
        }
    return 1;
}

// FindCommand copies the command's data into info, so callers can go on without the configuration
// lock. The copy may be out of date by the time it is used, which is why changes to a command look
// it up again under their own hold.
int ZRK_VandraAgent::KnownCommand(const char* name, CommandInfo* info)
{
    if (FindCommand(name, info)) return 1;
    REPORT(ZRK_LEVEL_ERROR, "Invalid command name - %s", name);
    return 0;
}

// ---- reading commands ------------------------------------------------------------

int ZRK_VandraAgent::GetCommandCount(uint32_t* commandCount)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    *commandCount = m_userConfig->GetCommandList()->Count();
    return 1;
}

// Answers by position in the list, counted from 0. The name is read under the configuration lock,
// the status afterwards through FindTask, so the two are not taken at one instant.
int ZRK_VandraAgent::GetCommandInfo(uint32_t index, char* name, uint32_t* status)
{
    if (!Guard(__func__)) return 0;
    uint32_t lastTaskId = ZRK_TASK_NO_ID;
    {
        ZRK_VandraCtrl::ConfigHold hold(m_controller);
        ZRK_ClsCommandList* list = m_userConfig->GetCommandList();
        // With three commands, index 2 gives 3 > 3 and passes, while index 3 gives 4 > 3 and is
        // refused. Index 0xFFFFFFFF wraps to 0 and passes this test too; it is caught below, where
        // the item is null and the message shows the index as -1.
        if (uint32_t(index + 1) > list->Count()) {
            REPORT(ZRK_LEVEL_ERROR, "Invalid command index - %ld", long(index));
            return 0;
        }
        auto* item = index == 0xFFFFFFFF ? nullptr : list->GetHead();
        // The list has no access by index, so the item is reached by following index links from
        // the head. The test for a null item ends the walk early if the links run out first.
        for (uint32_t i = 0; item && i < index; ++i)
            item = item->GetNext();
        if (!item) {
            REPORT(ZRK_LEVEL_ERROR, "Cannot get command by index - %ld", long(int32_t(index)));
            return 0;
        }
        ZRK_StrnCpy(name, item->GetValue()->GetName(), ZRK_NAME_SIZE);
        lastTaskId = item->GetValue()->GetLastTaskId();
    }
    // The hold ended with the block above, so the task manager is asked without the configuration
    // being locked for other sessions. A last task that is no longer live gives status 10.
    TaskInfo task = FindTask(lastTaskId);
    *status = task.live ? task.status : 10;
    return 1;
}

// The task id is given only while the task is live. An id that the command still stores but the
// task manager no longer holds is answered as ZRK_TASK_NO_ID, so a client does not ask for a task
// that is gone.
int ZRK_VandraAgent::GetCommandStatus(const char* name, uint32_t* status, uint32_t* taskId)
{
    if (!Guard(__func__)) return 0;
    CommandInfo command;
    if (!KnownCommand(name, &command)) return 0;
    TaskInfo task = FindTask(command.lastTaskId);
    *status = task.live ? task.status : 10;
    *taskId = task.live ? task.taskId : ZRK_TASK_NO_ID;
    return 1;
}

int ZRK_VandraAgent::GetCommandStatusEx(const char* name, uint32_t* status, uint32_t* lastTaskId,
                                        uint32_t* lastReportId, uint32_t* totalFiles, uint32_t* errorCount)
{
    if (!Guard(__func__)) return 0;
    // CommandStatus writes the performance mode unconditionally, so it needs a place even though
    // this request does not return it. The null list makes it skip the status rows.
    uint32_t perfMode = 0;
    return CommandStatus(__func__, name, status, lastTaskId, lastReportId, totalFiles, errorCount, &perfMode, nullptr);
}

int ZRK_VandraAgent::GetCommandStatusFull(const char* name, uint32_t* status, uint32_t* lastTaskId,
                                          uint32_t* lastReportId, uint32_t* totalFiles, uint32_t* errorCount,
                                          uint32_t* perfMode, ZRK_ConfigObj** statusList)
{
    if (!Guard(__func__)) return 0;
    std::unique_ptr<ZRK_ConfigObj> list(NewReplyObject("StatusList"));
    if (!list) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetCommandStatusFull cannot be made: not enough memory");
        return 0;
    }
    // The reply object belongs to the unique_ptr until everything has succeeded. A failure frees
    // it and leaves *statusList untouched; on success release() hands it over to the caller.
    if (!CommandStatus(__func__, name, status, lastTaskId, lastReportId, totalFiles, errorCount, perfMode, list.get()))
        return 0;
    *statusList = list.release();
    return 1;
}

// Takes the command's data first and the task manager afterwards, one after the other. The Holder
// then stays until the end, because the task, its manager and its process log are all read through
// borrowed pointers. The caller has already passed its guard.
int ZRK_VandraAgent::CommandStatus(const char* request, const char* name, uint32_t* status, uint32_t* lastTaskId,
                                   uint32_t* lastReportId, uint32_t* totalFiles, uint32_t* errorCount,
                                   uint32_t* perfMode, ZRK_ConfigObj* statusList)
{
    CommandInfo command;
    if (!KnownCommand(name, &command)) return 0;
    ZRK_ClsTaskManager* tasks = m_controller->GetTaskManager();
    ZRK_ClsTaskManager::Holder hold(tasks);
    ZRK_ClsTask* task = LiveTask(tasks, command.lastTaskId);
    *lastReportId = command.lastReportId;
    *totalFiles = command.totalFiles;
    *status = task ? task->GetStatus() : 10;
    *lastTaskId = task ? task->GetTaskId() : ZRK_TASK_NO_ID;
    *errorCount = task ? task->GetManager()->GetProcessLog()->GetErrorCount() : 0;
    *perfMode = task ? task->GetManager()->GetRunPerfMode() : 0;
    // A command without a live task is a success, with the defaults set above: status 10, no task
    // id, and no errors. The status list, if one was given, then stays empty.
    if (!task || !statusList) return 1;
    ZRK_ClsManager* run = task->GetManager();
    // Each status row becomes one field, with the row's label as the field name. GetStatusInfo
    // supplies the label, and GetStatusValue then writes the value that is sent into the same
    // buffer, so the two calls must stay in this order.
    for (uint32_t i = 0; i < run->GetStatusCount(); ++i) {
        char label[ZRK_NAME_SIZE] = "", value[ZRK_NAME_SIZE] = "";
        run->GetStatusInfo(i, label, value);
        run->GetStatusValue(i, value);
        if (!statusList->AddField(label, value, 0)) {
            REPORT(ZRK_LEVEL_ERROR, "The status of the command cannot be listed: not enough memory - %lu",
                   (unsigned long)i);
            return 0;
        }
    }
    // The share of the walk done, a number beside the rows' texts (a client
    // that shows rows by their labels passes it by); none while the walk has
    // no figure. While the walk runs, what the figure is measured against
    // and its total (WPQ_ScanProgress), which the client's tool tip tells.
    uint32_t percent = 0;
    // GetProgress answering 0 means that there is no figure, and the field is then left out
    // instead of being sent as 0 percent. Only a failing AddField makes the request fail.
    if (task->GetProgress(&percent) && !statusList->AddField("Progress", percent, 0)) return 0;
    uint32_t basis = 0;
    uint64_t total = 0;
    if (task->GetProgressBasis(&basis, &total) &&
        (!statusList->AddField("ProgressBasis", basis, 0) || !statusList->AddField("ProgressTotal", total, 0)))
        return 0;
    return 1;
}

// Collects the raw counters of a command in one flat object. It works for a command without a run
// as well: its totals then come from the stored command and the counters that only a run has are
// 0.
int ZRK_VandraAgent::GetCommandDebugStatus(const char* name, ZRK_ConfigObj** statusObj)
{
    if (!Guard(__func__)) return 0;
    CommandInfo command;
    if (!KnownCommand(name, &command)) return 0;
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("StatusObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot create status object for command - %s", name);
        return 0;
    }
    ZRK_ClsTaskManager* tasks = m_controller->GetTaskManager();
    ZRK_ClsTaskManager::Holder hold(tasks);
    ZRK_ClsTask* task = LiveTask(tasks, command.lastTaskId);
    ZRK_ClsManager* run = task ? task->GetManager() : nullptr;
    // The scanner is tested apart from the run, since a run may be live without having one. Its
    // four counters are then 0 while the run's own figures are still given.
    ZRK_FileScanner* scanner = run ? run->GetFileScanner() : nullptr;
    // LastTaskId is the id stored in the command, whether or not that task is still live. This
    // differs from GetCommandStatus, so a stored id next to status 10 tells that the task is gone.
    int ok = object->AddField("Id", command.id, 0) && object->AddField("Name", command.name, 0) &&
             object->AddField("InputDirs", command.inputDirs, 0) &&
             object->AddField("LastTaskId", command.lastTaskId, 0) &&
             object->AddField("LastReportId", command.lastReportId, 0) &&
             object->AddField("Status", task ? task->GetStatus() : 10u, 0) &&
             object->AddField("TotalFiles", run ? run->GetTotalFiles() : command.totalFiles, 0) &&
             object->AddField("TotalSpace", run ? run->GetTotalSpace() : command.totalSpace, 0) &&
             object->AddField("ErrorCount", run ? run->GetProcessLog()->GetErrorCount() : 0u, 0) &&
             object->AddField("PerfMode", run ? run->GetRunPerfMode() : 0u, 0) &&
             object->AddField("FilesPerSec", run ? run->GetFilesPerSec() : 0.0, 0) &&
             object->AddField("ScanTasks", scanner ? scanner->GetScanTasks() : 0u, 0) &&
             object->AddField("ErrorTasks", scanner ? scanner->GetErrorTasks() : 0u, 0) &&
             object->AddField("ScanErrors", scanner ? scanner->GetScanErrors() : 0u, 0) &&
             object->AddField("ExcludedDirs", scanner ? scanner->GetExcludedDirs() : 0u, 0) &&
             object->AddField("SkippedFiles", run ? run->GetSkippedFiles() : 0u, 0);
    if (!ok) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot create status object for command - %s", name);
        return 0;
    }
    *statusObj = object.release();
    return 1;
}

// An unknown name is an answer here and not an error: FindCommand is used without KnownCommand's
// report, the result is 1, and *status is 0 with ZRK_TASK_NO_ID as the id. A result of 0 means
// only that the guard refused.
int ZRK_VandraAgent::IsCommandExists(const char* name, uint32_t* status, uint32_t* commandId)
{
    if (!Guard(__func__)) return 0;
    CommandInfo command;
    int found = FindCommand(name, &command);
    *status = found ? 1 : 0;
    *commandId = found ? command.id : ZRK_TASK_NO_ID;
    return 1;
}

int ZRK_VandraAgent::GetCommandList(ZRK_ConfigObj** commandListObj)
{
    if (!Guard(__func__)) return 0;
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("CommandListObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetCommandList cannot be made: not enough memory");
        return 0;
    }
    // Taken after the reply object is made, so the hold is released before the object is
    // destroyed. When Serialize fails, the partly built tree is thus freed outside the lock.
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    if (!m_userConfig->GetCommandList()->Serialize(object.get())) return 0;
    *commandListObj = object.release();
    return 1;
}

// The result is 1 on every path, so it does not tell whether an image was made; only a set *image
// does. That is why *image is cleared first and assigned last.
int ZRK_VandraAgent::ImageCommandListReply(uint16_t imageVersion, std::shared_ptr<const std::vector<uint8_t>>* image)
{
    image->reset();
    // The guard goes by the request's name, which is not the name of this method, so __func__
    // cannot be used here as in the request bodies.
    if (!Guard("GetCommandList")) return 1;
    // The fields as the server's handler writes GetCommandList's output (the
    // list's object under its field's name in a reply's field object), imaged
    // from the commands: a thousand commands make a tree of a hundred
    // thousand nodes, whose building and freeing cost more than the image.
    // Made for each request, as the commands change in place, in the image
    // version the requester reads.
    ZRK_NetMessage reply;
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    // The sink writes into *bytes, which must therefore outlive it. The empty reply message serves
    // only to give the name of its field object, so that the image starts as a reply built from a
    // tree would.
    ZRK_ConfigImageSink sink(*bytes, reply.GetData()->GetName(), ZRK_ConfigLimits(), imageVersion);
    {
        ZRK_VandraCtrl::ConfigHold hold(m_controller);
        if (!sink.BeginObject("CommandListObj") || !m_userConfig->GetCommandList()->Serialize(sink) ||
            !sink.EndObject())
            return 1;
    }
    // The sink holds all that the commands had to give, so finishing the image needs no lock. A
    // failure is reported with its error's description, and the unfinished bytes are dropped.
    uint32_t err = 0;
    if (!sink.Finish(&err)) {
        REPORT(ZRK_LEVEL_ERROR, "The command list cannot be written into the answer: %s", ZRK_GetErrorDescr(err));
        return 1;
    }
    *image = std::move(bytes);
    return 1;
}

// A light form of GetCommandList: identity, last start and totals of each command, without
// serializing its settings. The totals are the stored ones, with no look at the task manager, so a
// run under way does not show here.
int ZRK_VandraAgent::GetCommandInfoList(ZRK_ConfigObj** commandListObj)
{
    if (!Guard(__func__)) return 0;
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("CommandListObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetCommandInfoList cannot be made: not enough memory");
        return 0;
    }
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    for (auto* item = m_userConfig->GetCommandList()->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsCommand* command = item->GetValue();
        char name[32];
        snprintf(name, sizeof name, "%" PRIu32, command->GetId());
        ZRK_ConfigObj* child = object->AddConfigObj(name);
        if (!child || !child->AddField("Id", command->GetId(), 0) || !child->AddField("Name", command->GetName(), 0) ||
            !child->AddField("LastTaskId", command->GetLastTaskId(), 0) ||
            !child->AddField("LastStartDate", command->GetLastStartDate(), 0) ||
            !child->AddField("LastStartTime", command->GetLastStartTime(), 0) ||
            !child->AddField("TotalFiles", command->GetTotalFiles(), 0) ||
            !child->AddField("TotalSpace", command->GetTotalSpace(), 0)) {
            REPORT(ZRK_LEVEL_ERROR, "The answer to GetCommandInfoList cannot be made: not enough memory");
            return 0;
        }
    }
    *commandListObj = object.release();
    return 1;
}

int ZRK_VandraAgent::GetCommandStatusList(uint32_t* commandsStatusId, ZRK_ConfigObj** statusListObj)
{
    if (!Guard(__func__)) return 0;
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("StatusListObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot create command status object");
        return 0;
    }
    // The rows come from the status snapshot that the polls share, not from a new walk over the
    // commands. The snapshot is const and shared with other requests, so the reply gets a copy;
    // the counter and the rows are taken from the same snapshot and belong together.
    std::shared_ptr<const ZRK_StatusShare::Snapshot> snapshot = SharedStatus();
    if (!snapshot || !object->CopyFrom(&snapshot->commands)) return 0;
    *commandsStatusId = snapshot->commandsStatusId;
    *statusListObj = object.release();
    return 1;
}

// The command pointer is borrowed from the configuration, so the hold must cover the lookup and
// the whole Serialize.
int ZRK_VandraAgent::GetCommandObj(const char* name, ZRK_ConfigObj** commandObj)
{
    if (!Guard(__func__)) return 0;
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("CommandObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetCommandObj cannot be made: not enough memory");
        return 0;
    }
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_ClsCommand* command = nullptr;
    if (!m_userConfig->GetCommand(name, &command) || !command) {
        REPORT(ZRK_LEVEL_ERROR, "Invalid command name - %s", name);
        return 0;
    }
    if (!command->Serialize(object.get())) return 0;
    *commandObj = object.release();
    return 1;
}

// ---- changing commands -----------------------------------------------------------

int ZRK_VandraAgent::AddCommand(const char* name)
{
    if (!Guard(__func__)) return 0;
    // One hold spans the duplicate check, the insertion and the save. Were it released in between,
    // a second session could add the same name after this one had found it free.
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_ClsCommandList* list = m_userConfig->GetCommandList();
    if (list->IsCommandExists(name)) {
        REPORT(ZRK_LEVEL_ERROR, "Duplicate command name - %s", name);
        return 0;
    }
    uint32_t id = 0;
    if (!list->AddCommand(name, &id)) return 0;
    if (!SaveUserConfig()) {
        REPORT(ZRK_LEVEL_ERROR, "Error saving user configuration file.");
        return 0;
    }
    REPORT(ZRK_LEVEL_INFO, "%s - add command", name);
    return 1;
}

int ZRK_VandraAgent::CopyCommand(const char* name, const char* newName)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_ClsCommandList* list = m_userConfig->GetCommandList();
    // A copy does what its source does.
    ZRK_ClsCommand* source = nullptr;
    // The process mode decides which extra right is needed, and the copy takes over the source's
    // mode. A name that matches no command skips the check, as there is no mode to look at, and is
    // left to the list's CopyCommand.
    if (m_userConfig->GetCommand(name, &source) && source &&
        !CheckCommandAction(__func__, source->GetName(), source->GetProcessMode()))
        return 0;
    // The save runs only when the copy succeeded, and the copy is then looked up under its new
    // name before success is reported.
    if (!list->CopyCommand(name, newName) || !SaveUserConfig()) return 0;
    if (!list->IsCommandExists(newName)) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot access command copy - %s", newName);
        return 0;
    }
    REPORT(ZRK_LEVEL_INFO, "%s - copy command to - %s", name, newName);
    return 1;
}

int ZRK_VandraAgent::RenameCommand(const char* name, const char* newName)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    // The short circuit keeps a refused rename from causing a save. Both steps are under one hold,
    // so no other session's change gets between them.
    if (!m_userConfig->GetCommandList()->RenameCommand(name, newName) || !SaveUserConfig()) return 0;
    REPORT(ZRK_LEVEL_INFO, "%s - rename command to - %s", name, newName);
    return 1;
}

int ZRK_VandraAgent::MoveCommandUp(const char* name)
{
    if (!Guard(__func__)) return 0;
    return MoveCommand(name, 1);
}

int ZRK_VandraAgent::MoveCommandDown(const char* name)
{
    if (!Guard(__func__)) return 0;
    return MoveCommand(name, 0);
}

// Common body of the two move requests. It has no guard of its own because a guard needs the
// request's name, which only MoveCommandUp and MoveCommandDown can give through __func__.
int ZRK_VandraAgent::MoveCommand(const char* name, int up)
{
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_ClsCommandList* list = m_userConfig->GetCommandList();
    if (!list->IsCommandExists(name)) {
        REPORT(ZRK_LEVEL_ERROR, "Invalid command name - %s", name);
        return 0;
    }
    if (!(up ? list->MoveCommandUp(name) : list->MoveCommandDown(name))) return 0;
    if (!SaveUserConfig()) {
        REPORT(ZRK_LEVEL_ERROR, "Error saving user configuration file.");
        return 0;
    }
    return 1;
}

int ZRK_VandraAgent::SetCommandObj(const char* name, ZRK_ConfigObj* commandObj)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_ClsCommand* command = nullptr;
    if (!m_userConfig->GetCommand(name, &command) || !command) {
        REPORT(ZRK_LEVEL_ERROR, "Invalid command name - %s", name);
        return 0;
    }
    // The client's object is read into a clone. A failed Deserialize or a refused check then only
    // discards the clone, and the stored command stays as it was.
    std::unique_ptr<ZRK_ClsCommand> read(command->Clone());
    if (!read || !read->Deserialize(commandObj)) return 0;
    // Checked with the mode that was read, not the stored one: what counts is what the command
    // would do after the change. A client therefore cannot switch a command to a mode whose right
    // it lacks. The check must come before SetContent.
    if (!CheckCommandAction(__func__, command->GetName(), read->GetProcessMode())) return 0;
    // Name and id stay the command's, whatever the object carried; so does
    // the record of its runs, which only the server writes (a client's copy
    // taken before a run would hide that run).
    read->SetName(command->GetName());
    read->SetId(command->GetId());
    read->SetLastTaskId(command->GetLastTaskId());
    read->SetLastReportId(command->GetLastReportId());
    read->SetTotalFiles(command->GetTotalFiles());
    read->SetTotalSpace(command->GetTotalSpace());
    read->SetLastStartDate(command->GetLastStartDate());
    read->SetLastStartTime(command->GetLastStartTime());
    // The only step that changes the stored command, so everything that can refuse the request
    // stands before it. The command object itself stays in the list, and Touch then tells the list
    // of a change that did not go through it.
    if (!command->SetContent(read.get())) return 0;
    m_userConfig->GetCommandList()->Touch();
    if (!SaveUserConfig()) {
        REPORT(ZRK_LEVEL_ERROR, "Error saving user configuration file.");
        return 0;
    }
    REPORT(ZRK_LEVEL_INFO, "%s - save command", name);
    return 1;
}

// Works in three steps: refuse while the run is running or paused, have the task manager delete a
// task that is left over, then delete the command. If the task cannot be deleted, the command
// stays.
int ZRK_VandraAgent::DeleteCommand(const char* name)
{
    if (!Guard(__func__)) return 0;
    CommandInfo command;
    if (!KnownCommand(name, &command)) return 0;
    TaskInfo task = FindTask(command.lastTaskId);
    if (task.live && (task.status == ZRK_STATUS_RUNNING || task.status == ZRK_STATUS_PAUSED)) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot delete active command - %s", name);
        return 0;
    }
    if (task.live) {
        // This exchange waits for the task manager, so it is done before the configuration lock is
        // taken. Holding the lock here would stop every other request that needs the configuration
        // for the length of the wait.
        ZRK_ClsTaskCall call(m_controller->GetTaskManager(), m_sessionId);
        if (!call.GetData()) return 0;
        if (!call.Run(ZRK_TASK_CMD_DELETE, task.taskId, ZRK_TASK_WAIT_SHORT)) {
            REPORT(ZRK_LEVEL_ERROR, "Cannot Delete Task - %ld", long(task.taskId));
            return 0;
        }
    }
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    if (!m_userConfig->GetCommandList()->DeleteCommand(name)) return 0;
    if (!SaveUserConfig()) {
        REPORT(ZRK_LEVEL_ERROR, "Error saving user configuration file.");
        return 0;
    }
    REPORT(ZRK_LEVEL_INFO, "%s - delete command", name);
    return 1;
}

// ---- runs ------------------------------------------------------------------------

int ZRK_VandraAgent::StartCommand(const char* name, uint32_t startMode, uint32_t debugLevel, uint32_t* taskId)
{
    if (!Guard(__func__)) return 0;
    CommandInfo command;
    if (!KnownCommand(name, &command)) return 0;
    if (!CheckCommandAction(__func__, command.name, command.processMode)) return 0;
    ZRK_ClsTaskCall call(m_controller->GetTaskManager(), m_sessionId);
    if (!call.GetData()) return 0;
    call.GetData()->SetStartMode(startMode);
    call.GetData()->SetDebugLevel(debugLevel);
    // For a start the id passed is the command's, as no task exists yet; the other operations pass
    // a task id. The new task's id comes back through the call and is handed to the client only on
    // success.
    if (!call.Run(ZRK_TASK_CMD_START, command.id, ZRK_TASK_WAIT_LONG)) {
        // The manager's reason, so that the client sees why (no inputs, ...).
        const std::string reason = call.GetData()->GetReason();
        if (reason.empty())
            REPORT(ZRK_LEVEL_ERROR, "Cannot Start Command: %s", name);
        else
            REPORT(ZRK_LEVEL_ERROR, "Cannot Start Command: %s (%s)", name, reason.c_str());
        return 0;
    }
    *taskId = call.GetTaskId();
    return 1;
}

// Finds the live task through the command's last task id, then acts by status. Unlike a status
// that does not fit, a missing task is a reported failure.
int ZRK_VandraAgent::CommandTaskOperation(const char* request, const char* name, uint32_t code)
{
    CommandInfo command;
    if (!KnownCommand(name, &command)) return 0;
    TaskInfo task = FindTask(command.lastTaskId);
    if (!task.live) {
        REPORT(ZRK_LEVEL_ERROR, "Command is not active - %s", name);
        return 0;
    }
    const uint32_t s = task.status;
    switch (code) {
    // A status other than the one the operation acts on makes the left side true, so the result is
    // 1 and nothing is sent. Pause with status 12 gives 1 at once; with status 11 the result is
    // that of TaskOperation.
    case ZRK_TASK_CMD_PAUSE: return s != 11 || TaskOperation(task.taskId, code, "Cannot Pause Task - %lu");
    case ZRK_TASK_CMD_RESUME: return s != 12 || TaskOperation(task.taskId, code, "Cannot Resume Task - %lu");
    default: return !ZRK_ClsTask::IsLive(s) || TaskOperation(task.taskId, code, "Cannot Stop Task - %lu");
    }
}

// The failure text is used as the format itself, with the task id as its only argument, so it must
// contain exactly one %lu.
int ZRK_VandraAgent::TaskOperation(uint32_t taskId, uint32_t code, const char* failure)
{
    ZRK_ClsTaskCall call(m_controller->GetTaskManager(), m_sessionId);
    if (!call.GetData()) return 0;
    if (!call.Run(code, taskId, ZRK_TASK_WAIT_SHORT)) {
        REPORT(ZRK_LEVEL_ERROR, failure, (unsigned long)taskId);
        return 0;
    }
    return 1;
}

int ZRK_VandraAgent::PauseCommand(const char* name)
{
    if (!Guard(__func__)) return 0;
    return CommandTaskOperation(__func__, name, ZRK_TASK_CMD_PAUSE);
}

int ZRK_VandraAgent::ResumeCommand(const char* name)
{
    if (!Guard(__func__)) return 0;
    return CommandTaskOperation(__func__, name, ZRK_TASK_CMD_RESUME);
}

int ZRK_VandraAgent::StopCommand(const char* name)
{
    if (!Guard(__func__)) return 0;
    return CommandTaskOperation(__func__, name, ZRK_TASK_CMD_STOP);
}

int ZRK_VandraAgent::SetCommandPerfMode(const char* name, uint32_t perfMode)
{
    if (!Guard(__func__)) return 0;
    CommandInfo command;
    if (!KnownCommand(name, &command)) return 0;
    ZRK_ClsTaskManager* tasks = m_controller->GetTaskManager();
    // Held from the lookup to the change, so that the task cannot leave the list while its manager
    // is being written to. A task that has ended is left alone and the answer is still success.
    ZRK_ClsTaskManager::Holder hold(tasks);
    ZRK_ClsTask* task = LiveTask(tasks, command.lastTaskId);
    if (!task) {
        REPORT(ZRK_LEVEL_ERROR, "Command is not active - %s", name);
        return 0;
    }
    // Only this run changes; the stored command keeps its mode.
    if (ZRK_ClsTask::IsLive(task->GetStatus())) task->GetManager()->SetRunPerfMode(perfMode);
    return 1;
}

// Gives one field per status row, named by the row's label, with the row's icon as its value. The
// texts are read only because GetStatusInfo delivers them with the label. One unreadable row fails
// the whole answer, so a client never gets a partial set.
int ZRK_VandraAgent::GetTaskStatusLabels(uint32_t taskId, ZRK_ConfigObj** statusLabels)
{
    if (!Guard(__func__)) return 0;
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("StatusLabels"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetTaskStatusLabels cannot be made: not enough memory");
        return 0;
    }
    ZRK_ClsTaskManager* tasks = m_controller->GetTaskManager();
    ZRK_ClsTaskManager::Holder hold(tasks);
    ZRK_ClsTask* task = taskId == ZRK_TASK_NO_ID ? nullptr : tasks->FindTask(taskId);
    if (!task) {
        REPORT(ZRK_LEVEL_ERROR, "Unknown task id - %lu", (unsigned long)taskId);
        return 0;
    }
    ZRK_ClsManager* run = task->GetManager();
    for (uint32_t i = 0; i < run->GetStatusCount(); ++i) {
        char label[ZRK_NAME_SIZE] = "", value[ZRK_NAME_SIZE] = "";
        if (!run->GetStatusInfo(i, label, value) || !object->AddField(label, run->GetStatusIcon(i), 0)) {
            REPORT(ZRK_LEVEL_ERROR, "The status of the task cannot be read - %lu", (unsigned long)i);
            return 0;
        }
    }
    *statusLabels = object.release();
    return 1;
}

int ZRK_VandraAgent::PauseTask(uint32_t taskId)
{
    if (!Guard(__func__)) return 0;
    return TaskIdOperation(__func__, taskId, ZRK_TASK_CMD_PAUSE);
}

int ZRK_VandraAgent::ResumeTask(uint32_t taskId)
{
    if (!Guard(__func__)) return 0;
    return TaskIdOperation(__func__, taskId, ZRK_TASK_CMD_RESUME);
}

int ZRK_VandraAgent::StopTask(uint32_t taskId)
{
    if (!Guard(__func__)) return 0;
    return TaskIdOperation(__func__, taskId, ZRK_TASK_CMD_STOP);
}

// The counterpart of CommandTaskOperation for a client that already has the task id, so no command
// is looked up and the configuration is not needed. A stop is sent for the statuses 11 and 12; for
// others the answer is 1 without an exchange.
int ZRK_VandraAgent::TaskIdOperation(const char* request, uint32_t taskId, uint32_t code)
{
    TaskInfo task = FindTask(taskId);
    if (!task.live) {
        REPORT(ZRK_LEVEL_ERROR, "Unknown task id - %lu", (unsigned long)taskId);
        return 0;
    }
    // Nothing to do is no failure: a paused run asked to pause, a finished
    // run asked to stop.
    const uint32_t s = task.status;
    switch (code) {
    case ZRK_TASK_CMD_PAUSE: return s != 11 || TaskOperation(taskId, code, "Cannot Pause Task - %lu");
    case ZRK_TASK_CMD_RESUME: return s != 12 || TaskOperation(taskId, code, "Cannot Resume Task - %lu");
    default: return (s != 11 && s != 12) || TaskOperation(taskId, code, "Cannot Stop Task: %lu");
    }
}

int ZRK_VandraAgent::StopAllTasks()
{
    if (!Guard(__func__)) return 0;
    // Caller 0, as the web pages and the space monitor.
    ZRK_ClsTaskCall call(m_controller->GetTaskManager(), 0);
    if (!call.GetData()) {
        REPORT(ZRK_LEVEL_ERROR, "The running tasks cannot be stopped: the task manager does not answer");
        return 0;
    }
    call.GetData()->SetDebugLevel(0);
    // The operation concerns no single task, so ZRK_TASK_NO_ID stands in the place of the task id.
    if (!call.Run(ZRK_TASK_CMD_STOP_ALL, ZRK_TASK_NO_ID, ZRK_TASK_WAIT_SHORT)) {
        REPORT(ZRK_LEVEL_ERROR, "The running tasks cannot be stopped");
        return 0;
    }
    return 1;
}

// ---- results of runs -------------------------------------------------------------

int ZRK_VandraAgent::GetCommandResultsObj(const char* commandName, ZRK_ConfigObj** resultsObj)
{
    if (!Guard(__func__)) return 0;
    CommandInfo command;
    if (!KnownCommand(commandName, &command)) return 0;
    TaskInfo task = FindTask(command.lastTaskId);
    if (!task.live) {
        REPORT(ZRK_LEVEL_ERROR, "%s - command is not active", commandName);
        return 0;
    }
    // Only a run completed without errors has results to give; a run that
    // failed after its walk says why.
    if (task.status != ZRK_STATUS_COMPLETED) {
        if (task.failure.empty())
            REPORT(ZRK_LEVEL_ERROR, "%s - command is not ready", commandName);
        else
            REPORT(ZRK_LEVEL_ERROR, "%s - command is not ready: %s", commandName, task.failure.c_str());
        return 0;
    }
    ZRK_ClsTaskCall call(m_controller->GetTaskManager(), m_sessionId);
    if (!call.GetData()) return 0;
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("ResultsObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetCommandResultsObj cannot be made: not enough memory");
        return 0;
    }
    // The task manager fills this object during Run, but it still belongs to the unique_ptr here.
    // It is released to the caller only after Run has succeeded, so half-written results are never
    // sent.
    call.GetData()->SetOutput(object.get());
    if (!call.Run(ZRK_TASK_CMD_GET_RESULTS, task.taskId, ZRK_TASK_WAIT_LONG)) {
        // The same failure gets one of two texts, depending on whether the request had entered the
        // task manager's queue.
        if (call.WasQueued())
            REPORT(ZRK_LEVEL_ERROR, "Cannot get report for command: %s", commandName);
        else
            REPORT(ZRK_LEVEL_ERROR, "Cannot get results for command: %s", commandName);
        return 0;
    }
    *resultsObj = object.release();
    return 1;
}

int ZRK_VandraAgent::GetCommandErrorsObj(const char* commandName, ZRK_ConfigObj** errorsObj)
{
    if (!Guard(__func__)) return 0;
    // Made before the command is looked up, because the empty object is itself a valid answer: a
    // command without a live task, or with a run still under way, yields success with no errors
    // listed.
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("ErrorsObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetCommandErrorsObj cannot be made: not enough memory");
        return 0;
    }
    CommandInfo command;
    if (!KnownCommand(commandName, &command)) return 0;
    TaskInfo task = FindTask(command.lastTaskId);
    // A run still under way has no log to give yet.
    if (!task.live || ZRK_ClsTask::IsLive(task.status)) {
        *errorsObj = object.release();
        return 1;
    }
    ZRK_ClsTaskCall call(m_controller->GetTaskManager(), m_sessionId);
    if (!call.GetData()) {
        REPORT(ZRK_LEVEL_ERROR, "The errors of the run cannot be read: the task manager does not answer");
        return 0;
    }
    call.GetData()->SetOutput(object.get());
    if (!call.Run(ZRK_TASK_CMD_GET_PROCESS_LOG, task.taskId, ZRK_TASK_WAIT_LONG)) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot get process log for command: %s", commandName);
        return 0;
    }
    *errorsObj = object.release();
    return 1;
}

// Reads the last report from the report store and not from the task, so it still works after the
// run's task has gone. GetCommandResultsObj, in contrast, needs the live task.
int ZRK_VandraAgent::GetCommandReportObj(const char* commandName, ZRK_ConfigObj** reportObj)
{
    if (!Guard(__func__)) return 0;
    CommandInfo command;
    if (!KnownCommand(commandName, &command)) return 0;
    if (command.lastReportId == ZRK_TASK_NO_ID) {
        REPORT(ZRK_LEVEL_ERROR, "No reports for command - %s", commandName);
        return 0;
    }
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("ReportObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetCommandReportObj cannot be made: not enough memory");
        return 0;
    }
    ZRK_ClsReportManager* store = m_controller->GetReportManager();
    // The report pointer is borrowed from the store, so the Holder has to last until Save has
    // written the report into the reply object.
    ZRK_ClsReportManager::Holder hold(store);
    ZRK_ClsReport* report = nullptr;
    if (!store->GetReport(0, command.lastReportId, &report) || !report) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot access report - %lu", (unsigned long)command.lastReportId);
        return 0;
    }
    if (!report->Save(object.get(), nullptr)) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot serialize report - %lu", (unsigned long)command.lastReportId);
        return 0;
    }
    *reportObj = object.release();
    return 1;
}

/*
 * Carries out the actions of disk space monitors by starting classification commands or queuing
 * e-mail notices. Both command actions follow one path: they find the command's id under the
 * configuration lock, release the lock, and let RunCommand post the start to the task manager and
 * wait for the reply. The default action also makes its command when the list has none of that
 * name. Notices skip the task manager and go to the mailer's queue.
 */
#include "agents/ZRK_ClsSpaceMonCtrl.h"

#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "agents/ZRK_ClsMailer.h"
#include "agents/ZRK_ClsTaskCall.h"
#include "agents/ZRK_VandraCtrl.h"
#include "commands/ZRK_ClsCommand.h"
#include "commands/ZRK_ClsCommandList.h"
#include "config/ZRK_ClsConfigUser.h"
#include "jobs/ZRK_SpaceMon.h"
#include "jobs/ZRK_SpaceMonAction.h"
#include "rules/ZRK_SearchRule.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "rules/ZRK_SearchRuleList.h"

#include <memory>
#include <new>
#include <string>

#define REPORT ZRK_GetReportFunction("ZRK_ClsSpaceMonCtrl", __LINE__)

ZRK_ClsSpaceMonCtrl::ZRK_ClsSpaceMonCtrl(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* options,
                                         ZRK_VandraCtrl* controller)
    : ZRK_SpaceMonCtrl(userConfig->GetSpaceMonitors()), m_userConfig(userConfig), m_controller(controller),
      m_commands(userConfig->GetCommandList())
{
}

ZRK_ClsSpaceMonCtrl::~ZRK_ClsSpaceMonCtrl()
{
    // The monitor thread calls the virtual actions of this class, so it is stopped while this part
    // of the object still exists; in the base destructor the overrides would already be gone.
    StopAll();
}

int ZRK_ClsSpaceMonCtrl::RunCommand(uint32_t commandId, const char* name)
{
    ZRK_ClsTaskCall call(m_controller->GetTaskManager(), 0);
    if (call.GetData()) call.GetData()->SetStartMode(1);
    // Success needs a reply with result 1 within the wait; a refused command, a time-out and a
    // failed start all end in the message below.
    if (call.Run(ZRK_TASK_CMD_START, commandId, ZRK_TASK_WAIT_LONG)) return 1;
    REPORT(ZRK_LEVEL_ERROR, "Cannot Start Command: %s", name);
    return 0;
}

int ZRK_ClsSpaceMonCtrl::ExecuteCommand(ZRK_SpaceMon* monitor, ZRK_SpaceMonAction* action)
{
    uint32_t commandId = 0;
    {
        ZRK_MutexLock config(m_controller->GetConfigLock());
        ZRK_ClsCommand* command = nullptr;
        if (!m_commands->GetCommand(action->GetCommandName(), &command)) {
            REPORT(ZRK_LEVEL_ERROR, "Invalid command name - %s", action->GetCommandName());
            return 0;
        }
        // Only the id leaves the locked block. The pointer belongs to a list that others may
        // change once the lock is released, and the long wait for the task manager must not hold
        // that lock.
        commandId = command->GetId();
    }
    return RunCommand(commandId, action->GetCommandName());
}

int ZRK_ClsSpaceMonCtrl::GetDefaultCommand(const char* path, ZRK_SpaceMonAction* action, uint32_t* commandId)
{
    // For the same path the title is seven characters longer than the name ("Report "), so with
    // equal buffers the title decides how long a path may be.
    char name[ZRK_NAME_SIZE], title[ZRK_NAME_SIZE];
    // A cut name could be another monitor's command: a path too long for the
    // name is refused.
    if (!ZRK_Format(name, sizeof name, "Disk Space Monitor - %s", path) ||
        !ZRK_Format(title, sizeof title, "Disk Space Monitor Report - %s", path)) {
        REPORT(ZRK_LEVEL_ERROR,
               "ZRK_ClsSpaceMonCtrl::ExecuteDefaultCommand: the path is too long for a command name - %s", path);
        return 0;
    }
    ZRK_ClsCommand* command = nullptr;
    // The name is the key: for /data it is "Disk Space Monitor - /data". A command found under it
    // is used as it stands, so the action's e-mail settings below apply only when the command is
    // made.
    if (!m_commands->GetCommand(name, &command)) {
        // Until the list has accepted the command, this pointer owns it, so each early return
        // below frees the half-built command.
        std::unique_ptr<ZRK_ClsCommand> made(new (std::nothrow) ZRK_ClsCommand(m_userConfig));
        if (!ZRK_IsCreated(made.get()) || !made->SetName(name) || !made->SetReportTitle(title) ||
            !made->AddInput(0, path))
            return 0;
        ZRK_SearchRuleFactory factory(m_userConfig, 1);
        ZRK_SearchRuleList* rules = made->GetSearchRules();
        for (uint32_t kind : {uint32_t(ZRK_RULE_CREATION_AGE), uint32_t(ZRK_RULE_MODIFICATION_AGE)}) {
            ZRK_SearchRule* rule = nullptr;
            if (!rules->AddRule(&factory, kind, &rule, 0xFFFFFFFF, 0xFFFFFFFF)) return 0;
            rule->SetOperator(ZRK_RULE_OP_TODAY);
            rule->SetValue("0");
            rule->SetUnits(0);
        }
        // Either rule admits a file: created or changed today.
        rules->SetMatchRequired(0);
        if (action->GetSendEmail()) {
            made->SetSendReport(1);
            made->SetSendReportAddress(action->GetEmailAddress());
            made->SetSendReportFormat(action->GetEmailFormat());
        }
        uint32_t id = 0;
        if (!m_commands->AddCommand(made.get(), &id)) return 0;
        // The list owns the command from here on; keeping it in the pointer as well would delete
        // it twice.
        made.release();
        if (!m_commands->GetCommand(name, &command)) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsSpaceMonCtrl::ExecuteDefaultCommand: cannot get command - %s", name);
            return 0;
        }
    }
    *commandId = command->GetId();
    return 1;
}

int ZRK_ClsSpaceMonCtrl::ExecuteDefaultCommand(ZRK_SpaceMon* monitor, ZRK_SpaceMonAction* action)
{
    uint32_t commandId = 0;
    std::string name = std::string("Disk Space Monitor - ") + monitor->GetPath();
    {
        ZRK_MutexLock config(m_controller->GetConfigLock());
        if (!GetDefaultCommand(monitor->GetPath(), action, &commandId)) return 0;
    }
    return RunCommand(commandId, name.c_str());
}

int ZRK_ClsSpaceMonCtrl::SendEmailNotice(ZRK_SpaceMon* monitor, ZRK_SpaceMonAction* action)
{
    char total[64] = "", free[64] = "";
    ZRK_FormatSize(monitor->GetTotalDiskSpace(), total, sizeof total);
    ZRK_FormatSize(monitor->GetFreeDiskSpace(), free, sizeof free);
    std::string subject = std::string("Disk Space Monitor - ") + monitor->GetPath();
    std::string body = std::string("Disk Space Monitor - ") + monitor->GetPath() + "\n\n" +
                       action->GetRepStatusString() + "\n\nTotal space: " + total + "\nFree space: " + free + "\n";
    // The result tells only that the notice was queued; whether it goes out is decided later on
    // the mailer's thread.
    return m_controller->GetMailer()->QueueNotice(action->GetEmailAddress(), subject.c_str(), body.c_str());
}

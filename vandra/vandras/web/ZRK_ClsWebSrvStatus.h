#pragma once
// The page group of the status and command control pages ("status",
// "commands", "command", "command_status", "start_command", "stop_command",
// "start_all_commands", "stop_all_commands", "command_errors",
// "save_command_errors"), and the commands and their state as every page
// reads them.
#include "web/ZRK_ClsWebSrvPages.h"

#include <cstdint>
#include <vector>

struct tagZRK_HTTP_WEB_DATA;
struct tagZRK_WEB_COMMAND;
struct tagZRK_WEB_COMMAND_STATE;

class ZRK_ClsWebSrvStatus : protected ZRK_ClsWebSrvPages
{
  public:
    using ZRK_ClsWebSrvPages::ZRK_ClsWebSrvPages;

    // Copies of every command in list order and the list's change stamp. 1.
    int ReadCommands(std::vector<tagZRK_WEB_COMMAND>* commands, uint32_t* commandsStatus);
    // The copy of the command of that id; 0 when there is none.
    int ReadCommand(uint32_t id, tagZRK_WEB_COMMAND* command);
    // The command that the query field "cid" names; 0 after answering the
    // error page (404) with format, which takes the id ("Invalid command ID - %lu").
    int GetCommandParam(tagZRK_HTTP_WEB_DATA* context, tagZRK_WEB_COMMAND* command, const char* format);
    // Fills the state from the command's task, else from its last report.
    void GetCommandState(const tagZRK_WEB_COMMAND& command, tagZRK_WEB_COMMAND_STATE* state);
    // Runs one task-manager command as caller 0 with the pages' debug level
    // and the start mode; 1 when the manager answered success in time, with
    // the task id of the reply.
    int CallTaskManager(uint32_t code, uint32_t value, uint32_t ms, uint32_t startMode, uint32_t* taskId);
    // Answers 403 for a command the session may not run (reported). 1.
    int RefuseCommandAction(tagZRK_HTTP_WEB_DATA* context, const tagZRK_WEB_COMMAND& command);

    int ShowStatus(tagZRK_HTTP_WEB_DATA* context);
    int GetCommandsXml(tagZRK_HTTP_WEB_DATA* context);
    int ShowCommand(tagZRK_HTTP_WEB_DATA* context);
    int GetCommandStatusXml(tagZRK_HTTP_WEB_DATA* context);
    int StartCommand(tagZRK_HTTP_WEB_DATA* context);
    int StopCommand(tagZRK_HTTP_WEB_DATA* context);
    int StartAllCommands(tagZRK_HTTP_WEB_DATA* context);
    int StopAllCommands(tagZRK_HTTP_WEB_DATA* context);
    int ShowCommandErrors(tagZRK_HTTP_WEB_DATA* context);
    int SaveCommandErrors(tagZRK_HTTP_WEB_DATA* context);
};

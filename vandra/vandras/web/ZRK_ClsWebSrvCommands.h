#pragma once
// The page group of the command editing pages ("add_command",
// "edit_command", "edit_command_options", "rename_command",
// "delete_command"): the command form and the options form.
#include "web/ZRK_ClsWebSrvPages.h"

class ZRK_ClsCommand;
struct tagZRK_HTTP_WEB_DATA;

class ZRK_ClsWebSrvCommands : protected ZRK_ClsWebSrvPages
{
  public:
    using ZRK_ClsWebSrvPages::ZRK_ClsWebSrvPages;

    int AddCommand(tagZRK_HTTP_WEB_DATA* context);
    int EditCommand(tagZRK_HTTP_WEB_DATA* context);
    int EditCommandOptions(tagZRK_HTTP_WEB_DATA* context);
    int RenameCommand(tagZRK_HTTP_WEB_DATA* context);
    int DeleteCommand(tagZRK_HTTP_WEB_DATA* context);
    // The page telling that the server's account cannot reach network locations. 1.
    int ShowSystemAccountWarning(tagZRK_HTTP_WEB_DATA* context);

  private:
    int ShowCommandForm(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsCommand* command, int adding);
    // Applies the posted command form; 1, or 0 after answering the error
    // page. The caller holds the configuration lock.
    int UpdateCommand(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsCommand* command)
        ZRK_REQUIRES(m_controller->GetConfigLock());
    int ShowCommandOptions(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsCommand* command);
    int UpdateCommandOptions(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsCommand* command)
        ZRK_REQUIRES(m_controller->GetConfigLock());
    // The command of "cid" in the user configuration (the caller holds the
    // configuration lock); null after answering "Invalid command ID - %lu".
    ZRK_ClsCommand* FindCommandParam(tagZRK_HTTP_WEB_DATA* context, const char* format)
        ZRK_REQUIRES(m_controller->GetConfigLock());
};

#pragma once
// The page group of the about, help and message log pages ("message_console",
// "save_message_log", "clear_message_log", "help", "about", "set_oem_info").
#include "web/ZRK_ClsWebSrvPages.h"

struct tagZRK_HTTP_WEB_DATA;

class ZRK_ClsWebSrvAbout : protected ZRK_ClsWebSrvPages
{
  public:
    using ZRK_ClsWebSrvPages::ZRK_ClsWebSrvPages;

    int ShowMessageConsole(tagZRK_HTTP_WEB_DATA* context);
    int SaveMessageLog(tagZRK_HTTP_WEB_DATA* context);
    int ClearMessageLog(tagZRK_HTTP_WEB_DATA* context);
    int ShowHelp(tagZRK_HTTP_WEB_DATA* context);
    int ShowAbout(tagZRK_HTTP_WEB_DATA* context);
    int SetOemInfo(tagZRK_HTTP_WEB_DATA* context);
};

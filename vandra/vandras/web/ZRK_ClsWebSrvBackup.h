#pragma once
// The page group of the backup and restore of the user configuration
// ("backup_configuration", "restore_configuration").
#include "web/ZRK_ClsWebSrvPages.h"

struct tagZRK_HTTP_WEB_DATA;

class ZRK_ClsWebSrvBackup : protected ZRK_ClsWebSrvPages
{
  public:
    using ZRK_ClsWebSrvPages::ZRK_ClsWebSrvPages;

    int BackupConfig(tagZRK_HTTP_WEB_DATA* context);
    int RestoreConfig(tagZRK_HTTP_WEB_DATA* context);
};

#pragma once
// The reset of a damaged user configuration at the server's start, told so
// that nothing is lost unsaid: the damaged file is kept beside it
// ("<file>.bak", WPQ_ConfigUser::LoadConfig) and the administrative password
// file as "admin_password.bak" before the defaults replace them; one line
// names the copy and what the reset dropped (the commands, jobs, monitors,
// shares, server users and settings, and the administrative password), one
// says how to put the copy back. Without a kept copy nothing is reset.
//
// Threads: the controller's start-up, under its configuration lock.
#include <cstdint>

class WPQ_Config;
class ZRK_ClsConfigUser;

class ZRK_VandraConfigReset
{
  public:
    // Resets user (whose LoadConfig found its file damaged) to the defaults
    // of config and saves it, then gives the administrative account its new
    // password (ZRK_VandraAdminAccount::Ensure). 1 on success; 0 after
    // "Unable to reset user configuration file." and the reason (level 5).
    static int Run(WPQ_Config* config, ZRK_ClsConfigUser* user);
};

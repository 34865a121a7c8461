#pragma once
// The user configuration of the classification programs (server, client,
// desktop and command line): the common settings plus the commands, custom
// rules, periodic jobs, space monitors, network shares, sounds and the
// reports folder. Contracts as WPQ_ConfigUser.
#include "commands/ZRK_ClsCommandList.h"
#include "config/WPQ_ConfigUser.h"
#include "config/ZRK_SoundList.h"
#include "jobs/ZRK_PeriodicJobs.h"
#include "jobs/ZRK_SpaceMonList.h"
#include "rules/ZRK_SearchRuleSet.h"
#include "volumes/ZRK_NetShareList.h"

class ZRK_ClsCommand;

// The name of the profile every configuration has: the one the desktop
// selects at start and runs when no other is chosen.
inline constexpr char ZRK_DEFAULT_PROFILE[] = "Default Profile";

class ZRK_ClsConfigUser : public WPQ_ConfigUser
{
  public:
    ZRK_ClsConfigUser(WPQ_Config* config, ZRK_ConfigObj* options);
    ~ZRK_ClsConfigUser() override;

    int LoadConfig(WPQ_Config* config, uint32_t* err = nullptr) override;
    int SaveConfig() override { return WPQ_ConfigUser::SaveConfig(); }
    // Every field to its default: the common defaults, one "Default Profile"
    // command with the default plug-in, the notification sounds, no jobs,
    // monitors or shares, reports in the data folder. 1 on success.
    int InitDefConfig(WPQ_Config* config) override;
    int ValidateShortcuts(uint32_t actionCount, int fix) override;
    int GetDefaultAdvancedOptions(uint32_t productType, tagWPQ_ADVANCED_OPTION* options, uint32_t max,
                                  uint32_t* count) override;
    int GetCommandByKey(const char* key, WPQ_Command** command) override;
    uint32_t GetCommandCount() override { return m_commands.Count(); }
    const char* GetKeyDescription(uint32_t key) override;

    int IsCommandExists(const char* name) const { return name && m_commands.GetListItem(name) ? 1 : 0; }
    int GetCommand(const char* name, ZRK_ClsCommand** command) const
    {
        return name ? m_commands.GetCommand(name, command) : 0;
    }
    int GetCommand(uint32_t id, ZRK_ClsCommand** command) const { return m_commands.GetCommand(id, command); }

    // A new configuration with the same contents, owned by the caller; null
    // when it cannot be made.
    ZRK_ClsConfigUser* Clone(WPQ_Config* config);
    // Takes the selected parts from other. 1 on success (this unchanged on 0).
    int SetConfig(WPQ_Config* config, ZRK_ClsConfigUser* other, uint32_t parts);

    ZRK_ClsCommandList* GetCommandList() { return &m_commands; }
    ZRK_SearchRuleSet* GetCustomRules() { return &m_customRules; }
    ZRK_PeriodicJobs* GetPeriodicJobs() { return &m_jobs; }
    ZRK_SpaceMonList* GetSpaceMonitors() { return &m_monitors; }
    ZRK_NetShareList* GetNetShares() { return &m_shares; }
    ZRK_SoundList* GetSoundList() { return &m_sounds; }
    const char* GetReportsDir() const { return m_reportsDir; }
    void SetReportsDir(const char* t) { ZRK_SetPath(m_reportsDir, t); }

    WPQ_ConfigUser* NewEmpty() const override;

  protected:
    int WriteParts(ZRK_ConfigObj* obj, uint32_t parts, int withSecrets) override;
    int ReadParts(ZRK_ConfigObj* obj, uint32_t parts) override;

  private:
    void DescribeReports(WPQ_MemberTable& t);

    ZRK_ClsCommandList m_commands;
    ZRK_SearchRuleSet m_customRules;
    ZRK_PeriodicJobs m_jobs;
    ZRK_SpaceMonList m_monitors;
    ZRK_NetShareList m_shares;
    ZRK_SoundList m_sounds;
    char m_reportsDir[ZRK_PATH_SIZE] = "";
};

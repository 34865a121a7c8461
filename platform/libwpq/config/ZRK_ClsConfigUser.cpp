/*
 * Holds the classification program's user settings on top of the common ones: commands, custom
 * rules, jobs, monitors, shares, sounds and the reports folder. Settings move through a tree of
 * configuration objects, where WriteParts and ReadParts mirror each other and a bit mask selects
 * the parts. Copying takes the same route: Clone builds an empty object and SetConfig fills it
 * from the source's serialized form. A setting added to only one of the two methods would
 * therefore be lost in clones as well as in saved files.
 */
#include "config/ZRK_ClsConfigUser.h"

#include "base/WPQ_MemberTable.h"
#include "base/WPQ_Paths.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/WPQ_Config.h"
#include "modules/ZRK_ClsModuleList.h"

#include <memory>
#include <new>
#include <set>
#include <string>

namespace
{

// Indexed by command id, so the order is fixed and the empty strings hold the places of ids
// without a description. Inserting a line in the middle would shift every later text to the wrong
// id.
const char* const kKeyDescriptions[] = {
    "",
    "Start Classification",
    "Pause Classification",
    "Continue Classification",
    "Stop Classification",
    "Save File Classification Report",
    "Load File Classification Report",
    "",
    "View File Classification Charts",
    "",
    "Open Database Reports Dialog",
    "Open Network Classification Dialog",
    "Edit Classification Command",
    "Copy Classification Command",
    "",
    "Rename Classification Command",
    "Delete Classification Command",
    "Open Options Dialog",
    "Open Debug Messages Dialog",
    "Open Classification Errors Dialog",
    "Switch GUI Layout",
    "Open Online Help",
    "Exit Vandra",
    "Schedule Periodic Classification Jobs",
};

} // namespace

ZRK_ClsConfigUser::ZRK_ClsConfigUser(WPQ_Config* config, ZRK_ConfigObj* options)
    : WPQ_ConfigUser(config, options), m_commands(this), m_customRules(this)
{
    // A constructor cannot return a failure, so it is recorded in m_valid for the creator to
    // check.
    if (!m_monitors.IsValidObject()) m_valid = 0;
}

ZRK_ClsConfigUser::~ZRK_ClsConfigUser() = default;

// The new object shares this one's config and options pointers and gets its program options, but
// none of its settings. The result is null when memory runs out.
WPQ_ConfigUser* ZRK_ClsConfigUser::NewEmpty() const
{
    auto* copy = new (std::nothrow) ZRK_ClsConfigUser(m_config, m_options);
    uint32_t count = 0;
    const tagWPQ_ADVANCED_OPTION* options = GetProgramOptions(&count);
    if (copy) copy->SetProgramOptions(options, count);
    return copy;
}

const char* ZRK_ClsConfigUser::GetKeyDescription(uint32_t key)
{
    // The table has 24 entries, so key 23 is the last with a text and 24 or more gives an empty
    // string.
    return key < sizeof(kKeyDescriptions) / sizeof(kKeyDescriptions[0]) ? kKeyDescriptions[key] : "";
}

int ZRK_ClsConfigUser::GetCommandByKey(const char* key, WPQ_Command** command)
{
    // A ZRK_ClsCommand** does not convert to a WPQ_Command**, so the search uses a local pointer.
    // The caller's pointer is left unchanged when nothing is found.
    ZRK_ClsCommand* found = nullptr;
    if (!m_commands.GetCommandByKey(key, &found)) return 0;
    *command = found;
    return 1;
}

int ZRK_ClsConfigUser::GetDefaultAdvancedOptions(uint32_t productType, tagWPQ_ADVANCED_OPTION* options, uint32_t max,
                                                 uint32_t* count)
{
    return WPQ_ConfigUser::GetDefaultAdvancedOptions(productType, options, max, count);
}

// A shortcut is good when its id is below actionCount, its key is not empty, and neither id nor
// key was accepted earlier in the list. The first one wins: after (1, "F5"), both (1, "F6") and
// (2, "F5") are bad. Without fix the list is only checked.
int ZRK_ClsConfigUser::ValidateShortcuts(uint32_t actionCount, int fix)
{
    std::set<uint32_t> actions;
    std::set<std::string> keys;
    bool valid = true;
    auto* item = GetKeyboardShortcuts()->GetHead();
    while (item) {
        // Read before the item may be deleted below, since the item cannot be asked for its
        // successor afterwards.
        auto* next = item->GetNext();
        ZRK_KeyCommand* shortcut = item->GetValue();
        bool good = shortcut->GetCmdId() < actionCount && shortcut->GetKey()[0] &&
                    actions.insert(shortcut->GetCmdId()).second && keys.insert(shortcut->GetKey()).second;
        if (!good) {
            valid = false;
            if (fix) {
                delete shortcut;
                GetKeyboardShortcuts()->DeleteListItem(item);
            }
        }
        item = next;
    }
    if (!fix) return valid ? 1 : 0;
    // Once bad entries are gone, the result depends on filling in the defaults, not on whether any
    // were found.
    return AddMissingDefaultShortcuts(actionCount);
}

int ZRK_ClsConfigUser::InitDefConfig(WPQ_Config* config)
{
    if (!InitBaseDefaults(config)) return 0;
    m_commands.ClearAll();
    ZRK_ClsCommand* profile = new (std::nothrow) ZRK_ClsCommand(this);
    uint32_t id = 0;
    // AddCommand comes last in the chain, so the list takes over the profile only when every step
    // succeeded. In the failure branch it still belongs to this method, and deleting a null
    // pointer is harmless.
    if (!profile || !profile->SetName(ZRK_DEFAULT_PROFILE) ||
        !profile->SetPluginName(ZRK_ClsModuleList::kDefaultPlugin) || !m_commands.AddCommand(profile, &id)) {
        delete profile;
        return 0;
    }
    m_customRules.ClearAll();
    m_jobs.ClearAll();
    m_monitors.ClearAll();
    m_shares.ClearAll();
    m_sounds.ClearAll();
    if (!m_sounds.Init(m_config)) return 0;
    char data[ZRK_PATH_SIZE];
    // Stays empty when the data folder cannot be determined; otherwise a data folder of
    // /home/u/data gives /home/u/data/reports.
    char reports[ZRK_PATH_SIZE] = "";
    if (WPQ_Paths::GetDataDir(data, sizeof(data))) ZRK_Format(reports, sizeof(reports), "%s/reports", data);
    SetReportsDir(reports);
    return 1;
}

int ZRK_ClsConfigUser::LoadConfig(WPQ_Config* config, uint32_t* err)
{
    return WPQ_ConfigUser::LoadConfig(config, err);
}

// The reports part's settings: field name and member, once for writing and
// reading. The folder's default depends on this machine (InitDefConfig).
void ZRK_ClsConfigUser::DescribeReports(WPQ_MemberTable& t)
{
    t.Text("ReportsDir", m_reportsDir);
}

// Each selected part becomes a named child of obj, after the base class has written its own. The
// first failure stops the work and leaves the children already added, so obj should be discarded
// on 0. withSecrets matters here only for the shares.
int ZRK_ClsConfigUser::WriteParts(ZRK_ConfigObj* obj, uint32_t parts, int withSecrets)
{
    if (!WPQ_ConfigUser::WriteParts(obj, parts, withSecrets)) return 0;
    ZRK_ConfigObj* part = nullptr;
    if (parts & WPQ_CFG_PART_GENERAL) {
        WPQ_MemberTable t;
        DescribeReports(t);
        if (!(part = obj->AddConfigObj("Reports")) || !t.Write(part)) return 0;
    }
    if ((parts & WPQ_CFG_PART_RULES) && (!(part = obj->AddConfigObj("CustomRules")) || !m_customRules.Serialize(part)))
        return 0;
    if ((parts & WPQ_CFG_PART_COMMANDS) && (!(part = obj->AddConfigObj("Commands")) || !m_commands.Serialize(part)))
        return 0;
    if ((parts & WPQ_CFG_PART_JOBS) && (!(part = obj->AddConfigObj("PeriodicJobs")) || !m_jobs.Serialize(part)))
        return 0;
    if ((parts & WPQ_CFG_PART_MONITORS) &&
        (!(part = obj->AddConfigObj("SpaceMonitors")) || !m_monitors.Serialize(part)))
        return 0;
    if ((parts & WPQ_CFG_PART_SHARES) &&
        (!(part = obj->AddConfigObj("NetShares")) || !m_shares.Serialize(part, withSecrets)))
        return 0;
    if ((parts & WPQ_CFG_PART_SOUNDS) && (!(part = obj->AddConfigObj("Sounds")) || !m_sounds.Serialize(part))) return 0;
    return 1;
}

// A selected part whose child is absent is no error and keeps its current value, so an object
// without "Sounds" leaves m_sounds as it was. A child that is present but unreadable fails the
// call, with the parts before it already replaced.
int ZRK_ClsConfigUser::ReadParts(ZRK_ConfigObj* obj, uint32_t parts)
{
    if (!WPQ_ConfigUser::ReadParts(obj, parts)) return 0;
    ZRK_ConfigObj* part = nullptr;
    if ((parts & WPQ_CFG_PART_GENERAL) && (part = obj->GetConfigObj("Reports"))) {
        WPQ_MemberTable t;
        DescribeReports(t);
        if (!t.Read(part)) return 0;
    }
    if ((parts & WPQ_CFG_PART_RULES) && (part = obj->GetConfigObj("CustomRules")) && !m_customRules.Deserialize(part))
        return 0;
    if ((parts & WPQ_CFG_PART_COMMANDS) && (part = obj->GetConfigObj("Commands")) && !m_commands.Deserialize(part))
        return 0;
    if ((parts & WPQ_CFG_PART_JOBS) && (part = obj->GetConfigObj("PeriodicJobs")) && !m_jobs.Deserialize(part))
        return 0;
    if ((parts & WPQ_CFG_PART_MONITORS) && (part = obj->GetConfigObj("SpaceMonitors")) && !m_monitors.Deserialize(part))
        return 0;
    if ((parts & WPQ_CFG_PART_SHARES) && (part = obj->GetConfigObj("NetShares"))) {
        // The old list is copied before Deserialize changes it, because an object written without
        // secrets cannot supply them and KeepSecretsFrom needs the earlier entries.
        ZRK_NetShareList before(m_shares);
        if (!m_shares.Deserialize(part)) return 0;
        m_shares.KeepSecretsFrom(before);
    }
    if ((parts & WPQ_CFG_PART_SOUNDS) && (part = obj->GetConfigObj("Sounds")) && !m_sounds.Deserialize(part)) return 0;
    return 1;
}

ZRK_ClsConfigUser* ZRK_ClsConfigUser::Clone(WPQ_Config* config)
{
    // The smart pointer frees the half-built copy on each early return; release then hands
    // ownership to the caller.
    std::unique_ptr<ZRK_ClsConfigUser> copy(new (std::nothrow)
                                                ZRK_ClsConfigUser(config ? config : m_config, m_options));
    if (!copy || !ZRK_IsCreated(copy.get())) return nullptr;
    // The file name and the program options are set by hand, ahead of the parts that SetConfig
    // transfers.
    copy->SetConfigFileName(GetConfigFileName());
    uint32_t count = 0;
    const tagWPQ_ADVANCED_OPTION* options = GetProgramOptions(&count);
    copy->SetProgramOptions(options, count);
    if (!copy->SetConfig(config, this, WPQ_CFG_PART_ALL)) return nullptr;
    return copy.release();
}

int ZRK_ClsConfigUser::SetConfig(WPQ_Config* config, ZRK_ClsConfigUser* other, uint32_t parts)
{
    if (!other) return 0;
    ZRK_ConfigObj obj("UserConfig");
    // Secrets are included because this tree stays in memory; without them a clone would start
    // with shares lacking theirs.
    if (!other->SerializeParts(&obj, parts, 1)) return 0;
    return Deserialize(config, &obj, parts);
}

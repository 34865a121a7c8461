/*
 * Holds the fixed table that pairs each request name with a flag and the permission it needs, and
 * answers lookups in it. Find goes through a hash index that is built from the table on the first
 * lookup, while GetTable hands out the table itself in its written order. CommandPermission stands
 * apart from the table: it derives a permission from a command's process mode. Nothing here
 * changes after the index is built, so lookups share the data without a lock.
 */
#include "ZRK_VandraGuards.h"

#include "commands/ZRK_ClsCommand.h"
#include "config/ZRK_WpqUser.h"

#include <string_view>
#include <unordered_map>

namespace
{

// Every request of the interface, in its order.
const tagZRK_REQUEST_GUARD kGuards[] = {
    {"GetDebugLog", 1, 0},
    {"ClearDebugLog", 1, ZRK_PERMISSION_MANAGE_SERVER},
    {"LoginEx2", 0, 0},
    {"GetStatus", 0, 0},
    {"GetStatusObj", 1, 0},
    {"GetStatusEx", 1, 0},
    {"GetServerInfo", 0, 0},
    {"GetServerInfoEx", 0, 0},
    {"GetServerCounters", 1, 0},
    {"GetServiceInfo", 1, 0},
    {"ResetTasksStatistics", 1, ZRK_PERMISSION_MANAGE_SERVER},
    {"GetProductConfig", 1, 0},
    {"SetProductConfig", 1, ZRK_PERMISSION_MODIFY_CONFIG},
    {"GetUserConfig", 1, 0},
    {"SetUserConfig", 1, ZRK_PERMISSION_MODIFY_CONFIG},
    {"GetCustomRulesObj", 1, 0},
    {"SetCustomRulesObj", 1, ZRK_PERMISSION_MANAGE_SERVER},
    {"SetupSmtpServer", 1, ZRK_PERMISSION_MANAGE_SERVER},
    {"GetSmtpServerSetup", 1, 0},
    {"TestSmtpServer", 1, 0},
    {"StopServer", 1, ZRK_PERMISSION_MANAGE_SERVER},
    {"RestartServer", 1, ZRK_PERMISSION_MANAGE_SERVER},
    {"Suspend", 1, ZRK_PERMISSION_MANAGE_SERVER},
    {"StartWebServer", 1, ZRK_PERMISSION_MANAGE_SERVER},
    {"StopWebServer", 1, ZRK_PERMISSION_MANAGE_SERVER},
    {"GetDiskVolumeList", 1, 0},
    {"GetDirectory", 1, ZRK_PERMISSION_MODIFY_COMMANDS},
    {"GetCommandCount", 1, 0},
    {"GetCommandInfo", 1, 0},
    {"GetCommandStatus", 1, 0},
    {"GetCommandStatusEx", 1, 0},
    {"GetCommandStatusFull", 1, 0},
    {"GetCommandDebugStatus", 1, 0},
    {"IsCommandExists", 1, 0},
    {"CopyCommand", 1, ZRK_PERMISSION_MODIFY_COMMANDS},
    {"RenameCommand", 1, ZRK_PERMISSION_MODIFY_COMMANDS},
    {"GetCommandList", 1, 0},
    {"GetCommandInfoList", 1, 0},
    {"GetCommandStatusList", 1, 0},
    {"AddCommand", 1, ZRK_PERMISSION_ADD_COMMANDS},
    {"DeleteCommand", 1, ZRK_PERMISSION_DELETE_COMMANDS},
    {"MoveCommandUp", 1, ZRK_PERMISSION_MODIFY_COMMANDS},
    {"MoveCommandDown", 1, ZRK_PERMISSION_MODIFY_COMMANDS},
    {"GetCommandObj", 1, 0},
    {"SetCommandObj", 1, ZRK_PERMISSION_MODIFY_COMMANDS},
    {"StartCommand", 1, ZRK_PERMISSION_CONTROL_COMMANDS},
    {"PauseCommand", 1, ZRK_PERMISSION_CONTROL_COMMANDS},
    {"ResumeCommand", 1, ZRK_PERMISSION_CONTROL_COMMANDS},
    {"StopCommand", 1, ZRK_PERMISSION_CONTROL_COMMANDS},
    {"SetCommandPerfMode", 1, ZRK_PERMISSION_CONTROL_COMMANDS},
    {"GetTaskStatusLabels", 1, 0},
    {"PauseTask", 1, ZRK_PERMISSION_CONTROL_COMMANDS},
    {"ResumeTask", 1, ZRK_PERMISSION_CONTROL_COMMANDS},
    {"StopTask", 1, ZRK_PERMISSION_CONTROL_COMMANDS},
    {"StopAllTasks", 1, ZRK_PERMISSION_CONTROL_COMMANDS},
    {"GetCommandResultsObj", 1, 0},
    {"GetCommandErrorsObj", 1, 0},
    {"GetCommandReportObj", 1, ZRK_PERMISSION_VIEW_REPORTS},
    {"GetReportIndexObj", 1, ZRK_PERMISSION_VIEW_REPORTS},
    {"GetReportInfoObj", 1, ZRK_PERMISSION_VIEW_REPORTS},
    {"GetReportObj", 1, ZRK_PERMISSION_VIEW_REPORTS},
    {"GetReportFileName", 1, ZRK_PERMISSION_ADD_REPORTS},
    {"GetNextReportFileName", 1, ZRK_PERMISSION_ADD_REPORTS},
    {"IsReportExists", 1, 0},
    {"GetReportInfo", 1, ZRK_PERMISSION_VIEW_REPORTS},
    {"AddReportObj", 1, ZRK_PERMISSION_ADD_REPORTS},
    {"ImportReport", 1, ZRK_PERMISSION_ADD_REPORTS},
    {"DeleteReport", 1, ZRK_PERMISSION_DELETE_REPORTS},
    {"AddReportView", 1, ZRK_PERMISSION_VIEW_REPORTS},
    {"AnalyzeReports", 1, ZRK_PERMISSION_VIEW_REPORTS},
    {"GetReportViewObj", 1, ZRK_PERMISSION_VIEW_REPORTS},
    {"DeleteReportView", 1, ZRK_PERMISSION_VIEW_REPORTS},
    {"ConnectNetworkDrive", 1, ZRK_PERMISSION_MANAGE_SERVER},
    {"DisconnectNetworkDrive", 1, ZRK_PERMISSION_MANAGE_SERVER},
    {"GetAvailableDiskLetters", 1, 0},
    {"GetNetShareList", 1, 0},
    {"SetNetShareList", 1, ZRK_PERMISSION_MANAGE_SERVER},
    {"IsPeriodicJobExists", 1, 0},
    {"GetPeriodicJobsObj", 1, 0},
    {"AddPeriodicJobObj", 1, ZRK_PERMISSION_ADD_PERIODIC_JOBS},
    {"GetPeriodicJobObj", 1, 0},
    {"SetPeriodicJobObj", 1, ZRK_PERMISSION_MODIFY_PERIODIC_JOBS},
    {"DeletePeriodicJob", 1, ZRK_PERMISSION_DELETE_PERIODIC_JOBS},
    {"DeleteAllPeriodicJobs", 1, ZRK_PERMISSION_DELETE_PERIODIC_JOBS},
    {"GetBatchCommandsIndex", 1, 0},
    {"IsBatchCommandExists", 1, 0},
    {"AddBatchCommandObj", 1, ZRK_PERMISSION_CONTROL_COMMANDS},
    {"GetBatchCommandObj", 1, 0},
    {"SetBatchCommandObj", 1, ZRK_PERMISSION_CONTROL_COMMANDS},
    {"StartBatchCommand", 1, ZRK_PERMISSION_CONTROL_COMMANDS},
    {"StopBatchCommand", 1, ZRK_PERMISSION_CONTROL_COMMANDS},
    {"GetBatchCommandTasks", 1, 0},
    {"GetBatchCommandStatus", 1, 0},
    {"DeleteBatchCommand", 1, ZRK_PERMISSION_CONTROL_COMMANDS},
    {"DeleteAllBatchCommands", 1, ZRK_PERMISSION_CONTROL_COMMANDS},
    {"GetSpaceMonitorListObj", 1, 0},
    {"AddSpaceMonitorObj", 1, ZRK_PERMISSION_MANAGE_SERVER},
    {"SetSpaceMonitorObj", 1, ZRK_PERMISSION_MANAGE_SERVER},
    {"GetSpaceMonitorObj", 1, 0},
    {"MoveSpaceMonitorUp", 1, ZRK_PERMISSION_MANAGE_SERVER},
    {"MoveSpaceMonitorDown", 1, ZRK_PERMISSION_MANAGE_SERVER},
    {"DeleteSpaceMonitor", 1, ZRK_PERMISSION_MANAGE_SERVER},
    {"DeleteAllSpaceMonitors", 1, ZRK_PERMISSION_MANAGE_SERVER},
    {"GetUserListObj", 1, 0},
    {"IsUserExists", 1, 0},
    {"AddUser", 1, ZRK_PERMISSION_MANAGE_USERS},
    {"GetUserObj", 1, 0},
    {"SetUserObj", 1, ZRK_PERMISSION_MANAGE_USERS},
    {"MoveUserUp", 1, ZRK_PERMISSION_MANAGE_USERS},
    {"MoveUserDown", 1, ZRK_PERMISSION_MANAGE_USERS},
    {"DeleteUser", 1, ZRK_PERMISSION_MANAGE_USERS},
    {"DeleteAllUsers", 1, ZRK_PERMISSION_MANAGE_USERS},
};

// Taken from the array itself, so the count GetTable reports follows the table when a row is added
// or removed.
constexpr uint32_t kGuardCount = sizeof kGuards / sizeof kGuards[0];
// Adding or removing a row stops the build until this number is changed too. It checks the number
// of rows only: a misspelt or doubled name still compiles.
static_assert(kGuardCount == 112, "one guard per request of the interface");

// Maps a request's name to its row. The keys are views and the values pointers into kGuards, which
// lives as long as the process, so neither can dangle.
const std::unordered_map<std::string_view, const tagZRK_REQUEST_GUARD*>& Index()
{
    // A function-local static is initialized once, even when several threads make the first call
    // together; later calls only read the finished map.
    static const auto* index = [] {
        // Allocated and never deleted on purpose of lifetime: no destructor runs at exit, so a
        // thread still looking up a name then finds the map intact.
        auto* map = new std::unordered_map<std::string_view, const tagZRK_REQUEST_GUARD*>();
        // By reference, because the address of the row is stored; a copy in the loop would leave
        // each pointer dangling. emplace keeps the first row if a name occurs twice.
        for (const auto& guard : kGuards)
            map->emplace(guard.request, &guard);
        return map;
    }();
    return *index;
}

} // namespace

// The permission depends on the mode because one request can carry commands of different modes.
// For ZRK_PROCESS_CLASSIFY the result is 0, the value the table uses for a row without a
// permission; any other mode, an unknown one included, gives ZRK_PERMISSION_MANAGE_SERVER.
uint32_t ZRK_VandraGuards::CommandPermission(uint32_t processMode)
{
    return processMode == ZRK_PROCESS_CLASSIFY ? 0 : uint32_t(ZRK_PERMISSION_MANAGE_SERVER);
}

// Copies the row for name into guard and returns 1. The match is exact and case-sensitive:
// "AddUser" yields flag 1 with ZRK_PERMISSION_MANAGE_USERS, "adduser" yields 0.
int ZRK_VandraGuards::Find(const char* name, tagZRK_REQUEST_GUARD* guard)
{
    // The null check must come before the lookup, since building a string_view from a null pointer
    // is undefined.
    if (!name || !guard) return 0;
    auto found = Index().find(name);
    // An unknown name leaves *guard as it was, so a caller must test the result before reading it.
    if (found == Index().end()) return 0;
    *guard = *found->second;
    return 1;
}

// The rows stay owned by this table and must not be freed; count may be null.
const tagZRK_REQUEST_GUARD* ZRK_VandraGuards::GetTable(uint32_t* count)
{
    if (count) *count = kGuardCount;
    return kGuards;
}

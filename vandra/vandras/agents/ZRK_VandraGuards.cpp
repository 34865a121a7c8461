#include "agents/ZRK_VandraGuards.h"

#include "commands/ZRK_ClsCommand.h"
#include "config/ZRK_WpqUser.h"
#include "protocol/ZRK_VandraRequests.h"

#include <string_view>
#include <unordered_map>

namespace
{

// Every request of the table, in its order.
#define ZRK_GUARD_LOGIN_NONE 0
#define ZRK_GUARD_LOGIN_LOGIN 1
#define ZRK_GUARD_ROW(name, login, permission, ...) {#name, ZRK_GUARD_LOGIN_##login, permission, #permission},
const tagZRK_REQUEST_GUARD kGuards[] = {ZRK_VANDRA_REQUESTS(ZRK_GUARD_ROW)};
#undef ZRK_GUARD_ROW
#undef ZRK_GUARD_LOGIN_LOGIN
#undef ZRK_GUARD_LOGIN_NONE

constexpr uint32_t kGuardCount = sizeof kGuards / sizeof kGuards[0];
static_assert(kGuardCount == ZRK_VANDRA_REQUEST_COUNT, "one guard per request of the table");

const std::unordered_map<std::string_view, const tagZRK_REQUEST_GUARD*>& Index()
{
    static const auto* index = [] {
        auto* map = new std::unordered_map<std::string_view, const tagZRK_REQUEST_GUARD*>();
        for (const auto& guard : kGuards)
            map->emplace(guard.request, &guard);
        return map;
    }();
    return *index;
}

} // namespace

uint32_t ZRK_VandraGuards::CommandPermission(uint32_t processMode)
{
    return processMode == ZRK_PROCESS_CLASSIFY ? 0 : uint32_t(ZRK_PERMISSION_MANAGE_SERVER);
}

int ZRK_VandraGuards::Find(const char* name, tagZRK_REQUEST_GUARD* guard)
{
    if (!name || !guard) return 0;
    auto found = Index().find(name);
    if (found == Index().end()) return 0;
    *guard = *found->second;
    return 1;
}

const tagZRK_REQUEST_GUARD* ZRK_VandraGuards::GetTable(uint32_t* count)
{
    if (count) *count = kGuardCount;
    return kGuards;
}

/*
 * Expands the request table at compile time into a constant array, one row per request, and
 * answers questions from it. Find looks a name up in a hash index that is built on first use and
 * copies the row out. MaySendBodies walks the rows themselves, and GetTable hands out the array.
 * Nothing is written after the index is built, so the lookups take no lock.
 */
#include "agents/ZRK_VandraGuards.h"

#include "commands/ZRK_ClsCommand.h"
#include "config/ZRK_WpqUser.h"
#include "protocol/ZRK_VandraRequests.h"

#include <initializer_list>
#include <string_view>
#include <unordered_map>

namespace
{

// 1 when one of the kinds of a row's fields is an object.
constexpr int HasObject(std::initializer_list<int> objects)
{
    for (int object : objects)
        if (object) return 1;
    return 0;
}

// Every request of the table, in its order.
#define ZRK_GUARD_LOGIN_NONE 0
#define ZRK_GUARD_LOGIN_LOGIN 1
#define ZRK_GUARD_OBJECT(kind, wire, arg) ZRK_GUARD_OBJECT_##kind
#define ZRK_GUARD_OBJECT_InObj 1
#define ZRK_GUARD_OBJECT_InU32 0
#define ZRK_GUARD_OBJECT_InText 0
#define ZRK_GUARD_OBJECT_InPath 0
#define ZRK_GUARD_OBJECT_OutU32 0
#define ZRK_GUARD_OBJECT_OutU64 0
#define ZRK_GUARD_OBJECT_OutText 0
// An object in the reply counts as 0: the body column is about what the client sends, so only
// InObj makes it 1.
#define ZRK_GUARD_OBJECT_OutObj 0
// The leading 0 keeps the list valid for a request without fields, where __VA_OPT__ also drops the
// comma. Fields of the kinds InU32 and InObj give HasObject({0, 0, 1}), so body is 1.
#define ZRK_GUARD_ROW(name, login, permission, ...)                                                                    \
    {#name, ZRK_GUARD_LOGIN_##login, permission, #permission,                                                          \
     HasObject({0 __VA_OPT__(, ZRK_VANDRA_FIELDS(ZRK_GUARD_OBJECT, __VA_ARGS__))})},
const tagZRK_REQUEST_GUARD kGuards[] = {ZRK_VANDRA_REQUESTS(ZRK_GUARD_ROW)};
#undef ZRK_GUARD_ROW
#undef ZRK_GUARD_OBJECT_OutObj
#undef ZRK_GUARD_OBJECT_OutText
#undef ZRK_GUARD_OBJECT_OutU64
#undef ZRK_GUARD_OBJECT_OutU32
#undef ZRK_GUARD_OBJECT_InPath
#undef ZRK_GUARD_OBJECT_InText
#undef ZRK_GUARD_OBJECT_InU32
#undef ZRK_GUARD_OBJECT_InObj
#undef ZRK_GUARD_OBJECT
#undef ZRK_GUARD_LOGIN_LOGIN
#undef ZRK_GUARD_LOGIN_NONE

constexpr uint32_t kGuardCount = sizeof kGuards / sizeof kGuards[0];
static_assert(kGuardCount == ZRK_VANDRA_REQUEST_COUNT, "one guard per request of the table");

const std::unordered_map<std::string_view, const tagZRK_REQUEST_GUARD*>& Index()
{
    // The language runs this initialiser once even when several threads arrive together. The map
    // is never deleted, so a lookup during program exit still finds it; its keys point into the
    // string literals of kGuards.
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
    // A mode value unknown here also needs the manage right, since only classify is exempt.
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

// One matching row is enough. With permissions 6, a row that has a body, needs a login and asks
// for bit 4 matches, as 6 & 4 is not 0; such a row with permission 0 would match every user.
int ZRK_VandraGuards::MaySendBodies(uint32_t permissions)
{
    // The login's own object is small: the pending limits read it.
    for (const auto& guard : kGuards)
        if (guard.body && guard.login && (!guard.permission || (permissions & guard.permission))) return 1;
    return 0;
}

const tagZRK_REQUEST_GUARD* ZRK_VandraGuards::GetTable(uint32_t* count)
{
    if (count) *count = kGuardCount;
    return kGuards;
}

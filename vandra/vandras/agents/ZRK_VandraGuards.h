#pragma once
// The guard of every control request, made from the request table
// (ZRK_VandraRequests.h): whether the request needs a logged-in session and
// which permission bit of the session's user it needs on top
// (ZRK_UserPermission; 0: none). docs/GUARDS.md shows the same table (the
// test VandrasGuards.DocumentShowsTheTable keeps them equal), and the
// server's guard test checks the real program against this one.
//
// Default deny: a name the table does not hold is refused (Find gives 0).
// Only the login and what a client asks before it (server identity and
// status) go without a login.
//
// Threads: the table is constant; any thread may read it.
#include <cstdint>

struct tagZRK_REQUEST_GUARD {
    const char* request; // the request's name
    int login;           // 1: a logged-in session only
    uint32_t permission; // the permission bit it needs as well; 0: none
    const char* bitName; // the bit's constant ("ZRK_PERMISSION_..."), "0" for none
    int body;            // 1: it carries an object (a configuration, a report), which may be large
};

class ZRK_VandraGuards
{
  public:
    // The permission bit that setting or starting a command of the process
    // mode needs beyond its request's own: a command that does more than
    // classify (runs a program, or copies, moves, deletes, links or zips
    // files) acts as the server's account, so it needs the right that
    // reaches that account anyway (manage server, docs/GUARDS.md). 0: none.
    static uint32_t CommandPermission(uint32_t processMode);
    // The guard of the request called name; 0 (guard untouched) for a name
    // that is no request.
    static int Find(const char* name, tagZRK_REQUEST_GUARD* guard);
    // 1 when a session of a user with these permission bits may send a
    // request of a logged-in session that carries an object: its messages
    // may then be as large as such objects are (the server's admitted
    // limits); the others need a few names and numbers.
    static int MaySendBodies(uint32_t permissions);
    // The table in the order of the request table (count entries).
    static const tagZRK_REQUEST_GUARD* GetTable(uint32_t* count);
};

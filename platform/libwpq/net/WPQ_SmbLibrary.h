#pragma once
// libsmbclient, loaded when the process first speaks SMB.
//
// The library and the hundred-odd libraries it needs cost a process about
// 20 to 30 ms of loading and symbol binding at start, paid by every vandra
// run, the server and each GUI although most runs never reach a share. So it
// is not linked: the first SMB operation loads it (ZRK_SharedLibrary) and
// binds the functions WPQ_SmbClient calls. It stays loaded until the process
// ends, as its process-wide state does.
//
// Threads: Get may be called from any thread; the first call loads, callers
// meanwhile wait for it. The table it returns is never changed afterwards.
#include <cstdint>
#include <libsmbclient.h>

class WPQ_SmbLibrary
{
  public:
    // The functions of the library the system uses, under their own types.
    struct Api {
        decltype(&smbc_new_context) newContext;
        decltype(&smbc_init_context) initContext;
        decltype(&smbc_free_context) freeContext;
        decltype(&smbc_setDebug) setDebug;
        decltype(&smbc_setTimeout) setTimeout;
        decltype(&smbc_setOptionUserData) setOptionUserData;
        decltype(&smbc_getOptionUserData) getOptionUserData;
        decltype(&smbc_setFunctionAuthDataWithContext) setFunctionAuthDataWithContext;
        decltype(&smbc_getFunctionOpendir) getFunctionOpendir;
        decltype(&smbc_getFunctionReaddir) getFunctionReaddir;
        decltype(&smbc_getFunctionReaddirPlus) getFunctionReaddirPlus;
        decltype(&smbc_getFunctionClosedir) getFunctionClosedir;
        decltype(&smbc_getFunctionStat) getFunctionStat;
        decltype(&smbc_getFunctionStatVFS) getFunctionStatVFS;
        decltype(&smbc_getFunctionPurgeCachedServers) getFunctionPurgeCachedServers;
    };

    // The bound functions; null with err ZRK_ERR_NOT_SUPPORTED when the
    // library or one of its functions cannot be found (the loader's reason
    // goes to the report function once).
    static const Api* Get(uint32_t* err);
};

/*
 * Binds the libsmbclient functions at run time into one table of pointers, which WPQ_SmbClient
 * calls through. The constructor of Loaded does the binding and records whether it succeeded; Get
 * hands out the result, or null with an error.
 */
#include "net/WPQ_SmbLibrary.h"

#include "ZRK_SharedLibrary.h"

namespace
{

struct Loaded {
    WPQ_SmbLibrary::Api api{};
    bool ok = false;

    Loaded()
    {
        // The library's run-time name: its ABI version, the one the headers describe.
        ZRK_SharedLibrary library("libsmbclient.so.0");
        // The && chain stops at the first symbol that is missing, so ok is true only when every
        // pointer is set. After a failure api may be partly filled, which is why ok, not a single
        // pointer, tells whether the table can be used.
        ok = library.Bind("smbc_new_context", &api.newContext) && library.Bind("smbc_init_context", &api.initContext) &&
             library.Bind("smbc_free_context", &api.freeContext) && library.Bind("smbc_setDebug", &api.setDebug) &&
             library.Bind("smbc_setTimeout", &api.setTimeout) &&
             library.Bind("smbc_setOptionUserData", &api.setOptionUserData) &&
             library.Bind("smbc_getOptionUserData", &api.getOptionUserData) &&
             library.Bind("smbc_setFunctionAuthDataWithContext", &api.setFunctionAuthDataWithContext) &&
             library.Bind("smbc_getFunctionOpendir", &api.getFunctionOpendir) &&
             library.Bind("smbc_getFunctionReaddir", &api.getFunctionReaddir) &&
             library.Bind("smbc_getFunctionReaddirPlus", &api.getFunctionReaddirPlus) &&
             library.Bind("smbc_getFunctionClosedir", &api.getFunctionClosedir) &&
             library.Bind("smbc_getFunctionStat", &api.getFunctionStat) &&
             library.Bind("smbc_getFunctionStatVFS", &api.getFunctionStatVFS) &&
             library.Bind("smbc_getFunctionPurgeCachedServers", &api.getFunctionPurgeCachedServers);
        if (!ok) library.ReportFailure("WPQ_SmbLibrary");
    }
};

} // namespace

const WPQ_SmbLibrary::Api* WPQ_SmbLibrary::Get(uint32_t* err)
{
    // err may be null, as in WPQ_SmbClient's Smb(), which asks only after a context exists.
    return ZRK_SharedLibrary::Once<Loaded>(err);
}

#include "net/WPQ_SmbLibrary.h"

#include "ZRK_Error.h"
#include "ZRK_Report.h"

#include <dlfcn.h>

namespace
{

// The library's run-time name (its ABI version, the one the headers describe).
const char kLibraryName[] = "libsmbclient.so.0";

// Binds one function; false (with the loader's reason in *why) when missing.
template <typename F> bool Bind(void* library, const char* name, F* function, const char** why)
{
    *function = reinterpret_cast<F>(dlsym(library, name));
    if (!*function) *why = dlerror();
    return *function != nullptr;
}

struct Loaded {
    WPQ_SmbLibrary::Api api{};
    bool ok = false;

    Loaded()
    {
        // RTLD_LOCAL: the library's symbols stay out of the process's global
        // scope, so nothing loaded later binds to them by accident.
        void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        const char* why = nullptr;
        if (!library) {
            why = dlerror();
        } else {
            ok = Bind(library, "smbc_new_context", &api.newContext, &why) &&
                 Bind(library, "smbc_init_context", &api.initContext, &why) &&
                 Bind(library, "smbc_free_context", &api.freeContext, &why) &&
                 Bind(library, "smbc_setDebug", &api.setDebug, &why) &&
                 Bind(library, "smbc_setTimeout", &api.setTimeout, &why) &&
                 Bind(library, "smbc_setOptionUserData", &api.setOptionUserData, &why) &&
                 Bind(library, "smbc_getOptionUserData", &api.getOptionUserData, &why) &&
                 Bind(library, "smbc_setFunctionAuthDataWithContext", &api.setFunctionAuthDataWithContext, &why) &&
                 Bind(library, "smbc_getFunctionOpendir", &api.getFunctionOpendir, &why) &&
                 Bind(library, "smbc_getFunctionReaddir", &api.getFunctionReaddir, &why) &&
                 Bind(library, "smbc_getFunctionReaddirPlus", &api.getFunctionReaddirPlus, &why) &&
                 Bind(library, "smbc_getFunctionClosedir", &api.getFunctionClosedir, &why) &&
                 Bind(library, "smbc_getFunctionStat", &api.getFunctionStat, &why) &&
                 Bind(library, "smbc_getFunctionStatVFS", &api.getFunctionStatVFS, &why) &&
                 Bind(library, "smbc_getFunctionPurgeCachedServers", &api.getFunctionPurgeCachedServers, &why);
            // Never unloaded: the library keeps process-wide state to the end.
        }
        if (!ok)
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "WPQ_SmbLibrary: %s cannot be used (%s)",
                                                      kLibraryName, why ? why : "unknown reason");
    }
};

} // namespace

const WPQ_SmbLibrary::Api* WPQ_SmbLibrary::Get(uint32_t* err)
{
    // Made once (thread-safe), never destroyed: the process's last users of
    // the library run in its exit handlers.
    static const Loaded* loaded = new Loaded;
    if (loaded->ok) return &loaded->api;
    if (err) *err = ZRK_ERR_NOT_SUPPORTED;
    return nullptr;
}

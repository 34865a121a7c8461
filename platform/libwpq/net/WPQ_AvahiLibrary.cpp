/*
 * Binds the Avahi client functions into one table at run time, so that callers go through pointers
 * instead of linked symbols. The constructor of LoadedAvahi does the loading and binding, and Get
 * hands out its table through ZRK_SharedLibrary::Once.
 */
#include "net/WPQ_AvahiLibrary.h"

#include "ZRK_SharedLibrary.h"

namespace
{

struct LoadedAvahi {
    WPQ_AvahiLibrary::Api api{};
    bool ok = false;

    LoadedAvahi()
    {
        // The client library's run-time name (its ABI version); its symbol
        // look-ups reach libavahi-common, which it needs.
        ZRK_SharedLibrary library("libavahi-client.so.3");
        // The chain stops at the first name that cannot be bound, leaving the later pointers null.
        // The table is therefore usable as a whole or not at all, which ok records.
        ok = library.Bind("avahi_simple_poll_new", &api.simplePollNew) &&
             library.Bind("avahi_simple_poll_get", &api.simplePollGet) &&
             library.Bind("avahi_simple_poll_iterate", &api.simplePollIterate) &&
             library.Bind("avahi_simple_poll_free", &api.simplePollFree) &&
             library.Bind("avahi_strerror", &api.strerror) &&
             library.Bind("avahi_address_snprint", &api.addressSnprint) &&
             library.Bind("avahi_client_new", &api.clientNew) && library.Bind("avahi_client_free", &api.clientFree) &&
             library.Bind("avahi_service_browser_new", &api.serviceBrowserNew) &&
             library.Bind("avahi_service_browser_free", &api.serviceBrowserFree) &&
             library.Bind("avahi_service_resolver_new", &api.serviceResolverNew) &&
             library.Bind("avahi_service_resolver_free", &api.serviceResolverFree);
        if (!ok) library.ReportFailure("WPQ_AvahiLibrary");
    }
};

} // namespace

const WPQ_AvahiLibrary::Api* WPQ_AvahiLibrary::Get(uint32_t* err)
{
    return ZRK_SharedLibrary::Once<LoadedAvahi>(err);
}

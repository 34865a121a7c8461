#pragma once
// The Avahi client library, loaded when the process first browses for
// servers (WPQ_MdnsBrowser).
//
// With D-Bus and libsystemd and what they need in turn it is nine libraries
// that every process would load and bind at start, while only a network
// enumeration browses. So it is not linked: the first browse loads it
// (ZRK_SharedLibrary; libavahi-client brings libavahi-common) and binds the
// functions here. It stays loaded until the process ends.
//
// Threads: Get may be called from any thread; the first call loads, callers
// meanwhile wait for it. The table it returns is never changed afterwards.
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>
#include <cstdint>

class WPQ_AvahiLibrary
{
  public:
    // The functions WPQ_MdnsBrowser calls, under their own types.
    struct Api {
        decltype(&avahi_simple_poll_new) simplePollNew;
        decltype(&avahi_simple_poll_get) simplePollGet;
        decltype(&avahi_simple_poll_iterate) simplePollIterate;
        decltype(&avahi_simple_poll_free) simplePollFree;
        decltype(&avahi_strerror) strerror;
        decltype(&avahi_address_snprint) addressSnprint;
        decltype(&avahi_client_new) clientNew;
        decltype(&avahi_client_free) clientFree;
        decltype(&avahi_service_browser_new) serviceBrowserNew;
        decltype(&avahi_service_browser_free) serviceBrowserFree;
        decltype(&avahi_service_resolver_new) serviceResolverNew;
        decltype(&avahi_service_resolver_free) serviceResolverFree;
    };

    // The bound functions; null with err ZRK_ERR_NOT_SUPPORTED when the
    // library or one of its functions cannot be found (the loader's reason
    // goes to the report function once).
    static const Api* Get(uint32_t* err);
};

/*
 * Finds SMB servers announced by mDNS, using an Avahi event loop run inside Browse. OnBrowse
 * starts a resolver for an announced service, OnResolved passes the address to AddServer, and that
 * appends to the caller's list. The callbacks share one BrowseState on Browse's stack and run
 * while Browse is calling Avahi, so they need no lock. The loop ends once the daemon has told what
 * it knew and no resolver is pending, or on failure, stop or timeout.
 */
#include "net/WPQ_MdnsBrowser.h"

#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "net/WPQ_AvahiLibrary.h"

#include <chrono>

namespace
{

// The Avahi functions once Browse has loaded them.
const WPQ_AvahiLibrary::Api& Avahi()
{
    // Valid only after Get has succeeded in Browse, since a null table would be dereferenced here.
    return *WPQ_AvahiLibrary::Get(nullptr);
}

struct BrowseState {
    AvahiClient* client = nullptr;
    std::vector<WPQ_MdnsBrowser::Server>* servers = nullptr;
    int pending = 0;        // resolvers still running
    bool allForNow = false; // the daemon has told everything it knew
    bool failed = false;
};

void AddServer(BrowseState* state, const AvahiAddress* address, uint16_t port, const char* name)
{
    char text[AVAHI_ADDRESS_STR_MAX];
    Avahi().addressSnprint(text, sizeof text, address);
    // An IPv6 address contains colons, so brackets keep it apart from a port. Port 445 is the SMB
    // default and is left out; port 1445 appends ":1445".
    std::string host = address->proto == AVAHI_PROTO_INET6 ? std::string("[") + text + "]" : std::string(text);
    if (port != 445 && port != 0) host += ":" + std::to_string(port);
    // The same host or the same service name counts as a duplicate. Entries the caller already had
    // in the list are compared as well.
    for (const WPQ_MdnsBrowser::Server& s : *state->servers)
        if (s.host == host || (name && s.name == name)) return;
    state->servers->push_back({host, name ? name : ""});
}

void OnResolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char* name,
                const char*, const char*, const char*, const AvahiAddress* address, uint16_t port, AvahiStringList*,
                AvahiLookupResultFlags, void* data)
{
    auto* state = static_cast<BrowseState*>(data);
    if (event == AVAHI_RESOLVER_FOUND && address) AddServer(state, address, port, name);
    // Counted down for a failed lookup too; otherwise Browse would wait for it until the deadline.
    // Freeing the resolver here means it reports once.
    --state->pending;
    Avahi().serviceResolverFree(resolver);
}

void OnBrowse(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
              const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* data)
{
    auto* state = static_cast<BrowseState*>(data);
    // Removals fall to the default case, so a server that disappears while browsing stays listed.
    // A resolver that could not be created is not counted as pending.
    switch (event) {
    case AVAHI_BROWSER_NEW:
        // An IPv4 address: every SMB client reaches that (a server announced
        // on both protocols comes twice and is kept once).
        if (Avahi().serviceResolverNew(state->client, interface, protocol, name, type, domain, AVAHI_PROTO_INET,
                                       AvahiLookupFlags(0), OnResolved, state))
            ++state->pending;
        break;
    case AVAHI_BROWSER_ALL_FOR_NOW: state->allForNow = true; break;
    case AVAHI_BROWSER_FAILURE: state->failed = true; break;
    default: break;
    }
}

void OnClientState(AvahiClient*, AvahiClientState clientState, void* data)
{
    // Avahi can call this from within clientNew, before state.client is set, so it touches nothing
    // but the failed flag.
    if (clientState == AVAHI_CLIENT_FAILURE) static_cast<BrowseState*>(data)->failed = true;
}

} // namespace

int WPQ_MdnsBrowser::Browse(uint32_t waitMs, const std::atomic<bool>* stop, std::vector<Server>* servers, uint32_t* err)
{
    // Loads the library and sets err on failure; the calls to Avahi() below depend on it.
    if (!WPQ_AvahiLibrary::Get(err)) return 0;
    AvahiSimplePoll* poll = Avahi().simplePollNew();
    if (!poll) {
        *err = ZRK_ERR_NO_MEMORY;
        return 0;
    }
    BrowseState state;
    state.servers = servers;
    int error = 0;
    state.client = Avahi().clientNew(Avahi().simplePollGet(poll), AvahiClientFlags(0), OnClientState, &state, &error);
    if (!state.client) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_DEBUG, "WPQ_MdnsBrowser::Browse: no mDNS service (%s)",
                                                  Avahi().strerror(error));
        Avahi().simplePollFree(poll);
        *err = ZRK_ERR_NOT_SUPPORTED;
        return 0;
    }
    AvahiServiceBrowser* browser = Avahi().serviceBrowserNew(
        state.client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, "_smb._tcp", nullptr, AvahiLookupFlags(0), OnBrowse, &state);
    int ok = browser != nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (ok && !state.failed && !(state.allForNow && state.pending == 0) && !(stop && stop->load()) &&
           std::chrono::steady_clock::now() < deadline) {
        // Waits at most 100 ms at a time so that stop and the deadline are checked regularly. With
        // waitMs 250 and no events, the waits start at about 0, 100 and 200 ms and the loop ends
        // near 300.
        if (Avahi().simplePollIterate(poll, 100) < 0) break;
    }
    // The browser belongs to the client and the client uses the poll, so they are freed in that
    // order.
    if (browser) Avahi().serviceBrowserFree(browser);
    Avahi().clientFree(state.client); // frees the resolvers still running
    Avahi().simplePollFree(poll);
    // Reaching the deadline or being stopped is still a success, with the servers found so far.
    if (!ok || state.failed) {
        *err = ZRK_ERR_NOT_SUPPORTED;
        return 0;
    }
    return 1;
}

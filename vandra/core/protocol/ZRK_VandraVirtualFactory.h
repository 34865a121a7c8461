#pragma once
// The session factory that the request server is given: it makes, keeps and
// deletes one session object per connection, by the connection's session id.
// The server program implements it.
//
// Contract:
// - CreateAgent is called once per new connection (its id is set) and returns
//   the session object, or null when it cannot be made: the server then
//   closes the connection.
// - GetAgent returns the session kept under the id, or null; each handler
//   calls it on the connection's thread, at most once per request.
// - DeleteAgent is called once when the connection ends (also for a
//   connection whose CreateAgent failed); 1 when it had a session, 0 when not.
// - GetServerLoginMode: the login mode that clients must use (0, 1 or 2).
// - Threads: CreateAgent and DeleteAgent for some connections run while
//   GetAgent runs for others; the factory guards its sessions itself.
// - The factory outlives the server; sessions left at its deletion are its own.
#include <cstdint>

class ZRK_NetServerAgent;
class ZRK_VandraVirtual;

class ZRK_VandraVirtualFactory
{
  public:
    virtual ~ZRK_VandraVirtualFactory() = default;
    // Deletes the factory; nothing on a null object.
    static void Destroy(ZRK_VandraVirtualFactory* factory) { delete factory; }

    virtual ZRK_VandraVirtual* CreateAgent(ZRK_NetServerAgent* agent) = 0;
    virtual ZRK_VandraVirtual* GetAgent(uint32_t sessionId) = 0;
    virtual int DeleteAgent(uint32_t sessionId) = 0;
    virtual uint32_t GetServerLoginMode() = 0;
};

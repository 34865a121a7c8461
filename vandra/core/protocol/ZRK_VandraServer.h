#pragma once
// The request server of the control protocol: it registers one handler per
// request under the request's name and, for each request that a connection
// receives, runs the handler of its name. A handler reads the request's
// fields, asks the session factory for the connection's session object,
// calls the operation of the same name on it and writes its outputs into the
// reply, which it names "OK" (a session that shares one imaged reply among
// many connections hands that over instead, see GetSharedReply). A refused
// request (a missing field, no session, the session's 0) and an unknown name
// are answered "ERR".
//
// Ownership: the server program owns the server and the factory and deletes
// the server first; the server never frees the factory. Objects that a
// session hands out belong to the reply once linked (or are freed by the
// handler when the reply cannot take them).
//
// Threads: handlers run on connection threads, several at once, one request
// per connection at a time; the handler table is only read after construction.
#include "ZRK_NetServer.h"
#include "ZRK_Version.h"
#include "protocol/ZRK_VandraVirtual.h"
#include "protocol/ZRK_VandraVirtualFactory.h"

#include <cstdint>

#define ZRK_VANDRA_VERSION ZRK_PRODUCT_VERSION

class ZRK_VandraServer : public ZRK_NetServer<ZRK_VandraServer>
{
  public:
    // Listens on port (options: bind address, certificate, file folder, see
    // ZRK_NetServerOptions), registers the 112 requests and only then accepts
    // connections (with options->openLater, once its owner calls
    // OpenConnections). Valid flag 1 on success; err receives the listener's
    // error.
    ZRK_VandraServer(ZRK_VandraVirtualFactory* factory, uint16_t port, uint32_t* err,
                     const ZRK_NetServerOptions* options = nullptr);
    // Stops every connection (their disconnect events reach the factory
    // while it still exists), then frees the handler table.
    ~ZRK_VandraServer() override;
    ZRK_VandraServer(const ZRK_VandraServer&) = delete;
    ZRK_VandraServer& operator=(const ZRK_VandraServer&) = delete;

    void Destroy() override { delete this; }

    uint32_t GetLoginMode();
    // The factory's CreateAgent; 0 (the connection is closed) when it made no session.
    int ConnectEvent(ZRK_NetServerAgent* agent) override;
    // The factory's DeleteAgent; always 1.
    int DisconnectEvent(ZRK_NetServerAgent* agent) override;

    ZRK_VandraVirtualFactory* GetFactory() const { return m_factory; }

    // One handler per row of the request table (ZRK_VandraRequests.h),
    // named after its request: reads its input fields, calls the session's
    // operation and writes its output fields.
#define ZRK_VANDRA_HANDLER(name, login, permission, ...)                                                               \
    int name(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply);
    ZRK_VANDRA_REQUESTS(ZRK_VANDRA_HANDLER)
#undef ZRK_VANDRA_HANDLER

  private:
    // One handler's work for the request name; the arguments after the
    // operation describe its fields in order (ZRK_VandraServer.cpp).
    template <class Op, class... Fields>
    int Serve(const char* name, ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply, Op op,
              Fields&&... fields);

    ZRK_VandraVirtualFactory* m_factory = nullptr;
};

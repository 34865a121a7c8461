#pragma once
// The request interface of the control protocol: every request that a client
// can make of the server (the rows of ZRK_VandraRequests.h), as one operation
// named after its request.
//
// Two kinds of object implement it with the same meaning: the client proxy
// (ZRK_VandraClient), which turns each call into one exchange with the
// server, and the server's session object of each connection, which carries
// the request out. The name of an operation is the name of its request
// message and of the server's handler.
//
// Shape of every request: int 1 on success, 0 on failure; inputs first
// (text as const char*, numbers as uint32_t, objects as ZRK_ConfigObj* that
// stay the caller's), outputs after them (uint32_t*, uint64_t*, char* buffers
// of 260 bytes, ZRK_ConfigObj** that the caller receives and frees). After a 0
// the caller uses none of the outputs.
//
// Threads: an object serves one thread at a time.
#include "ZRK_ConfigObj.h"
#include "ZRK_Object.h"
#include "protocol/ZRK_VandraRequests.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZRK_VandraVirtual : public ZRK_Object
{
  public:
    ~ZRK_VandraVirtual() override = default;

    // 1 for the server's session objects, 0 for the client proxy; no exchange.
    virtual int IsServerSide() { return 0; }

    // Server side: a reply that the session images itself, in place of the
    // operation of the request's name: one imaged once for every connection
    // that asks alike (the status poll), or one imaged for this request
    // straight from the session's data without building its field tree (a
    // large list). Only for a request whose reply does not depend on its
    // inputs. 0 when the operation answers it; 1 when the session did, with
    // *image the reply's fields as the wire carries them, byte for byte what
    // the operation's reply would carry, or null when it refused the request
    // (the reason reported, as the operation would). imageVersion is the
    // image version the requester reads (the first one, which every peer
    // reads, may always be given).
    virtual int GetSharedReply(const char* request, uint16_t imageVersion,
                               std::shared_ptr<const std::vector<uint8_t>>* image)
    {
        (void)request;
        (void)imageVersion;
        (void)image;
        return 0;
    }

    // One pure operation per row of the request table (ZRK_VandraRequests.h),
    // named after its request, with the row's fields as its arguments.
#define ZRK_VANDRA_PURE(name, login, permission, ...) virtual int name(ZRK_VANDRA_PARAMS(__VA_ARGS__)) = 0;
    ZRK_VANDRA_REQUESTS(ZRK_VANDRA_PURE)
#undef ZRK_VANDRA_PURE

  protected:
    ZRK_VandraVirtual() = default;
};

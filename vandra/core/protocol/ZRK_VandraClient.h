#pragma once
// The client end of the control protocol: one object is one connection to one
// server. Every request operation is one exchange: the request message named
// after the operation carries the inputs as fields, the reply is awaited up
// to the reply time-out (60000 ms), a reply named "ERR" is a refusal, and the
// outputs are read from the reply's fields.
//
// Objects: an input object is lent for one exchange: it takes the field name
// as its name, is linked into the request, and is unlinked again in every
// outcome, so the caller keeps and frees it. An output object is handed to the
// caller (who frees it) only when the call returns 1.
//
// Threads: no lock; one call at a time per object (a thread of its own uses
// an object of its own). Not copyable: a copy would share the connection.
#include "ZRK_NetMessage.h"
#include "ZRK_NetTransport.h"
#include "ZRK_Report.h"
#include "protocol/ZRK_VandraVirtual.h"

#include <cstdint>

constexpr uint32_t ZRK_VANDRA_REPLY_TIMEOUT = 60000;

class ZRK_VandraClient : public ZRK_VandraVirtual
{
  public:
    ZRK_VandraClient();
    ~ZRK_VandraClient() override = default;
    ZRK_VandraClient(const ZRK_VandraClient&) = delete;
    ZRK_VandraClient& operator=(const ZRK_VandraClient&) = delete;

    // Connects the transport (limit goes to it unchanged: its connect time-out
    // in ms). On 1 stores the host, the port and the full name "%s:%u"; on 0
    // changes nothing and err tells why. A host longer than 31 characters is
    // refused before connecting (ZRK_ERR_TEXT_TOO_LONG).
    int Connect(const char* host, uint16_t port, uint32_t limit, uint32_t* err);
    // Connects over the server's local socket at path (ZRK_NetServerOptions::
    // localSocket), where the server learns this process's account from the
    // kernel: the only connection on which login mode 0 is accepted. On 1
    // the host is "local", the port 0xFFFF and the full name "local:<path>";
    // on 0 nothing changes.
    int ConnectLocal(const char* path, uint32_t limit, uint32_t* err);

    const char* GetName() const { return m_host; }
    const char* GetFullName() const { return m_fullName; }
    uint16_t GetPort() const { return m_port; }
    ZRK_NetTransport* GetNetTransport() { return &m_transport; }
    uint32_t GetReplyTimeout() const { return m_replyTimeout; }
    // How long the next requests wait for their reply (ZRK_VANDRA_REPLY_TIMEOUT
    // unless set): a status poll waits less, so that a server that stops
    // answering is noticed soon. A reply that comes later is dropped.
    void SetReplyTimeout(uint32_t ms) { m_replyTimeout = ms; }

    // Every request of the table (ZRK_VandraRequests.h) as one exchange.
    ZRK_VANDRA_REQUESTS(ZRK_VANDRA_OVERRIDE)

    // Why the server refused the last request (its "ErrorText") as the user
    // reads it (ZRK_UserText: without the server's code names); empty when
    // it said nothing or the last request succeeded.
    const char* GetServerError() const { return ZRK_UserText(m_serverError); }
    // 1 when the server answered the last request (OK or ERR); 0 when no
    // reply came (the connection failed or the reply time-out passed).
    int WasAnswered() const { return m_answered; }

  protected:
    // The exchange of one request; the arguments describe its fields in order
    // (ZRK_VandraClient.cpp).
    template <class... Fields> int Exchange(const char* request, Fields... fields);
    // The exchange of a request without fields whose reply is read in place
    // (see ZRK_NetMessage::SetReadInPlace): on 1 the reply's fields are
    // GetReplyMessage()->GetDataNode(), valid until the next exchange. A
    // listener is told of the reply's objects as it is parsed.
    int ExchangeInPlace(const char* request, ZRK_ConfigIndexListener* listener = nullptr);

    // The messages of the last exchange, as it left them.
    ZRK_NetMessage* GetRequestMessage() { return &m_request; }
    ZRK_NetMessage* GetReplyMessage() { return &m_reply; }

  private:
    // Sends the request made (when ready) and waits for its reply; 1 for an
    // answer other than "ERR", whose reason is kept for GetServerError.
    int Ask(int ready, int inPlace, ZRK_ConfigIndexListener* listener = nullptr);

    uint32_t m_replyTimeout = ZRK_VANDRA_REPLY_TIMEOUT;
    ZRK_NetTransport m_transport;
    ZRK_NetMessage m_request;
    ZRK_NetMessage m_reply;
    char m_serverError[1024] = "";
    int m_answered = 0;
    char m_host[32] = "";
    char m_fullName[260] = "";
    uint16_t m_port = 0xFFFF;
};

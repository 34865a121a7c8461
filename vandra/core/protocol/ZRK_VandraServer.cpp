#include "protocol/ZRK_VandraServer.h"

#include "ZRK_String.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace
{

// Input fields, read from the request before the session is asked.
template <size_t Size> struct ArgText {
    explicit ArgText(const char* n) : name(n) {}
    // A text longer than the buffer is refused, never cut: a cut name or path
    // could name another item.
    int Read(ZRK_ConfigObj* data) { return data->GetTextField(name, text, Size); }
    const char* Arg() { return text; }
    int Write(ZRK_ConfigObj*) { return 1; }
    const char* name;
    char text[Size] = "";
};

struct ArgU32 {
    explicit ArgU32(const char* n) : name(n) {}
    int Read(ZRK_ConfigObj* data) { return data->GetField(name, &value); }
    uint32_t Arg() { return value; }
    int Write(ZRK_ConfigObj*) { return 1; }
    const char* name;
    uint32_t value = 0;
};

// An object stays owned by the request; the session only reads it.
struct ArgObj {
    explicit ArgObj(const char* n) : name(n) {}
    int Read(ZRK_ConfigObj* data) { return data->GetField(name, &object) && object; }
    ZRK_ConfigObj* Arg() { return object; }
    int Write(ZRK_ConfigObj*) { return 1; }
    const char* name;
    ZRK_ConfigObj* object = nullptr;
};

// Output fields, written into the reply after the session succeeded.
// A number: its type picks the field type that AddField writes.
template <class Number> struct ResNumber {
    explicit ResNumber(const char* n) : name(n) {}
    int Read(ZRK_ConfigObj*) { return 1; }
    Number* Arg() { return &value; }
    int Write(ZRK_ConfigObj* data) { return data->AddField(name, value, 0); }
    const char* name;
    Number value = 0;
};
using ResU32 = ResNumber<uint32_t>;
using ResU64 = ResNumber<uint64_t>;

struct ResText {
    explicit ResText(const char* n) : name(n) {}
    int Read(ZRK_ConfigObj*) { return 1; }
    char* Arg() { return text; }
    int Write(ZRK_ConfigObj* data)
    {
        text[sizeof text - 1] = 0; // the session writes at most the buffer; the end is kept whatever it did
        return data->AddField(name, static_cast<const char*>(text), 0);
    }
    const char* name;
    char text[ZRK_NAME_SIZE] = "";
};

// The session hands the object to the handler; linked into the reply, the
// reply owns it; an object that never got there is freed here.
struct ResObj {
    explicit ResObj(const char* n) : name(n) {}
    ResObj(const ResObj&) = delete;
    ~ResObj() { delete object; }
    int Read(ZRK_ConfigObj*) { return 1; }
    ZRK_ConfigObj** Arg() { return &object; }
    int Write(ZRK_ConfigObj* data)
    {
        if (!object || !data->AddField(name, object, 0)) return 0;
        object = nullptr;
        return 1;
    }
    const char* name;
    ZRK_ConfigObj* object = nullptr;
};

} // namespace

ZRK_VandraServer::ZRK_VandraServer(ZRK_VandraVirtualFactory* factory, uint16_t port, uint32_t* err,
                                   const ZRK_NetServerOptions* options)
    : ZRK_NetServer<ZRK_VandraServer>(this, ZRK_VANDRA_VERSION, port, err, options)
{
    if (!IsValidObject()) return;
    m_valid = 0;
    m_factory = factory;
#define ZRK_SERVER_REGISTER(name, login, permission, ...) RegisterCommand(#name, &ZRK_VandraServer::name);
    ZRK_VANDRA_REQUESTS(ZRK_SERVER_REGISTER)
#undef ZRK_SERVER_REGISTER
    m_valid = 1;
    if (!options || !options->openLater) OpenConnections();
}

ZRK_VandraServer::~ZRK_VandraServer()
{
    StopAll();
}

uint32_t ZRK_VandraServer::GetLoginMode()
{
    return m_factory ? m_factory->GetServerLoginMode() : 0;
}

int ZRK_VandraServer::ConnectEvent(ZRK_NetServerAgent* agent)
{
    return m_factory && m_factory->CreateAgent(agent) ? 1 : 0;
}

int ZRK_VandraServer::DisconnectEvent(ZRK_NetServerAgent* agent)
{
    if (m_factory) m_factory->DeleteAgent(agent->GetId());
    return 1;
}

template <class Op, class... Fields>
int ZRK_VandraServer::Serve(const char* name, ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply,
                            Op op, Fields&&... fields)
{
    // Only a request that carries an object may be larger than the plain
    // limits (a session whose rights allow one reads within the larger ones).
    constexpr bool carriesObject = (std::is_same_v<std::decay_t<Fields>, ArgObj> || ...);
    if (!carriesObject &&
        agent->GetTransport()->GetLastMessageSize() > GetPlainLimits().maxImageSize + ZRK_NET_MESSAGE_TRAILER_MAX) {
        agent->RefuseRequest((std::string("The request ") + name +
                              " is refused: only a request that carries an object may be that large")
                                 .c_str());
        return 0;
    }
    if (!(fields.Read(request->GetData()) && ...)) return 0;
    ZRK_VandraVirtual* session = m_factory->GetAgent(agent->GetId());
    if (!session) return 0;
    std::shared_ptr<const std::vector<uint8_t>> shared;
    if (session->GetSharedReply(name, request->ReplyImageVersion(), &shared)) {
        if (!shared) return 0;
        reply->SetDataImage(std::move(shared));
        reply->SetCommandName("OK");
        return 1;
    }
    if (!(session->*op)(fields.Arg()...)) return 0;
    if (!(fields.Write(reply->GetData()) && ...)) return 0;
    reply->SetCommandName("OK");
    return 1;
}

// The handler of every request: its fields in the order of its table row.
#define ZRK_SERVER_FIELD(kind, wire, arg) ZRK_SERVER_##kind(#wire)
#define ZRK_SERVER_InU32 ArgU32
#define ZRK_SERVER_InText ArgText<ZRK_NAME_SIZE>
#define ZRK_SERVER_InPath ArgText<ZRK_PATH_SIZE>
#define ZRK_SERVER_InObj ArgObj
#define ZRK_SERVER_OutU32 ResU32
#define ZRK_SERVER_OutU64 ResU64
#define ZRK_SERVER_OutText ResText
#define ZRK_SERVER_OutObj ResObj
#define ZRK_SERVER_REQUEST(name, login, permission, ...)                                                               \
    int ZRK_VandraServer::name(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)              \
    {                                                                                                                  \
        return Serve(#name, agent, request, reply,                                                                     \
                     &ZRK_VandraVirtual::name __VA_OPT__(, ZRK_VANDRA_FIELDS(ZRK_SERVER_FIELD, __VA_ARGS__)));         \
    }
ZRK_VANDRA_REQUESTS(ZRK_SERVER_REQUEST)
// A unity batch must not see these in the next file.
#undef ZRK_SERVER_REQUEST
#undef ZRK_SERVER_OutObj
#undef ZRK_SERVER_OutText
#undef ZRK_SERVER_OutU64
#undef ZRK_SERVER_OutU32
#undef ZRK_SERVER_InObj
#undef ZRK_SERVER_InPath
#undef ZRK_SERVER_InText
#undef ZRK_SERVER_InU32
#undef ZRK_SERVER_FIELD

#include "protocol/ZRK_VandraClient.h"

#include "ZRK_Error.h"
#include "ZRK_String.h"

#include <cstring>

namespace
{

// The fields of one request, in the order of the request's table: inputs are
// added to the request, outputs read from the reply.
struct InText {
    const char* name;
    const char* value;
};
struct InU32 {
    const char* name;
    uint32_t value;
};
struct InObj {
    const char* name;
    ZRK_ConfigObj* value;
};
struct OutU32 {
    const char* name;
    uint32_t* value;
};
struct OutU64 {
    const char* name;
    uint64_t* value;
};
struct OutText {
    const char* name;
    char* value;
};
struct OutObj {
    const char* name;
    ZRK_ConfigObj** value;
};

template <class F> constexpr bool IsOutput = false;
template <> constexpr bool IsOutput<OutU32> = true;
template <> constexpr bool IsOutput<OutU64> = true;
template <> constexpr bool IsOutput<OutText> = true;
template <> constexpr bool IsOutput<OutObj> = true;

// Step 2: inputs. Outputs add nothing.
int Add(ZRK_ConfigObj* data, const InText& f)
{
    return data->AddField(f.name, f.value ? f.value : "", 0);
}
int Add(ZRK_ConfigObj* data, const InU32& f)
{
    return data->AddField(f.name, f.value, 0);
}
int Add(ZRK_ConfigObj* data, const InObj& f)
{
    return f.value && data->AddField(f.name, f.value, 0);
}
template <class F> int Add(ZRK_ConfigObj*, const F&)
{
    static_assert(IsOutput<F>);
    return 1;
}

// Step 5a: numbers and texts, each written to the caller's output as it is read.
int Read(ZRK_ConfigObj* data, const OutU32& f)
{
    return f.value && data->GetField(f.name, f.value);
}
int Read(ZRK_ConfigObj* data, const OutU64& f)
{
    return f.value && data->GetField(f.name, f.value);
}
// A text longer than the caller's 260 bytes fails the call: a cut name or
// path could name another item.
int Read(ZRK_ConfigObj* data, const OutText& f)
{
    return f.value && data->GetTextField(f.name, f.value, ZRK_NAME_SIZE);
}
// Objects are only looked for here; they are handed over once every output is there.
int Read(ZRK_ConfigObj* data, const OutObj& f)
{
    ZRK_ConfigObj* found = nullptr;
    return f.value && data->GetField(f.name, &found) && found;
}
template <class F> int Read(ZRK_ConfigObj*, const F&)
{
    static_assert(!IsOutput<F>);
    return 1;
}

// Step 5b: the first child of the field's name leaves the reply for the caller.
void HandOver(ZRK_ConfigObj* data, const OutObj& f)
{
    ZRK_ConfigObj* found = nullptr;
    data->GetField(f.name, &found);
    data->RemoveField(f.name);
    *f.value = found;
}
template <class F> void HandOver(ZRK_ConfigObj*, const F&) {}

// Step 6: every lent object leaves the request again, whatever the outcome.
void Unlend(ZRK_ConfigObj* data, const InObj& f)
{
    if (!f.value || f.value->GetParent() != data) return;
    data->GetFieldList()->RemoveListItem(f.value);
    f.value->SetParent(nullptr);
}
template <class F> void Unlend(ZRK_ConfigObj*, const F&) {}

} // namespace

ZRK_VandraClient::ZRK_VandraClient()
{
    m_valid = 0;
    if (!m_transport.IsValidObject() || !m_request.IsValidObject() || !m_reply.IsValidObject()) return;
    m_valid = 1;
}

int ZRK_VandraClient::Connect(const char* host, uint16_t port, uint32_t limit, uint32_t* err)
{
    if (!host || strlen(host) >= sizeof m_host) {
        if (err) *err = host ? ZRK_ERR_TEXT_TOO_LONG : ZRK_ERR_INVALID_ARG;
        return 0;
    }
    if (!m_transport.Connect(host, port, limit, err)) return 0;
    m_port = port;
    ZRK_SetText(m_host, host);
    ZRK_Format(m_fullName, sizeof m_fullName, "%s:%u", host, unsigned(port));
    return 1;
}

int ZRK_VandraClient::ConnectLocal(const char* path, uint32_t limit, uint32_t* err)
{
    char fullName[sizeof m_fullName];
    if (!path || !ZRK_Format(fullName, sizeof fullName, "local:%s", path)) {
        if (err) *err = path ? ZRK_ERR_PATH_TOO_LONG : ZRK_ERR_INVALID_ARG;
        return 0;
    }
    if (!m_transport.ConnectLocal(path, limit, err)) return 0;
    m_port = 0xFFFF;
    ZRK_SetText(m_host, "local");
    ZRK_SetText(m_fullName, fullName);
    return 1;
}

int ZRK_VandraClient::Ask(int ready, int inPlace, ZRK_ConfigIndexListener* listener)
{
    m_reply.Init("ERR");
    m_reply.SetReadInPlace(inPlace, listener);
    int ok = ready && m_transport.SendMessageA(0, &m_request) && m_transport.WaitForMessage(m_replyTimeout, &m_reply);
    m_reply.SetReadInPlace(inPlace); // the listener was for this reply alone
    const int answered = ok;
    m_answered = answered;
    ok = ok && memcmp(m_reply.GetCommandName(), "ERR", 4) != 0;
    m_serverError[0] = 0;
    if (answered && !ok) {
        // A reason longer than the buffer is shown cut: it is only read.
        ZRK_ConfigNode::NumberText scratch;
        ZRK_ConfigNode::Text reason = m_reply.GetDataNode().Find(ZRK_NET_ERROR_TEXT_FIELD).GetValue(&scratch);
        size_t length = strnlen(reason.data, reason.length);
        if (length >= sizeof m_serverError) length = sizeof m_serverError - 1;
        memcpy(m_serverError, reason.data, length);
        m_serverError[length] = 0;
    }
    return ok;
}

int ZRK_VandraClient::ExchangeInPlace(const char* request, ZRK_ConfigIndexListener* listener)
{
    m_request.Init(request);
    return Ask(1, 1, listener);
}

template <class... Fields> int ZRK_VandraClient::Exchange(const char* request, Fields... fields)
{
    m_request.Init(request);
    ZRK_ConfigObj* sent = m_request.GetData();
    ZRK_ConfigObj* got = m_reply.GetData();
    (void)sent; // requests without fields use neither
    (void)got;
    int ok = Ask((Add(sent, fields) && ...), 0);
    ok = ok && (Read(got, fields) && ...);
    if (ok) (HandOver(got, fields), ...);
    (Unlend(sent, fields), ...);
    return ok;
}

// The exchange of every request: its fields in the order of its table row.
#define ZRK_CLIENT_FIELD(kind, wire, arg)                                                                              \
    ZRK_CLIENT_##kind                                                                                                  \
    {                                                                                                                  \
#wire, arg                                                                                                     \
    }
#define ZRK_CLIENT_InU32 InU32
#define ZRK_CLIENT_InText InText
#define ZRK_CLIENT_InPath InText
#define ZRK_CLIENT_InObj InObj
#define ZRK_CLIENT_OutU32 OutU32
#define ZRK_CLIENT_OutU64 OutU64
#define ZRK_CLIENT_OutText OutText
#define ZRK_CLIENT_OutObj OutObj
#define ZRK_CLIENT_REQUEST(name, login, permission, ...)                                                               \
    int ZRK_VandraClient::name(ZRK_VANDRA_PARAMS(__VA_ARGS__))                                                         \
    {                                                                                                                  \
        return Exchange(#name __VA_OPT__(, ZRK_VANDRA_FIELDS(ZRK_CLIENT_FIELD, __VA_ARGS__)));                         \
    }
ZRK_VANDRA_REQUESTS(ZRK_CLIENT_REQUEST)
// A unity batch must not see these in the next file.
#undef ZRK_CLIENT_REQUEST
#undef ZRK_CLIENT_OutObj
#undef ZRK_CLIENT_OutText
#undef ZRK_CLIENT_OutU64
#undef ZRK_CLIENT_OutU32
#undef ZRK_CLIENT_InObj
#undef ZRK_CLIENT_InPath
#undef ZRK_CLIENT_InText
#undef ZRK_CLIENT_InU32
#undef ZRK_CLIENT_FIELD

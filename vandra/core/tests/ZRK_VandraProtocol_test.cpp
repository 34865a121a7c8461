// The control protocol end to end: the client proxy and the request server
// over real TLS connections on loopback, with a session object of the tests.
#include "VandraTestSession.h"
#include "ZRK_Error.h"
#include "ZRK_NetMessage.h"
#include "ZRK_Report.h"
#include "ZrkTestSupport.h"
#include "protocol/ZRK_VandraClient.h"
#include "protocol/ZRK_VandraServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <tuple>
#include <utility>

using namespace vdrtest;
using Clock = std::chrono::steady_clock;

namespace
{

using zrktest::ElapsedMs;

template <class Pred> bool WaitFor(Pred pred, int ms = 5000)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
}

// A client whose wait and messages the tests may reach.
class TestClient : public ZRK_VandraClient
{
  public:
    using ZRK_VandraClient::GetReplyMessage;
    using ZRK_VandraClient::GetRequestMessage;
};

std::string Described(const std::string& name, int kind)
{
    return name + ":" + std::to_string(kind);
}

// Names and kinds ("name:kind") of the direct children of an object, in order.
std::vector<std::string> ChildNames(ZRK_ConfigObj* data)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < data->GetFieldCount(); ++i) {
        ZRK_Field* f = nullptr;
        data->GetFieldByIndex(i, &f);
        names.push_back(Described(f->GetName() ? f->GetName() : "", f->GetKind()));
    }
    return names;
}

// One argument of a request call, made from its type and position: inputs
// carry values the session can tell apart, outputs are checked afterwards.
template <class T> struct Arg;
template <> struct Arg<uint32_t> {
    explicit Arg(size_t p) : pos(int(p)) {}
    uint32_t Get() { return InU32(pos); }
    std::string Log() { return std::to_string(InU32(pos)) + ";"; }
    bool Check(const std::string&, bool, std::string*) { return true; }
    bool IsObject() { return false; }
    int pos;
};
template <> struct Arg<const char*> {
    explicit Arg(size_t p) : pos(int(p)), text(InText(pos)) {}
    const char* Get() { return text.c_str(); }
    std::string Log() { return text + ";"; }
    bool Check(const std::string&, bool, std::string*) { return true; }
    bool IsObject() { return false; }
    int pos;
    std::string text;
};
template <> struct Arg<ZRK_ConfigObj*> {
    explicit Arg(size_t p) : pos(int(p)), object(new ZRK_ConfigObj("CallersOwnName"))
    {
        object->AddField("Mark", InText(pos).c_str(), 0);
    }
    ZRK_ConfigObj* Get() { return object.get(); }
    std::string Log() { return "obj:" + InText(pos) + ";"; }
    bool Check(const std::string& field, bool, std::string* why)
    {
        if (object->GetParent()) *why += " lent object still linked;";
        if (std::string(object->GetName()) != field) *why += " lent object not named " + field + ";";
        return !object->GetParent() && std::string(object->GetName()) == field;
    }
    bool IsObject() { return true; }
    int pos;
    std::unique_ptr<ZRK_ConfigObj> object;
};
template <> struct Arg<uint32_t*> {
    explicit Arg(size_t p) : pos(int(p)) {}
    uint32_t* Get() { return &value; }
    std::string Log() { return ""; }
    bool Check(const std::string& field, bool ok, std::string* why)
    {
        if (ok && value != OutU32(pos)) *why += " " + field + "=" + std::to_string(value) + ";";
        return !ok || value == OutU32(pos);
    }
    bool IsObject() { return false; }
    int pos;
    uint32_t value = 0;
};
template <> struct Arg<uint64_t*> {
    explicit Arg(size_t p) : pos(int(p)) {}
    uint64_t* Get() { return &value; }
    std::string Log() { return ""; }
    bool Check(const std::string& field, bool ok, std::string* why)
    {
        if (ok && value != OutU64(pos)) *why += " " + field + " lost its upper half;";
        return !ok || value == OutU64(pos);
    }
    bool IsObject() { return false; }
    int pos;
    uint64_t value = 0;
};
template <> struct Arg<char*> {
    explicit Arg(size_t p) : pos(int(p)) {}
    char* Get() { return text; }
    std::string Log() { return ""; }
    bool Check(const std::string& field, bool ok, std::string* why)
    {
        if (ok && OutText(pos) != text) *why += " " + field + "=" + text + ";";
        return !ok || OutText(pos) == text;
    }
    bool IsObject() { return false; }
    int pos;
    char text[ZRK_NAME_SIZE] = "";
};
template <> struct Arg<ZRK_ConfigObj**> {
    explicit Arg(size_t p) : pos(int(p)) {}
    ~Arg() { delete object; }
    ZRK_ConfigObj** Get() { return &object; }
    std::string Log() { return ""; }
    bool Check(const std::string& field, bool ok, std::string* why)
    {
        if (!ok) {
            if (object) *why += " object handed over on failure;";
            return !object;
        }
        char tag[32] = "";
        bool good = object && std::string(object->GetName()) == field && object->GetField("Tag", tag, sizeof tag) &&
                    OutText(pos) == tag && !object->GetParent();
        if (!good) *why += " object " + field + " not handed over whole;";
        return good;
    }
    bool IsObject() { return true; }
    int pos;
    ZRK_ConfigObj* object = nullptr;
};

template <class T>
constexpr bool IsInput =
    std::is_same_v<T, uint32_t> || std::is_same_v<T, const char*> || std::is_same_v<T, ZRK_ConfigObj*>;

// The field kind that carries an argument of type T.
template <class T> constexpr ZRK_FieldKind KindOf = ZRK_FIELD_OBJECT;
template <> constexpr ZRK_FieldKind KindOf<uint32_t> = ZRK_FIELD_U32;
template <> constexpr ZRK_FieldKind KindOf<uint32_t*> = ZRK_FIELD_U32;
template <> constexpr ZRK_FieldKind KindOf<uint64_t*> = ZRK_FIELD_U64;
template <> constexpr ZRK_FieldKind KindOf<const char*> = ZRK_FIELD_TEXT;
template <> constexpr ZRK_FieldKind KindOf<char*> = ZRK_FIELD_TEXT;

// One field of a request's table: its name, kind, side and argument position.
struct FieldSpec {
    std::string name;
    ZRK_FieldKind kind;
    bool input;
    int pos;
};

// Adds a field of that kind holding the value the argument position stands
// for (an input's value, or the value a session writes into an output).
void AddFieldOf(ZRK_ConfigObj* data, const FieldSpec& f)
{
    switch (f.kind) {
    case ZRK_FIELD_U32: data->AddField(f.name.c_str(), f.input ? InU32(f.pos) : OutU32(f.pos), 0); break;
    case ZRK_FIELD_U64: data->AddField(f.name.c_str(), OutU64(f.pos), 0); break;
    case ZRK_FIELD_TEXT: data->AddField(f.name.c_str(), (f.input ? InText(f.pos) : OutText(f.pos)).c_str(), 0); break;
    default:
        data->AddConfigObj(f.name.c_str())
            ->AddField(f.input ? "Mark" : "Tag", (f.input ? InText(f.pos) : OutText(f.pos)).c_str(), 0);
        break;
    }
}

struct Outcome {
    int result = 0;
    std::string expectedLog;                            // what the session should have recorded
    std::string problems;                               // what the argument checks found wrong
    std::vector<std::string> plainInputs, plainOutputs; // fields ("name:kind") that stay in the messages
};

template <class... A, size_t... I>
Outcome RunCall(TestClient& client, int (ZRK_VandraVirtual::*op)(A...), const std::vector<std::string>& fields,
                std::index_sequence<I...>)
{
    std::tuple<Arg<A>...> args(I...);
    (void)args; // requests without fields
    Outcome out;
    out.result = (client.*op)(std::get<I>(args).Get()...);
    ((out.expectedLog += std::get<I>(args).Log()), ...);
    constexpr size_t inputs = ((IsInput<A> ? 1 : 0) + ... + 0);
    (std::get<I>(args).Check(I < fields.size() ? fields[I] : "?", out.result == 1, &out.problems), ...);
    ((std::get<I>(args).IsObject()
          ? void()
          : (I < inputs ? out.plainInputs : out.plainOutputs).push_back(Described(fields[I], KindOf<A>))),
     ...);
    return out;
}

template <class... A, size_t... I>
std::vector<FieldSpec> DescribeCall(int (ZRK_VandraVirtual::*)(A...), const std::vector<std::string>& fields,
                                    std::index_sequence<I...>)
{
    std::vector<FieldSpec> specs;
    (specs.push_back({I < fields.size() ? fields[I] : "?", KindOf<A>, IsInput<A>, int(I)}), ...);
    return specs;
}

template <class... A>
std::vector<FieldSpec> Describe(int (ZRK_VandraVirtual::*op)(A...), const std::vector<std::string>& fields)
{
    return DescribeCall(op, fields, std::index_sequence_for<A...>{});
}

template <class... A>
Outcome Run(TestClient& client, int (ZRK_VandraVirtual::*op)(A...), const std::vector<std::string>& fields)
{
    return RunCall(client, op, fields, std::index_sequence_for<A...>{});
}

struct Request {
    const char* name;
    std::vector<std::string> fields; // the wire names of its fields, in order
    Outcome (*call)(TestClient&, const std::vector<std::string>&);
    std::vector<FieldSpec> (*describe)(const std::vector<std::string>&);

    const std::vector<std::string>& Fields() const { return fields; }
    std::vector<FieldSpec> Specs() const { return describe(Fields()); }
};

#define CALL(op)                                                                                                       \
    [](TestClient& c, const std::vector<std::string>& f) { return Run(c, &ZRK_VandraVirtual::op, f); },                \
        [](const std::vector<std::string>& f) { return Describe(&ZRK_VandraVirtual::op, f); }

// Every request of the request table with the fields it sends and receives
// (what goes over the wire is pinned by EveryRequestAndReplyKeepsItsWireBytes).
#define ROW(name, login, permission, ...) {#name, {ZRK_VANDRA_WIRE_NAMES(__VA_ARGS__)}, CALL(name)},
const Request kRequests[] = {ZRK_VANDRA_REQUESTS(ROW)};
#undef ROW
// The table is its only user: a unity batch must not see it in the next file.
#undef CALL

// Answers every request of the table with the reply fields of its table row,
// less the one the test drops.
class PartialReplyServer : public ZRK_NetServer<PartialReplyServer>
{
  public:
    explicit PartialReplyServer(uint32_t* err) : ZRK_NetServer<PartialReplyServer>(this, "1.0", 0, err)
    {
        if (!IsValidObject()) return;
        for (const Request& r : kRequests)
            RegisterCommand(r.name, &PartialReplyServer::Answer);
        OpenConnections();
    }
    ~PartialReplyServer() override { StopAll(); }
    uint32_t GetLoginMode() { return 2; }
    int ConnectEvent(ZRK_NetServerAgent* agent) override
    {
        vdrtest::AdmitWithoutLogin(agent);
        return 1;
    }
    int DisconnectEvent(ZRK_NetServerAgent*) override { return 1; }

    void Script(std::vector<FieldSpec> fields, size_t drop)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_fields = std::move(fields);
        m_drop = drop;
    }
    int Answer(ZRK_NetServerAgent*, ZRK_NetMessage*, ZRK_NetMessage* reply)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (i != m_drop) AddFieldOf(reply->GetData(), m_fields[i]);
        reply->SetCommandName("OK");
        return 1;
    }

  private:
    std::mutex m_lock;
    std::vector<FieldSpec> m_fields;
    size_t m_drop = 0;
};

class Protocol : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        uint32_t err = 0;
        // A server without logins: its clients come from one address many at once.
        ZRK_NetServerOptions options;
        options.maxPendingPerAddress = 1000;
        server = std::make_unique<ZRK_VandraServer>(&factory, 0, &err, &options);
        ASSERT_TRUE(server->IsValidObject()) << ZRK_GetErrorDescr(err);
    }
    void TearDown() override { server.reset(); }

    std::unique_ptr<TestClient> Connect()
    {
        auto client = std::make_unique<TestClient>();
        uint32_t err = 0;
        if (!client->Connect("127.0.0.1", server->GetPort(), 5000, &err)) return nullptr;
        return client;
    }

    TestFactory factory;
    std::unique_ptr<ZRK_VandraServer> server;
};

} // namespace

TEST_F(Protocol, EveryRequestReachesItsSessionOperationWithItsFields)
{
    ASSERT_EQ(sizeof kRequests / sizeof kRequests[0], 112u);
    auto client = Connect();
    ASSERT_TRUE(client);
    ASSERT_TRUE(WaitFor([&] { return factory.Only() != nullptr; }));
    TestSession* session = factory.Only();
    for (const Request& r : kRequests) {
        session->ClearCalls();
        Outcome out = r.call(*client, r.Fields());
        EXPECT_EQ(out.result, 1) << r.name;
        EXPECT_EQ(out.problems, "") << r.name;
        auto calls = session->Calls();
        ASSERT_EQ(calls.size(), 1u) << r.name;
        EXPECT_EQ(calls[0], std::string(r.name) + "(" + out.expectedLog + ")");
        // What stays in the messages: the plain fields under their names, in order.
        EXPECT_STREQ(client->GetRequestMessage()->GetCommandName(), r.name);
        EXPECT_EQ(ChildNames(client->GetRequestMessage()->GetData()), out.plainInputs) << r.name;
        EXPECT_STREQ(client->GetReplyMessage()->GetCommandName(), "OK") << r.name;
        EXPECT_EQ(ChildNames(client->GetReplyMessage()->GetData()), out.plainOutputs) << r.name;
    }
    // The handler table: every name once, spread as the byte sums spread them.
    EXPECT_EQ(server->GetHandlerTable().GetUsedBuckets(), 92u);
    uint32_t entries = 0;
    for (uint32_t b = 0; b < 256; ++b)
        if (auto* list = server->GetHandlerTable().GetBucket(b)) entries += list->Count();
    EXPECT_EQ(entries, 112u);
}

// Records the wire form of every request it receives and refuses it.
class RecordingServer : public ZRK_NetServer<RecordingServer>
{
  public:
    explicit RecordingServer(uint32_t* err) : ZRK_NetServer<RecordingServer>(this, "1.0", 0, err)
    {
        if (!IsValidObject()) return;
        for (const Request& r : kRequests)
            RegisterCommand(r.name, &RecordingServer::Record);
        OpenConnections();
    }
    ~RecordingServer() override { StopAll(); }
    uint32_t GetLoginMode() { return 2; }
    int ConnectEvent(ZRK_NetServerAgent* agent) override
    {
        vdrtest::AdmitWithoutLogin(agent);
        return 1;
    }
    int DisconnectEvent(ZRK_NetServerAgent*) override { return 1; }
    int Record(ZRK_NetServerAgent*, ZRK_NetMessage* request, ZRK_NetMessage*)
    {
        std::vector<uint8_t> bytes;
        uint32_t err = 0;
        request->Encode(&bytes, &err, ZRK_NET_DEFAULT_MESSAGE_LIMIT);
        std::lock_guard<std::mutex> guard(m_lock);
        m_last = bytes;
        return 0;
    }
    std::vector<uint8_t> Last()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_last;
    }

  private:
    std::mutex m_lock;
    std::vector<uint8_t> m_last;
};

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The wire form (message image, hex) of every request as the client sends it
// and of the server's reply to it, against the record of
// tests/data/request_wire.txt: a change of the request table that moves a
// byte of what goes over the wire fails here. VANDRA_WIRE_RECORD=FILE writes
// the record anew instead.
TEST_F(Protocol, EveryRequestAndReplyKeepsItsWireBytes)
{
    uint32_t err = 0;
    RecordingServer recorder(&err);
    ASSERT_TRUE(recorder.IsValidObject());
    TestClient client;
    ASSERT_EQ(client.Connect("127.0.0.1", recorder.GetPort(), 5000, &err), 1);
    auto replier = Connect();
    ASSERT_TRUE(replier);
    std::string record;
    for (const Request& r : kRequests) {
        r.call(client, r.Fields());
        std::vector<uint8_t> sent = recorder.Last();
        ZRK_NetMessage request, reply;
        ASSERT_EQ(request.Decode(sent.data(), sent.size(), &err, ZRK_NET_DEFAULT_MESSAGE_LIMIT), 1) << r.name;
        ZRK_NetTransport* t = replier->GetNetTransport();
        ASSERT_EQ(t->SendMessageA(0, &request), 1) << r.name;
        ASSERT_EQ(t->WaitForMessage(5000, &reply), 1) << r.name;
        std::vector<uint8_t> replied;
        ASSERT_EQ(reply.Encode(&replied, &err, ZRK_NET_DEFAULT_MESSAGE_LIMIT), 1) << r.name;
        record += std::string(r.name) + " " + Hex(sent) + " " + Hex(replied) + "\n";
    }
    const std::string file = std::string(VANDRA_TEST_SOURCE_DIR) + "/vandra/core/tests/data/request_wire.txt";
    if (const char* out = getenv("VANDRA_WIRE_RECORD")) {
        std::ofstream(out) << record;
        GTEST_SKIP() << "recorded into " << out;
    }
    std::ifstream in(file);
    std::vector<std::string> want, got;
    for (std::string line; std::getline(in, line);)
        want.push_back(line);
    std::istringstream lines(record);
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    ASSERT_EQ(got.size(), want.size()) << file;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << "the wire form of " << want[i].substr(0, want[i].find(' ')) << " changed";
}

TEST_F(Protocol, EveryRefusedRequestFailsAtOnceAndHandsNothingOver)
{
    auto client = Connect();
    ASSERT_TRUE(client);
    ASSERT_TRUE(WaitFor([&] { return factory.Only() != nullptr; }));
    factory.Only()->result = 0;
    auto start = Clock::now();
    for (const Request& r : kRequests) {
        Outcome out = r.call(*client, r.Fields());
        EXPECT_EQ(out.result, 0) << r.name;
        EXPECT_EQ(out.problems, "") << r.name;
        EXPECT_STREQ(client->GetReplyMessage()->GetCommandName(), "ERR") << r.name;
        EXPECT_EQ(client->GetReplyMessage()->GetData()->GetFieldCount(), 0u) << r.name;
    }
    EXPECT_LT(ElapsedMs(start), 10000) << "refusals are answered, not left to the 60 s wait";
}

// A session that shares one imaged reply among its connections (the status
// poll) sends the same bytes as its operation's outputs would make (the
// server's own refusals of a shared request: VandrasGuards).
TEST_F(Protocol, ASharedReplyGoesOutAsTheBytesOfTheOperationsReply)
{
    auto client = Connect();
    ASSERT_TRUE(client);
    ASSERT_TRUE(WaitFor([&] { return factory.Only() != nullptr; }));
    TestSession* session = factory.Only();
    // The reply as it came over the wire (the client's calls take its objects out).
    ZRK_NetMessage reply;
    auto exchange = [&] {
        ZRK_NetMessage request;
        request.Init("GetStatusEx");
        std::vector<uint8_t> bytes;
        uint32_t err = 0;
        ZRK_NetTransport* t = client->GetNetTransport();
        if (t->SendMessageA(0, &request) && t->WaitForMessage(5000, &reply))
            reply.Encode(&bytes, &err, ZRK_NET_DEFAULT_MESSAGE_LIMIT);
        return bytes;
    };
    const std::vector<uint8_t> operationReply = exchange();
    ASSERT_STREQ(reply.GetCommandName(), "OK");
    ASSERT_EQ(reply.GetData()->GetFieldCount(), 3u);
    auto image = std::make_shared<std::vector<uint8_t>>();
    uint32_t err = 0;
    ASSERT_EQ(reply.GetData()->SaveToBuffer(*image, &err), 1);

    session->ShareStatusEx(image);
    session->ClearCalls();
    EXPECT_EQ(exchange(), operationReply);
    EXPECT_EQ(session->Calls(), std::vector<std::string>{"shared GetStatusEx"}) << "the operation ran as well";
    ZRK_ConfigObj *a = nullptr, *b = nullptr, *c = nullptr;
    ASSERT_EQ(client->GetStatusEx(&a, &b, &c), 1) << "the client takes the shared reply's objects";
    delete a;
    delete b;
    delete c;

    session->ShareStatusEx(nullptr);
    session->ClearCalls();
    EXPECT_EQ(exchange(), operationReply);
    EXPECT_EQ(session->Calls(), std::vector<std::string>{"GetStatusEx()"}) << "without a shared image";
}

TEST_F(Protocol, EveryRequestLackingOneOfItsFieldsIsRefusedBeforeTheSessionIsAsked)
{
    auto client = Connect();
    ASSERT_TRUE(client);
    ASSERT_TRUE(WaitFor([&] { return factory.Only() != nullptr; }));
    TestSession* session = factory.Only();
    ZRK_NetTransport* t = client->GetNetTransport();
    for (const Request& r : kRequests) {
        std::vector<FieldSpec> inputs;
        for (const FieldSpec& f : r.Specs())
            if (f.input) inputs.push_back(f);
        // The last round drops nothing: the request built here is a good one.
        for (size_t drop = 0; drop <= inputs.size(); ++drop) {
            bool whole = drop == inputs.size();
            std::string what = std::string(r.name) + " without " + (whole ? "nothing" : inputs[drop].name);
            ZRK_NetMessage request, reply;
            request.Init(r.name);
            for (size_t i = 0; i < inputs.size(); ++i)
                if (i != drop) AddFieldOf(request.GetData(), inputs[i]);
            session->ClearCalls();
            ASSERT_EQ(t->SendMessageA(0, &request), 1) << what;
            ASSERT_EQ(t->WaitForMessage(5000, &reply), 1) << what;
            EXPECT_STREQ(reply.GetCommandName(), whole ? "OK" : "ERR") << what;
            EXPECT_EQ(session->Calls().size(), whole ? 1u : 0u) << what;
        }
    }
}

TEST(ProtocolReplies, EveryReplyLackingOneOfItsFieldsFailsTheCallAndHandsNothingOver)
{
    uint32_t err = 0;
    PartialReplyServer server(&err);
    ASSERT_TRUE(server.IsValidObject());
    TestClient client;
    ASSERT_EQ(client.Connect("127.0.0.1", server.GetPort(), 5000, &err), 1);
    for (const Request& r : kRequests) {
        std::vector<FieldSpec> outputs;
        for (const FieldSpec& f : r.Specs())
            if (!f.input) outputs.push_back(f);
        for (size_t drop = 0; drop <= outputs.size(); ++drop) {
            bool whole = drop == outputs.size();
            std::string what = std::string(r.name) + " without " + (whole ? "nothing" : outputs[drop].name);
            server.Script(outputs, drop);
            // The checks of every argument: outputs as sent when whole, no object
            // handed over otherwise, and every lent object unlinked either way.
            Outcome out = r.call(client, r.Fields());
            EXPECT_EQ(out.result, whole ? 1 : 0) << what;
            EXPECT_EQ(out.problems, "") << what;
        }
    }
}

TEST_F(Protocol, UnknownAndBadlyFormedRequestsAreRefused)
{
    zrktest::CaptureSink sink;
    auto client = Connect();
    ASSERT_TRUE(client);
    ZRK_NetTransport* t = client->GetNetTransport();
    struct Case {
        const char* what;
        const char* name;
        std::function<void(ZRK_ConfigObj*)> fill;
        const char* report; // the level 5 message, when one is due
    } cases[] = {
        {"lower-case name", "getcommandcount", [](ZRK_ConfigObj*) {}, "Unknown request - getcommandcount"},
        {"unknown name", "GetEverything", [](ZRK_ConfigObj*) {}, "Unknown request - GetEverything"},
        {"empty name", "", [](ZRK_ConfigObj*) {}, "Unknown request - "},
        {"missing input field", "GetCommandInfo", [](ZRK_ConfigObj*) {}, nullptr},
        {"number that is text", "GetCommandInfo", [](ZRK_ConfigObj* d) { d->AddField("Index", "seven", 0); }, nullptr},
        {"text longer than its buffer", "GetCommandStatus",
         [](ZRK_ConfigObj* d) { d->AddField("Name", std::string(260, 'n').c_str(), 0); }, nullptr},
        {"object field that is text", "SetProductConfig", [](ZRK_ConfigObj* d) { d->AddField("Config", "x", 0); },
         nullptr},
        {"SetUserConfig without Flags", "SetUserConfig", [](ZRK_ConfigObj* d) { d->AddConfigObj("Config"); }, nullptr},
    };
    ASSERT_TRUE(WaitFor([&] { return factory.Only() != nullptr; }));
    for (const Case& c : cases) {
        factory.Only()->ClearCalls();
        ZRK_NetMessage request, reply;
        request.Init(c.name);
        c.fill(request.GetData());
        auto start = Clock::now();
        ASSERT_EQ(t->SendMessageA(0, &request), 1) << c.what;
        ASSERT_EQ(t->WaitForMessage(5000, &reply), 1) << c.what;
        EXPECT_STREQ(reply.GetCommandName(), "ERR") << c.what;
        EXPECT_LT(ElapsedMs(start), 2000) << c.what;
        EXPECT_TRUE(factory.Only()->Calls().empty()) << c.what << ": the session is not asked";
        if (c.report) {
            EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, c.report)) << c.what;
        }
    }
    // Text up to its buffer passes whole, the 4095-character path of GetDirectory included.
    std::string path = "/" + std::string(4094, 'p');
    uint32_t status = 0;
    ZRK_ConfigObj* dir = nullptr;
    factory.Only()->ClearCalls();
    ASSERT_EQ(client->GetDirectory(path.c_str(), "*", 4, 0, 1, &status, &dir), 1);
    delete dir;
    EXPECT_EQ(factory.Only()->Calls()[0], "GetDirectory(" + path + ";*;4;0;1;)");
}

TEST_F(Protocol, ConnectKeepsHostAndPortOnlyFromASuccessfulConnect)
{
    TestClient client;
    EXPECT_EQ(client.GetPort(), 0xFFFF);
    EXPECT_STREQ(client.GetName(), "");
    EXPECT_STREQ(client.GetFullName(), "");
    uint32_t status = 0;
    EXPECT_EQ(client.GetStatus(&status), 0) << "no connection: the request fails at once";
    uint32_t err = 0;
    ASSERT_EQ(client.Connect("127.0.0.1", server->GetPort(), 5000, &err), 1);
    std::string full = "127.0.0.1:" + std::to_string(server->GetPort());
    EXPECT_EQ(client.GetFullName(), full);
    EXPECT_EQ(client.GetPort(), server->GetPort());
    EXPECT_EQ(client.Connect("127.0.0.1", 1, 2000, &err), 0);
    EXPECT_NE(err, 0u);
    EXPECT_EQ(client.GetFullName(), full);
    EXPECT_EQ(client.Connect(std::string(40, 'h').c_str(), 1, 2000, &err), 0);
    EXPECT_EQ(err, ZRK_ERR_TEXT_TOO_LONG);
    EXPECT_EQ(client.GetStatus(&status), 1) << "the first connection still serves";
    EXPECT_EQ(client.IsServerSide(), 0);
}

TEST_F(Protocol, LateReplyOfATimedOutRequestIsDropped)
{
    factory.onCreate = [](TestSession& s) {
        s.onCall = [](const std::string& name) {
            if (name == "GetStatus") std::this_thread::sleep_for(std::chrono::milliseconds(500));
        };
    };
    auto client = Connect();
    ASSERT_TRUE(client);
    client->SetReplyTimeout(150);
    uint32_t status = 0, count = 0;
    EXPECT_EQ(client->GetStatus(&status), 0);
    client->SetReplyTimeout(5000);
    ASSERT_EQ(client->GetCommandCount(&count), 1) << "the late GetStatus reply was taken for this one";
    EXPECT_EQ(count, OutU32(0));
}

TEST_F(Protocol, LentObjectIsUnlinkedAfterATimeOutAndOnADroppedConnection)
{
    factory.onCreate = [](TestSession& s) {
        s.onCall = [](const std::string& name) {
            if (name == "SetCommandObj") std::this_thread::sleep_for(std::chrono::milliseconds(400));
        };
    };
    auto client = Connect();
    ASSERT_TRUE(client);
    client->SetReplyTimeout(100);
    ZRK_ConfigObj command("Mine");
    command.AddField("Mark", "m", 0);
    EXPECT_EQ(client->SetCommandObj("c", &command), 0) << "the reply comes too late";
    EXPECT_EQ(command.GetParent(), nullptr);
    EXPECT_STREQ(command.GetName(), "CommandObj");
    EXPECT_EQ(client->GetRequestMessage()->GetData()->GetConfigObj("CommandObj"), nullptr);

    client->GetNetTransport()->Shutdown(); // the connection drops under the next request
    uint32_t status = 0, id = 0;
    EXPECT_EQ(client->AddReportObj(0, &command, &status, &id), 0);
    EXPECT_EQ(command.GetParent(), nullptr);
    EXPECT_STREQ(command.GetName(), "ReportObj");
    EXPECT_EQ(client->GetRequestMessage()->GetData()->GetConfigObj("ReportObj"), nullptr);
}

TEST_F(Protocol, ThreadConcurrencyFiftyClientsInParallel)
{
    const int kClients = 50, kRounds = 10;
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] {
            auto client = Connect();
            if (!client) return;
            std::string name = "command " + std::to_string(i);
            for (int r = 0; r < kRounds; ++r) {
                uint32_t status = 0, task = 0;
                ZRK_ConfigObj sent("x");
                sent.AddField("Mark", name.c_str(), 0);
                if (client->GetCommandStatus(name.c_str(), &status, &task) && status == OutU32(1) &&
                    task == OutU32(2) && client->SetCommandObj(name.c_str(), &sent) && !sent.GetParent())
                    ++ok;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(ok.load(), kClients * kRounds);
    EXPECT_TRUE(WaitFor([&] { return factory.deletes.load() == kClients; }));
    EXPECT_EQ(factory.creates.load(), kClients);
    EXPECT_EQ(factory.Live(), 0u);
}

TEST_F(Protocol, ThreadClientKilledMidRequestLeavesTheServerServing)
{
    std::atomic<bool> inside{false};
    factory.onCreate = [&](TestSession& s) {
        s.onCall = [&](const std::string& name) {
            if (name != "StartCommand") return;
            inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        };
    };
    {
        auto doomed = Connect();
        ASSERT_TRUE(doomed);
        std::thread caller([&] {
            uint32_t task = 0;
            doomed->StartCommand("c", 0, 0, &task);
        });
        ASSERT_TRUE(WaitFor([&] { return inside.load(); }));
        doomed->GetNetTransport()->Shutdown(); // the client dies; its socket closes under the request
        caller.join();
    }
    EXPECT_TRUE(WaitFor([&] { return factory.deletes.load() == 1; }));
    auto next = Connect();
    ASSERT_TRUE(next);
    uint32_t count = 0;
    EXPECT_EQ(next->GetCommandCount(&count), 1);
    EXPECT_EQ(factory.deletes.load(), 1);
}

TEST_F(Protocol, ThreadServerDeletedWithClientsConnected)
{
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 5; ++i) {
        clients.push_back(Connect());
        ASSERT_TRUE(clients.back());
    }
    ASSERT_TRUE(WaitFor([&] { return factory.Live() == 5; }));
    auto start = Clock::now();
    server.reset();
    EXPECT_LT(ElapsedMs(start), 3000);
    EXPECT_EQ(factory.deletes.load(), 5) << "each session is deleted while the factory still exists";
    EXPECT_EQ(factory.Live(), 0u);
    for (auto& client : clients) {
        uint32_t status = 0;
        start = Clock::now();
        EXPECT_EQ(client->GetStatus(&status), 0);
        EXPECT_LT(ElapsedMs(start), 2000);
    }
}

TEST_F(Protocol, ConnectionWithoutSessionIsClosed)
{
    factory.failCreate = true;
    TestClient client;
    uint32_t err = 0;
    EXPECT_EQ(client.Connect("127.0.0.1", server->GetPort(), 5000, &err), 0);
    EXPECT_TRUE(WaitFor([&] { return factory.deletes.load() == 1; })) << "its end is reported once all the same";
    EXPECT_EQ(factory.creates.load(), 1);
}

TEST(ProtocolServer, ServerThatCannotListenIsInvalidAndLeavesTheFactory)
{
    TestFactory factory;
    uint32_t err = 0;
    ZRK_VandraServer first(&factory, 0, &err);
    ASSERT_TRUE(first.IsValidObject());
    ZRK_NetServerOptions options;
    options.bindAddress = "127.0.0.1";
    err = 0;
    auto second = std::make_unique<ZRK_VandraServer>(&factory, first.GetPort(), &err, &options);
    EXPECT_FALSE(second->IsValidObject());
    EXPECT_NE(err, 0u);
    EXPECT_EQ(second->GetHandlerTable().GetUsedBuckets(), 0u) << "nothing is registered";
    EXPECT_EQ(second->GetFactory(), nullptr);
    second.reset();
    EXPECT_EQ(factory.creates.load(), 0);
}

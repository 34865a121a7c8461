// Messages, framing, the transport and the request server template over real
// TLS connections on loopback.
#include "NetTestUtil.h"
#include "ZRK_Error.h"
#include "ZRK_Fd.h"
#include "ZRK_NetKnownHosts.h"
#include "ZRK_NetLink.h"
#include "ZRK_NetMessage.h"
#include "ZRK_NetServerAgent.h"
#include "ZRK_NetTlsContext.h"
#include "ZRK_NetTransport.h"
#include "ZRK_ProgressObj.h"
#include "ZrkTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>

using namespace nettest;
using Clock = std::chrono::steady_clock;

namespace
{

using zrktest::ElapsedMs;

// Gives up after 5 s and returns null instead of asserting, so a test may expect the refusal. *err
// is written on failure alone; after a success it keeps what the caller had in it.
std::unique_ptr<ZRK_NetTransport> ConnectTo(EchoServer& server, uint32_t* err = nullptr)
{
    auto t = std::make_unique<ZRK_NetTransport>();
    uint32_t code = 0;
    if (!t->Connect("127.0.0.1", server.GetPort(), 5000, &code)) {
        if (err) *err = code;
        return nullptr;
    }
    return t;
}

// One request and its reply; the reply's name, or "<none>" when none came.
std::string Call(ZRK_NetTransport& t, const char* name, ZRK_NetMessage& reply, uint32_t waitMs = 30000,
                 uint32_t sleepMs = 0)
{
    // Every request carries the same two fields: Ms, which the "Sleep" requests use as their
    // delay, and Tag, the request's own name, by which LateReplyIsDroppedNotTakenForTheNextOne
    // tells whose reply it got.
    ZRK_NetMessage request;
    request.Init(name);
    request.GetData()->AddField("Ms", sleepMs, 0);
    request.GetData()->AddField("Tag", name, 0);
    reply.Init("ERR");
    if (!t.SendMessageA(0, &request) || !t.WaitForMessage(waitMs, &reply)) return "<none>";
    return reply.GetCommandName();
}

// A connection to host (a numeric address) and port over TCP; null when the
// server did not take it.
std::unique_ptr<ZRK_NetTransport> ConnectHost(const char* host, uint16_t port)
{
    auto t = std::make_unique<ZRK_NetTransport>();
    uint32_t code = 0;
    // std::move is needed here: the conditional expression is not a plain local name, so the
    // return would try to copy the unique_ptr, which does not compile. On failure t is destroyed
    // with the function.
    return t->Connect(host, port, 5000, &code) ? std::move(t) : nullptr;
}

// An Echo request with one text field of bytes bytes and fields more empty
// fields; the reply's name, "<none>" when the connection ended instead.
std::string EchoSized(ZRK_NetTransport& t, size_t bytes, uint32_t fields = 0)
{
    // The size tests need both measures, bytes and field count. All the extra fields share the
    // name "F", so the limit on fields is met by repeated names with empty values, which add next
    // to nothing to the text.
    ZRK_NetMessage request, reply;
    request.Init("Echo");
    // The temporary string lives until the end of the statement, long enough for AddField to read
    // it through c_str().
    request.GetData()->AddField("Big", std::string(bytes, 'b').c_str(), 0);
    for (uint32_t i = 0; i < fields; ++i)
        request.GetData()->AddField("F", "", 0);
    if (!t.SendMessageA(0, &request) || !t.WaitForMessage(10000, &reply)) return "<none>";
    return reply.GetCommandName();
}

// Whether the server ended the connection: a request gets no answer.
bool Ended(ZRK_NetTransport& t)
{
    // A server silent for 3 s counts as ended too, so use this on a connection with no slow
    // request running. When the connection is alive, the call costs one Echo round trip and leaves
    // no reply waiting.
    ZRK_NetMessage reply;
    return Call(t, "Echo", reply, 3000) == "<none>";
}

} // namespace

// The same content is taken through three ways, encode and decode, copy construction, and decode
// in place, and must come out equal each time. The source is emptied before its copy is read, so a
// shared field would show.
TEST(NetMessage, WireFormRoundTripsAndCopiesAreDeep)
{
    ZRK_NetMessage message;
    message.Init("GetCommandInfo");
    message.SetControlCode(7);
    message.SetControlFlags(0x8001);
    message.GetData()->AddField("Index", 5u, 0);
    // A nested object makes the encoding go one level deeper than a flat list of fields.
    message.GetData()->AddConfigObj("Obj")->AddField("Inner", "x", 0);
    std::vector<uint8_t> wire;
    uint32_t err = 0;
    // The last argument is the size limit in bytes, here 1 MiB, far more than this message needs.
    ASSERT_EQ(message.Encode(&wire, &err, 1 << 20), 1);

    ZRK_NetMessage copy(message);
    message.Init("Other"); // the copy must not share the fields it empties

    ZRK_NetMessage back;
    ASSERT_EQ(back.Decode(wire.data(), wire.size(), &err, 1 << 20), 1);
    // One loop checks the decoded message and the copy alike, so neither can lose a part that the
    // other keeps.
    for (ZRK_NetMessage* m : {&back, &copy}) {
        EXPECT_STREQ(m->GetCommandName(), "GetCommandInfo");
        EXPECT_EQ(m->GetControlCode(), 7u);
        EXPECT_EQ(m->GetControlFlags(), 0x8001u);
        uint32_t index = 0;
        char inner[8] = "";
        ZRK_ConfigObj* obj = nullptr;
        EXPECT_EQ(m->GetData()->GetField("Index", &index), 1);
        EXPECT_EQ(index, 5u);
        ASSERT_EQ(m->GetData()->GetField("Obj", &obj), 1);
        EXPECT_EQ(obj->GetField("Inner", inner, sizeof inner), 1);
        EXPECT_STREQ(inner, "x");
    }

    // Read in place: the same fields through the node, no objects made; a
    // copy shares the read image, and Init lets both go their own way.
    ZRK_NetMessage inPlace;
    inPlace.SetReadInPlace(1);
    ASSERT_EQ(inPlace.Decode(wire.data(), wire.size(), &err, 1 << 20), 1);
    ZRK_NetMessage inPlaceCopy(inPlace);
    // The source lets go of its image before the copy is read; the checks below then prove that
    // the copy keeps the image alive by itself.
    inPlace.Init("Next");
    EXPECT_FALSE(inPlace.GetDataNode().FirstChild()) << "Init kept the image read in place";
    EXPECT_STREQ(inPlaceCopy.GetCommandName(), "GetCommandInfo");
    // Decoding in place builds no field objects, so the object side counts 0 fields although the
    // node below finds both Index and Obj.
    EXPECT_EQ(inPlaceCopy.GetData()->GetFieldCount(), 0u);
    uint32_t index = 0;
    char inner[8] = "";
    ZRK_ConfigNode data = inPlaceCopy.GetDataNode();
    EXPECT_EQ(data.GetField("Index", &index), 1);
    EXPECT_EQ(index, 5u);
    EXPECT_EQ(data.GetConfigObj("Obj").GetTextField("Inner", inner, sizeof inner), 1);
    EXPECT_STREQ(inner, "x");
}

// Each case damages one good encoding in a different place. A refused message must end up empty,
// with no name and no fields, since a caller that overlooked the result would otherwise work on
// the previous request.
TEST(NetMessage, BrokenWireFormsAreRefusedAndLeaveTheMessageEmpty)
{
    ZRK_NetMessage good;
    good.Init("Echo");
    good.GetData()->AddField("A", "b", 0);
    std::vector<uint8_t> wire;
    uint32_t err = 0;
    ASSERT_EQ(good.Encode(&wire, &err, 1 << 20), 1);
    // The encoding ends with the 4 letters of the name and then a trailer of 9 bytes, 13 in all.
    // The name thus starts at size - 13 and the trailer at size - 9; the cases below count from
    // there.
    const size_t trailer = 9 + 4; // name "Echo" and the trailer

    // An err of 0 means that the exact code is left open and that it merely has to be an error.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t err;
    };
    // Dropping 5 bytes at the front leaves name and trailer whole, so the refusal has to come from
    // reading the image itself.
    std::vector<uint8_t> shortImage(wire.begin() + 5, wire.end());
    std::vector<uint8_t> longName = wire;
    // The trailer's first byte is the length of the name; it now says 200 where the name has 4
    // letters.
    longName.at(wire.size() - 9) = 200;
    std::vector<uint8_t> nulName = wire;
    // Position size - 13 + 1 is the second letter, so "Echo" becomes "E", NUL, "ho". As a C string
    // it would pass for the name "E", which is why it is refused and not cut.
    nulName.at(wire.size() - trailer + 1) = 0;
    std::vector<uint8_t> tooBig = wire;
    Case cases[] = {
        {"shorter than a trailer", {1, 2, 3}, ZRK_ERR_TRUNCATED},
        {"name longer than the buffer", longName, ZRK_ERR_BAD_FORMAT},
        {"NUL inside the name", nulName, ZRK_ERR_BAD_FORMAT},
        {"image cut at its start", shortImage, 0},
    };
    for (const Case& c : cases) {
        // Holds the code of the first pass, which builds objects, for the second pass, which reads
        // in place: both ways of reading must refuse the same bytes with the same code. The order
        // of the inner loop matters for that.
        uint32_t objectsErr = 0;
        for (int inPlace = 0; inPlace < 2; ++inPlace) {
            ZRK_NetMessage m;
            // Old content is put in first; without it an untouched message would look the same as
            // one that Decode had emptied.
            m.Init("Previous");
            m.GetData()->AddField("Old", 1u, 0);
            m.SetReadInPlace(inPlace);
            err = 0;
            EXPECT_EQ(m.Decode(c.bytes.data(), c.bytes.size(), &err, 1 << 20), 0) << c.what;
            if (c.err) {
                EXPECT_EQ(err, c.err) << c.what;
            }
            EXPECT_NE(err, 0u) << c.what;
            if (inPlace) {
                EXPECT_EQ(err, objectsErr) << c.what << ": read in place, another error";
            }
            objectsErr = err;
            EXPECT_STREQ(m.GetCommandName(), "") << c.what;
            EXPECT_EQ(m.GetData()->GetFieldCount(), 0u) << c.what;
            EXPECT_FALSE(m.GetDataNode().FirstChild()) << c.what;
        }
    }
    ZRK_NetMessage m;
    // The bytes are the good encoding, so the limit of 16 is the sole reason to refuse them.
    EXPECT_EQ(m.Decode(wire.data(), wire.size(), &err, 16), 0) << "over the size limit";
}

// Covers both edges of two ranges: names of 63 characters pass and 64 do not, and internal codes
// run from 2 to 10, with 1 and 11 just outside.
TEST(NetMessage, NamesAreRefusedNotCutAndInternalCodesAreTwoToTen)
{
    ZRK_NetMessage m;
    m.Init("Keep");
    std::string long64(64, 'A');
    // Cutting the name to 63 letters would turn it into another request's name. It is refused as a
    // whole, and the old name "Keep" stays in force.
    EXPECT_EQ(m.SetCommandName(long64.c_str()), 0);
    EXPECT_STREQ(m.GetCommandName(), "Keep");
    EXPECT_EQ(m.SetCommandName(std::string(63, 'B').c_str()), 1);
    for (uint32_t code : {0u, 1u, 11u, 0xFFFFFFFFu})
        EXPECT_EQ(ZRK_NetServerAgent::IsInternalCommand(code), 0) << code;
    for (uint32_t code : {2u, 5u, 10u})
        EXPECT_EQ(ZRK_NetServerAgent::IsInternalCommand(code), 1) << code;
}

TEST(NetTransport, ConnectSharesTimeStampsAndLoginModeAndCarriesLargeMessages)
{
    uint32_t err = 0;
    EchoServer server(&err);
    ASSERT_TRUE(server.IsValidObject()) << err;
    // Set before the client connects, because the client must find this value at its own end after
    // connecting.
    server.loginMode = 1;
    auto client = ConnectTo(server, &err);
    ASSERT_TRUE(client) << ZRK_GetErrorDescr(err);
    // The server publishes its end of the connection from another thread, so the pointer can still
    // be null when Connect has returned.
    ASSERT_TRUE(WaitFor([&] { return server.lastTransport.load() != nullptr; }));
    ZRK_NetMessage reply;
    ASSERT_EQ(Call(*client, "Echo", reply), "OK"); // the server end is set up once a request was served

    // Borrowed from the server, not owned here: it is good while client stays connected, which
    // holds to the end of this test.
    ZRK_NetTransport* serverEnd = server.lastTransport;
    EXPECT_EQ(client->GetServerLoginMode(), 1u);
    // Both ends must hold the same four times. The two checks against 0 keep the comparison from
    // passing with times that neither side had ever set.
    EXPECT_EQ(client->GetServerStartTime(), serverEnd->GetServerStartTime());
    EXPECT_EQ(client->GetServerConnectTime(), serverEnd->GetServerConnectTime());
    EXPECT_EQ(client->GetClientStartTime(), serverEnd->GetClientStartTime());
    EXPECT_EQ(client->GetClientConnectTime(), serverEnd->GetClientConnectTime());
    EXPECT_NE(client->GetServerConnectTime(), 0u);
    EXPECT_NE(client->GetClientConnectTime(), 0u);

    // Three frames' worth: the message is cut into frames and put together again.
    std::string big(3u << 20, 'q');
    // One odd byte in a run of equal letters: a piece put back in the wrong place moves it, and a
    // control character altered on the way shows as well.
    big[12345] = '\x01';
    ZRK_NetMessage request;
    request.Init("Echo");
    request.GetData()->AddField("Big", big.c_str(), 0);
    ASSERT_EQ(client->SendMessageA(0, &request), 1);
    ASSERT_EQ(client->WaitForMessage(60000, &reply), 1);
    const char* data = nullptr;
    uint32_t length = 0;
    // The field is taken with its length and compared over all 3145728 bytes, so the comparison
    // does not stop at a NUL.
    ASSERT_EQ(reply.GetData()->GetFieldData("Big", &data, &length), 1);
    EXPECT_EQ(std::string(data, length), big);
}

TEST(NetTransport, IPv6LoopbackConnects)
{
    uint32_t err = 0;
    EchoServer server(&err);
    ASSERT_TRUE(server.IsValidObject());
    ZRK_NetTransport client;
    // A machine without IPv6 is no failure of the library, so a connect that fails skips the test.
    if (!client.Connect("::1", server.GetPort(), 5000, &err)) GTEST_SKIP() << "no IPv6 loopback here";
    ZRK_NetMessage reply;
    EXPECT_EQ(Call(client, "Echo", reply), "OK");
}

// An error answer must come at once, carry no half-made reply and leave the connection usable.
// "echo" differs from the known "Echo" in case alone, so names are compared exactly; the empty
// name is treated as an unknown one too.
TEST(NetTransport, RefusedAndUnknownRequestsAreAnsweredErrAtOnce)
{
    CaptureSink sink;
    uint32_t err = 0;
    EchoServer server(&err);
    ASSERT_TRUE(server.IsValidObject());
    auto client = ConnectTo(server);
    ASSERT_TRUE(client);
    for (const char* name : {"Refuse", "echo", "NoSuchRequest", ""}) {
        auto start = Clock::now();
        ZRK_NetMessage reply;
        // The client is ready to wait 60 s while the answer has to come within 2 s. A server that
        // dropped the request in silence would fail both checks.
        EXPECT_EQ(Call(*client, name, reply, 60000), "ERR") << name;
        EXPECT_LT(ElapsedMs(start), 2000) << name;
        // Nothing of a half-done reply; only the reason the handler reported
        // (none for "Refuse").
        EXPECT_FALSE(reply.GetData()->IsFieldExists("Partial")) << name;
        // For "echo" the reason is "Unknown request - echo"; for the empty name it ends after the
        // dash and the space. "Refuse" has a handler that reports nothing, so text keeps its
        // initial empty value and the reply has 0 fields, not 1.
        const std::string reason = strcmp(name, "Refuse") == 0 ? "" : std::string("Unknown request - ") + name;
        char text[260] = "";
        reply.GetData()->GetField(ZRK_NET_ERROR_TEXT_FIELD, text, sizeof text);
        EXPECT_EQ(text, reason) << name;
        EXPECT_EQ(reply.GetData()->GetFieldCount(), reason.empty() ? 0u : 1u) << name;
    }
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "Unknown request - echo"));
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "Unknown request - NoSuchRequest"));
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "Unknown request - "));
    ZRK_NetMessage reply;
    EXPECT_EQ(Call(*client, "Echo", reply), "OK") << "the connection goes on after refusals";
}

TEST(NetTransport, LateReplyIsDroppedNotTakenForTheNextOne)
{
    uint32_t err = 0;
    EchoServer server(&err);
    ASSERT_TRUE(server.IsValidObject());
    auto client = ConnectTo(server);
    ASSERT_TRUE(client);
    ZRK_NetMessage reply;
    // The client waits 100 ms for an answer that takes 600 ms. It gives up with a time-out, yet
    // the connection stays open and the reply is still on its way.
    EXPECT_EQ(Call(*client, "Sleep", reply, 100, 600), "<none>");
    EXPECT_EQ(client->GetLastError(), ZRK_ERR_TIMEOUT);
    EXPECT_EQ(client->IsConnected(), 1);
    // The late "Sleep" reply arrives first and must be passed over.
    ASSERT_EQ(Call(*client, "Echo", reply), "OK");
    char tag[32] = "";
    // Both replies are named "OK", so the name cannot show a mix-up. The Tag does: the late reply
    // would carry "Sleep".
    EXPECT_EQ(reply.GetData()->GetField("Tag", tag, sizeof tag), 1);
    EXPECT_STREQ(tag, "Echo");
}

TEST(NetTransport, SessionThatCannotBeMadeClosesTheConnection)
{
    uint32_t err = 0;
    EchoServer server(&err);
    ASSERT_TRUE(server.IsValidObject());
    // Must be set before the connect, as it decides how the server treats the connection being
    // made.
    server.refuseSessions = true;
    EXPECT_FALSE(ConnectTo(server, &err));
    // The refused session is counted as one connect and one disconnect, so the pair stays balanced
    // even when no session came to be. The server counts on its own thread, hence the wait.
    EXPECT_TRUE(WaitFor([&] { return server.disconnects.load() == 1; }));
    EXPECT_EQ(server.connects.load(), 1);
    EXPECT_TRUE(WaitFor([&] { return server.GetAgentCount() == 0; }));
}

// Speaks the protocol by hand to send what the transport would not. One proper connection stays
// open throughout and is used after each case, which shows that the damage stays with the
// connection that caused it.
TEST(NetTransport, BadFramesCloseOnlyTheirOwnConnection)
{
    uint32_t err = 0;
    EchoServer server(&err);
    ASSERT_TRUE(server.IsValidObject());
    auto good = ConnectTo(server);
    ASSERT_TRUE(good);

    // Builds the 16 bytes before a payload: 4 of magic, the type, 3 zero bytes, the number 1 and
    // the length, both numbers with the low byte first. A length of 100 gives 64 00 00 00 in hex.
    auto header = [](uint8_t type, uint32_t length, const char* magic = "VND1") {
        std::string h(magic, 4);
        h += static_cast<char>(type);
        h += std::string(3, '\0');
        // The explicit count of 4 is needed: without it the string would end at the first NUL and
        // the header would be 3 bytes short.
        h += std::string("\x01\0\0\0", 4);
        for (int i = 0; i < 4; ++i)
            h += static_cast<char>(length >> (8 * i));
        return h;
    };
    struct Case {
        const char* what;
        bool hello;        // send a proper greeting first
        std::string bytes; // then these, then close when truncate
        bool truncate;
    };
    // Each case has one fault and is well formed otherwise. "hello" has 5 bytes, fewer than a
    // message's trailer of 9; the truncated frame announces 100 bytes and sends 11; the oversized
    // one sends its header alone, so the announced length must be enough to refuse it.
    Case cases[] = {
        {"garbage instead of a greeting", false, "GET / HTTP/1.0\r\n\r\n", false},
        {"request before the greeting", false, header(ZRK_FRAME_REQUEST, 0), false},
        {"wrong magic", true, header(ZRK_FRAME_REQUEST, 4, "XXXX") + "abcd", false},
        {"unknown frame type", true, header(99, 0), false},
        {"frame over the size limit", true, header(ZRK_FRAME_REQUEST, 64u << 20), false},
        {"request that is no message", true, header(ZRK_FRAME_REQUEST, 5) + "hello", false},
        {"truncated frame", true, header(ZRK_FRAME_REQUEST, 100) + "only a part", true},
        {"reply sent to the server", true, header(ZRK_FRAME_REPLY, 0), false},
    };
    for (const Case& c : cases) {
        // The server shuts a broken connection down before its agent ends:
        // the last case's end is counted only once its agent is gone.
        ASSERT_TRUE(WaitFor([&] { return server.GetAgentCount() == 1; })) << "before " << c.what;
        // Taken after the wait above, so a late end of the previous case cannot be counted for
        // this one.
        int before = server.disconnects.load();
        std::unique_ptr<ZRK_NetLink> link = ZRK_NetLink::Connect("127.0.0.1", server.GetPort(), 5000, 5000, &err);
        ASSERT_TRUE(link) << c.what;
        if (c.hello) {
            // A body of 20 bytes beginning with 1 passes as a greeting, and the server answers it
            // with a welcome frame. That frame has to be read here, or the check below would find
            // it in place of the end of the connection.
            std::string hello(20, '\0');
            hello[0] = 1;
            ASSERT_EQ(link->SendFrame(ZRK_FRAME_HELLO, 0, hello.data(), hello.size(), &err), 1);
            ZRK_NetFrame welcome;
            ASSERT_EQ(link->ReadFrame(5000, &welcome, &err), 1) << c.what;
            EXPECT_EQ(welcome.type, ZRK_FRAME_WELCOME);
        }
        ASSERT_EQ(link->WriteRaw(c.bytes.data(), c.bytes.size(), &err), 1) << c.what;
        // A truncated frame is noticed when the client goes away, and then no link is left to read
        // from. The server's count of disconnects has to serve as proof instead.
        if (c.truncate) {
            link.reset(); // the peer goes away inside the frame
            EXPECT_TRUE(WaitFor([&] { return server.disconnects.load() == before + 1; })) << c.what;
        } else {
            ZRK_NetFrame frame;
            // Cleared so that the code below comes from this read. It must be the disconnect and
            // not a time-out, which would mean that the server was still waiting for more.
            err = 0;
            EXPECT_EQ(link->ReadFrame(5000, &frame, &err), 0) << c.what;
            EXPECT_EQ(err, ZRK_ERR_DISCONNECTED) << c.what << ": the server closes the connection";
        }
        ZRK_NetMessage reply;
        EXPECT_EQ(Call(*good, "Echo", reply), "OK") << "after " << c.what;
    }
    EXPECT_TRUE(WaitFor([&] { return server.GetAgentCount() == 1; }));
}

TEST(NetTransport, ThreadClientGoneMidRequestEndsOnlyItsConnection)
{
    uint32_t err = 0;
    EchoServer server(&err);
    ASSERT_TRUE(server.IsValidObject());
    {
        auto doomed = ConnectTo(server);
        ASSERT_TRUE(doomed);
        ZRK_NetMessage request;
        request.Init("Sleep");
        request.GetData()->AddField("Ms", 300u, 0);
        ASSERT_EQ(doomed->SendMessageA(0, &request), 1);
        // Without this wait the client could be gone before the server had counted the connection,
        // and the test would miss the case of a request in work.
        ASSERT_TRUE(WaitFor([&] { return server.connects.load() == 1; }));
    } // the client vanishes while the server works on its request
    EXPECT_TRUE(WaitFor([&] { return server.disconnects.load() == 1; }));
    auto next = ConnectTo(server);
    ASSERT_TRUE(next);
    ZRK_NetMessage reply;
    EXPECT_EQ(Call(*next, "Echo", reply), "OK");
    EXPECT_TRUE(WaitFor([&] { return server.GetAgentCount() == 1; }));
    // Still 1: the end of the first client was counted once, and the second connection is open.
    EXPECT_EQ(server.disconnects.load(), 1);
}

// StopAll has to end eight open connections, one of them busy with a request of 200 ms, report
// each end once and return soon. The clients must then notice the end by themselves.
TEST(NetTransport, ThreadServerStopsWithClientsConnected)
{
    uint32_t err = 0;
    auto server = std::make_unique<EchoServer>(&err);
    ASSERT_TRUE(server->IsValidObject());
    std::vector<std::unique_ptr<ZRK_NetTransport>> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(ConnectTo(*server));
        ASSERT_TRUE(clients.back());
    }
    ZRK_NetMessage busy;
    busy.Init("Sleep");
    busy.GetData()->AddField("Ms", 200u, 0);
    ASSERT_EQ(clients[0]->SendMessageA(0, &busy), 1);
    // A client's Connect can return before the server has counted it. Stopping earlier would leave
    // the number of connections open and the comparison below without a fixed value.
    ASSERT_TRUE(WaitFor([&] { return server->connects.load() == 8; }));

    auto start = Clock::now();
    int connects = server->connects.load();
    server->StopAll();
    EXPECT_EQ(server->disconnects.load(), connects) << "every open connection reported its end once";
    EXPECT_EQ(server->GetAgentCount(), 0u);
    server.reset();
    // The time covers StopAll and the destructor together. The limit of 3 s leaves ample room for
    // the request in work and none for a wait on idle clients.
    EXPECT_LT(ElapsedMs(start), 3000);

    for (auto& client : clients) {
        start = Clock::now();
        ZRK_NetMessage reply;
        // As with the refused requests, a long wait of 60 s against a limit of 2 s tells a noticed
        // end from a time-out.
        EXPECT_EQ(Call(*client, "Echo", reply, 60000), "<none>");
        EXPECT_LT(ElapsedMs(start), 2000) << "a closed server fails a request at once";
    }
}

// Fifty threads, each with a connection of its own, send 20 requests each; every reply must hold
// the number of its own request, so a reply delivered to the wrong client is not counted.
TEST(NetTransport, ConcurrencyManyClientsAtOnce)
{
    uint32_t err = 0;
    ZRK_NetServerOptions options;
    options.maxPendingPerAddress = 1000; // every client comes from loopback at once
    EchoServer server(&err, &options);
    ASSERT_TRUE(server.IsValidObject());
    const int kClients = 50, kRequests = 20;
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] {
            auto client = ConnectTo(server);
            if (!client) return;
            for (int r = 0; r < kRequests; ++r) {
                ZRK_NetMessage request, reply;
                request.Init("Echo");
                // The numbers are unique because r stays below 1000: request 3 of client 7 sends
                // 7003, and no other pair gives that.
                request.GetData()->AddField("N", uint32_t(i * 1000 + r), 0);
                uint32_t n = 0;
                if (client->SendMessageA(0, &request) && client->WaitForMessage(10000, &reply) &&
                    reply.GetData()->GetField("N", &n) && n == uint32_t(i * 1000 + r))
                    ++ok;
            }
        });
    for (auto& t : threads)
        t.join();
    // 50 clients with 20 requests make 1000. A client that could not connect leaves its 20 out, so
    // failures inside the threads show up here, where they can be reported.
    EXPECT_EQ(ok.load(), kClients * kRequests);
    // Each client is destroyed as its thread ends, so all 50 disconnects must come without any
    // further step.
    EXPECT_TRUE(WaitFor([&] { return server.disconnects.load() == kClients; }));
    EXPECT_EQ(server.connects.load(), kClients);
}

// The listening port exists once the base constructor has run, while the derived object is still
// being built. Serving starts with OpenConnections, so a constructor must call that last, after
// everything its handlers use is ready.
TEST(NetTransport, ThreadNoConnectionIsServedBeforeTheServerIsWhole)
{
    // Stretches the time between listening and serving to 300 ms and notes whether ConnectEvent
    // was called within it.
    struct SlowServer : ZRK_NetServer<SlowServer> {
        explicit SlowServer(uint32_t* err, std::atomic<uint16_t>* port) : ZRK_NetServer<SlowServer>(this, "1.0", 0, err)
        {
            *port = GetPort();
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // a client knocks meanwhile
            whole = true;
            OpenConnections();
        }
        // StopAll belongs in the derived destructor: connection threads call this class's
        // overrides and use its members, and both are gone by the time the base destructor runs.
        ~SlowServer() override { StopAll(); }
        uint32_t GetLoginMode() { return 0; }
        int ConnectEvent(ZRK_NetServerAgent*) override
        {
            sawHalfBuilt = sawHalfBuilt || !whole;
            return 1;
        }
        int DisconnectEvent(ZRK_NetServerAgent*) override { return 1; }
        std::atomic<bool> whole{false};
        std::atomic<bool> sawHalfBuilt{false};
    };
    std::atomic<uint16_t> port{0};
    // -1 stands for no result yet, so a knocker that never got as far as Connect cannot pass for a
    // success or a refusal.
    std::atomic<int> connected{-1};
    std::thread knocker([&] {
        // Waits for the port that the constructor publishes, so the connect falls into the 300 ms
        // in which the server listens but does not serve.
        while (port.load() == 0)
            std::this_thread::yield();
        ZRK_NetTransport client;
        uint32_t err = 0;
        connected = client.Connect("127.0.0.1", port, 5000, &err);
    });
    uint32_t err = 0;
    SlowServer server(&err, &port);
    knocker.join();
    EXPECT_EQ(connected.load(), 1) << "the client waits in the listen queue, it is not turned away";
    EXPECT_FALSE(server.sawHalfBuilt.load());
}

// A client pins the certificate it meets first for an address and port. A second server with
// another certificate on the same port must then be refused before it gets a request, until the
// pin is removed by hand.
TEST(NetTransport, ChangedServerCertificateIsRefused)
{
    CaptureSink sink;
    ScratchDir dir;
    // The pins of this test live in a home of its own: the tests running
    // beside it reuse ephemeral ports and would meet the impostor's pin.
    const std::string home = getenv("VANDRA_HOME") ? getenv("VANDRA_HOME") : "";
    setenv("VANDRA_HOME", dir.Path().c_str(), 1);
    // Restores the variable from a destructor because a failed ASSERT returns from the middle of
    // the test. Being declared after dir, it runs before the folder is removed.
    struct RestoreHome {
        std::string home;
        ~RestoreHome() { setenv("VANDRA_HOME", home.c_str(), 1); }
    } restore{home};
    uint32_t err = 0;
    ASSERT_EQ(ZRK_NetTlsContext::MakeSelfSigned((dir / "a.pem").c_str(), (dir / "a.key").c_str(), "a", &err), 1);
    ASSERT_EQ(ZRK_NetTlsContext::MakeSelfSigned((dir / "b.pem").c_str(), (dir / "b.key").c_str(), "b", &err), 1);
    struct stat st;
    ASSERT_EQ(stat((dir / "a.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a private key is readable by its owner only";

    ZRK_NetServerOptions a, b;
    // The options hold bare pointers, so these strings must outlive every server that is started
    // from them.
    std::string aCert = dir / "a.pem", aKey = dir / "a.key", bCert = dir / "b.pem", bKey = dir / "b.key";
    a.certFile = aCert.c_str();
    a.keyFile = aKey.c_str();
    b.certFile = bCert.c_str();
    b.keyFile = bKey.c_str();
    uint16_t port = 0;
    {
        EchoServer first(&err, &a);
        ASSERT_TRUE(first.IsValidObject());
        port = first.GetPort();
        ZRK_NetTransport client;
        ASSERT_EQ(client.Connect("127.0.0.1", port, 5000, &err), 1) << "first contact pins the certificate";
        ZRK_NetTransport again;
        ASSERT_EQ(again.Connect("127.0.0.1", port, 5000, &err), 1) << "the same certificate passes";
    }
    // The third argument asks for a fixed port. It has to be the same one, as the pin is kept
    // under address and port together.
    EchoServer impostor(&err, &b, port);
    ASSERT_TRUE(impostor.IsValidObject()) << ZRK_GetErrorDescr(err);
    ZRK_NetTransport client;
    err = 0;
    EXPECT_EQ(client.Connect("127.0.0.1", port, 5000, &err), 0);
    EXPECT_EQ(err, ZRK_ERR_CERT_CHANGED);
    EXPECT_TRUE(sink.Contains(ZRK_LEVEL_ERROR, "has changed: the connection is refused"));
    // The refusal comes before any request goes out, so nothing was handed to the unknown server.
    EXPECT_EQ(impostor.requests.load(), 0);

    std::string server = "127.0.0.1:" + std::to_string(port);
    ASSERT_EQ(ZRK_NetKnownHosts::Forget(server.c_str(), &err), 1);
    EXPECT_EQ(client.Connect("127.0.0.1", port, 5000, &err), 1) << "an administrator may accept the new key";
}

// Builds a served folder beside a private one, with symbolic links from the first to the second,
// and tries both directions of transfer. A refusal must leave the files on both sides as they were
// and the connection open.
TEST(NetTransport, FileTransfersStayInsideTheServersFolder)
{
    ScratchDir dir;
    std::string folder = dir / "reports", outside = dir / "private", local = dir / "local";
    ASSERT_EQ(system(("mkdir -p '" + folder + "/sub' '" + outside + "' '" + local + "'").c_str()), 0);
    WriteFile(folder + "/r1.qzr", "report one");
    WriteFile(folder + "/sub/r2.qzr", "report two");
    WriteFile(outside + "/secret", "secret");
    ASSERT_EQ(symlink((outside + "/secret").c_str(), (folder + "/link").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (folder + "/dirlink").c_str()), 0);
    // A link that leads inside today is refused too: it could lead elsewhere
    // by the time the file is opened.
    ASSERT_EQ(symlink((folder + "/sub").c_str(), (folder + "/inlink").c_str()), 0);

    ZRK_NetServerOptions options;
    options.fileFolder = folder.c_str();
    uint32_t err = 0;
    EchoServer server(&err, &options);
    ASSERT_TRUE(server.IsValidObject());
    auto client = ConnectTo(server);
    ASSERT_TRUE(client);

    // Paths are full ones as the server sees them. Note "sub/../r1.qzr": it leads back inside the
    // folder and is refused all the same, as are a relative path, a missing file and the folder
    // itself.
    struct Down {
        std::string remote;
        bool ok;
    } downs[] = {
        {folder + "/r1.qzr", true},
        {folder + "/sub/r2.qzr", true},
        {folder + "/../private/secret", false},
        {outside + "/secret", false},
        {folder + "/link", false},
        {folder + "/dirlink/secret", false},
        {folder + "/inlink/r2.qzr", false},
        {folder + "/sub/../r1.qzr", false},
        {folder + "/missing", false},
        {folder, false},
        {"relative/r1.qzr", false},
    };
    for (const Down& d : downs) {
        std::string target = local + "/got";
        // Each round starts without the target, so finding "<missing>" after a refusal proves that
        // no empty or partial file was made locally.
        unlink(target.c_str());
        err = 0;
        EXPECT_EQ(client->DownloadFile(d.remote.c_str(), target.c_str(), 1, &err, nullptr), d.ok ? 1 : 0) << d.remote;
        if (d.ok) {
            EXPECT_EQ(ReadFile(target), ReadFile(d.remote)) << d.remote;
        } else {
            EXPECT_NE(err, 0u) << d.remote;
            EXPECT_EQ(ReadFile(target), "<missing>") << d.remote;
        }
        EXPECT_EQ(client->IsConnected(), 1) << "a refused transfer keeps the connection: " << d.remote;
    }

    WriteFile(local + "/up", "uploaded report");
    // Replacing is allowed in every case but the first two, so the later refusals come from the
    // path and not from the flag. The local file is the same each time.
    struct Up {
        std::string remote;
        int replace;
        bool ok;
    } ups[] = {
        {folder + "/new.qzr", 0, true},
        {folder + "/r1.qzr", 0, false}, // kept: not to be replaced
        {folder + "/sub/r2.qzr", 1, true},
        {folder + "/../private/planted", 1, false},
        {folder + "/dirlink/planted", 1, false},
        {folder + "/link", 1, false},
        {folder + "/nofolder/x", 1, false},
        {folder + "/inlink/planted", 1, false},
        {folder + "/sub", 1, false}, // a folder is not replaced
    };
    for (const Up& u : ups) {
        err = 0;
        EXPECT_EQ(client->UploadFile((local + "/up").c_str(), u.remote.c_str(), u.replace, &err, nullptr), u.ok ? 1 : 0)
            << u.remote;
        if (u.ok) {
            EXPECT_EQ(ReadFile(u.remote), "uploaded report") << u.remote;
        }
    }
    // These files are the ones the refused uploads aimed at: the kept report, the target of the
    // link, and a new file reached through a link or through "..".
    EXPECT_EQ(ReadFile(folder + "/r1.qzr"), "report one");
    EXPECT_EQ(ReadFile(outside + "/secret"), "secret");
    EXPECT_EQ(ReadFile(outside + "/planted"), "<missing>");
    EXPECT_EQ(ReadFile(folder + "/sub/planted"), "<missing>");
    // Temporary files have "part" in their names; ls -a also lists names that begin with a dot.
    // The status of the pipe is grep's, non-zero when nothing matched.
    EXPECT_EQ(system(("ls -a '" + folder + "' | grep -q part").c_str()) != 0, true) << "no temporary file is left";

    // A server that names no folder serves no file at all.
    EchoServer closed(&err);
    auto other = ConnectTo(closed);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->DownloadFile((folder + "/r1.qzr").c_str(), (local + "/x").c_str(), 1, &err, nullptr), 0);
    ZRK_NetMessage reply;
    EXPECT_EQ(Call(*client, "Echo", reply), "OK") << "requests go on after transfers";
}

// Beyond the folder, each connection needs a gate that may refuse, forbid replacing and is told
// the outcome. The second half holds both ends to the size announced at the start of a transfer.
TEST(NetTransport, TransfersNeedTheConnectionsGateAndStopAtTheAnnouncedSize)
{
    ScratchDir dir;
    std::string folder = dir / "reports", local = dir / "local";
    ASSERT_EQ(system(("mkdir -p '" + folder + "' '" + local + "'").c_str()), 0);
    WriteFile(folder + "/r1.qzr", "report one");
    WriteFile(local + "/up", "uploaded report");
    ZRK_NetServerOptions options;
    options.fileFolder = folder.c_str();
    uint32_t err = 0;
    EchoServer server(&err, &options);
    ASSERT_TRUE(server.IsValidObject());

    // A connection without a gate moves nothing, either way.
    server.gateFiles = false;
    auto ungated = ConnectTo(server);
    ASSERT_TRUE(ungated);
    EXPECT_EQ(ungated->DownloadFile((folder + "/r1.qzr").c_str(), (local + "/got").c_str(), 1, &err, nullptr), 0);
    // EACCES means that the connection has no gate, while the EPERM further down is what a gate's
    // own refusal gives. The two codes keep the cases apart.
    EXPECT_EQ(err, uint32_t(EACCES));
    EXPECT_EQ(ungated->UploadFile((local + "/up").c_str(), (folder + "/r1.qzr").c_str(), 1, &err, nullptr), 0);
    EXPECT_EQ(ReadFile(folder + "/r1.qzr"), "report one");
    EXPECT_EQ(ReadFile(local + "/got"), "<missing>");
    ZRK_NetMessage reply;
    EXPECT_EQ(Call(*ungated, "Echo", reply), "OK") << "a refused transfer keeps the connection";

    // The gate's refusal is the client's error; a gate that forbids
    // replacing keeps an existing file whatever the client asks.
    server.gateFiles = true;
    auto gated = ConnectTo(server);
    ASSERT_TRUE(gated);
    // The gate is one object of the server, so its switches act on a connection that is already
    // open and gated can be used for all three cases.
    server.gate.refuse = true;
    EXPECT_EQ(gated->DownloadFile((folder + "/r1.qzr").c_str(), (local + "/got").c_str(), 1, &err, nullptr), 0);
    EXPECT_EQ(err, uint32_t(EPERM));
    server.gate.refuse = false;
    server.gate.noReplace = true;
    // The client asks to replace with 1 and is still refused: the gate's word goes before the
    // client's.
    EXPECT_EQ(gated->UploadFile((local + "/up").c_str(), (folder + "/r1.qzr").c_str(), 1, &err, nullptr), 0);
    EXPECT_EQ(ReadFile(folder + "/r1.qzr"), "report one");
    EXPECT_EQ(gated->DownloadFile((folder + "/r1.qzr").c_str(), (local + "/got").c_str(), 1, &err, nullptr), 1);
    // "report one" has 10 bytes.
    EXPECT_EQ(server.gate.lastBytes.load(), 10u) << "the gate is told what moved";
    EXPECT_EQ(server.gate.lastErr.load(), 0u);

    // A file that grows while it is sent goes as it was announced, either
    // way (here: it grows as soon as the first block has gone).
    struct Grower : ZRK_ProgressObj {
        std::string path;
        bool grown = false;
        uint32_t GetProgress() override { return 0; }
        void SetProgress(uint32_t) override
        {
            // The file goes from 307200 to 614400 bytes under the sender. Sending the rest as well
            // would exceed what was announced and end the connection, as the overrun case below
            // shows.
            if (!grown) WriteFile(path, std::string(600 * 1024, 'y'));
            grown = true;
        }
        uint32_t GetProcessStatus() override { return 0; }
        const char* GetStatusString() override { return ""; }
    } grower;
    grower.path = local + "/growing";
    const std::string announced(300 * 1024, 'x');
    WriteFile(grower.path, announced);
    EXPECT_EQ(gated->UploadFile(grower.path.c_str(), (folder + "/grown.qzr").c_str(), 1, &err, &grower), 1)
        << ZRK_GetErrorDescr(err);
    EXPECT_TRUE(grower.grown);
    // The size alone is compared, because the part sent after the change may hold either letter.
    EXPECT_EQ(ReadFile(folder + "/grown.qzr").size(), announced.size());
    // Had the sender put out too many or too few bytes, the server would take the next request for
    // file data or the reverse.
    EXPECT_EQ(Call(*gated, "Echo", reply), "OK") << "the connection stays in step";

    // An upload that sends more than it announced breaks the protocol: the
    // connection ends and nothing is written.
    ZRK_NetLink* link = gated->GetLink();
    // The body of the request to store a file: 12 bytes that begin with the announced size, here
    // 4, and then the path without a closing NUL.
    std::vector<uint8_t> put = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::string target = folder + "/overrun.qzr";
    put.insert(put.end(), target.begin(), target.end());
    ZRK_NetFrame status;
    ASSERT_TRUE(link->SendFrame(ZRK_FRAME_FILE_PUT, 99, put.data(), put.size(), &err));
    ASSERT_TRUE(link->ReadFrame(5000, &status, &err));
    // The status frame must be read before any data goes out: it shows that the transfer was
    // accepted, so the end of the connection below is due to the data.
    ASSERT_EQ(status.type, ZRK_FRAME_FILE_STATUS);
    // 8 bytes against the 4 announced, under the same number 99 as the request.
    ASSERT_TRUE(link->SendFrame(ZRK_FRAME_FILE_DATA, 99, "12345678", 8, &err));
    EXPECT_FALSE(link->ReadFrame(5000, &status, &err)) << "the server ended the connection";
    // The gate learns of the failed transfer too. It is told on the server's thread, possibly
    // after the client has seen the end, so the test waits.
    EXPECT_TRUE(WaitFor([&] { return server.gate.lastErr.load() == uint32_t(ZRK_ERR_PROTOCOL); }));
    EXPECT_EQ(ReadFile(target), "<missing>");
    EXPECT_NE(system(("ls -a '" + folder + "' | grep -q part").c_str()), 0) << "no temporary file is left";
}

// Before login a connection gets small limits on bytes and fields and a fixed time to live.
// Admission lifts all three, for the connection that was admitted and for no other.
TEST(NetServer, APendingConnectionHasSmallLimitsAndADeadline)
{
    // A deadline that a loaded machine under a sanitizer still meets while
    // connecting and greeting.
    ZRK_NetServerOptions options;
    options.loginDeadlineMs = 3000;
    uint32_t err = 0;
    EchoServer server(&err, &options);
    ASSERT_TRUE(server.IsValidObject());
    server.admit = false;
    // Small messages are served; one over the pending limits, in bytes or in
    // fields, ends the connection before it costs memory.
    struct Case {
        size_t bytes;
        uint32_t fields;
        bool served;
    } cases[] = {{1000, 10, true}, {20 << 10, 0, false}, {10, 300, false}};
    for (const Case& c : cases) {
        // Each case needs a fresh connection, since a refused message ends the one it came on.
        auto client = ConnectTo(server);
        ASSERT_TRUE(client);
        EXPECT_EQ(EchoSized(*client, c.bytes, c.fields), c.served ? "OK" : "<none>") << c.bytes << " " << c.fields;
    }
    // An admitted connection takes what requests need.
    server.admit = true;
    auto admitted = ConnectTo(server);
    ASSERT_TRUE(admitted);
    EXPECT_EQ(EchoSized(*admitted, 4 << 20, 1000), "OK");

    // A pending connection ends at the deadline, also while it trickles a
    // message; an admitted one stays.
    server.admit = false;
    auto idle = ConnectTo(server);
    auto slow = ConnectTo(server);
    ASSERT_TRUE(idle && slow);
    // A message begun and continued a byte at a time, each well within the
    // wait for a follower.
    const std::vector<uint8_t> part = {'V', 'N', 'D', '1', ZRK_FRAME_REQUEST, ZRK_FRAME_MORE, 0, 0, 7, 0, 0, 0, 1,
                                       0,   0,   0,   'x'};
    uint32_t code = 0;
    auto start = Clock::now();
    // 40 steps of 100 ms take at least 4 s, past the deadline of 3 s. The result of the writes is
    // ignored, as they start to fail once the server has closed the connection.
    for (int i = 0; i < 40; ++i) {
        slow->GetLink()->WriteRaw(part.data(), part.size(), &code);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ZRK_NetFrame frame;
    EXPECT_FALSE(slow->GetLink()->ReadFrame(3000, &frame, &code));
    // A time-out would mean that the connection was still open and silent.
    EXPECT_NE(code, uint32_t(ZRK_ERR_TIMEOUT)) << "the server ended the trickling connection";
    EXPECT_TRUE(Ended(*idle));
    EXPECT_GE(ElapsedMs(start), 2900);
    EXPECT_FALSE(Ended(*admitted)) << "an admitted connection has no deadline";
}

// Memory for messages is charged to one budget of the whole server and must be returned in every
// outcome: after a reply, after a refusal and after the connection has ended.
TEST(NetServer, AllMessagesInFlightShareTheServersBudget)
{
    ZRK_NetServerOptions options;
    options.messageBudget = 3u << 20;
    uint32_t err = 0;
    EchoServer server(&err, &options);
    ASSERT_TRUE(server.IsValidObject());
    auto client = ConnectTo(server);
    ASSERT_TRUE(client);
    EXPECT_EQ(EchoSized(*client, 1 << 20), "OK");
    EXPECT_EQ(EchoSized(*client, 4 << 20), "<none>") << "more than the whole budget";
    // The refused message ended the first connection, so the budget is tested again from a new
    // one. Had the 4 MiB attempt kept its charge, this 1 MiB would not fit into the 3 MiB.
    auto next = ConnectTo(server);
    ASSERT_TRUE(next);
    EXPECT_EQ(EchoSized(*next, 1 << 20), "OK") << "what a message took is given back";
    next.reset();
    // The server lets go of the memory on its own thread, some time after the client is gone.
    EXPECT_TRUE(WaitFor([&] { return server.GetBudget()->GetUsed() == 0; }));
}

// A connection to the server from host that logs in as account; the reply's
// name ("OK" when admitted), and in *why the server's reason otherwise.
std::unique_ptr<ZRK_NetTransport> LogIn(EchoServer& server, const char* host, const char* account, int privileged = 0,
                                        int large = 1, std::string* why = nullptr)
{
    // Null means either no connection or a refused login. In both cases the transport is destroyed
    // on return, so a refused login does not keep its slot while the test goes on.
    auto t = ConnectHost(host, server.GetPort());
    if (!t) return nullptr;
    ZRK_NetMessage request, reply;
    request.Init("Login");
    request.GetData()->AddField("Account", account, 0);
    request.GetData()->AddField("Privileged", uint32_t(privileged), 0);
    request.GetData()->AddField("Large", uint32_t(large), 0);
    if (!t->SendMessageA(0, &request) || !t->WaitForMessage(5000, &reply)) return nullptr;
    char text[260] = "";
    reply.GetData()->GetTextField("Why", text, sizeof text);
    // Filled whenever a reply came, also after a success, where the text is normally the initial
    // empty string.
    if (why) *why = text;
    return std::string(reply.GetCommandName()) == "OK" ? std::move(t) : nullptr;
}

// Frames of a message of bytes that is never finished (the last one says
// more follow); the bytes the link took.
uint64_t BeginMessage(ZRK_NetTransport& t, uint64_t bytes)
{
    // The length in the header is 0, 0, 1, 0 with the low byte first, thus 65536, and must match
    // the size of this buffer. 2 MiB make 32 frames; other amounts are rounded up to whole frames.
    std::vector<uint8_t> payload(64u << 10, 'x');
    uint64_t sent = 0;
    uint32_t err = 0;
    while (sent < bytes) {
        const uint8_t header[16] = {'V', 'N', 'D', '1', ZRK_FRAME_REQUEST, ZRK_FRAME_MORE, 0, 0, 9, 0, 0, 0,
                                    0,   0,   1,   0}; // 64 KiB
        if (!t.GetLink()->WriteRaw(header, sizeof header, &err) ||
            !t.GetLink()->WriteRaw(payload.data(), payload.size(), &err))
            break;
        sent += payload.size();
    }
    return sent;
}

// Three limits are reached one after the other, each while the others still have room, so the
// reason given names the rule that was tested. Privileged logins then pass although all three are
// exhausted.
TEST(NetServer, LoggedInSlotsPerAccountAndAddressAndThoseOnlyThePrivilegedTake)
{
    ZRK_NetServerOptions options;
    options.maxConnections = 14;
    options.localReserve = 2;
    options.privilegedReserve = 4;
    options.maxLoggedInPerAccount = 3;
    options.maxLoggedInPerAddress = 5;
    options.maxPendingPerAddress = 100;
    uint32_t err = 0;
    EchoServer server(&err, &options);
    ASSERT_TRUE(server.IsValidObject());
    server.admit = false;
    std::vector<std::unique_ptr<ZRK_NetTransport>> held;
    std::string why;
    // Alice's 3 connections fill her account, and bob's 2 bring the address to 5. Carol has none
    // of her own, so her refusal can be due to the address alone.
    for (int i = 0; i < 3; ++i)
        held.push_back(LogIn(server, "127.0.0.1", "alice"));
    EXPECT_FALSE(LogIn(server, "127.0.0.1", "alice", 0, 1, &why)) << "the account holds 3";
    EXPECT_EQ(why, "alice already holds 3 logged-in connections");
    held.push_back(LogIn(server, "127.0.0.1", "bob"));
    held.push_back(LogIn(server, "127.0.0.1", "bob"));
    EXPECT_FALSE(LogIn(server, "127.0.0.1", "carol", 0, 1, &why)) << "the address holds 5";
    EXPECT_EQ(why, "the address already holds 5 logged-in connections");
    for (const auto& one : held)
        ASSERT_TRUE(one);
    // The ordinary logins take at most 14 - 2 - 4 = 8 slots, from wherever.
    if (auto v6 = LogIn(server, "::1", "carol")) {
        held.push_back(std::move(v6));
        held.push_back(LogIn(server, "::1", "carol"));
        held.push_back(LogIn(server, "::1", "dave"));
        // Dave holds 1 and ::1 holds 3, both below their limits; 5 + 3 = 8 is what refuses him.
        EXPECT_FALSE(LogIn(server, "::1", "dave", 0, 1, &why)) << "8 ordinary logins";
        EXPECT_EQ(why, "every connection slot for a login is taken (the rest are kept for the administrator)");
    }
    // A privileged login is held back by none of it.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(LogIn(server, "127.0.0.1", "root", 1)) << i;
    // A connection that ends gives its slot back.
    held.erase(held.begin());
    // The slot comes free when the server has noticed the end, not when the client closes, so the
    // login is tried until it succeeds.
    EXPECT_TRUE(WaitFor([&] { return LogIn(server, "127.0.0.1", "alice") != nullptr; }));
}

// A plain TCP connection (no TLS) to 127.0.0.1:port from the loopback
// address source.
ZRK_Fd PlainFrom(const char* source, uint16_t port)
{
    return ZRK_Fd(zrktest::ConnectFrom(source, port));
}

// 1 when the server closed the plain connection fd within 3 s.
bool PlainEnded(const ZRK_Fd& fd)
{
    // A closed connection becomes readable and recv then gives 0, or -1 after a reset. Data from
    // the server would give 1 and count as still open; silence for 3 s does as well.
    pollfd p{fd.Get(), POLLIN, 0};
    char byte;
    return poll(&p, 1, 3000) == 1 && recv(fd.Get(), &byte, 1, MSG_DONTWAIT) <= 0;
}

// Follows the choice of which connection has to go when no slot is free. The steps depend on each
// other: each newcomer pushes out a particular earlier one, and the waits for exact counts make
// sure the server saw them in this order.
TEST(NetServer, AFullTableDropsAConnectionNotLoggedInForANewOne)
{
    ScratchDir dir;
    const std::string socketPath = dir / "s.sock";
    ZRK_NetServerOptions options;
    options.maxPendingPerAddress = 3;
    options.maxConnections = 6; // 4 on the network, 2 kept for the local socket
    options.localReserve = 2;
    options.privilegedReserve = 0;
    options.localSocket = socketPath.c_str();
    // No connection ends by a time-out here, however slow the machine.
    options.handshakeMs = options.loginDeadlineMs = 120000;
    uint32_t err = 0;
    EchoServer server(&err, &options);
    ASSERT_TRUE(server.IsValidObject());
    server.admit = false;
    // Waits for the exact number of connections the server holds. Without it the server could meet
    // two newcomers in either order, and the one to be dropped would be open.
    auto taken = [&](uint32_t count) { return WaitFor([&] { return server.GetAgentCount() == count; }); };

    // One address holds 3 connections not logged in, whatever room is left.
    {
        std::vector<ZRK_Fd> three;
        for (int i = 0; i < 3; ++i)
            three.push_back(PlainFrom("127.0.0.3", server.GetPort()));
        ASSERT_TRUE(taken(3));
        ZRK_Fd fourth = PlainFrom("127.0.0.3", server.GetPort());
        EXPECT_TRUE(PlainEnded(fourth)) << "a fourth of the address";
    }
    ASSERT_TRUE(taken(0));

    // The network's 4 slots: a logged-in connection, one whose request is
    // being served, and two that never speak TLS, 127.0.0.2's the older.
    auto alice = LogIn(server, "127.0.0.1", "alice");
    ASSERT_TRUE(alice);
    auto busy = ConnectHost("127.0.0.1", server.GetPort());
    ASSERT_TRUE(busy);
    ZRK_NetMessage sleep;
    sleep.Init("Sleep");
    sleep.GetData()->AddField("Ms", uint32_t(5000), 0);
    ASSERT_TRUE(busy->SendMessageA(0, &sleep));
    // The request must be in the handler's hands before the table fills up; a connection merely
    // waiting could be the one to go.
    ASSERT_TRUE(WaitFor([&] { return server.sleeping.load() == 1; }));
    ZRK_Fd older = PlainFrom("127.0.0.2", server.GetPort());
    ASSERT_TRUE(taken(3));
    ZRK_Fd plain = PlainFrom("127.0.0.1", server.GetPort());
    ASSERT_TRUE(taken(4));

    // A newcomer takes a slot of the address that holds the most
    // connections not logged in, from one that has not greeted first.
    auto first = ConnectHost("127.0.0.1", server.GetPort());
    ASSERT_TRUE(first) << "a full table takes the newcomer";
    EXPECT_TRUE(PlainEnded(plain));
    // The next one takes the first's, as the connection being served stays,
    // and the older one of the other address stays too.
    auto second = ConnectHost("127.0.0.1", server.GetPort());
    ASSERT_TRUE(second);
    EXPECT_TRUE(Ended(*first));

    // The local socket's connections are no network newcomer's to take; a
    // local one takes a network one's place when every slot is taken.
    std::vector<std::unique_ptr<ZRK_NetTransport>> locals;
    for (int i = 0; i < 2; ++i) {
        locals.push_back(std::make_unique<ZRK_NetTransport>());
        ASSERT_EQ(locals.back()->ConnectLocal(socketPath.c_str(), 5000, &err), 1) << i;
    }
    auto third = ConnectHost("127.0.0.1", server.GetPort());
    ASSERT_TRUE(third);
    EXPECT_TRUE(Ended(*second));
    // A third local connection exceeds the reserve of 2 and takes its slot from the network, where
    // third is the one to go by the same rule as before.
    auto local = std::make_unique<ZRK_NetTransport>();
    ASSERT_EQ(local->ConnectLocal(socketPath.c_str(), 5000, &err), 1);
    ZRK_NetMessage reply;
    EXPECT_EQ(Call(*local, "Echo", reply), "OK");
    EXPECT_TRUE(Ended(*third));
    for (auto& one : locals)
        EXPECT_EQ(Call(*one, "Echo", reply), "OK");

    // Neither the logged-in connection nor the one being served went.
    EXPECT_EQ(Call(*alice, "Echo", reply), "OK");
    // The reply to the 5 s request is still due on this connection, so it is waited for without a
    // new request.
    ASSERT_TRUE(busy->WaitForMessage(30000, &reply));
    EXPECT_STREQ(reply.GetCommandName(), "OK");
}

// Two limits on a slow or greedy account: its share of the memory, which leaves the rest to
// others, and the time in which a message must be complete, after which the share is free again.
TEST(NetServer, AnAccountTakesItsPartOfTheBudgetAndAMessageComesWholeInTime)
{
    ZRK_NetServerOptions options;
    options.messageBudget = 16u << 20;
    options.accountBudget = 3u << 20;
    // Long enough for the echoes below under a sanitizer on a busy machine:
    // the slow message must still hold its part while they run.
    options.messageDeadlineMs = 6000;
    uint32_t err = 0;
    EchoServer server(&err, &options);
    ASSERT_TRUE(server.IsValidObject());
    server.admit = false;
    // One of alice's messages holds 2 MiB: another of hers may not pass
    // her 3 MiB, anyone else's goes.
    auto slow = LogIn(server, "127.0.0.1", "alice");
    auto second = LogIn(server, "127.0.0.1", "alice");
    auto other = LogIn(server, "127.0.0.1", "bob");
    ASSERT_TRUE(slow && second && other);
    auto start = Clock::now();
    BeginMessage(*slow, 2u << 20);
    // Writing is done before the server has read it all. The test goes on once the 2 MiB are
    // really charged, since the two echoes below depend on them.
    ASSERT_TRUE(WaitFor([&] { return server.GetBudget()->GetUsed() >= (2u << 20); }));
    // A message of 1 MiB costs about 2 MiB: its bytes and the objects read from them.
    EXPECT_EQ(EchoSized(*other, 1u << 20), "OK");
    // 2 MiB held and about 2 MiB more make 4, over alice's 3. Bob's message costs the same and
    // passes, being within his own 3 and within the server's 16.
    EXPECT_EQ(EchoSized(*second, 1u << 20), "<none>") << "past alice's part";
    // The message that never ends is cut at its deadline (the server closes
    // the connection while it waits for the rest) and its memory is given back.
    ZRK_NetFrame frame;
    // Waits up to 12 s, twice the deadline, so the read ends through the server and not by its own
    // limit.
    EXPECT_FALSE(slow->GetLink()->ReadFrame(12000, &frame, &err));
    EXPECT_NE(err, uint32_t(ZRK_ERR_TIMEOUT));
    // The lower bound shows that the message was not cut early; the upper one, 3 s past the
    // deadline, that frames arriving did not extend it.
    EXPECT_GE(ElapsedMs(start), 5900);
    EXPECT_LT(ElapsedMs(start), 9000);
    EXPECT_TRUE(WaitFor([&] { return server.GetBudget()->GetUsed() == 0; }));
    // A new login is needed, as both of alice's earlier connections were ended by the server.
    auto again = LogIn(server, "127.0.0.1", "alice");
    ASSERT_TRUE(again);
    EXPECT_EQ(EchoSized(*again, 1u << 20), "OK");

    // A session that may send no large bodies is refused a large frame at
    // its header; its small messages go.
    auto plain = LogIn(server, "127.0.0.1", "carol", 0, 0);
    ASSERT_TRUE(plain);
    EXPECT_EQ(EchoSized(*plain, 1000), "OK");
    EXPECT_EQ(EchoSized(*plain, 1u << 20), "<none>");
}

// Runs once with the plain value and once with 7. The handler's thread must have the value asked
// for while the thread that made the server stays at 0, so the test has to be started at nice 0.
TEST(NetServer, ConnectionsAreServedAtTheServersNiceValueAndNothingElseIs)
{
    for (int niceness : {0, 7}) {
        ZRK_NetServerOptions options;
        options.connectionNiceness = niceness;
        uint32_t err = 0;
        EchoServer server(&err, &options);
        ASSERT_TRUE(server.IsValidObject());
        auto client = ConnectTo(server);
        ASSERT_TRUE(client);
        ZRK_NetMessage reply;
        ASSERT_EQ(Call(*client, "Echo", reply), "OK");
        EXPECT_EQ(server.lastNice.load(), niceness);
        // On Linux the nice value belongs to a thread, so passing the thread's id reads this
        // thread and not the whole process.
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), 0) << "the server's owner keeps its own";
    }
}

// A name registered twice keeps its first handler, and the second attempt still returns 1. So the
// return value does not tell that a handler was passed over; the reply does.
TEST(NetServer, RegistrationKeepsTheFirstHandlerAndRefusesANullOne)
{
    // Registers in the constructor before OpenConnections, so no request can arrive while the
    // table is half filled.
    struct TwiceServer : ZRK_NetServer<TwiceServer> {
        explicit TwiceServer(uint32_t* err) : ZRK_NetServer<TwiceServer>(this, "1.0", 0, err)
        {
            results[0] = RegisterCommand("Echo", &TwiceServer::First);
            results[1] = RegisterCommand("Echo", &TwiceServer::Second);
            results[2] = RegisterCommand(nullptr, &TwiceServer::Second);
            results[3] = RegisterCommand("Null", nullptr);
            OpenConnections();
        }
        ~TwiceServer() override { StopAll(); }
        // The two handlers differ in the name of their reply alone, which tells the client which
        // one ran.
        int First(ZRK_NetServerAgent*, ZRK_NetMessage*, ZRK_NetMessage* reply) { return reply->SetCommandName("OK"); }
        int Second(ZRK_NetServerAgent*, ZRK_NetMessage*, ZRK_NetMessage* reply)
        {
            return reply->SetCommandName("SECOND");
        }
        uint32_t GetLoginMode() { return 0; }
        int ConnectEvent(ZRK_NetServerAgent*) override { return 1; }
        int DisconnectEvent(ZRK_NetServerAgent*) override { return 1; }
        int results[4] = {};
    };
    // Made before the server, because the message about "Null" is logged in the server's
    // constructor.
    CaptureSink sink;
    uint32_t err = 0;
    TwiceServer server(&err);
    ASSERT_TRUE(server.IsValidObject());
    EXPECT_EQ(server.results[0], 1);
    EXPECT_EQ(server.results[1], 1);
    EXPECT_EQ(server.results[2], 1) << "a null name registers nothing and is no error";
    EXPECT_EQ(server.results[3], 0);
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "A request without a handler is refused - Null"));
    ZRK_NetTransport client;
    ASSERT_EQ(client.Connect("127.0.0.1", server.GetPort(), 5000, &err), 1);
    ZRK_NetMessage reply;
    EXPECT_EQ(Call(client, "Echo", reply), "OK") << "the first registration answers";
    // The refused registration left no entry behind, so "Null" is answered like any unknown
    // request.
    EXPECT_EQ(Call(client, "Null", reply), "ERR");
}

// A connection over the local socket works like one over TCP and also tells the server which
// account is at the other end. The socket file belongs to one running server and disappears with
// it.
TEST(NetTransport, LocalSocketCarriesThePeersAccountAndGoesWithItsServer)
{
    ScratchDir dir;
    std::string path = dir.Path() + "/vandras.sock";
    ZRK_NetServerOptions options;
    options.localSocket = path.c_str();
    uint32_t err = 0;
    auto server = std::make_unique<EchoServer>(&err, &options);
    ASSERT_TRUE(server->IsValidObject()) << ZRK_GetErrorDescr(err);
    EXPECT_EQ(server->GetLocalSocket(), path);
    struct stat st = {};
    // lstat looks at the entry itself, so a symbolic link to a socket would not pass.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0666u) << "any account may connect; the login decides";

    ZRK_NetTransport local;
    ASSERT_EQ(local.ConnectLocal(path.c_str(), 5000, &err), 1) << ZRK_GetErrorDescr(err);
    ZRK_NetMessage reply;
    ASSERT_EQ(Call(local, "Echo", reply), "OK");
    ZRK_NetTransport* serverEnd = server->lastTransport;
    // A value unlikely to be the real account, so that a call which reports success without
    // filling it in is noticed.
    uint32_t uid = 12345;
    EXPECT_EQ(serverEnd->IsLocal(), 1);
    ASSERT_EQ(serverEnd->GetPeerUid(&uid), 1);
    EXPECT_EQ(uid, uint32_t(getuid()));
    EXPECT_EQ(local.GetServerStartTime(), serverEnd->GetServerStartTime()) << "the same greeting as over TCP";

    auto tcp = ConnectTo(*server);
    ASSERT_TRUE(tcp);
    ASSERT_EQ(Call(*tcp, "Echo", reply), "OK");
    // Read again after the TCP client's request, since the server's last transport is now the end
    // of that connection.
    serverEnd = server->lastTransport;
    EXPECT_EQ(serverEnd->IsLocal(), 0);
    EXPECT_EQ(serverEnd->GetPeerUid(&uid), 0) << "no account over TCP";

    // A second server may not take the path while the first one answers on it.
    EchoServer second(&err, &options);
    EXPECT_FALSE(second.IsValidObject());
    EXPECT_EQ(err, uint32_t(EADDRINUSE));
    // The failed start must not have removed or replaced the first server's socket.
    ASSERT_EQ(Call(local, "Echo", reply), "OK");

    server.reset();
    EXPECT_NE(lstat(path.c_str(), &st), 0) << "the socket goes with its server";
}

// What lies at the path decides: a plain file is kept and the start fails, a socket nobody listens
// on is replaced. A path too long for a socket address is an error at both ends.
TEST(NetTransport, LocalSocketReplacesOnlyALeftSocket)
{
    ScratchDir dir;
    std::string path = dir.Path() + "/vandras.sock";
    ZRK_NetServerOptions options;
    options.localSocket = path.c_str();
    uint32_t err = 0;

    WriteFile(path, "keep me");
    {
        EchoServer server(&err, &options);
        EXPECT_FALSE(server.IsValidObject());
        EXPECT_EQ(err, uint32_t(EEXIST));
    }
    EXPECT_EQ(ReadFile(path), "keep me");
    unlink(path.c_str());

    // The socket of a server that ended without removing it.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path has to fit into sun_path, 108 bytes on Linux, with its closing NUL.
    strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
    EchoServer server(&err, &options);
    ASSERT_TRUE(server.IsValidObject()) << ZRK_GetErrorDescr(err);
    ZRK_NetTransport local;
    EXPECT_EQ(local.ConnectLocal(path.c_str(), 5000, &err), 1);

    // 120 letters alone exceed that size. Cutting the path would bind or connect to a different
    // file, so both the server and the client report the length instead.
    std::string tooLong = dir.Path() + "/" + std::string(120, 's');
    ZRK_NetServerOptions longOptions;
    longOptions.localSocket = tooLong.c_str();
    EchoServer refused(&err, &longOptions);
    EXPECT_FALSE(refused.IsValidObject());
    EXPECT_EQ(err, ZRK_ERR_PATH_TOO_LONG);
    EXPECT_EQ(local.ConnectLocal(tooLong.c_str(), 5000, &err), 0);
    EXPECT_EQ(err, ZRK_ERR_PATH_TOO_LONG);
}

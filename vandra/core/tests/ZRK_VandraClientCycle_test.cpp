// The client proxy's request cycle against a server whose replies the test
// writes itself: what counts as a refusal, missing fields, objects handed
// over or kept, and lent objects.
#include "VandraTestSession.h"
#include "ZRK_NetServer.h"
#include "protocol/ZRK_VandraClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

namespace
{

// Answers every request with the reply that the current script writes.
class ScriptedServer : public ZRK_NetServer<ScriptedServer>
{
  public:
    explicit ScriptedServer(uint32_t* err) : ZRK_NetServer<ScriptedServer>(this, "1.0", 0, err)
    {
        // If the base could not be set up, the object stays without commands and connections, and
        // SetUp notices through the same check.
        if (!IsValidObject()) return;
        // The commands are registered before connections are opened, so a request cannot arrive
        // ahead of its handler.
        for (const char* name : {"GetCommandInfo", "GetStatusEx", "AddReportObj", "GetCommandStatus"})
            RegisterCommand(name, &ScriptedServer::Answer);
        OpenConnections();
    }
    // Stops the server while the lock, the script and the reply name still exist. The handler uses
    // them, and they are gone by the time the base destructor runs.
    ~ScriptedServer() override { StopAll(); }
    uint32_t GetLoginMode() { return 2; }
    int ConnectEvent(ZRK_NetServerAgent* agent) override
    {
        vdrtest::AdmitWithoutLogin(agent);
        return 1;
    }
    int DisconnectEvent(ZRK_NetServerAgent*) override { return 1; }

    // Returns 1 even when the reply is named ERR: a refusal is expressed by the reply's name
    // alone, and the script can still fill in fields.
    int Answer(ZRK_NetServerAgent*, ZRK_NetMessage* request, ZRK_NetMessage* reply)
    {
        std::lock_guard<std::mutex> guard(lock);
        lastRequestFields = request->GetData()->GetFieldCount();
        script(reply->GetData());
        reply->SetCommandName(replyName.c_str());
        return 1;
    }

    // Keeps a request from being answered with the script of one step and the reply name of
    // another; Script takes the same lock to change both.
    std::mutex lock;
    std::function<void(ZRK_ConfigObj*)> script = [](ZRK_ConfigObj*) {};
    std::string replyName = "OK";
    uint32_t lastRequestFields = 0;
};

// Adds an object inside the reply and marks it with a text, so a test can tell later which object
// it was given.
ZRK_ConfigObj* Tagged(ZRK_ConfigObj* reply, const char* name, const char* tag)
{
    ZRK_ConfigObj* obj = reply->AddConfigObj(name);
    obj->AddField("Tag", tag, 0);
    return obj;
}

// Gives an empty text for a null object, so a missing object fails the comparison and does not
// crash the test.
std::string TagOf(ZRK_ConfigObj* obj)
{
    char tag[32] = "";
    if (obj) obj->GetField("Tag", tag, sizeof tag);
    return tag;
}

class ClientCycle : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        uint32_t err = 0;
        server = std::make_unique<ScriptedServer>(&err);
        ASSERT_TRUE(server->IsValidObject());
        ASSERT_EQ(client.Connect("127.0.0.1", server->GetPort(), 5000, &err), 1);
    }
    // The script stays in force until the next call and answers whichever command is sent.
    void Script(const char* name, std::function<void(ZRK_ConfigObj*)> script)
    {
        std::lock_guard<std::mutex> guard(server->lock);
        server->replyName = name;
        server->script = std::move(script);
    }
    std::unique_ptr<ScriptedServer> server;
    // Declared after the server, so the client is destroyed first, while the server is still
    // running.
    ZRK_VandraClient client;
};

} // namespace

TEST_F(ClientCycle, OnlyAReplyNamedExactlyErrIsARefusal)
{
    // The same complete reply is sent under each name, so a result of 0 can only come from the
    // name and not from a missing field.
    auto full = [](ZRK_ConfigObj* r) {
        r->AddField("Name", "first", 0);
        r->AddField("Status", 11u, 0);
    };
    struct Case {
        const char* name;
        int result;
    } cases[] = {{"ERR", 0}, {"OK", 1}, {"Done", 1}, {"ERRX", 1}, {"err", 1}};
    // ERRX shows that a common beginning is not enough, and err that case matters.
    for (const Case& c : cases) {
        Script(c.name, full);
        char name[260] = "";
        uint32_t status = 0;
        EXPECT_EQ(client.GetCommandInfo(3, name, &status), c.result) << c.name;
        if (c.result) {
            EXPECT_STREQ(name, "first");
            EXPECT_EQ(status, ZRK_STATUS_RUNNING);
        }
    }
}

TEST_F(ClientCycle, ObjectsAreHandedOverOnlyWhenTheWholeReplyIsThere)
{
    // The local server hides the fixture's member of that name. All three start as null, so any
    // pointer set by a failed call would show.
    ZRK_ConfigObj *server = nullptr, *commands = nullptr, *monitors = nullptr;
    Script("OK", [](ZRK_ConfigObj* r) {
        Tagged(r, "ServerStatus", "s");
        Tagged(r, "CommandsStatus", "c");
    });
    // Two of the three objects are in the reply, but a caller who gets 0 frees nothing, so neither
    // of them may be handed out.
    EXPECT_EQ(client.GetStatusEx(&server, &commands, &monitors), 0) << "MonitorsStatus is missing";
    EXPECT_EQ(server, nullptr);
    EXPECT_EQ(commands, nullptr);
    EXPECT_EQ(monitors, nullptr);

    Script("OK", [](ZRK_ConfigObj* r) {
        Tagged(r, "ServerStatus", "first");
        Tagged(r, "ServerStatus", "second");
        r->AddField("CommandsStatus", "a text, not an object", 0);
        Tagged(r, "MonitorsStatus", "m");
    });
    // A field named CommandsStatus does exist here, but with the wrong kind of content, which
    // counts the same as a missing one.
    EXPECT_EQ(client.GetStatusEx(&server, &commands, &monitors), 0) << "a text field is no object";
    EXPECT_EQ(server, nullptr);

    Script("OK", [](ZRK_ConfigObj* r) {
        Tagged(r, "ServerStatus", "first");
        Tagged(r, "ServerStatus", "second");
        Tagged(r, "CommandsStatus", "c");
        Tagged(r, "MonitorsStatus", "m");
    });
    ASSERT_EQ(client.GetStatusEx(&server, &commands, &monitors), 1);
    // After a success the caller owns the objects, so they are put under owners before anything
    // else is checked.
    std::unique_ptr<ZRK_ConfigObj> own[] = {std::unique_ptr<ZRK_ConfigObj>(server),
                                            std::unique_ptr<ZRK_ConfigObj>(commands),
                                            std::unique_ptr<ZRK_ConfigObj>(monitors)};
    EXPECT_EQ(TagOf(server), "first") << "of two objects of one name the first is handed over";
    EXPECT_EQ(TagOf(commands), "c");
    EXPECT_EQ(TagOf(monitors), "m");
    // No parent is left, so the objects are detached from the reply and their new owners can
    // delete them.
    for (auto& o : own)
        EXPECT_EQ(o->GetParent(), nullptr);
}

TEST_F(ClientCycle, LentObjectComesBackInEveryOutcomeAndRequestsCarryOnlyTheirOwnFields)
{
    // The report lives on the stack and is lent to one request after another, so each call has to
    // take it out of the request again, whatever the outcome.
    ZRK_ConfigObj report("MyReport");
    report.AddField("Title", "t", 0);
    uint32_t status = 0, id = 0;
    Script("OK", [](ZRK_ConfigObj* r) { r->AddField("pStatus", 1u, 0); }); // pReportId missing
    EXPECT_EQ(client.AddReportObj(0, &report, &status, &id), 0);
    EXPECT_EQ(report.GetParent(), nullptr);
    // The caller's object is renamed for the request and keeps the new name: MyReport does not
    // come back.
    EXPECT_STREQ(report.GetName(), "ReportObj");
    // The two fields are the first argument and the report itself.
    EXPECT_EQ(server->lastRequestFields, 2u);

    Script("ERR", [](ZRK_ConfigObj*) {});
    EXPECT_EQ(client.AddReportObj(0, &report, &status, &id), 0);
    EXPECT_EQ(report.GetParent(), nullptr);

    Script("OK", [](ZRK_ConfigObj* r) {
        r->AddField("pStatus", 100145u, 0);
        r->AddField("pReportId", 7u, 0);
    });
    EXPECT_EQ(client.AddReportObj(0, &report, &status, &id), 1);
    EXPECT_EQ(status, 100145u);
    EXPECT_EQ(id, 7u);
    EXPECT_EQ(report.GetParent(), nullptr);

    Script("OK", [](ZRK_ConfigObj* r) {
        r->AddField("Status", 10u, 0);
        // The largest 32-bit value is used to show that the id comes through unchanged and is not
        // taken for a failure.
        r->AddField("TaskId", 0xFFFFFFFFu, 0);
    });
    uint32_t task = 0;
    EXPECT_EQ(client.GetCommandStatus("c", &status, &task), 1);
    // The client sent two fields with each AddReportObj before this, so a count of 1 shows that
    // the request was started afresh.
    EXPECT_EQ(server->lastRequestFields, 1u) << "nothing of the earlier request travels again";
    EXPECT_EQ(task, 0xFFFFFFFFu);
}

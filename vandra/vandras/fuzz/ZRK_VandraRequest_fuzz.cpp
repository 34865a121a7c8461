// Fuzz target for the bodies of control requests: each input becomes one
// request of a logged-in session (all permissions) with fields made from the
// input, sent through the request server's dispatch to the real agent on a
// controller in process, so every handler, guard, request body and the data
// classes' readers behind them meet malformed, missing, over-long and
// mistyped fields and objects. Objects start from real serialised data
// (commands, jobs, monitors, batch commands, users, configurations, a
// report) and are mutated by the input.
//
// Left out, because they reach outside the process: mounting network drives
// (mount.cifs) and the SMTP test connections (connections to whatever host
// a field names); GetDirectory lists only the scratch folder. The task
// manager does not run, so no classification starts, whatever a command says.
//
// Two forms: a libFuzzer target (clang, -DVANDRA_FUZZ=ON) and, otherwise, a
// program that feeds it random inputs for a fixed time (CTest runs it in the
// plain and the AddressSanitizer builds): "--seconds N" (default 15),
// "--seed S" (default: the time; printed, so a failure can be run again).
#include "../tests/WebTestReport.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_NetMessage.h"
#include "ZRK_NetServerAgent.h"
#include "ZRK_NetTransport.h"
#include "ZRK_Report.h"
#include "agents/ZRK_VandraAgent.h"
#include "agents/ZRK_VandraCtrl.h"
#include "agents/ZRK_VandraFact.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/ZRK_WpqUser.h"
#include "jobs/ZRK_BatchCommand.h"
#include "jobs/ZRK_BatchHost.h"
#include "jobs/ZRK_PeriodicJob.h"
#include "jobs/ZRK_SpaceMon.h"
#include "jobs/ZRK_SpaceMonAction.h"
#include "protocol/ZRK_VandraLogin.h"
#include "protocol/ZRK_VandraRequests.h"
#include "protocol/ZRK_VandraServer.h"
#include "reports/ZRK_ClsReportManager.h"
#include "volumes/ZRK_NetShareInfo.h"
#include "volumes/ZRK_NetShareList.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

// The requests of the request table and the fields a client sends with each
// (kinds: u = u32, t = text, o = object; the replies' fields, name null, are
// passed over), but those that reach outside the process (see above).
struct FieldKind {
    // Stays null for a reply's field, which is how AddFields tells the two apart.
    const char* name;
    // Tells AddFields which kind of value is the right one, so that it can also send a wrong one
    // on purpose.
    char kind;
};
struct RequestFields {
    const char* name;
    std::vector<FieldKind> fields;
};
// Pastes the kind onto FUZZ_ and turns the wire name into a string; arg is dropped.
// FUZZ_FIELD(InU32, Id, x) becomes FUZZ_InU32("Id") and so FieldKind{"Id", 'u'}. A new kind in the
// request table needs its own FUZZ_ macro here, or this file no longer compiles.
#define FUZZ_FIELD(kind, wire, arg) FUZZ_##kind(#wire)
#define FUZZ_InU32(wire)                                                                                               \
    FieldKind                                                                                                          \
    {                                                                                                                  \
        wire, 'u'                                                                                                      \
    }
#define FUZZ_InText(wire)                                                                                              \
    FieldKind                                                                                                          \
    {                                                                                                                  \
        wire, 't'                                                                                                      \
    }
// Paths share kind 't' with plain text, so AddText picks their values in the same way.
#define FUZZ_InPath(wire)                                                                                              \
    FieldKind                                                                                                          \
    {                                                                                                                  \
        wire, 't'                                                                                                      \
    }
#define FUZZ_InObj(wire)                                                                                               \
    FieldKind                                                                                                          \
    {                                                                                                                  \
        wire, 'o'                                                                                                      \
    }
// The Out kinds still have to expand to a value, because each one becomes an element of the fields
// list.
#define FUZZ_OutU32(wire)                                                                                              \
    FieldKind                                                                                                          \
    {                                                                                                                  \
        nullptr, 0                                                                                                     \
    }
#define FUZZ_OutU64(wire)                                                                                              \
    FieldKind                                                                                                          \
    {                                                                                                                  \
        nullptr, 0                                                                                                     \
    }
#define FUZZ_OutText(wire)                                                                                             \
    FieldKind                                                                                                          \
    {                                                                                                                  \
        nullptr, 0                                                                                                     \
    }
#define FUZZ_OutObj(wire)                                                                                              \
    FieldKind                                                                                                          \
    {                                                                                                                  \
        nullptr, 0                                                                                                     \
    }
// Drops the login and permission columns: the requests all go out over the harness's one session.
// The comma at the end makes the rows an array initialiser.
#define FUZZ_ROW(name, login, permission, ...) {#name, {ZRK_VANDRA_FIELDS(FUZZ_FIELD, __VA_ARGS__)}},
// strcmp gives 0 on a match, so a request is kept only if it differs from all three names. The
// names must be spelled as in the table: if one is renamed there and not here, its request is kept
// and sent.
const std::vector<RequestFields> kRequests = [] {
    const RequestFields all[] = {ZRK_VANDRA_REQUESTS(FUZZ_ROW)};
    std::vector<RequestFields> kept;
    for (const RequestFields& r : all)
        if (strcmp(r.name, "TestSmtpServer") && strcmp(r.name, "ConnectNetworkDrive") &&
            strcmp(r.name, "DisconnectNetworkDrive"))
            kept.push_back(r);
    return kept;
}();
#undef FUZZ_ROW
#undef FUZZ_OutObj
#undef FUZZ_OutText
#undef FUZZ_OutU64
#undef FUZZ_OutU32
#undef FUZZ_InObj
#undef FUZZ_InPath
#undef FUZZ_InText
#undef FUZZ_InU32
#undef FUZZ_FIELD
// Must stay below kRequests: globals of one file are initialised in the order they are defined,
// and above it the count would be 0.
const size_t kRequestCount = kRequests.size();

// The account the constructor sets, LogIn uses and Restore puts back; the three have to agree, or
// LogIn aborts.
constexpr const char* kAdminUser = "admin";
constexpr const char* kAdminPassword = "fuzz-Admin-Secret-2";

// Reads the input a little at a time; zeros once it is used up.
class Input
{
  public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // The first byte is the highest: 1, 2, 3, 4 give 0x01020304. An input with one byte 1 left
    // gives 0x01000000.
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | Byte();
        return v;
    }
    // Takes four bytes of input, but none when n is 0. The result 0 is then no valid index, so
    // callers must not use it on an empty list.
    uint32_t Below(uint32_t n) { return n ? U32() % n : 0; }
    // Takes a length byte, then at most that many bytes, fewer if the input ends. With most 40, a
    // length byte of 100 asks for 100 % 41 = 18 bytes; with 5 left, 5 are returned. The text may
    // hold zero bytes.
    std::string Bytes(size_t most)
    {
        // The length byte is taken before what is left is counted: in one
        // expression the two could be evaluated in either order.
        const size_t wanted = Byte() % (most + 1);
        size_t n = std::min<size_t>(wanted, m_size - std::min(m_pos, m_size));
        std::string s(reinterpret_cast<const char*>(m_data + m_pos), n);
        m_pos += n;
        return s;
    }
    bool Empty() const { return m_pos >= m_size; }

  private:
    // Borrowed, not copied: the caller's buffer has to outlive this object.
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Drops every message: the fuzzer makes millions of refusals.
class QuietSink : public ZRK_ReportSink
{
  public:
    void OnReport(const ZRK_ReportMessage&) override {}
};

// Walks the object depth first and appends the names of its fields and of those nested in them.
// Names that repeat are kept, so common ones are drawn more often later.
void CollectNames(const ZRK_ConfigObj* object, std::vector<std::string>* names)
{
    for (uint32_t i = 0; i < object->GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        if (!object->GetFieldByIndex(i, &field)) continue;
        if (field->GetName()) names->push_back(field->GetName());
        if (const ZRK_ConfigObj* child = field->AsConfigObj()) CollectNames(child, names);
    }
}

// Lists a nested object's own field before the fields inside it, so a pick can hit a whole
// subtree. The pointers belong to the tree and are stale once a field is removed.
void CollectNodes(ZRK_ConfigObj* object, std::vector<ZRK_Field*>* nodes)
{
    for (uint32_t i = 0; i < object->GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        if (!object->GetFieldByIndex(i, &field)) continue;
        nodes->push_back(field);
        if (ZRK_ConfigObj* child = field->AsConfigObj()) CollectNodes(child, nodes);
    }
}

// Holds one controller, factory, server and logged-in connection for all inputs. Run builds a
// request, hands it to the server's DoCommand and then repairs the state. Changes made by one
// input can last into the following ones until the next full reset, so a failure may need the
// inputs before it as well.
class Harness
{
  public:
    Harness()
    {
        // Static, because it is registered by address and is still in use after the constructor
        // returns.
        static QuietSink sink;
        ZRK_SetReportSink(&sink);
        // An array and not a pointer to a literal: mkdtemp writes the final name over the X's.
        char base[] = "/tmp/vandra-fuzz-XXXXXX";
        if (!mkdtemp(base)) abort();
        m_home = base;
        // Set before Init is called. The controller object itself already exists here, as members
        // are constructed before this body runs.
        setenv("VANDRA_HOME", m_home.c_str(), 1);
        char program[] = "vandras";
        char* argv[] = {program, nullptr};
        uint32_t code = 0;
        // Each failed step of the setup aborts, so that a broken harness shows as a crash and not
        // as a run that tests nothing.
        if (!m_ctrl.Init(1, argv, &code) || !m_ctrl.GetReportManager()->Init()) abort();
        {
            // MakeTemplates needs the configuration lock held. The block ends the hold before the
            // server is made and LogIn sends its request.
            ZRK_VandraCtrl::ConfigHold hold(&m_ctrl);
            ZRK_ClsConfigUser* user = m_ctrl.GetUserConfig();
            user->SetEnableOsLogon(0);
            user->SetServerUserName(kAdminUser);
            user->SetServerPassword(kAdminPassword);
            MakeTemplates(user, m_ctrl.GetConfig());
            // Copied after the account is set, so that a full reset brings back a state LogIn can
            // use.
            m_savedUser.reset(user->Clone(m_ctrl.GetConfig()));
            m_savedProduct = *m_ctrl.GetConfig();
        }
        m_factory = new ZRK_VandraFact(m_ctrl.GetConfig(), m_ctrl.GetUserConfig(), m_ctrl.GetDebugLog(), &m_ctrl);
        ZRK_NetServerOptions options;
        // Loopback only, so the server is not offered on the machine's other interfaces.
        options.bindAddress = "127.0.0.1";
        uint32_t err = 0;
        m_server = new ZRK_VandraServer(m_factory, 0, &err, &options);
        if (!ZRK_IsCreated(m_server)) abort();
        // Server and factory need each other: the server takes the factory when it is made, so the
        // factory can learn of the server only afterwards.
        m_factory->SetControlServer(m_server);
        // The transport is never connected; requests go straight into DoCommand. The id 1 set
        // below is the one the destructor passes to DeleteAgent.
        m_connection = new ZRK_NetServerAgent(m_server, std::make_unique<ZRK_NetTransport>());
        m_connection->SetId(1);
        if (!m_factory->CreateAgent(m_connection)) abort();
        // Comes last, since it needs the server, the connection and its agent.
        LogIn();
    }
    ~Harness()
    {
        // Takes things down in the reverse order of their making: agent, connection, server,
        // factory. The controller is a member and is destroyed after this body, so it outlives
        // them all, but its destructor runs when the scratch folder is already removed.
        m_factory->DeleteAgent(1);
        delete m_connection;
        delete m_server;
        delete m_factory;
        std::string command = "rm -rf '" + m_home + "'";
        if (system(command.c_str()) != 0) fprintf(stderr, "cannot remove %s\n", m_home.c_str());
    }

    // The first four bytes choose the request, the rest its fields. An empty input reads as zeros:
    // it picks the first request and sends it with no fields, since a choice byte of 0 means
    // missing.
    void Run(const uint8_t* data, size_t size)
    {
        Input in(data, size);
        const RequestFields& request = kRequests[in.Below(kRequestCount)];
        ZRK_NetMessage message;
        message.SetCommandName(request.name);
        AddFields(&in, request, message.GetData());
        ZRK_NetMessage reply;
        // Set beforehand, so that a command which leaves the reply's name alone counts as refused.
        reply.SetCommandName("ERR");
        m_server->DoCommand(m_connection, &message, &reply);
        // The comparison is the index: 0 for refused, 1 for OK. A request's first use creates its
        // pair of counters as zeros.
        ++m_answers[request.name][strcmp(reply.GetCommandName(), "OK") == 0];
        // Fuzzed login data never opens: the session logs in again.
        if (!strcmp(request.name, "LoginEx2")) LogIn();
        // The counter is raised first, so the full reset comes after inputs 64, 128 and so on;
        // after the others only the account is put back.
        Restore(++m_runs % 64 == 0);
    }

  private:
    // The login a client makes, with the keys of this (unconnected) transport.
    void LogIn()
    {
        // Signature and data key are both made from this connection's transport, so the login fits
        // this connection. The object is encrypted last, once its three fields are in place.
        ZRK_NetTransport* transport = m_connection->GetTransport();
        ZRK_NetMessage message;
        message.SetCommandName("LoginEx2");
        ZRK_ConfigObj* login = message.GetData()->AddConfigObj("LoginData");
        char signature[260], key[ZRK_LOGIN_KEY_SIZE];
        if (!login->AddField("HostName", "fuzz", 0) || !login->AddField("UserName", kAdminUser, 0) ||
            !ZRK_VandraLogin::MakeSignature(transport, kAdminUser, kAdminPassword, signature, sizeof signature) ||
            !login->AddField("AuthSig", signature, 0) || !ZRK_VandraLogin::MakeDataKey(transport, key, sizeof key) ||
            !login->Encrypt(key, 0, nullptr))
            abort();
        ZRK_NetMessage reply;
        reply.SetCommandName("ERR");
        m_server->DoCommand(m_connection, &message, &reply);
        // Without this a lost session would go unnoticed, and later inputs would only be fuzzing
        // requests that are not logged in.
        if (strcmp(reply.GetCommandName(), "OK") != 0) abort();
    }

    // The server account stays what the harness logs in with; now and then
    // every list goes back to the start, so that the state stays small.
    void Restore(bool all)
    {
        ZRK_VandraCtrl::ConfigHold hold(&m_ctrl, 1);
        ZRK_ClsConfigUser* user = m_ctrl.GetUserConfig();
        if (all) {
            user->SetConfig(m_ctrl.GetConfig(), m_savedUser.get(), WPQ_CFG_PART_ALL);
            *m_ctrl.GetConfig() = m_savedProduct;
            // Cleared separately, because the batch commands are reached through the controller
            // and not through the two configurations reset above.
            m_ctrl.GetBatchCommands()->ClearAll();
        }
        // Done after each input and not only on a full reset, because a fuzzed request may have
        // changed the account the next LogIn needs.
        user->SetEnableOsLogon(0);
        user->SetServerUserName(kAdminUser);
        user->SetServerPassword(kAdminPassword);
    }

    void AddFields(Input* in, const RequestFields& request, ZRK_ConfigObj* data)
    {
        // One byte decides each field by its remainder modulo 16: 0 leaves it out, 1 sends the
        // wrong kind, the other 14 send the right kind. A byte of 33 leaves 1, so a text field
        // gets a number, and a number or object field gets text.
        for (const FieldKind& field : request.fields) {
            if (!field.name) continue; // a field of the reply
            const char* word = field.name;
            const char kind = field.kind;
            uint8_t choice = in->Byte();
            if (choice % 16 == 0) continue; // missing
            if (choice % 16 == 1)
                kind == 't' ? AddNumber(in, word, data) : AddText(in, word, data, request.name);
            else if (kind == 'u')
                AddNumber(in, word, data);
            else if (kind == 't')
                AddText(in, word, data, request.name);
            else
                AddObject(in, word, data, request.name);
        }
        // Empty has to be tested first: a used-up input reads as zeros, and 0 % 8 == 0 would keep
        // the loop running for ever. Each further field needs another byte divisible by 8.
        while (!in->Empty() && in->Byte() % 8 == 0) // a field the request does not know
            AddText(in, m_names[in->Below(uint32_t(m_names.size()))].c_str(), data, request.name);
    }

    void AddNumber(Input* in, const char* name, ZRK_ConfigObj* data)
    {
        static const uint32_t kValues[] = {0, 1, 2, 3, 10, 0xFFFFFFFF, 0x7FFFFFFF, WPQ_CFG_PART_ALL, 16375};
        // Half of the picks take a listed value, the other half four raw bytes. A pick of 14 gives
        // 14 % 9 = 5, which is 0xFFFFFFFF.
        uint8_t pick = in->Byte();
        uint32_t value = pick < 128 ? kValues[pick % (sizeof kValues / sizeof kValues[0])] : in->U32();
        data->AddField(name, value, 0);
    }

    void AddText(Input* in, const char* name, ZRK_ConfigObj* data, const char* request)
    {
        static const char* kTexts[] = {"", "Default Profile", "admin", "Job", "Batch", "x", ".", "..", "/", "%s%n"};
        std::string text;
        uint8_t pick = in->Byte();
        // Picks below 100 take a fixed text, as 42 % 10 = 2 gives "admin". Picks 100 to 139 give
        // 255 to 264 letters: 104 gives 259 and 105 gives 260, either side of the limit. The rest
        // take up to 64 bytes of the input.
        if (pick < 100)
            text = kTexts[pick % (sizeof kTexts / sizeof kTexts[0])];
        else if (pick < 140)
            text = std::string(255 + pick % 10, 'a'); // around the 260-byte buffers
        else
            text = in->Bytes(64);
        // Has to follow the choice above, so that it replaces whatever text was picked.
        if (!strcmp(request, "GetDirectory") && !strcmp(name, "Path")) text = m_home; // only the scratch folder
        // Passed with its length, because text taken from the input may hold zero bytes that would
        // cut a C string short.
        data->AddFieldData(name, text.data(), uint32_t(text.size()), 0);
    }

    // Objects start as a copy of the template stored under the field's name, or empty if there is
    // none, and are then mutated.
    void AddObject(Input* in, const char* name, ZRK_ConfigObj* data, const char* request)
    {
        std::string key = name;
        // Requests use the field name Config for two different objects, so the request decides
        // which template fits.
        if (key == "Config") key = !strcmp(request, "SetUserConfig") ? "UserConfig" : "ProductConfig";
        auto found = m_templates.find(key);
        ZRK_ConfigObj* object = data->AddConfigObj(name);
        if (!object) return;
        // About one object in eight starts empty even though a template exists. The template is
        // only copied from: it serves all later inputs and must not be changed itself.
        if (found != m_templates.end() && in->Byte() % 8) object->CopyFrom(found->second.get());
        Mutate(in, object);
    }

    void Mutate(Input* in, ZRK_ConfigObj* object)
    {
        // 0 to 5 rounds; a byte of 20 gives 20 % 6 = 2. With 0 rounds the object goes out as
        // copied, so that well-formed data reaches the handlers too.
        const uint32_t rounds = in->Byte() % 6;
        for (uint32_t r = 0; r < rounds && !in->Empty(); ++r) {
            // Collected afresh in each round, because the round before may have deleted or added
            // fields.
            std::vector<ZRK_Field*> nodes;
            CollectNodes(object, &nodes);
            // Null for an object with no fields, which is why the cases below test it.
            ZRK_Field* node = nodes.empty() ? nullptr : nodes[in->Below(uint32_t(nodes.size()))];
            // Drawn even when the case does not use it. The reference stays valid because m_names
            // does not change after the constructor.
            const std::string& name = m_names[in->Below(uint32_t(m_names.size()))];
            // A byte of 255 gives 255 % 7 = 3, a removal; the default case is reached only by 6.
            switch (in->Byte() % 7) {
            case 0:
                // Passed as a C string, so the value ends at the first zero byte; case 2 passes a
                // length and keeps such bytes.
                if (node) node->SetValue(in->Bytes(40).c_str());
                break;
            case 1:
                // Done without regard to what the node held, so texts and nested objects can
                // become numbers.
                if (node) node->SetValueU32(in->U32());
                break;
            case 2:
                if (node) {
                    std::string bytes = in->Bytes(200);
                    node->SetValueData(bytes.data(), uint32_t(bytes.size()));
                }
                break;
            case 3:
                // RemoveField hands the field back and it is deleted here, so node must not be
                // used after this. It goes by name: among fields of the same name, the one removed
                // need not be node.
                if (node && node->GetParent() && node->GetName())
                    delete node->GetParent()->RemoveField(node->GetName());
                break;
            case 4: {
                // Falls back to the outermost object, so this case can add to an object that is
                // still empty.
                ZRK_ConfigObj* parent = node && node->AsConfigObj() ? node->AsConfigObj() : object;
                parent->AddField(name.c_str(), in->U32(), 0);
                break;
            }
            case 5:
                // Offers the parent a copy of a field it already holds, to try out duplicates.
                if (node && node->GetParent()) node->GetParent()->AddField(node->Clone());
                break;
            default:
                // The new name comes from real data, so a reader may find a name it knows on a
                // value of another kind.
                if (node) node->SetName(name.c_str());
                break;
            }
        }
    }

    // Real serialised data of every kind a request carries.
    // The caller holds the configuration lock.
    void MakeTemplates(ZRK_ClsConfigUser* user, WPQ_Config* product)
    {
        // Fills an object, adds its names to m_names and stores it under key. The key must be the
        // field name the requests use, or one of the two AddObject maps Config to; under another
        // key the template is never found.
        auto add = [&](const char* key, auto fill) {
            auto object = std::make_unique<ZRK_ConfigObj>(key);
            fill(object.get());
            CollectNames(object.get(), &m_names);
            m_templates[key] = std::move(object);
        };
        add("CommandObj", [&](ZRK_ConfigObj* o) {
            ZRK_ClsCommand command(user);
            command.SetName("Fuzzed");
            command.AddInputDir(m_home.c_str());
            command.AddExcludeDir((m_home + "/skip").c_str());
            command.Serialize(o);
        });
        add("PeriodicJob", [&](ZRK_ConfigObj* o) {
            ZRK_PeriodicJob job("Job");
            job.SetEnabled(0);
            job.AddCommand(0);
            job.Serialize(o);
        });
        add("SpaceMonObj", [&](ZRK_ConfigObj* o) {
            ZRK_SpaceMon monitor;
            monitor.SetEnabled(0);
            monitor.SetPath(m_home.c_str());
            ZRK_SpaceMonAction action;
            monitor.AddAction(action, nullptr);
            monitor.Serialize(o, 1);
        });
        add("BatchCommand", [&](ZRK_ConfigObj* o) {
            ZRK_BatchCommand batch;
            batch.SetCommandName("Batch");
            batch.AddCommand(0, "Default Profile");
            ZRK_BatchHost* host = nullptr;
            if (batch.AddHost("server1", &host)) host->AddShare("data");
            batch.Serialize(o);
        });
        add("UserObj", [&](ZRK_ConfigObj* o) {
            ZRK_WpqUser account("someone", "some-password", 3);
            account.Serialize(o);
        });
        add("NetShareListObj", [&](ZRK_ConfigObj* o) {
            ZRK_NetShareList shares;
            ZRK_NetShareInfo share;
            share.SetShareName("//server1/data");
            shares.AddShare(share, nullptr);
            shares.Serialize(o, 1);
        });
        // This one and the next two are serialised from the live configurations, which is what the
        // caller's lock is for.
        add("RuleSetObj", [&](ZRK_ConfigObj* o) { user->GetCustomRules()->Serialize(o); });
        add("UserConfig", [&](ZRK_ConfigObj* o) { user->Serialize(o); });
        add("ProductConfig", [&](ZRK_ConfigObj* o) { product->Serialize(o); });
        add("ReportObj", [&](ZRK_ConfigObj* o) {
            ZRK_ClsReport report(product, user);
            webtest::FillReport(report, "Fuzz", 1);
            report.Save(o, nullptr);
        });
        // Also makes sure that m_names is not empty: Mutate and AddFields index it with Below,
        // which gives 0 for an empty list.
        m_names.push_back("Name");
    }

    std::string m_home;
    // Declared before the saved copies and so destroyed after them.
    ZRK_VandraCtrl m_ctrl;
    ZRK_VandraFact* m_factory = nullptr;
    ZRK_VandraServer* m_server = nullptr;
    ZRK_NetServerAgent* m_connection = nullptr;
    // The state as it was before the first input; Restore copies from it and m_savedProduct on a
    // full reset.
    std::unique_ptr<ZRK_ClsConfigUser> m_savedUser;
    WPQ_Config m_savedProduct{ZRK_VANDRA_SERVER_PRODUCT};
    std::map<std::string, std::unique_ptr<ZRK_ConfigObj>> m_templates;
    std::vector<std::string> m_names;
    uint64_t m_runs = 0;

  public:
    // Answers per request: [refused, done].
    std::map<std::string, uint64_t[2]> m_answers;
};

// Made at the first input; the libFuzzer form keeps it to the process's end.
Harness* g_harness = nullptr;

// Made on first use and not as a global object, so the setup runs only when the first input
// arrives.
Harness& TheHarness()
{
    if (!g_harness) g_harness = new Harness();
    return *g_harness;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TheHarness().Run(data, size);
    // The result says nothing about the input: a finding shows as a crash, an abort or a
    // sanitizer's report.
    return 0;
}

#ifndef VANDRA_LIBFUZZER
int main(int argc, char** argv)
{
    double seconds = 15;
    uint64_t seed = uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    // Reads options in pairs. A last option without a value is ignored: "--seed 7 --seconds" runs
    // for the default 15 s.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--seconds")) seconds = atof(argv[i + 1]);
        if (!strcmp(argv[i], "--seed")) seed = strtoull(argv[i + 1], nullptr, 10);
    }
    printf("request fuzz: seed %llu, %.0f s\n", (unsigned long long)seed, seconds);
    // Written out before the first input, so that a crash cannot take the seed with it in the
    // buffer.
    fflush(stdout);
    std::mt19937_64 random(seed);
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    uint64_t runs = 0;
    std::vector<uint8_t> input;
    while (std::chrono::steady_clock::now() < end) {
        // 0 to 599 bytes, so empty inputs occur too. A seed always gives the same inputs in the
        // same order, but the time decides how many are run: to meet a late failure again,
        // --seconds must be long enough to reach it.
        input.resize(random() % 600);
        for (uint8_t& b : input)
            b = uint8_t(random());
        LLVMFuzzerTestOneInput(input.data(), input.size());
        ++runs;
    }
    printf("request fuzz: %llu inputs\n", (unsigned long long)runs);
    if (getenv("VANDRA_FUZZ_STATS"))
        for (auto& [name, count] : g_harness->m_answers)
            printf("  %-24s ERR %6llu  OK %6llu\n", name.c_str(), (unsigned long long)count[0],
                   (unsigned long long)count[1]);
    delete g_harness; // its scratch folder goes with it
    return 0;
}
#endif

// A hostile client on the control port of the real vandras: a small client
// of the transport that greets and then moves files or sends messages
// without a login (or with a login that lacks the right, or another
// account's upload name), uploads that trickle, and crowds of connections
// that never log in.
#include "HostileKit.h"
#include "VandrasTestKit.h"
#include "ZRK_Error.h"
#include "ZRK_NetLink.h"
#include "ZRK_NetMessage.h"
#include "ZRK_NetTransport.h"
#include "config/ZRK_WpqUser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace vandratest;

namespace
{

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A connection that has greeted the server and sent nothing else.
std::unique_ptr<ZRK_NetTransport> Greeted(const char* host, uint16_t port)
{
    auto t = std::make_unique<ZRK_NetTransport>();
    uint32_t err = 0;
    return t->Connect(host, port, 5000, &err) ? std::move(t) : nullptr;
}

// A request of the given name with one text field of bytes bytes and fields
// more empty fields; the reply's name, "<none>" when the server ended the
// connection instead of answering.
std::string Send(ZRK_NetTransport* t, const char* name, size_t bytes, uint32_t fields = 0)
{
    ZRK_NetMessage request, reply;
    request.Init(name);
    request.GetData()->AddField("Padding", std::string(bytes, 'p').c_str(), 0);
    for (uint32_t i = 0; i < fields; ++i)
        request.GetData()->AddField("F", "", 0);
    if (!t->SendMessageA(0, &request) || !t->WaitForMessage(10000, &reply)) return "<none>";
    return reply.GetCommandName();
}

// Sends the data of an upload announced by hand (id 4242, as
// AnnounceUpload): chunks of chunk bytes pauseMs apart, then its end frame
// unless end is false. "status N" with the server's last word, "closed" when
// it ended the connection, "waiting" when neither came within 10 s.
std::string UploadPaced(ZRK_NetTransport* t, size_t chunk, int chunks, uint32_t pauseMs, bool end)
{
    uint32_t err = 0;
    const std::vector<uint8_t> data(chunk, 'd');
    uint64_t sent = 0;
    bool open = true;
    for (int i = 0; i < chunks && open; ++i) {
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        open = t->GetLink()->SendFrame(ZRK_FRAME_FILE_DATA, 4242, data.data(), data.size(), &err) != 0;
        sent += open ? chunk : 0;
    }
    if (open && end) {
        std::vector<uint8_t> last(12, 0);
        for (int i = 0; i < 8; ++i)
            last[4 + i] = uint8_t(sent >> (8 * i));
        open = t->GetLink()->SendFrame(ZRK_FRAME_FILE_END, 4242, last.data(), last.size(), &err) != 0;
    }
    ZRK_NetFrame status;
    if (!t->GetLink()->ReadFrame(10000, &status, &err)) return err == ZRK_ERR_TIMEOUT ? "waiting" : "closed";
    if (status.type != ZRK_FRAME_FILE_STATUS || status.payload.size() < 4) return "no status";
    return "status " + std::to_string(status.payload[0] | status.payload[1] << 8);
}

long RssKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// A server whose store holds one report (of a run of "Cmd"), with a viewer
// (view reports), an importer (add reports) and a user without rights.
class HostileClient : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::string tree = m_server.Base() + "/tree";
        MakeTree(tree, 20);
        ASSERT_TRUE(WriteServerConfig(m_server.Home(), [&](WPQ_Config&, ZRK_ClsConfigUser& user) {
            AddCommand(&user, "Cmd", tree);
            ZRK_WpqUser* added = nullptr;
            user.GetUserList()->AddUser("viewer", "viewer-pw-1", ZRK_PERMISSION_VIEW_REPORTS, &added);
            user.GetUserList()->AddUser("importer", "importer-pw-1", ZRK_PERMISSION_ADD_REPORTS, &added);
            user.GetUserList()->AddUser("importer2", "importer2-pw-1", ZRK_PERMISSION_ADD_REPORTS, &added);
            user.GetUserList()->AddUser("nobits", "nobits-pw-1", 0, &added);
        }));
        ASSERT_TRUE(m_server.StartReady()) << m_server.Output();
        m_admin = LoginClient(m_server.Port());
        ASSERT_TRUE(m_admin);
        uint32_t taskId = 0, status = 0, lastTask = 0, files = 0, errors = 0;
        ASSERT_EQ(m_admin->StartCommand("Cmd", 0, 0, &taskId), 1);
        ASSERT_TRUE(WaitFor(
            [&] {
                return m_admin->GetCommandStatusEx("Cmd", &status, &lastTask, &m_reportId, &files, &errors) == 1 &&
                       !ZRK_ClsTask::IsLive(status) && m_reportId != 0xFFFFFFFF;
            },
            30000));
        char name[260] = "";
        ASSERT_EQ(m_admin->GetReportFileName(m_reportId, name), 1);
        m_report = name;
        m_reports = m_report.substr(0, m_report.rfind('/'));
        m_index = m_reports + "/report_index.qzc";
        m_local = m_server.Base() + "/local";
        ASSERT_EQ(mkdir(m_local.c_str(), 0755), 0);
    }

    VandrasServer m_server;
    std::unique_ptr<ZRK_VandraInterface> m_admin;
    uint32_t m_reportId = 0xFFFFFFFF;
    std::string m_report, m_reports, m_index, m_local;
};

} // namespace

TEST_F(HostileClient, NothingMovesBeforeALogin)
{
    const std::string report = ReadWhole(m_report), index = ReadWhole(m_index);
    const std::string planted = m_local + "/planted.qzr";
    std::ofstream(planted) << "not a report";
    auto client = Greeted("127.0.0.1", m_server.Port());
    ASSERT_TRUE(client);
    uint32_t err = 0;
    for (const std::string& remote : {m_report, m_index}) {
        EXPECT_EQ(client->DownloadFile(remote.c_str(), (m_local + "/got").c_str(), 1, &err, nullptr), 0) << remote;
        EXPECT_EQ(ReadWhole(m_local + "/got"), "<missing>") << remote;
    }
    const std::string planting = m_reports + "/report_000099.qzr", upload = m_reports + "/upload_0123456789abcdef.qzr";
    for (const std::string& remote : {m_report, m_index, planting, upload})
        EXPECT_EQ(client->UploadFile(planted.c_str(), remote.c_str(), 1, &err, nullptr), 0) << remote;
    EXPECT_EQ(ReadWhole(m_report), report);
    EXPECT_EQ(ReadWhole(m_index), index);
    EXPECT_EQ(ReadWhole(planting), "<missing>");
    EXPECT_EQ(ReadWhole(upload), "<missing>");
    EXPECT_EQ(AnnounceUpload(client.get(), upload, 200u << 20), uint32_t(EACCES)) << "nothing is taken in";
    // Told once a minute per address, however many come.
    EXPECT_TRUE(m_server.OutputHas("download refused before a login - 127.0.0.1 (1 in the last minute)"));
    EXPECT_TRUE(m_server.OutputHas("upload refused before a login - 127.0.0.1 (1 in the last minute)"));
}

TEST_F(HostileClient, TransfersFollowTheRightsAndTheNamesTheServerGave)
{
    uint32_t err = 0;
    const std::string got = m_local + "/got.qzr";
    // Viewing reports downloads the stored reports, and nothing else.
    auto viewer = LoginClient(m_server.Port(), "viewer", "viewer-pw-1");
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->GetNetTransport()->DownloadFile(m_report.c_str(), got.c_str(), 1, &err, nullptr), 1);
    EXPECT_EQ(ReadWhole(got), ReadWhole(m_report));
    EXPECT_EQ(viewer->GetNetTransport()->DownloadFile(m_index.c_str(), (m_local + "/i").c_str(), 1, &err, nullptr), 0);
    EXPECT_EQ(viewer->GetNetTransport()->UploadFile(got.c_str(), (m_reports + "/upload_0000000000000001.qzr").c_str(),
                                                    1, &err, nullptr),
              0);
    auto nobits = LoginClient(m_server.Port(), "nobits", "nobits-pw-1");
    ASSERT_TRUE(nobits);
    EXPECT_EQ(nobits->GetNetTransport()->DownloadFile(m_report.c_str(), (m_local + "/n").c_str(), 1, &err, nullptr), 0);

    // Adding reports uploads to a name the server gave this session, once,
    // never over a file and within the quota; the upload is then imported.
    auto importer = LoginClient(m_server.Port(), "importer", "importer-pw-1");
    ASSERT_TRUE(importer);
    ZRK_NetTransport* t = importer->GetNetTransport();
    EXPECT_EQ(t->DownloadFile(m_report.c_str(), (m_local + "/x").c_str(), 1, &err, nullptr), 0);
    char given[260] = "", other[260] = "";
    ASSERT_EQ(importer->GetNextReportFileName(given), 1);
    ASSERT_EQ(viewer->GetNextReportFileName(other), 0) << "the right to add reports gives upload names";
    ASSERT_EQ(m_admin->GetNextReportFileName(other), 1);
    EXPECT_EQ(t->UploadFile(got.c_str(), other, 1, &err, nullptr), 0) << "another session's name";
    EXPECT_EQ(t->UploadFile(got.c_str(), m_report.c_str(), 1, &err, nullptr), 0) << "a stored report";
    EXPECT_EQ(AnnounceUpload(t, given, 5ull << 30), uint32_t(EFBIG)) << "over the quota";
    ASSERT_EQ(importer->GetNextReportFileName(given), 1);
    EXPECT_EQ(t->UploadFile(got.c_str(), given, 1, &err, nullptr), 1) << ZRK_GetErrorDescr(err);
    EXPECT_EQ(t->UploadFile(got.c_str(), given, 1, &err, nullptr), 0) << "a name serves once";
    uint32_t status = 0, imported = 0;
    m_admin->DeleteReport(0, m_reportId); // the same report may then be stored again
    EXPECT_EQ(importer->ImportReport(0, given, &status, &imported), 1) << m_server.Output();
    EXPECT_EQ(ReadWhole(m_report), "<missing>");

    // Every transfer is reported with user, address, file and size.
    const std::string size = std::to_string(ReadWhole(got).size());
    EXPECT_TRUE(m_server.OutputHas("viewer@127.0.0.1 - downloaded " + m_report + " (" + size + " bytes)"))
        << m_server.Output();
    EXPECT_TRUE(m_server.OutputHas("importer@127.0.0.1 - uploaded " + std::string(given) + " (" + size + " bytes)"));
}

TEST_F(HostileClient, AnUploadIsImportedOnlyByTheAccountThatMadeIt)
{
    uint32_t err = 0, status = 0, imported = 0;
    const std::string copy = m_local + "/copy.qzr";
    ASSERT_EQ(m_admin->GetNetTransport()->DownloadFile(m_report.c_str(), copy.c_str(), 1, &err, nullptr), 1);
    auto importer = LoginClient(m_server.Port(), "importer", "importer-pw-1");
    ASSERT_TRUE(importer);
    char name[260] = "";
    ASSERT_EQ(importer->GetNextReportFileName(name), 1);
    ASSERT_EQ(importer->GetNetTransport()->UploadFile(copy.c_str(), name, 1, &err, nullptr), 1);

    // Another account that knows the name, the administrator's among them,
    // imports nothing, and the upload stays.
    auto other = LoginClient(m_server.Port(), "importer2", "importer2-pw-1");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->ImportReport(0, name, &status, &imported), 0);
    EXPECT_NE(std::string(other->GetServerError()).find("is no finished upload of the account importer2"),
              std::string::npos)
        << other->GetServerError();
    EXPECT_EQ(m_admin->ImportReport(0, name, &status, &imported), 0);
    EXPECT_EQ(ReadWhole(name), ReadWhole(copy));

    // The upload is the account's, not its connection's.
    importer.reset();
    auto again = LoginClient(m_server.Port(), "importer", "importer-pw-1");
    ASSERT_TRUE(again);
    m_admin->DeleteReport(0, m_reportId); // the same report may then be stored again
    EXPECT_EQ(again->ImportReport(0, name, &status, &imported), 1) << m_server.Output();
}

TEST_F(HostileClient, MessagesBeforeALoginAreSmall)
{
    const long before = RssKb(m_server.Pid());
    struct Case {
        const char* what;
        size_t bytes;
        uint32_t fields;
        const char* answer;
    } cases[] = {
        {"a small request", 100, 0, "OK"},
        {"64 KiB", 64 << 10, 0, "<none>"},
        {"1,000 fields", 10, 1000, "<none>"},
    };
    for (const Case& c : cases) {
        auto client = Greeted("127.0.0.1", m_server.Port());
        ASSERT_TRUE(client);
        EXPECT_EQ(Send(client.get(), "GetServerInfo", c.bytes, c.fields), c.answer) << c.what;
    }
    // A frame that says it is large ends the connection at its header: the
    // server does not wait for (or keep) what would follow.
    auto client = Greeted("127.0.0.1", m_server.Port());
    ASSERT_TRUE(client);
    const uint8_t header[16] = {'V', 'N', 'D', '1', ZRK_FRAME_REQUEST, ZRK_FRAME_MORE, 0, 0, 1, 0, 0, 0, 0, 0, 16, 0};
    uint32_t err = 0;
    ASSERT_TRUE(client->GetLink()->WriteRaw(header, sizeof header, &err));
    ZRK_NetFrame frame;
    EXPECT_FALSE(client->GetLink()->ReadFrame(5000, &frame, &err));
    EXPECT_NE(err, uint32_t(ZRK_ERR_TIMEOUT)) << "closed, not waiting for 1 MiB";
    // Logged in with the rights to send objects, a message may be as large
    // as they need: it is read and answered (a request that carries no
    // object is refused at that size).
    EXPECT_EQ(Send(m_admin->GetNetTransport(), "GetServerInfo", 4 << 20, 10000), "ERR");
    EXPECT_TRUE(m_server.OutputHas("only a request that carries an object may be that large"));
    EXPECT_LT(RssKb(m_server.Pid()) - before, 64 * 1024) << "kB more after the hostile messages";
}

TEST(HostileCrowd, ConnectionsThatNeverLogInAreCappedAndEndInTime)
{
    VandrasServer server;
    ASSERT_TRUE(WriteServerConfig(server.Home()));
    VandrasServer::Launch launch;
    launch.args = {"-login_timeout", "3"};
    ASSERT_TRUE(server.StartReady(launch)) << server.Output();
    auto start = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<ZRK_NetTransport>> crowd;
    for (int i = 0; i < 16; ++i) {
        crowd.push_back(Greeted("127.0.0.1", server.Port()));
        ASSERT_TRUE(crowd.back()) << i;
    }
    EXPECT_FALSE(Greeted("127.0.0.1", server.Port())) << "one address holds 16 connections not logged in";
    EXPECT_TRUE(server.OutputHas("connection refused: too many connections not logged in - 127.0.0.1"));
    // Another address, and the local socket, are not held back.
    if (auto v6 = Greeted("::1", server.Port())) {
        EXPECT_EQ(Send(v6.get(), "GetServerInfo", 10), "OK");
    }
    auto local = std::make_unique<ZRK_VandraInterface>();
    uint32_t err = 0, status = 0, id = 0, permissions = 0;
    ASSERT_EQ(local->ConnectLocal(server.LocalSocket().c_str(), 5000, &err), 1);
    ASSERT_EQ(local->LoginAsProcessAccount(&status, &id, &permissions), 1);
    EXPECT_EQ(status, 1u);
    // Past the deadline the crowd is gone, the logged-in session stays, and
    // the address may connect again.
    for (auto& one : crowd)
        EXPECT_TRUE(WaitFor([&] { return Send(one.get(), "GetServerInfo", 10) == "<none>"; }, 5000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
    uint32_t count = 0;
    EXPECT_EQ(local->GetCommandCount(&count), 1);
    auto admin = LoginClient(server.Port());
    ASSERT_TRUE(admin) << server.Output();
    EXPECT_TRUE(server.OutputHas("connection closed: no login in time - 127.0.0.1"));
}

TEST(HostileCrowd, ACrowdThatNeverLogsInMakesRoomForTheAdministrator)
{
    VandrasServer server;
    ASSERT_TRUE(WriteServerConfig(server.Home()));
    VandrasServer::Launch launch;
    launch.args = {"-max_connections", "64"}; // 48 on the network, 16 kept for the local socket
    ASSERT_TRUE(server.StartReady(launch)) << server.Output();
    // 16 plain connections from each of 4 addresses, more than the table
    // holds, each made again 50 ms after the server closed it.
    PlainCrowd crowd(server.Port(), {"127.0.0.11", "127.0.0.12", "127.0.0.13", "127.0.0.14"}, 16, 50);
    ASSERT_TRUE(WaitFor(
        [&] {
            return server.OutputHas("connection refused: no free slot") ||
                   server.OutputHas("connection dropped before a login: a newer one took its slot");
        },
        20000))
        << "the table is full\n"
        << server.Output();

    // The administrator logs in again and again meanwhile; what is logged in
    // stays.
    std::vector<std::unique_ptr<ZRK_VandraInterface>> admins;
    for (int i = 0; i < 10; ++i) {
        admins.push_back(LoginClient(server.Port()));
        EXPECT_TRUE(admins.back()) << "login " << i << "\n" << server.Output().substr(0, 4000);
    }
    uint32_t count = 0;
    for (auto& admin : admins)
        EXPECT_TRUE(admin && admin->GetCommandCount(&count) == 1);
    EXPECT_GT(crowd.Closed(), 0u);
    EXPECT_TRUE(server.OutputHas("connection dropped before a login: a newer one took its slot - 127.0.0.1"))
        << server.Output().substr(0, 4000);
}

TEST(HostileUploads, AnUploadThatDoesNotKeepItsPaceEndsAndFreesWhatItHeld)
{
    VandrasServer server;
    ASSERT_TRUE(WriteServerConfig(server.Home(), [&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        ZRK_WpqUser* added = nullptr;
        user.GetUserList()->AddUser("importer", "importer-pw-1", ZRK_PERMISSION_ADD_REPORTS, &added);
    }));
    VandrasServer::Launch launch;
    launch.args = {"-upload_window", "2"}; // at least 64 KiB a second over each 2 s
    ASSERT_TRUE(server.StartReady(launch)) << server.Output();
    struct Case {
        const char* what;
        uint64_t size;
        size_t chunk;
        int chunks;
        uint32_t pauseMs;
        bool end;
        const char* answer;
    } cases[] = {
        {"keeps the pace", 1u << 20, 128 << 10, 8, 250, true, "status 0"},
        {"trickles", 512u << 20, 1, 60, 100, false, "closed"},
        {"sends all its bytes but never its end", 64 << 10, 64 << 10, 1, 0, false, "closed"},
    };
    for (const Case& c : cases) {
        auto importer = LoginClient(server.Port(), "importer", "importer-pw-1");
        ASSERT_TRUE(importer) << c.what;
        char name[260] = "";
        ASSERT_EQ(importer->GetNextReportFileName(name), 1);
        ASSERT_EQ(AnnounceUpload(importer->GetNetTransport(), name, c.size), 0u) << c.what;
        EXPECT_EQ(UploadPaced(importer->GetNetTransport(), c.chunk, c.chunks, c.pauseMs, c.end), c.answer)
            << c.what << "\n"
            << server.Output();
    }
    for (const char* why : {"of 536870912 bytes: it moved less than 64 KiB a second over 2 s; what it announced is "
                            "free again",
                            "65536 of 65536 bytes: its end did not come within 2 s of its last bytes"})
        EXPECT_TRUE(server.OutputHas(why)) << why << "\n" << server.Output();
    // What the two slow ones announced is free again: the account holds
    // only the first one's file of its 1 GiB.
    auto importer = LoginClient(server.Port(), "importer", "importer-pw-1");
    ASSERT_TRUE(importer);
    char name[260] = "";
    ASSERT_EQ(importer->GetNextReportFileName(name), 1);
    EXPECT_EQ(AnnounceUpload(importer->GetNetTransport(), name, (1ull << 30) - (1u << 20)), 0u) << server.Output();
}

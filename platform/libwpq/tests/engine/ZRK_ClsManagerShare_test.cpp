// Classification of share inputs ("//host/share/path") against the
// throwaway Samba server: the same totals and results as the local walk of
// the same tree, exclusions, unreadable folders, links the server follows,
// pause and stop, and the failures a user meets.
#include "EngineTestTree.h"
#include "WPQ_SmbTestServer.h"
#include "ZRK_Error.h"
#include "ZrkTestSupport.h"
#include "net/WPQ_SmbLogins.h"
#include "run/ZRK_ProcessLog.h"

#include <chrono>

namespace
{

// dirs x files files of assorted names and sizes, an empty folder and a
// hidden file, in root.
void MakeTree(const std::string& root, int dirs, int files)
{
    EngineWriteAssortedTree(root, dirs, files);
    std::filesystem::create_directories(root + "/empty");
    // This file is the "+ 1" in the expected totals below: dirs x files plus one, while the empty
    // folder adds a directory but no file.
    EngineWriteFile(root + "/.hidden", 7);
}

// The local and the share runs both take their command from here, so they differ only in input and
// thread count. Users are switched on because the first test reads the owner totals.
ZRK_ClsCommand ShareCommand(const std::string& input, uint32_t threads)
{
    ZRK_ClsCommand command;
    command.SetName("Share Test");
    command.AddInput(0, input.c_str());
    command.SetDirScanThreads(threads);
    command.SetShowUsers(1);
    return command;
}

// The folder of the first file of the first class that has one.
std::string FirstFileDir(ZRK_ClsReport* report)
{
    // Groups nest, so they are walked with an explicit stack instead of recursion. The group
    // pushed last is looked at first, so the file found need not belong to the first group of the
    // report.
    std::vector<ZRK_ClsResultsGroup*> stack;
    for (auto* it = report->GetResultsModule()->GetGroupList()->GetHead(); it; it = it->GetNext())
        stack.push_back(it->GetValue());
    while (!stack.empty()) {
        ZRK_ClsResultsGroup* g = stack.back();
        stack.pop_back();
        for (auto* it = g->GetGroupList()->GetHead(); it; it = it->GetNext())
            stack.push_back(it->GetValue());
        for (auto* it = g->GetClassList()->GetHead(); it; it = it->GetNext()) {
            tagWPQ_FILE_EX* e = nullptr;
            // A class without files has no item 0 and is passed over; if no class holds a file the
            // result is an empty string.
            if (it->GetValue()->GetFilePool()->GetFileItem(0, &e)) return report->GetPathHash()->GetPath(e->dirId);
        }
    }
    return "";
}

// One line per logged operation, as "name description" with a single blank between them. The tests
// search for a path and its message joined that way, so the format must stay.
std::string LogText(ZRK_ClsManager& manager)
{
    std::string text;
    for (auto* it = manager.GetProcessLog()->GetOperationList()->GetHead(); it; it = it->GetNext())
        text += std::string(it->GetValue()->GetName()) + " " + it->GetValue()->GetDescription() + "\n";
    return text;
}

// Without a server m_server stays null and SetUp stores no login. Tree() dereferences the pointer,
// so each test puts WPQ_NEED_SMB_SERVER ahead of its first use.
class ShareClassifyTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_server = WPQ_SmbTestServer::Get();
        if (!m_server) return;
        WPQ_SmbLogins::Instance().Clear();
        WPQ_SmbLogins::Instance().SetConnection(m_server->ShareName().c_str(), m_server->user.c_str(),
                                                m_server->password.c_str());
    }
    void TearDown() override
    {
        // The logins are shared by the whole process. One test stores a wrong password for the
        // second share, which would otherwise still be there for the tests after it.
        WPQ_SmbLogins::Instance().Clear();
        // Owner rights come back first, since rm cannot empty a folder it may not enter or write.
        // m_local is empty when no tree was made, and then there is nothing to remove.
        if (!m_local.empty()) EngineShell("chmod -R u+rwx '" + m_local + "' 2>/dev/null; rm -rf '" + m_local + "'");
    }
    // A tree in the share: its local path, and its network path in *network.
    std::string Tree(int dirs, int files, std::string* network)
    {
        // Only one path is remembered for TearDown, so a second call within a test would leave the
        // first tree behind.
        m_local = m_server->TestFolder(network);
        MakeTree(m_local, dirs, files);
        return m_local;
    }
    const WPQ_SmbTestServer* m_server = nullptr;
    std::string m_local;
};

} // namespace

TEST_F(ShareClassifyTest, ShareGivesTheTotalsAndResultsOfTheLocalWalk)
{
    WPQ_NEED_SMB_SERVER(server);
    std::string network;
    std::string local = Tree(12, 20, &network);

    ZRK_ClsManager onDisk(nullptr, nullptr, nullptr);
    ZRK_ClsCommand localCommand = ShareCommand(local, 4);
    ASSERT_EQ(EngineRun(onDisk, localCommand), 1u);
    for (uint32_t threads : {1u, 4u}) {
        ZRK_ClsManager onShare(nullptr, nullptr, nullptr);
        // The URL spelling walks the same share, named as the system writes it.
        ZRK_ClsCommand shareCommand = ShareCommand(threads == 1 ? "smb:" + network + "/" : network, threads);
        ASSERT_EQ(EngineRun(onShare, shareCommand), 1u) << LogText(onShare);
        EXPECT_EQ(onShare.GetTotalFiles(), onDisk.GetTotalFiles());
        EXPECT_EQ(onShare.GetTotalSpace(), onDisk.GetTotalSpace());
        EXPECT_EQ(onShare.GetTotalDirs(), onDisk.GetTotalDirs());
        // 12 x 20 files and the hidden one make 241.
        EXPECT_EQ(onShare.GetClsReport()->GetTotalFiles(), 12u * 20u + 1u);
        // The dumps can be equal although the roots are spelled differently: their lines give
        // group, class, file count and bytes, not folders.
        EXPECT_EQ(EngineDump(onShare.GetClsReport()), EngineDump(onDisk.GetClsReport()));
        // Directories are named as the input is; owners are not known.
        ZRK_ClsReport* report = onShare.GetClsReport();
        // rfind with position 0 matches only at the start, so this is a prefix test. It also holds
        // for the "smb:" spelling with its closing slash, whose folders must come out in the plain
        // "//" form.
        EXPECT_EQ(FirstFileDir(report).rfind(network + "/", 0), 0u) << FirstFileDir(report);
        ZRK_UserInfo* owner = report->GetUserList()->FindOrAdd("Unknown");
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->GetTotalFiles(), 12u * 20u + 1u);
    }
}

TEST_F(ShareClassifyTest, ExclusionsUnreadableFoldersAndServerLinks)
{
    WPQ_NEED_SMB_SERVER(server);
    std::string network;
    std::string local = Tree(10, 4, &network);
    // A folder the share's account may not read, and a link the server follows
    // back to the tree's root.
    std::filesystem::create_directories(local + "/locked");
    EngineWriteFile(local + "/locked/secret.txt", 100);
    chmod((local + "/locked").c_str(), 0700);
    // The link's target is relative to d2, so ".." is the tree's root. Seen through the server it
    // is an ordinary folder, and a walk that did not recognise the root would go round again.
    ASSERT_EQ(symlink("..", (local + "/d2/up").c_str()), 0);
    uint32_t d1Files = uint32_t(std::stoul(EngineShell("find '" + local + "/d1' -type f | wc -l")));

    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    ZRK_ClsCommand command = ShareCommand(network, 3);
    // One exclusion is a full path in the network spelling, the other a mask over the whole path.
    command.AddExcludeDir((network + "/d1").c_str());
    command.AddExcludeDir("*/s4");
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(EngineRun(manager, command), 22u) << LogText(manager);
    // The time limit catches a walk that keeps circling through the link.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // d1 counts once as a whole, because nothing below an excluded folder is visited; the other is
    // d4/s4.
    EXPECT_EQ(manager.GetExcludedDirs(), 2u);
    uint32_t s4Files = uint32_t(std::stoul(EngineShell("find '" + local + "/d4/s4' -type f | wc -l")));
    // 41 files less those in the two excluded folders. secret.txt is not in the sum because its
    // folder cannot be opened, and the link must not count any file twice.
    EXPECT_EQ(manager.GetTotalFiles(), 10u * 4u + 1u - d1Files - s4Files);
    std::string log = LogText(manager);
    EXPECT_NE(log.find(network + "/locked cannot open directory"), std::string::npos) << log;
    EXPECT_NE(log.find(network + "/d2/up folder reached again"), std::string::npos) << log;
    // Just the locked folder and the repeated one are errors; exclusions are not.
    EXPECT_EQ(manager.GetProcessLog()->GetErrorCount(), 2u) << log;
}

TEST_F(ShareClassifyTest, PauseContinueAndStopDuringAShareWalk)
{
    WPQ_NEED_SMB_SERVER(server);
    std::string network;
    Tree(60, 15, &network);
    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    ZRK_ClsCommand command = ShareCommand(network, 2);
    command.SetFileDelay(100); // pauses every 100 files keep the walk going
    ASSERT_TRUE(manager.Init(&command));
    ASSERT_TRUE(manager.StartProcess());
    ZRK_FileScanner* scanner = manager.GetFileScanner();
    // Pausing before any folder is done would not show that a walk in progress can be halted.
    ASSERT_TRUE(zrktest::WaitFor([&] { return scanner->GetProcessedDirs() > 0; }, 20000)) << "the walk is under way";
    // A paused share walk sends no more requests: its workers stand still.
    ASSERT_TRUE(manager.Pause());
    // The count may be read only once the workers stand still. A folder finished after the reading
    // would raise it, and the later check would pass without Continue having done anything.
    ASSERT_EQ(scanner->WaitPaused(20000), 1);
    const uint32_t frozen = scanner->GetProcessedDirs();
    // A pause does not change the status, so a caller cannot tell it from a running walk by this
    // value.
    EXPECT_EQ(manager.GetProcessStatus(), ZRK_STATUS_RUNNING);
    ASSERT_TRUE(manager.Continue());
    ASSERT_TRUE(zrktest::WaitFor([&] { return scanner->GetProcessedDirs() > frozen; }, 20000)) << "it goes on";
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(manager.StopProcess(1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(manager.GetProcessStatus(), ZRK_STATUS_CANCELED);
    // The full tree has 901 files; a lower total shows that the stop cut the walk short.
    EXPECT_LT(manager.GetTotalFiles(), 60u * 15u + 1u);
}

TEST_F(ShareClassifyTest, UnreachableAndRefusedSharesFailClearly)
{
    WPQ_NEED_SMB_SERVER(server);
    std::string network;
    Tree(1, 1, &network);
    // Drops a port if there is one: "name:1445" becomes "name". Without a colon find gives npos
    // and substr keeps the whole string. The second case then adds its own port, 1.
    std::string host = server->host.substr(0, server->host.find(':'));
    // The wrong password is stored for the second share only. The missing folder lies on the first
    // share, whose login from SetUp still works, so that case gets past the login and fails on the
    // path.
    WPQ_SmbLogins::Instance().SetConnection(("//" + server->host + "/" + server->share2).c_str(), server->user.c_str(),
                                            "wrong");
    struct Case {
        std::string input;
        const char* text;
    } cases[] = {
        {"//" + server->host + "/" + server->share2, "Unknown user name or bad password"},
        {"//" + host + ":1/" + server->share, "Connection refused"},
        {network + "/missing", "No such file or directory"},
    };
    for (const Case& c : cases) {
        ZRK_ClsManager manager(nullptr, nullptr, nullptr);
        ZRK_ClsCommand command = ShareCommand(c.input, 2);
        EXPECT_EQ(EngineRun(manager, command), 24u) << c.input; // aborted: no input could be read
        std::string log = LogText(manager);
        EXPECT_NE(log.find(c.input + " cannot access input"), std::string::npos) << log;
        char text[260];
        // The command has a single input, so scan task 0 holds the error that ended the run.
        ZRK_GetErrorDescr(manager.GetFileScanner()->GetScanTask(0)->GetErrorCode(), text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.input;
    }
}

TEST_F(ShareClassifyTest, FileActionsOnSharesAreRefusedBeforeTheWalk)
{
    WPQ_NEED_SMB_SERVER(server);
    std::string network;
    Tree(1, 2, &network);
    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    ZRK_ClsCommand command = ShareCommand(network, 1);
    command.SetProcessMode(ZRK_PROCESS_COPY);
    command.SetActionValue(EngineTempDir().c_str());
    // Init itself refuses, so the run is never started. The destination is a local folder, which
    // leaves the share input as the reason.
    EXPECT_EQ(manager.Init(&command), 0);
}

TEST_F(ShareClassifyTest, AFileOfAShareIsOneInput)
{
    WPQ_NEED_SMB_SERVER(server);
    std::string network;
    Tree(1, 3, &network);
    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    // The name and the 17 bytes expected below come from EngineWriteAssortedTree; a change to its
    // naming or sizes must be followed here.
    ZRK_ClsCommand command = ShareCommand(network + "/d0/s0/f1.jpg", 1);
    ASSERT_EQ(EngineRun(manager, command), 1u) << LogText(manager);
    EXPECT_EQ(manager.GetTotalFiles(), 1u);
    EXPECT_EQ(manager.GetTotalSpace(), 17u);
    // For a single file the report holds its parent folder, still in the network spelling.
    EXPECT_EQ(FirstFileDir(manager.GetClsReport()), network + "/d0/s0");
}

// The action stage after a real classification run: the engine classifies a
// scratch tree, then the report's action runs on what it found.
#include "EngineTestTree.h"
#include "FileActionTestKit.h"
#include "ZRK_Error.h"
#include "ZRK_ProcessStatus.h"
#include "actions/ZRK_ClsProc.h"
#include "run/ZRK_ProcessLog.h"

#include <chrono>
#include <cstring>

using namespace FileActionTestKit;

namespace
{

// Files of a few kinds with hostile names; returns their paths and contents.
std::map<std::string, std::string> MakeInputs(const std::string& in)
{
    std::map<std::string, std::string> files;
    const char* names[] = {"report.pdf", "photo one.jpg", "notes $(id).txt", "song \"q\".mp3", "data.tar.gz"};
    for (int d = 0; d < 2; ++d) {
        std::string dir = in + "/dir" + std::to_string(d);
        mkdir(dir.c_str(), 0755);
        for (const char* name : names) {
            std::string path = dir + "/" + name;
            std::string content = path + " content";
            WPQ_TestWriteFile(path, content);
            files[path] = content;
        }
    }
    return files;
}

// Every regular file below dir, by content.
void Contents(const std::string& dir, std::multiset<std::string>* out)
{
    for (const std::string& name : List(dir)) {
        std::string path = dir + "/" + name;
        struct stat st = Lstat(path);
        if (S_ISDIR(st.st_mode))
            Contents(path, out);
        else if (S_ISREG(st.st_mode))
            out->insert(WPQ_TestReadFile(path));
    }
}

// A scratch folder with the inputs in root/in, and a command over them.
struct ActionFixture {
    std::string root = WPQ_TestScratchDir();
    std::string in = root + "/in", out = root + "/out";
    std::map<std::string, std::string> files;
    ZRK_ClsCommand command;
    explicit ActionFixture(const char* name)
    {
        mkdir(in.c_str(), 0755);
        files = MakeInputs(in);
        command.SetName(name);
        command.AddInput(0, in.c_str());
        command.SetDirScanThreads(2);
    }
};

} // namespace

TEST(WPQ_RunAction, ClassifiedRunMovesIntoClassHierarchy)
{
    ActionFixture f("Action Test");
    const std::string &in = f.in, &out = f.out;
    std::map<std::string, std::string>& files = f.files;
    ZRK_ClsCommand& command = f.command;
    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    ASSERT_EQ(EngineRun(manager, command), 1u);
    ZRK_ClsReport* report = manager.GetClsReport();
    ASSERT_EQ(report->GetTotalFiles(), files.size());

    // A file changed after the scan is refused by the move; the rest go.
    const std::string changed = in + "/dir1/report.pdf";
    WPQ_TestWriteFile(changed, "changed after the scan");
    command.SetProcessMode(ZRK_PROCESS_MOVE);
    command.SetActionValue(out.c_str());
    ZRK_ProcessLog log(100);
    uint32_t err = 0;
    ASSERT_EQ(ZRK_ClsProc::RunReportAction(nullptr, nullptr, &command, report, &log, nullptr, &err), 1) << err;
    EXPECT_EQ(log.GetErrorCount(), 1u);
    EXPECT_EQ(WPQ_TestReadFile(changed), "changed after the scan");

    std::multiset<std::string> moved, expect;
    Contents(out, &moved);
    for (auto& [path, content] : files)
        if (path != changed) expect.insert(content);
    EXPECT_EQ(moved, expect);
    for (auto& [path, content] : files)
        EXPECT_EQ(Exists(path), path == changed) << path;
    // Every moved file sits in a class folder below a group folder.
    for (const std::string& group : List(out)) {
        EXPECT_TRUE(S_ISDIR(Lstat(out + "/" + group).st_mode));
        for (const std::string& cls : List(out + "/" + group))
            EXPECT_TRUE(S_ISDIR(Lstat(out + "/" + group + "/" + cls).st_mode));
    }
}

// A command that organises files acts within the manager's own run: the run
// ends only once the copies are made, and an action that cannot start fails it.
TEST(WPQ_RunAction, ManagerRunCopiesAndFailsWithItsAction)
{
    ActionFixture f("Copy Run");
    const std::string &root = f.root, &out = f.out;
    std::map<std::string, std::string>& files = f.files;
    ZRK_ClsCommand& command = f.command;
    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    command.SetProcessMode(ZRK_PROCESS_COPY);
    command.SetActionValue(out.c_str());
    ASSERT_EQ(EngineRun(manager, command), 1u) << manager.GetStatusString();
    EXPECT_EQ(manager.GetDoneFiles(), files.size());
    EXPECT_EQ(manager.GetErrorFiles(), 0u);
    std::multiset<std::string> copied, expect;
    Contents(out, &copied);
    for (auto& [path, content] : files) {
        expect.insert(content);
        EXPECT_TRUE(Exists(path)) << path;
    }
    EXPECT_EQ(copied, expect);

    // The destination is a plain file: no copy can be made.
    const std::string blocked = root + "/blocked";
    WPQ_TestWriteFile(blocked, "not a folder");
    command.SetActionValue(blocked.c_str());
    EXPECT_NE(EngineRun(manager, command), 1u);
    EXPECT_EQ(manager.GetDoneFiles(), 0u);
    EXPECT_EQ(WPQ_TestReadFile(blocked), "not a folder");
}

namespace
{

// Between the scan and the action, a folder of the input is swapped for a
// link to a folder outside it that holds files of the same names, sizes and
// times (what an attacker who owns the input tree can arrange).
struct SwapFixture {
    std::string in, moved, secret;
    static void Swap(void* data)
    {
        auto* f = static_cast<SwapFixture*>(data);
        ASSERT_EQ(rename((f->in + "/dir0").c_str(), f->moved.c_str()), 0);
        ASSERT_EQ(symlink(f->secret.c_str(), (f->in + "/dir0").c_str()), 0);
    }
};

// Every regular file below dir, read without following links.
std::string AllContents(const std::string& dir)
{
    std::multiset<std::string> contents;
    Contents(dir, &contents);
    std::string all;
    for (const std::string& c : contents)
        all += c + "\n";
    return all;
}

} // namespace

TEST(WPQ_RunAction, FolderSwappedForALinkAfterTheScanIsNeverFollowed)
{
    const uint32_t modes[] = {ZRK_PROCESS_COPY, ZRK_PROCESS_ZIP_COPY, ZRK_PROCESS_MOVE, ZRK_PROCESS_LINK,
                              ZRK_PROCESS_DELETE};
    for (uint32_t mode : modes) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        ActionFixture f("Swap");
        SwapFixture swap{f.in, f.root + "/moved-dir0", f.root + "/secret"};
        mkdir(swap.secret.c_str(), 0755);
        uint32_t twins = 0;
        for (auto& [path, content] : f.files) {
            if (path.find("/dir0/") == std::string::npos) continue;
            std::string twin = swap.secret + path.substr(path.rfind('/'));
            WPQ_TestWriteFile(twin, std::string(content.size(), 'S'));
            struct stat st = Lstat(path);
            struct timespec times[2] = {st.st_atim, st.st_mtim};
            ASSERT_EQ(utimensat(AT_FDCWD, twin.c_str(), times, 0), 0);
            ++twins;
        }
        const std::string secrets = AllContents(swap.secret);
        mkdir(f.out.c_str(), 0755);
        f.command.SetProcessMode(mode);
        f.command.SetActionValue(mode == ZRK_PROCESS_ZIP_COPY ? (f.out + "/all.zip").c_str() : f.out.c_str());
        ZRK_ClsManager manager(nullptr, nullptr, nullptr);
        manager.SetBeforeActionHook(&SwapFixture::Swap, &swap);
        EXPECT_EQ(EngineRun(manager, f.command), uint32_t(ZRK_STATUS_COMPLETED_WITH_ERRORS))
            << manager.GetStatusString();

        // The files behind the link are untouched and none of them reached the output.
        EXPECT_EQ(AllContents(swap.secret), secrets);
        EXPECT_EQ(AllContents(f.out).find("SSSS"), std::string::npos) << AllContents(f.out);
        if (mode == ZRK_PROCESS_ZIP_COPY) {
            std::string listed = EngineShell("unzip -p '" + f.out + "/all.zip'");
            EXPECT_FALSE(listed.empty());
            EXPECT_EQ(listed.find("SSSS"), std::string::npos) << listed;
        }
        if (mode == ZRK_PROCESS_LINK) {
            std::string targets = EngineShell("find '" + f.out + "' -type l -exec readlink -f {} \\;");
            EXPECT_FALSE(targets.empty());
            EXPECT_EQ(targets.find(swap.secret), std::string::npos) << targets;
        }
        // Each file of the swapped folder is refused by name, and the rest were done.
        uint32_t unsafe = 0;
        for (auto* op = manager.GetProcessLog()->GetOperationList()->GetHead(); op; op = op->GetNext())
            unsafe += strcmp(op->GetValue()->GetDescription(), "Unsafe path") == 0 &&
                      strstr(op->GetValue()->GetName(), "/dir0/") != nullptr;
        EXPECT_EQ(unsafe, twins);
        EXPECT_EQ(manager.GetDoneFiles(), f.files.size() - twins);
    }
}

// While the action runs, the status line shows the action's files, bytes and
// rate, not the walk's totals, and a pause is refused; the slow performance
// mode pauses per 100 files and per 10 folders, never per file.
TEST(WPQ_RunAction, ActionShowsItsProgressAndPacesByHundredsOfFiles)
{
    std::string root = WPQ_TestScratchDir();
    std::string in = root + "/in", out = root + "/out";
    const uint32_t folders = 60, perFolder = 10;
    for (uint32_t d = 0; d < folders; ++d)
        for (uint32_t f = 0; f < perFolder; ++f)
            EngineWriteFile(in + "/d" + std::to_string(d) + "/f" + std::to_string(f) + ".txt", 10);
    ZRK_ClsCommand command;
    command.SetName("Paced Copy");
    command.AddInput(0, in.c_str());
    command.SetProcessMode(ZRK_PROCESS_COPY);
    command.SetActionValue(out.c_str());
    command.SetStreamCount(1);
    command.SetPerfMode(2); // 50 ms per 100 files, 20 ms per 10 folders
    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(manager.Init(&command) && manager.StartProcess());
    std::string during;
    // The status line as a console shows it, every few ms: once the walk is
    // over it must follow the action.
    std::string last;
    while (manager.GetProcessStatus() == ZRK_STATUS_RUNNING) {
        manager.UpdateStatusString();
        last = manager.GetStatusString();
        if (during.empty() && last.rfind("COPY: ", 0) == 0 && last.find(" 0 of ") == std::string::npos) {
            during = last;
            // The action cannot pause: a pause request is refused, never
            // answered with a success that does nothing.
            EXPECT_EQ(manager.Pause(), 0);
        }
        usleep(2000);
    }
    manager.StopProcess(0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(manager.GetProcessStatus(), uint32_t(ZRK_STATUS_COMPLETED)) << manager.GetStatusString();
    EXPECT_EQ(manager.GetDoneFiles(), folders * perFolder);
    EXPECT_EQ(during.rfind("COPY: ", 0), 0u) << last;
    EXPECT_NE(during.find(" of 600 Files, "), std::string::npos) << during;
    EXPECT_NE(during.find(" Files/sec"), std::string::npos) << during;
    // The walk and the action each pause 6 x 50 ms and 6 x 20 ms here; a
    // delay per file would take 600 x 70 ms.
    EXPECT_LT(seconds, 10.0);
}

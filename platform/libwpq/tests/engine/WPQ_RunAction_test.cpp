// The action stage after a real classification run: the engine classifies a
// scratch tree, then the report's action runs on what it found.
#include "EngineTestTree.h"
#include "FileActionTestKit.h"
#include "actions/ZRK_ClsProc.h"
#include "ZRK_Error.h"
#include "run/ZRK_ProcessLog.h"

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

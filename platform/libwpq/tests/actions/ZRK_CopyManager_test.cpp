/*
 * Tests copying, moving, compressing and deleting of plain folder and file inputs, and the worker
 * summary and data buffer beneath them. A command names the inputs and options, Init hands it to a
 * manager, and StartProcess lets the manager walk the folders and process what it finds. Counters,
 * removed paths and the log are then compared with the known tree. Scanner settings have to be
 * made between Init and the start. Both managers are also driven through their common base, since
 * they share the status table and the way a stop ends a run.
 */
#include "FileActionTestKit.h"
#include "ZRK_Error.h"
#include "actions/ZRK_CopyBuffer.h"
#include "actions/ZRK_CopyManager.h"
#include "actions/ZRK_DelManager.h"
#include "actions/ZRK_FileProcWorker.h"
#include "actions/ZRK_FileProcessor.h"
#include "scan/ZRK_FileScanner.h"

#include <atomic>
#include <cstdio>
#include <sys/wait.h>

using namespace FileActionTestKit;

namespace
{

// in/ with a sub-folder, hostile names and a link; plus a single file.
struct Inputs {
    // The victim lies outside the input folder and is reached only through a link inside it, so
    // any change to it means that the link was followed.
    std::string root, in, single, victim;
    uint64_t bytes = 0;
    // The regular files of the inputs (the link is none).
    std::set<std::string> Files() const
    {
        // These names repeat the ones MakeInputs writes, so the two lists have to be changed
        // together.
        return {in + "/a.txt", in + "/sub/$(touch pwned) \"q\".txt", in + "/sub/new\nline", single};
    }
};

void MakeInputs(Inputs& t, const std::string& root)
{
    t.root = root;
    t.in = root + "/in";
    t.single = root + "/single.txt";
    t.victim = root + "/victim.txt";
    ASSERT_EQ(mkdir(t.in.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((t.in + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((t.in + "/sub/empty").c_str(), 0755), 0);
    const std::pair<std::string, std::string> files[] = {
        {t.in + "/a.txt", "alpha"},
        {t.in + "/sub/$(touch pwned) \"q\".txt", "quoted"},
        {t.in + "/sub/new\nline", "newline"},
        {t.single, "single"},
    };
    for (auto& [path, content] : files) {
        WPQ_TestWriteFile(path, content);
        // Adds up to 5 + 6 + 7 + 6 = 24 bytes, the figure the progress text has to show. The
        // victim is written later and not counted.
        t.bytes += content.size();
    }
    WPQ_TestWriteFile(t.victim, "precious");
    ASSERT_EQ(symlink(t.victim.c_str(), (t.in + "/sub/link").c_str()), 0);
}

// Returns 1 only for a completed run, so a refused start and any other final status look the same
// to the caller. A run that logged the link as an error still counts as completed here.
template <class Manager> int RunToEnd(Manager& m)
{
    if (!m.StartProcess()) return 0;
    while (m.Wait(100) != ZRK_WAIT_OK) {
    }
    return m.GetProcessStatus() == ZRK_STATUS_COMPLETED ? 1 : 0;
}

// The output is drained before pclose so that the child cannot block on a full pipe. A status of 0
// means a normal exit with code 0.
std::string Shell(const std::string& command, int* status)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    *status = p ? pclose(p) : -1;
    return out;
}

} // namespace

// Copy, move and their compressed forms of a folder and a file input.
TEST(ZRK_CopyManager, CopiesMovesAndCompresses)
{
    struct Case {
        const char* label;
        int move, compressed;
    } cases[] = {{"copy", 0, 0}, {"move", 1, 0}, {"zip-copy", 0, 1}, {"zip-move", 1, 1}};
    const std::string base = WPQ_TestScratchDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Inputs t;
        std::string root = base + "/" + c.label;
        ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
        MakeInputs(t, root);
        ZRK_CopyCommand command;
        command.AddInputDir(t.in.c_str());
        command.GetInputs()->AddItemToTail(1u, t.single.c_str());
        // Neither "out" nor "deeper" exists yet, so the run has to create both levels.
        command.SetDestDir((root + "/out/deeper").c_str());
        command.SetMove(c.move);
        command.SetCompressedCopy(c.compressed);
        command.SetShowProgress(1);
        command.SetOverwriteMode(2);
        ZRK_CopyManager manager(nullptr, nullptr, nullptr);
        ASSERT_EQ(manager.Init(&command, nullptr), 1);
        ASSERT_EQ(RunToEnd(manager), 1) << manager.GetStatusString();
        EXPECT_EQ(manager.IsProgressReported(), 1);
        // Three regular files in the folder and the single file make four. The link is left out of
        // the total and appears only among the errors.
        EXPECT_EQ(manager.GetTotalFiles(), 4u);
        EXPECT_EQ(manager.GetTotalSpace(), t.bytes);
        EXPECT_EQ(manager.GetCopyFiles(), 4u);
        EXPECT_EQ(manager.GetCopySpace(), t.bytes);
        EXPECT_EQ(manager.GetProgress(), 100u);
        // The link is not followed, copied or moved: one logged error.
        EXPECT_EQ(manager.GetErrorFiles(), 1u);
        EXPECT_EQ(manager.GetProcessLog()->GetErrorCount(), 1u);
        EXPECT_EQ(WPQ_TestReadFile(t.victim), "precious");
        const std::string out = root + "/out/deeper";
        if (c.compressed) {
            std::set<std::string> names = List(out);
            // The manager picks the archive's name itself, so the test takes it from the folder,
            // which must hold nothing else.
            ASSERT_EQ(names.size(), 1u);
            int status = 0;
            std::string text = Shell("unzip -t '" + out + "/" + *names.begin() + "' 2>&1", &status);
            EXPECT_EQ(status, 0) << text;
            // Entry names start with the input folder's own name, as the paths of a plain copy do.
            EXPECT_NE(text.find("in/sub/$(touch pwned) \"q\".txt"), std::string::npos) << text;
            EXPECT_NE(text.find("single.txt"), std::string::npos);
        } else {
            EXPECT_EQ(WPQ_TestReadFile(out + "/in/a.txt"), "alpha");
            EXPECT_EQ(WPQ_TestReadFile(out + "/in/sub/$(touch pwned) \"q\".txt"), "quoted");
            EXPECT_EQ(WPQ_TestReadFile(out + "/in/sub/new\nline"), "newline");
            EXPECT_EQ(WPQ_TestReadFile(out + "/single.txt"), "single");
            EXPECT_FALSE(Exists(out + "/in/sub/link"));
        }
        EXPECT_EQ(Exists(t.in + "/a.txt"), !c.move);
        EXPECT_EQ(Exists(t.single), !c.move);
        // The path is relative on purpose: a shell that expanded the hostile name would run touch
        // in the current directory, which it inherits from the test.
        EXPECT_FALSE(Exists("pwned"));
        // What left its place, as a view of the inputs takes it out.
        const std::set<std::string> removed(manager.GetRemovedPaths().begin(), manager.GetRemovedPaths().end());
        if (c.move)
            EXPECT_EQ(removed, t.Files());
        else
            EXPECT_TRUE(removed.empty());

        char text[260];
        ASSERT_EQ(manager.BuildProgressString(text, sizeof text), 1);
        EXPECT_EQ(std::string(text), std::string(c.move ? "Moved" : "Copied") + ": 4 Files, 24 Bytes");
    }
}

TEST(ZRK_CopyManager, StatusTableAndTexts)
{
    const char* labels[] = {"Total Dirs", "Total Files", "Total Space", "Process Time", "Performance", "Errors"};
    const char* icons[] = {"folder_16px.png", "file_attr_16px.png",   "hard_disk_16px.png",
                           "time_16px.png",   "performance_16px.png", "file_action_16px.png"};
    ZRK_CopyManager copy(nullptr, nullptr, nullptr);
    ZRK_DelManager del(nullptr, nullptr, nullptr);
    // Going through the base class shows that callers can fill the table without knowing which
    // manager they hold.
    WPQ_ProcManager* managers[] = {&copy, &del};
    for (WPQ_ProcManager* m : managers) {
        char name[260], value[260];
        EXPECT_EQ(m->GetStatusCount(), 6u);
        for (uint32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(m->GetStatusInfo(i, name, value), 1);
            EXPECT_STREQ(name, labels[i]);
            EXPECT_STREQ(value, "0");
            EXPECT_STREQ(m->GetStatusIcon(i), icons[i]);
        }
        // Six rows have the indexes 0 to 5, so 6 is the first one refused; the buffers still get
        // "NA".
        EXPECT_EQ(m->GetStatusInfo(6, name, value), 0);
        EXPECT_STREQ(name, "NA");
        EXPECT_STREQ(value, "NA");
        EXPECT_EQ(m->GetStatusValue(6, value), 0);
        EXPECT_STREQ(value, "NA");
        EXPECT_STREQ(m->GetStatusIcon(6), "ask_16px.png");
    }
    char value[260];
    // Row 4 carries its unit in the live value: a copy is measured in megabytes and a delete in
    // files. Without a run both rates are zero.
    copy.GetStatusValue(4, value);
    EXPECT_STREQ(value, "0.00 MB/Sec");
    del.GetStatusValue(4, value);
    EXPECT_STREQ(value, "0 Files/Sec");
    EXPECT_EQ(del.IsProgressReported(), 0);

    // One file: singular word.
    del.AddCounters(1, 1, 1536);
    char text[260];
    del.BuildProgressString(text, sizeof text);
    EXPECT_STREQ(text, "Deleted: 1 File, 1.50 KB");
    del.UpdateStatusString();
    EXPECT_STREQ(del.GetStatusString(), "Total: 1.50 KB, Files: 1, Perf: 0.00 MB/sec");
    copy.UpdateStatusString();
    EXPECT_STREQ(copy.GetStatusString(), "Total: 0 Bytes, Files: 0, Perf: 0 Files/Sec, 0.00 MB/sec");

    EXPECT_EQ(ZRK_CopyManager::IsDiskRoot("/"), 1);
    // On Linux "/proc" is a mount point of its own, so being a root is not limited to "/". The
    // check needs it to be mounted.
    EXPECT_EQ(ZRK_CopyManager::IsDiskRoot("/proc"), 1);
    EXPECT_EQ(ZRK_CopyManager::IsDiskRoot(WPQ_TestScratchDir().c_str()), 0);
    // A path that does not exist gives a plain 0, the same as an ordinary folder.
    EXPECT_EQ(ZRK_CopyManager::IsDiskRoot("/no/such/folder"), 0);
}

// A stopped copy or delete ends canceled with its last progress line as its
// text, never a final verdict. One worker and the file delay (after every
// 100 files, cut short by the stop) keep the runs going until the stop comes.
TEST(ZRK_DelManager, StoppedCopyAndDeleteKeepTheirLastProgressLine)
{
    const std::string root = WPQ_TestScratchDir();
    const std::string in = root + "/in";
    ASSERT_EQ(mkdir(in.c_str(), 0755), 0);
    for (int i = 0; i < 300; ++i)
        WPQ_TestWriteFile(in + "/f" + std::to_string(i), "data");
    ZRK_CopyCommand copyCommand;
    copyCommand.AddInputDir(in.c_str());
    copyCommand.SetDestDir((root + "/out").c_str());
    // With a single worker the delay falls after file 100 of 300, so two thirds of the work are
    // still open when the stop arrives.
    copyCommand.SetFileDelay(1000);
    copyCommand.SetStreamCount(1);
    ZRK_CopyManager copy(nullptr, nullptr, nullptr);
    ASSERT_EQ(copy.Init(&copyCommand, nullptr), 1);
    ZRK_DelCommand delCommand;
    delCommand.AddInputDir(in.c_str());
    delCommand.SetFileDelay(1000);
    delCommand.SetStreamCount(1);
    ZRK_DelManager del(nullptr, nullptr, nullptr);
    ASSERT_EQ(del.Init(&delCommand, nullptr), 1);
    // The copy goes first because both runs use the same source folder, and the delete takes files
    // out of it.
    WPQ_ProcManager* managers[] = {&copy, &del};
    for (WPQ_ProcManager* m : managers) {
        ASSERT_EQ(m->StartProcess(), 1);
        ASSERT_EQ(m->Pause(), 1);
        // The stop comes while the run is paused, so it also has to release a worker that is being
        // held.
        ASSERT_EQ(m->StopProcess(1), 1);
        EXPECT_EQ(m->GetProcessStatus(), ZRK_STATUS_IDLE);
        EXPECT_EQ(std::string(m->GetStatusString()).rfind("Total: ", 0), 0u) << m->GetStatusString();
    }
    // At most 100 of the 300 files can go before the delay, which leaves at least 200.
    EXPECT_GE(List(in).size(), 200u) << "the delete stopped within its first 100 files";
}

TEST(ZRK_DelManager, DeletesFilesAndEmptyFolders)
{
    Inputs t;
    MakeInputs(t, WPQ_TestScratchDir());
    ZRK_DelCommand command;
    command.AddInputDir(t.in.c_str());
    command.GetInputs()->AddItemToTail(1u, t.single.c_str());
    command.SetDeleteEmptyDirs(1);
    ZRK_DelManager manager(nullptr, nullptr, nullptr);
    ASSERT_EQ(manager.Init(&command, nullptr), 1);
    ASSERT_EQ(RunToEnd(manager), 1);
    EXPECT_EQ(manager.GetDeletedFiles(), 4u);
    // Deleting the link itself would be harmless to its target, yet the manager leaves it in place
    // and counts one error.
    EXPECT_EQ(manager.GetErrorFiles(), 1u) << "the link is logged, not followed";
    EXPECT_EQ(WPQ_TestReadFile(t.victim), "precious");
    EXPECT_FALSE(Exists(t.single));
    EXPECT_FALSE(Exists(t.in + "/a.txt"));
    EXPECT_FALSE(Exists(t.in + "/sub/empty"));
    EXPECT_TRUE(Exists(t.in + "/sub/link")) << "a folder that still holds something stays";
    EXPECT_EQ(manager.GetProgress(), 100u);
    std::set<std::string> gone = t.Files();
    // Only "empty" joins the four files. "sub" still holds the link and "in" still holds "sub", so
    // neither of them is empty at the end.
    gone.insert(t.in + "/sub/empty");
    EXPECT_EQ(std::set<std::string>(manager.GetRemovedPaths().begin(), manager.GetRemovedPaths().end()), gone)
        << "the files and the folder that went, not the folders that stay";
}

// As an account without rights, nothing is deleted and every file is an error.
TEST(ZRK_DelManager, UnprivilegedDeleteReportsEachFile)
{
    Inputs t;
    MakeInputs(t, WPQ_TestScratchDir());
    // The child needs to enter the tree as another user. Without this it might fail to read the
    // folder instead of failing to delete the files.
    ASSERT_EQ(chmod(t.root.c_str(), 0755), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group has to change first, since the process loses the right to change it once the
        // user is no longer root. A test that is not run with that right ends with code 10.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        // The manager ends (and joins its thread) before the child exits.
        int code = [&] {
            ZRK_DelCommand command;
            command.AddInputDir(t.in.c_str());
            ZRK_DelManager manager(nullptr, nullptr, nullptr);
            if (!manager.Init(&command, nullptr) || !manager.StartProcess()) return 11;
            while (manager.Wait(100) != ZRK_WAIT_OK) {
            }
            // The single file is no input here, so the four errors are the three regular files and
            // the link. The run still counts as completed.
            return manager.GetProcessStatus() == ZRK_STATUS_COMPLETED && manager.GetDeletedFiles() == 0 &&
                           manager.GetErrorFiles() == 4 && manager.GetRemovedPaths().empty()
                       ? 0
                       : 12;
        }();
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // program, so nothing is reported twice.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The printed value is the raw wait status: an exit code of 12 shows as 12 * 256 = 3072.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(Exists(t.in + "/a.txt"));
    EXPECT_TRUE(Exists(t.in + "/sub/new\nline"));
}

// The managers walk their folder inputs with their own file scanner: the
// thread count, the folders left out and the task callback set on it before
// the start hold for the run, and the run takes every name there is (hidden
// names, each name of a hard-linked file), whatever order the scanner's
// threads find them in.
TEST(ZRK_DelManager, TheFileScannerWalksTheFolderInputs)
{
    const std::string base = WPQ_TestScratchDir();
    // Builds 12 * 3 = 36 files, a hidden one and a file with two names, 39 names in all. The
    // content of "skip" is not added to the set, because the run must not touch it.
    auto makeTree = [](const std::string& in, std::set<std::string>* names) {
        ASSERT_EQ(mkdir(in.c_str(), 0755), 0);
        for (int d = 0; d < 12; ++d) {
            const std::string dir = in + "/d" + std::to_string(d);
            ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
            for (int f = 0; f < 3; ++f) {
                WPQ_TestWriteFile(dir + "/f" + std::to_string(f), "x");
                names->insert("d" + std::to_string(d) + "/f" + std::to_string(f));
            }
        }
        WPQ_TestWriteFile(in + "/.hidden", "h");
        names->insert(".hidden");
        WPQ_TestWriteFile(in + "/linked", "l");
        // Both names share one inode, so a walk that dropped repeated inodes would find 38 names
        // and fail the count.
        ASSERT_EQ(link((in + "/linked").c_str(), (in + "/d0/second name").c_str()), 0);
        names->insert("linked");
        names->insert("d0/second name");
        ASSERT_EQ(mkdir((in + "/skip").c_str(), 0755), 0);
        WPQ_TestWriteFile(in + "/skip/kept", "k");
    };
    struct Calls {
        // The counters are atomic because the scanner may call back from its own threads.
        std::atomic<int> started{0}, ended{0};
        // The function is static so that it can serve as a plain function pointer; the object
        // comes back through the data pointer. Any kind other than a start counts as an end, so an
        // unexpected third kind would spoil that count.
        static int Count(ZRK_FileScanTask*, uint32_t kind, void* data)
        {
            auto* self = static_cast<Calls*>(data);
            (kind == ZRK_SCAN_TASK_STARTED ? self->started : self->ended).fetch_add(1);
            return 1;
        }
    };
    // Sets the scanner up, runs the manager to its end and checks the walk
    // was the scanner's: its thread count and one input started and ended.
    auto walkWith = [](auto& manager, const std::string& in) {
        ZRK_FileScanner* scanner = manager.GetFileScanner();
        // The scanner gets a pointer to this local, so the run has to be over before the lambda
        // returns; RunToEnd waits for that.
        Calls calls;
        // The settings follow Init and precede the start, and the worker count read after the run
        // shows that they were kept.
        scanner->SetDirScanThreads(3);
        ASSERT_TRUE(scanner->AddExcludeDir((in + "/skip").c_str()));
        scanner->SetTaskCallback(&Calls::Count, &calls);
        ASSERT_EQ(RunToEnd(manager), 1) << manager.GetStatusString();
        EXPECT_EQ(scanner->GetWorkerCount(), 3u);
        EXPECT_EQ(calls.started.load(), 1);
        EXPECT_EQ(calls.ended.load(), 1);
    };

    std::set<std::string> names;
    const std::string from = base + "/from";
    makeTree(from, &names);
    ZRK_CopyCommand copyCommand;
    copyCommand.AddInputDir(from.c_str());
    copyCommand.SetDestDir((base + "/out").c_str());
    ZRK_CopyManager copy(nullptr, nullptr, nullptr);
    ASSERT_EQ(copy.Init(&copyCommand, nullptr), 1);
    walkWith(copy, from);
    EXPECT_EQ(copy.GetTotalFiles(), names.size());
    EXPECT_EQ(copy.GetCopyFiles(), names.size());
    EXPECT_EQ(copy.GetTotalDirs(), 13u) << "the input and its twelve folders; the one left out is not read";
    for (const std::string& name : names)
        EXPECT_TRUE(Exists(base + "/out/from/" + name)) << name;
    EXPECT_FALSE(Exists(base + "/out/from/skip"));

    names.clear();
    const std::string gone = base + "/gone";
    makeTree(gone, &names);
    ZRK_DelCommand delCommand;
    delCommand.AddInputDir(gone.c_str());
    // With this set the twelve folders go once their files are gone, while the input stays because
    // it still holds "skip".
    delCommand.SetDeleteEmptyDirs(1);
    ZRK_DelManager del(nullptr, nullptr, nullptr);
    ASSERT_EQ(del.Init(&delCommand, nullptr), 1);
    walkWith(del, gone);
    EXPECT_EQ(del.GetDeletedFiles(), names.size());
    EXPECT_EQ(del.GetErrorFiles(), 0u);
    EXPECT_EQ(List(gone), std::set<std::string>{"skip"}) << "every name went, both names of the linked file too";
    EXPECT_EQ(WPQ_TestReadFile(gone + "/skip/kept"), "k");
}

TEST(ZRK_FileProcessor, WorkersStatusSummary)
{
    // The summary is 1 without workers and the common value when they agree. A 0 among 11s gives
    // 0, while other mixtures such as 11, 11, 1 give 0xFFFFFFFF.
    struct Case {
        std::vector<uint32_t> statuses;
        uint32_t expect;
    } cases[] = {
        {{}, 1},          {{1, 1}, 1},          {{10, 10}, 10}, {{11, 11, 11}, 11}, {{11, 11, 1}, 0xFFFFFFFF},
        {{11, 0, 11}, 0}, {{1, 7}, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        ZRK_FileProcessor processor;
        for (uint32_t s : c.statuses) {
            auto* worker = new ZRK_FileProcWorker(&processor);
            worker->SetProcessStatus(s);
            // The summary is read from this list, so a status set by hand is enough and no thread
            // has to run.
            processor.GetWorkers()->AddItemToTail(worker);
        }
        EXPECT_EQ(processor.GetWorkersStatus(), c.expect);
    }
}

TEST(ZRK_CopyBuffer, CopiesOwnTheirData)
{
    ZRK_CopyBuffer a(16);
    ASSERT_TRUE(a.IsValidObject());
    memcpy(a.GetDataBuffer(), "0123456789", 10);
    ASSERT_EQ(a.SetActiveLength(10), 1);
    // 17 is over the capacity of 16 and is refused. The active length stays at 10, as the copy
    // made below shows.
    EXPECT_EQ(a.SetActiveLength(17), 0);
    ASSERT_EQ(a.SetDestFileName("/out/a"), 1);
    // 5000 characters exceed the Linux path limit of 4096, so the name is refused instead of being
    // cut short.
    EXPECT_EQ(a.SetDestFileName(std::string(5000, 'x').c_str()), 0);
    ZRK_CopyBuffer b(a);
    EXPECT_NE(b.GetDataBuffer(), a.GetDataBuffer());
    EXPECT_EQ(memcmp(b.GetDataBuffer(), "0123456789", 10), 0);
    EXPECT_EQ(b.GetActiveLength(), 10u);
    // The target starts with 4 bytes, too few for the 10 in use, so the assignment has to give it
    // a new buffer of the source's full 16.
    ZRK_CopyBuffer c(4);
    c = a;
    EXPECT_EQ(c.GetBufferLength(), 16u);
    EXPECT_EQ(memcmp(c.GetDataBuffer(), "0123456789", 10), 0);
}

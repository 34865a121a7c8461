// End-to-end runs of the classification manager on real trees.
#include "EngineTestTree.h"
#include "ZRK_System.h"
#include "ZrkTestSupport.h"
#include "report/ZRK_ClsResultsModule.h"
#include "run/ZRK_ProcessLog.h"
#include "scan/ZRK_FileTask.h"
#include "writers/ZRK_ClsReporter.h"

#include <fstream>
#include <grp.h>
#include <mutex>
#include <set>
#include <sys/wait.h>
#include <vector>

namespace
{

// dirs x files files of assorted names and sizes, an empty folder and a link.
std::string MakeTree(int dirs, int files)
{
    std::string root = EngineTempDir();
    EngineWriteAssortedTree(root, dirs, files);
    std::filesystem::create_directories(root + "/empty");
    EXPECT_EQ(symlink("d0/s0/f0.pdf", (root + "/link.pdf").c_str()), 0);
    return root;
}

ZRK_ClsCommand Command(const std::string& input, uint32_t threads, const char* plugin = "")
{
    ZRK_ClsCommand command;
    command.SetName("Engine Test");
    command.AddInput(0, input.c_str());
    command.SetDirScanThreads(threads);
    command.SetPluginName(plugin);
    command.SetShowUsers(1);
    return command;
}

// Checks that the counters of a results group equal what its classes hold
// (entries and their bytes) and its sub-groups count; returns its totals.
std::pair<uint32_t, uint64_t> CheckGroupCounters(ZRK_ClsResultsGroup* group)
{
    uint32_t files = 0;
    uint64_t bytes = 0;
    for (auto* it = group->GetGroupList()->GetHead(); it; it = it->GetNext()) {
        auto sub = CheckGroupCounters(it->GetValue());
        files += sub.first;
        bytes += sub.second;
    }
    for (auto* it = group->GetClassList()->GetHead(); it; it = it->GetNext()) {
        ZRK_ClsResultsClass* cls = it->GetValue();
        ZRK_FilePoolEx* pool = cls->GetFilePool();
        uint64_t classBytes = 0;
        for (uint32_t i = 0; i < pool->GetFileCount(); ++i) {
            tagWPQ_FILE_EX* e = nullptr;
            EXPECT_TRUE(pool->GetFileItem(i, &e));
            if (e) classBytes += e->size;
        }
        EXPECT_EQ(cls->GetFileCount(), pool->GetFileCount()) << cls->GetClassName();
        EXPECT_EQ(cls->GetTotalSize(), classBytes) << cls->GetClassName();
        files += pool->GetFileCount();
        bytes += classBytes;
    }
    EXPECT_EQ(group->GetFileCount(), files) << group->GetGroupName();
    EXPECT_EQ(group->GetTotalSize(), bytes) << group->GetGroupName();
    return {files, bytes};
}

class ClsManagerTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        for (const std::string& d : m_dirs) {
            EngineShell("chmod -R u+rwx '" + d + "' 2>/dev/null");
            std::filesystem::remove_all(d);
        }
    }
    std::string Tree(int dirs, int files)
    {
        m_dirs.push_back(MakeTree(dirs, files));
        return m_dirs.back();
    }
    std::vector<std::string> m_dirs;
};

TEST_F(ClsManagerTest, TotalsEqualFindAndDu)
{
    std::string root = Tree(12, 25);
    // One folder whose files go to more places than a folder usually holds,
    // interleaved, so that places come back after others.
    static const char* const kExts[] = {"pdf", "jpg", "txt", "zzq", "",    "tar.gz", "MP3", "c",
                                        "doc", "png", "yyq", "h",   "mkv", "xls",    "avi", "xxq"};
    for (int f = 0; f < 48; ++f) {
        const char* ext = kExts[(f * 7) % 16];
        EngineWriteFile(root + "/many/m" + std::to_string(f) + (*ext ? std::string(".") + ext : ""), size_t(f * 37));
    }
    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    ZRK_ClsCommand command = Command(root, 4);
    ASSERT_EQ(EngineRun(manager, command), 1u);

    uint32_t files = uint32_t(std::stoul(EngineShell("find '" + root + "' ! -type d | wc -l")));
    uint64_t bytes =
        std::stoull(EngineShell("find '" + root + "' ! -type d -printf '%s\\n' | awk '{s+=$1} END {print s+0}'"));
    uint64_t dirBytes =
        std::stoull(EngineShell("find '" + root + "' -type d -printf '%s\\n' | awk '{s+=$1} END {print s+0}'"));
    uint64_t du = std::stoull(EngineShell("du -sb --apparent-size '" + root + "' | cut -f1"));
    uint32_t dirs = uint32_t(std::stoul(EngineShell("find '" + root + "' -type d | wc -l")));

    ZRK_ClsReport* report = manager.GetClsReport();
    EXPECT_EQ(report->GetTotalFiles(), files);
    EXPECT_EQ(report->GetTotalSpace(), bytes);
    EXPECT_EQ(report->GetTotalSpace(), du - dirBytes);
    EXPECT_EQ(report->GetTotalDirs(), dirs);
    // The run's counters: everything seen went into the report and is done.
    EXPECT_EQ(manager.GetTotalFiles(), files);
    EXPECT_EQ(manager.GetTotalSpace(), bytes);
    EXPECT_EQ(manager.GetTotalDirs(), dirs);
    EXPECT_EQ(manager.GetProcessedFiles(), files);
    EXPECT_EQ(manager.GetDoneFiles(), files);
    EXPECT_EQ(manager.GetDoneSpace(), bytes);
    EXPECT_EQ(manager.GetSkippedFiles() + manager.GetErrorFiles() + manager.GetExcludedFiles(), 0u);
    EXPECT_EQ(report->GetResultsModule()->GetTotalFiles(), files);
    EXPECT_EQ(report->GetResultsModule()->GetTotalSpace(), bytes);
    // Every entry is in the report once, with its directory interned.
    uint32_t entries = 0;
    std::vector<ZRK_ClsResultsGroup*> stack;
    for (auto* it = report->GetResultsModule()->GetGroupList()->GetHead(); it; it = it->GetNext())
        stack.push_back(it->GetValue());
    while (!stack.empty()) {
        ZRK_ClsResultsGroup* g = stack.back();
        stack.pop_back();
        for (auto* it = g->GetGroupList()->GetHead(); it; it = it->GetNext())
            stack.push_back(it->GetValue());
        for (auto* it = g->GetClassList()->GetHead(); it; it = it->GetNext()) {
            ZRK_FilePoolEx* pool = it->GetValue()->GetFilePool();
            entries += pool->GetFileCount();
            tagWPQ_FILE_EX* e = nullptr;
            ASSERT_TRUE(pool->GetFileItem(0, &e));
            std::string full = std::string(report->GetPathHash()->GetPath(e->dirId)) + "/" + e->fileName;
            struct stat st;
            ASSERT_EQ(lstat(full.c_str(), &st), 0) << full;
            EXPECT_EQ(uint64_t(st.st_size), e->size);
        }
    }
    EXPECT_EQ(entries, files);
    // Classes and groups count exactly what they hold.
    uint32_t counted = 0;
    for (auto* it = report->GetResultsModule()->GetGroupList()->GetHead(); it; it = it->GetNext())
        counted += CheckGroupCounters(it->GetValue()).first;
    EXPECT_EQ(counted, files);
    char value[260];
    ASSERT_TRUE(manager.GetStatusValue(1, value));
    EXPECT_EQ(std::to_string(files), value);
    EXPECT_EQ(manager.GetStatusValue(9, value), 0);
    EXPECT_STREQ(value, "NA");
    EXPECT_STREQ(manager.GetStatusIcon(9), "ask_16px.png");
}

// What the rules leave out is counted once, by the run, and the report
// carries the same figures as the run's counters and status rows; sizes and
// times in the rows read as every status table writes them.
TEST_F(ClsManagerTest, ExcludedFilesReachTheReportAndTheStatusRows)
{
    std::string root = EngineTempDir();
    m_dirs.push_back(root);
    for (int f = 0; f < 6; ++f)
        EngineWriteFile(root + "/keep" + std::to_string(f) + ".txt", 1536);
    for (int f = 0; f < 4; ++f)
        EngineWriteFile(root + "/drop" + std::to_string(f) + ".bin", 2048);
    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    ZRK_ClsCommand command = Command(root, 1);
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(command.GetSearchRules()->AddRule(nullptr, ZRK_RULE_FILE_NAME, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    rule->SetOperator(ZRK_RULE_OP_WILDCARD);
    rule->SetValue("*.txt");
    ASSERT_EQ(EngineRun(manager, command), 1u);

    EXPECT_EQ(manager.GetProcessedFiles(), 6u);
    EXPECT_EQ(manager.GetExcludedFiles(), 4u);
    EXPECT_EQ(manager.GetExcludedSpace(), 4u * 2048u);
    const ZRK_ClsReport* report = manager.GetClsReport();
    EXPECT_EQ(report->GetExcludedFiles(), 4u) << "the report says what the run left out";
    EXPECT_EQ(report->GetExcludedSpace(), 4u * 2048u);
    EXPECT_EQ(report->GetProcessedFiles(), 6u);
    EXPECT_EQ(report->GetProcessTime(), manager.GetProcessTime());

    char value[260];
    ASSERT_TRUE(manager.GetStatusValue(2, value));
    EXPECT_STREQ(value, "9.00 KB");
    ASSERT_TRUE(manager.GetStatusValue(7, value));
    EXPECT_STREQ(value, "8.00 KB");
    ASSERT_TRUE(manager.GetStatusValue(3, value));
    EXPECT_EQ(strlen(value), 12u) << value << ": HH:MM:SS.mmm";
    manager.UpdateStatusString();
    EXPECT_STREQ(manager.GetStatusString(), "Operation Successfully Completed")
        << "a poll after the end keeps the final text";
}

TEST_F(ClsManagerTest, ResultsIdenticalWhateverTheThreadCounts)
{
    std::string root = Tree(10, 12);
    std::vector<std::string> first, firstFiles;
    uint32_t files = uint32_t(std::stoul(EngineShell("find '" + root + "' ! -type d | wc -l")));
    // Scanner and processing threads; 0 scanners is the automatic count (one
    // per core: the scanners process their own folders), fewer scanners than
    // cores hand folders to the processing threads.
    const uint32_t counts[][2] = {{1, 1}, {2, 2}, {8, 2}, {8, 5}, {0, 2}, {64, 1}};
    for (const auto& count : counts) {
        ZRK_ClsManager manager(nullptr, nullptr, nullptr);
        ZRK_ClsCommand command = Command(root, count[0]);
        command.SetStreamCount(count[1]);
        ASSERT_EQ(EngineRun(manager, command), 1u) << count[0];
        std::vector<std::string> dump = EngineDump(manager.GetClsReport());
        // Every file once, under its own folder and owner.
        std::vector<std::string> list = EngineFileList(manager.GetClsReport());
        ASSERT_EQ(list.size(), files);
        uint32_t ownerFiles = 0;
        uint64_t ownerBytes = 0;
        for (auto* u = manager.GetClsReport()->GetUserList()->GetHead(); u; u = u->GetNext()) {
            ownerFiles += u->GetValue()->GetTotalFiles();
            ownerBytes += u->GetValue()->GetTotalSpace();
        }
        EXPECT_EQ(ownerFiles, files);
        EXPECT_EQ(ownerBytes, manager.GetClsReport()->GetTotalSpace());
        if (first.empty()) {
            first = dump;
            firstFiles = list;
            for (const std::string& line : list)
                EXPECT_EQ(line.find('?'), std::string::npos) << line;
        } else {
            EXPECT_EQ(dump, first) << count[0] << " scanners, " << count[1] << " processing threads";
            EXPECT_EQ(list, firstFiles) << count[0] << " scanners, " << count[1] << " processing threads";
        }
    }
    EXPECT_FALSE(first.empty());
}

TEST_F(ClsManagerTest, EveryPluginBuildsItsGroups)
{
    std::string root = EngineTempDir();
    m_dirs.push_back(root);
    time_t march2019 = 1552996800; // 2019-03-19 12:00 UTC
    EngineWriteFile(root + "/doc/report.pdf", 100, march2019);
    EngineWriteFile(root + "/doc/odd.zzq", 7, march2019);
    EngineWriteFile(root + "/plainfile", 3, march2019);
    std::string owner = EngineShell("id -un");
    struct Case {
        const char* plugin;
        std::vector<std::string> expected;
    } cases[] = {
        {"", {"Documents/Office Documents/PDF document 1 100", "Unknown Files/NOEXT 1 3", "Unknown Files/ZZQ 1 7"}},
        {"Extension-Based Classification Plugin",
         {"File Extensions/NOEXT 1 3", "File Extensions/PDF 1 100", "File Extensions/ZZQ 1 7"}},
        {"User-Based Classification Plugin", {}},
        {"Modification Date-Based Classification Plugin", {"2019/Mar-2019 3 110"}},
        {"Last Access Date-Based Classification Plugin", {"2019/Mar-2019 3 110"}},
    };
    for (Case& c : cases) {
        ZRK_ClsManager manager(nullptr, nullptr, nullptr);
        ZRK_ClsCommand command = Command(root, 2, c.plugin);
        ASSERT_EQ(EngineRun(manager, command), 1u) << c.plugin;
        std::vector<std::string> dump = EngineDump(manager.GetClsReport());
        if (c.expected.empty()) { // the owner plug-in: one class, the running user
            ASSERT_EQ(dump.size(), 1u);
            EXPECT_NE(dump[0].find("/" + owner + " 3 110"), std::string::npos) << dump[0];
        } else {
            EXPECT_EQ(dump, c.expected) << c.plugin;
        }
    }
    // Creation dates are birth times: today's year on file systems that keep them.
    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    ZRK_ClsCommand command = Command(root, 1, "Creation Date-Based Classification Plugin");
    ASSERT_EQ(EngineRun(manager, command), 1u);
    EXPECT_EQ(manager.GetClsReport()->GetResultsModule()->GetTotalFiles(), 3u);
}

// The default plug-in on the files of a Linux system: each mapping of its
// Linux form on a real file of its own folder, and "NOEXT" for what nothing
// recognises.
TEST_F(ClsManagerTest, DefaultPluginKnowsTheFilesOfALinuxSystem)
{
    std::string root = EngineTempDir();
    m_dirs.push_back(root);
    const std::string elf = std::string("\x7f"
                                        "ELF\x02\x01\x01",
                                        7) +
                            std::string(60, '\0');
    struct Case {
        const char* name;
        mode_t mode;
        std::string bytes;
        const char* cls;
    } cases[] = {
        // versioned shared objects, not manual pages; a version suffix is no extension
        {"libz.so.1", 0644, elf, "Shared library"},
        {"libz.so.1.2.13", 0644, elf, "Shared library"},
        {"libz.so", 0644, elf, "Shared library"},
        {"data.31", 0644, "text", "NOEXT"},
        {"kubectl.1.31", 0644, "text", "NOEXT"},
        // programs by their execute bit or their ELF header; a name still wins
        {"kubectl.1.31", 0755, elf, "Executable"},
        {"gdb", 0755, "#!/bin/sh\n", "Executable"},
        {"ld-plain", 0644, elf, "Executable"},
        {"app.debug", 0644, elf, "Executable"},
        {"deploy.sh", 0755, "#!/bin/sh\n", "Shell script"},
        // manual pages, plain and compressed; a versioned archive stays one
        {"bash.1", 0644, ".TH BASH 1\n", "Manual page"},
        {"ls.1.gz", 0644, "\x1f\x8b", "Manual page (compressed)"},
        {"openssl.1ssl.gz", 0644, "\x1f\x8b", "Manual page (compressed)"},
        {"Foo::Bar.3pm.gz", 0644, "\x1f\x8b", "Manual page (compressed)"},
        {"backup.2024.tar.gz", 0644, "\x1f\x8b", "Tar archive (gzip-compressed)"},
        // data known by its first bytes
        {"UTC", 0644, "TZif2" + std::string(40, '\0'), "Time zone data"},
        {"xterm", 0644, std::string("\x1a\x01\x10\x00", 4) + std::string(40, 'x'), "Terminal description"},
        // extensions a Debian system holds that the MIME database lacks
        {"resolv.conf", 0644, "x", "Configuration file"},
        {"grub.cfg", 0644, "x", "Configuration file"},
        {"ftplugin.vim", 0644, "x", "Vim script"},
        {"system.inc", 0644, "x", "Include file"},
        {"zlib.pc", 0644, "x", "pkg-config metadata"},
        {"a-except.ali", 0644, "x", "Ada library information"},
        {"funcs.bc", 0644, "BC\xc0\xde", "LLVM bitcode"},
        {"unit.pp", 0644, "x", "Pascal source code"},
        {"unit.ppu", 0644, "x", "Object code"},
        // nothing to go by
        {"notes", 0644, "just text", "NOEXT"},
        {"odd.zzq", 0644, "x", "ZZQ"},
    };
    std::vector<std::string> expected;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        const std::string dir = root + "/" + std::to_string(i);
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/" + c.name, std::ios::binary) << c.bytes;
        ASSERT_EQ(chmod((dir + "/" + c.name).c_str(), c.mode), 0);
        expected.push_back(std::string(c.cls) + " " + dir + "/" + c.name);
    }
    // A link goes by its name alone: its own bits say nothing of a program.
    ASSERT_EQ(symlink("0/libz.so.1", (root + "/python3").c_str()), 0);
    expected.push_back("NOEXT " + root + "/python3");
    std::sort(expected.begin(), expected.end());

    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    ZRK_ClsCommand command = Command(root, 2);
    ASSERT_EQ(EngineRun(manager, command), 1u);
    std::vector<std::string> placed;
    for (const std::string& line : EngineFileList(manager.GetClsReport())) {
        // "<class> <path> <size> <owner>": the class may hold blanks, the path not here
        size_t owner = line.rfind(' '), size = line.rfind(' ', owner - 1), path = line.rfind(' ', size - 1);
        placed.push_back(line.substr(0, path) + " " + line.substr(path + 1, size - path - 1));
    }
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, expected);
}

// How the command counts space: the files' sizes (a sparse file's holes
// count, as du --apparent-size has it), or with counting mode 1 the space
// allocated on disk (as du has it).
TEST_F(ClsManagerTest, SpaceIsTheSizeOrTheSpaceOnDiskAsTheCommandCountsIt)
{
    std::string root = EngineTempDir();
    m_dirs.push_back(root);
    EngineWriteFile(root + "/small.txt", 10);
    std::ofstream(root + "/sparse.img").close();
    ASSERT_EQ(truncate((root + "/sparse.img").c_str(), 64 << 20), 0);
    // du counts the folder itself too.
    struct stat dir;
    ASSERT_EQ(stat(root.c_str(), &dir), 0);
    const uint64_t apparent = std::stoull(EngineShell("du -sb --apparent-size -l '" + root + "' | cut -f1"));
    const uint64_t onDisk = std::stoull(EngineShell("du -s -B1 -l '" + root + "' | cut -f1"));
    const uint64_t dirApparent = uint64_t(dir.st_size), dirOnDisk = uint64_t(dir.st_blocks) * 512;
    for (uint32_t mode : {0u, 1u}) {
        ZRK_ClsManager manager(nullptr, nullptr, nullptr);
        ZRK_ClsCommand command = Command(root, 2);
        command.SetDscMode(mode);
        ASSERT_EQ(EngineRun(manager, command), 1u);
        const uint64_t expected = mode == 0 ? apparent - dirApparent : onDisk - dirOnDisk;
        ZRK_ClsReport* report = manager.GetClsReport();
        EXPECT_EQ(report->GetTotalSpace(), expected) << mode;
        EXPECT_EQ(manager.GetTotalSpace(), expected) << mode;
        CheckGroupCounters(report->GetResultsModule()->GetGroupList()->GetHead()->GetValue());
        if (mode == 0) {
            EXPECT_EQ(report->GetTotalSpace(), (64u << 20) + 10u);
        }
    }
}

TEST_F(ClsManagerTest, UnreadableDirectoryAndLinkLoopGoToTheProcessLog)
{
    std::string root = Tree(2, 3);
    std::filesystem::create_directories(root + "/locked/inner");
    EngineWriteFile(root + "/locked/inner/hidden.txt", 10);
    chmod((root + "/locked").c_str(), 0700);
    ASSERT_EQ(symlink("loop-b", (root + "/loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", (root + "/loop-b").c_str()), 0);
    uint32_t visible = uint32_t(std::stoul(EngineShell("find '" + root + "' ! -type d ! -path '*/locked/*' | wc -l")));

    // Root reads everything: the walk runs as nobody in a child process.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        ZRK_ClsManager manager(nullptr, nullptr, nullptr);
        ZRK_ClsCommand command = Command(root, 2);
        if (EngineRun(manager, command) != 22) _exit(11);
        if (manager.GetTotalFiles() != visible) _exit(12);
        ZRK_ProcessLog* log = manager.GetProcessLog();
        if (log->GetErrorCount() != 3) _exit(13); // the folder and both links of the loop
        int locked = 0, loop = 0;
        for (auto* it = log->GetOperationList()->GetHead(); it; it = it->GetNext()) {
            std::string line = std::string(it->GetValue()->GetName()) + " " + it->GetValue()->GetDescription();
            locked +=
                line.find("/locked") != std::string::npos && line.find("cannot open directory") != std::string::npos;
            loop += line.find("/loop-") != std::string::npos && line.find("symbolic link loop") != std::string::npos;
        }
        _exit(locked == 1 && loop == 2 ? 0 : 14);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 privileges, 11 status, 12 totals, 13 error count, 14 log lines";
}

TEST_F(ClsManagerTest, PauseContinueAndStopThread)
{
    std::string root = Tree(40, 30);
    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    ZRK_ClsCommand command = Command(root, 2);
    command.SetFileDelay(100); // pauses of 100 ms every 100 files keep the walk running below
    ASSERT_TRUE(manager.Init(&command));
    ASSERT_TRUE(manager.StartProcess());
    EXPECT_EQ(manager.StartProcess(), 0); // a second start is refused
    ZRK_FileScanner* scanner = manager.GetFileScanner();
    ASSERT_TRUE(zrktest::WaitFor([&] { return scanner->GetProcessedDirs() > 0; }, 20000)) << "the walk is under way";
    ASSERT_TRUE(manager.Pause());
    // Paused, the walk stands still: every scanner waits at its pause or for work.
    ASSERT_EQ(scanner->WaitPaused(20000), 1);
    const uint32_t frozen = scanner->GetProcessedDirs();
    EXPECT_EQ(manager.GetProcessStatus(), ZRK_STATUS_RUNNING);
    ASSERT_TRUE(manager.Continue());
    ASSERT_TRUE(zrktest::WaitFor([&] { return scanner->GetProcessedDirs() > frozen; }, 20000)) << "it goes on";
    ASSERT_TRUE(manager.StopProcess(1));
    EXPECT_EQ(manager.GetProcessStatus(), ZRK_STATUS_CANCELED);
    EXPECT_LT(manager.GetTotalFiles(), 40u * 30u + 1u);
    // A stopped run can be started again and then completes.
    command.SetFileDelay(0);
    EXPECT_EQ(EngineRun(manager, command), 1u);
    EXPECT_EQ(manager.GetTotalFiles(), 40u * 30u + 1u);
}

TEST_F(ClsManagerTest, FileCallbackSeesEveryFileOnceConcurrency)
{
    std::string root = Tree(6, 10);
    struct Seen {
        std::mutex lock;
        std::set<std::string> names;
        uint64_t bytes = 0;
    } seen;
    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    manager.SetFileCallback(
        [](ZRK_FileTask* task, void* data) {
            auto* s = static_cast<Seen*>(data);
            std::lock_guard<std::mutex> lock(s->lock);
            s->names.insert(task->GetFullName());
            s->bytes += task->GetSize();
            return 1;
        },
        &seen);
    ZRK_ClsCommand command = Command(root, 4);
    ASSERT_EQ(EngineRun(manager, command), 1u);
    EXPECT_EQ(seen.names.size(), manager.GetTotalFiles());
    EXPECT_EQ(seen.bytes, manager.GetTotalSpace());
    EXPECT_TRUE(seen.names.count(root + "/d0/s0/f0.pdf"));
}

// The live tallies of the results tree (what a run has placed so far in
// each class and group) end equal to the tree's own counters.
TEST_F(ClsManagerTest, LiveTalliesEndAsTheResultsCountersConcurrency)
{
    std::string root = Tree(6, 10);
    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    ZRK_ClsCommand command = Command(root, 4);
    ASSERT_EQ(EngineRun(manager, command), 1u);
    manager.LockResults();
    ZRK_ClsResultsModule* module = manager.GetClsReport()->GetResultsModule();
    uint32_t groups = 0;
    for (auto* g = module->GetGroupList()->GetHead(); g; g = g->GetNext(), ++groups) {
        uint32_t liveFiles = 0;
        uint64_t liveBytes = 0;
        ASSERT_TRUE(manager.GetLiveCount(g->GetValue(), &liveFiles, &liveBytes));
        EXPECT_EQ(liveFiles, g->GetValue()->GetFileCount()) << g->GetValue()->GetGroupName();
        EXPECT_EQ(liveBytes, g->GetValue()->GetTotalSize());
        for (auto* c = g->GetValue()->GetClassList()->GetHead(); c; c = c->GetNext()) {
            ASSERT_TRUE(manager.GetLiveCount(c->GetValue(), &liveFiles, &liveBytes));
            EXPECT_EQ(liveFiles, c->GetValue()->GetFileCount()) << c->GetValue()->GetClassName();
        }
    }
    EXPECT_FALSE(manager.GetLiveCount(&command, nullptr, nullptr)) << "nothing of this run";
    manager.UnlockResults();
    EXPECT_GT(groups, 1u);
    EXPECT_TRUE(manager.TryLockResults()) << "free once the run is over";
    manager.UnlockResults();
}

TEST_F(ClsManagerTest, InputsThatCannotBeReadAbortAndSingleFilesCount)
{
    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    ZRK_ClsCommand missing = Command("/nonexistent/vandra/input", 1);
    EXPECT_EQ(EngineRun(manager, missing), 24u);
    EXPECT_NE(std::string(manager.GetStatusString()).find("No such file"), std::string::npos);

    std::string root = Tree(1, 4);
    ZRK_ClsCommand single = Command(root + "/d0/s0/f1.jpg", 1);
    ASSERT_EQ(EngineRun(manager, single), 1u);
    EXPECT_EQ(manager.GetTotalFiles(), 1u);

    // The report names each folder once: two single files of one folder, and
    // every folder of a walk.
    ZRK_ClsCommand pair = Command(root + "/d0/s0/f1.jpg", 2);
    pair.AddInput(0, (root + "/d0/s0/f2.txt").c_str());
    ASSERT_EQ(EngineRun(manager, pair), 1u);
    EXPECT_EQ(manager.GetTotalFiles(), 2u);
    EXPECT_EQ(manager.GetClsReport()->GetPathHash()->GetPathCount(), 1u);
    ZRK_ClsCommand walk = Command(root, 2);
    ASSERT_EQ(EngineRun(manager, walk), 1u);
    EXPECT_EQ(manager.GetClsReport()->GetPathHash()->GetPathCount(), 4u) << "the input, d0, d0/s0 and empty";

    ZRK_ClsCommand excluded = Command(root, 1);
    excluded.AddExcludeDir((root + "/d0").c_str());
    ASSERT_EQ(EngineRun(manager, excluded), 1u);
    EXPECT_EQ(manager.GetTotalFiles(), 1u); // only the link at the top is left
    EXPECT_EQ(manager.GetExcludedDirs(), 1u);

    // A mask over the whole path leaves out every folder it names; the
    // scanner keeps the run's command, exclusions and inputs to be read.
    ZRK_ClsCommand masked = Command(root, 1);
    masked.AddExcludeDir("*/d0/s*");
    ASSERT_EQ(EngineRun(manager, masked), 1u);
    EXPECT_EQ(manager.GetTotalFiles(), 1u);
    EXPECT_EQ(manager.GetExcludedDirs(), 1u);
    ZRK_FileScanner* scanner = manager.GetFileScanner();
    EXPECT_EQ(scanner->GetCommand(), manager.GetCommand());
    EXPECT_EQ(scanner->GetExcludeDirs()->GetCount(), 1u);
    ASSERT_EQ(scanner->GetTaskList()->Count(), 1u);
    EXPECT_STREQ(scanner->GetTaskList()->GetHead()->GetValue()->GetPath(), root.c_str());
    EXPECT_EQ(scanner->GetTaskCount(), scanner->GetScanTasks());
    EXPECT_EQ(scanner->GetScanTasks(), 3u); // the input, d0 and "empty"; the excluded s0 is never handed out
}

} // namespace

namespace
{

TEST_F(ClsManagerTest, ScanTaskEventsOfEveryInputConcurrency)
{
    std::string root = Tree(2, 2);
    struct Events {
        std::mutex lock;
        std::vector<std::string> lines;
    } events;
    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    manager.GetFileScanner()->SetTaskCallback(
        [](ZRK_FileScanTask* task, uint32_t kind, void* data) {
            auto* e = static_cast<Events*>(data);
            std::lock_guard<std::mutex> lock(e->lock);
            e->lines.push_back(std::string(task->GetPath()) + " " + std::to_string(kind) + " " +
                               std::to_string(task->GetStatus()) + " " + std::to_string(task->GetErrorCode()) +
                               (task->GetParent() ? " child" : ""));
            return 1;
        },
        &events);
    ZRK_ClsCommand command = Command(root + "/d0", 2);
    command.AddInput(0, (root + "/missing").c_str());
    EXPECT_EQ(EngineRun(manager, command), 22u); // one input read, one missing: errors in the log
    std::sort(events.lines.begin(), events.lines.end());
    std::vector<std::string> expected = {
        root + "/d0 0 11 0",
        root + "/d0 1 1 0",
        root + "/missing 0 11 0",
        root + "/missing 1 0 " + std::to_string(ENOENT),
    };
    EXPECT_EQ(events.lines, expected);
}

} // namespace

// A saved report, in every format, says how long the run took, how fast it
// went and who ran it: the run's own figures, not zeros and an empty user.
TEST_F(ClsManagerTest, SavedReportsCarryTheRunsTimeRateAndAccount)
{
    std::string root = Tree(6, 20);
    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    ZRK_ClsCommand command = Command(root, 2);
    command.SetPerfMode(2); // paced: the run lasts a measurable time
    ASSERT_EQ(EngineRun(manager, command), 1u);
    ZRK_ClsReport* report = manager.GetClsReport();
    char user[260];
    ASSERT_TRUE(ZRK_GetUserName(user, sizeof user));
    EXPECT_GT(manager.GetProcessTime(), 0u);
    EXPECT_EQ(report->GetProcessTime(), manager.GetProcessTime()) << "milliseconds, as the run counts them";
    EXPECT_DOUBLE_EQ(report->GetFilesPerSec(), manager.GetFilesPerSec());
    EXPECT_STREQ(report->GetUserName(), user);

    // The milliseconds and the rate the console prints for the same run.
    char expected[128];
    const unsigned long long ms = manager.GetProcessTime();
    snprintf(expected, sizeof expected, "%02llu:%02llu:%02llu.%03llu, %.0f Files/Sec", ms / 3600000, ms / 60000 % 60,
             ms / 1000 % 60, ms % 1000, manager.GetFilesPerSec());
    const std::string dir = m_dirs.back() + "-out";
    std::filesystem::create_directories(dir);
    m_dirs.push_back(dir);
    for (uint32_t format : {0u, 1u, 2u, 5u}) {
        SCOPED_TRACE(format);
        ZRK_ClsReporter reporter(nullptr, nullptr, nullptr);
        const std::string file = dir + "/r" + std::to_string(format);
        ASSERT_TRUE(reporter.StartExport(report, format, file.c_str()));
        reporter.Wait(ZRK_INFINITE);
        ASSERT_EQ(reporter.GetProcessStatus(), uint32_t(ZRK_STATUS_COMPLETED));
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
        EXPECT_NE(text.find(user), std::string::npos);
    }
    const std::string native = dir + "/r.qzr";
    ZRK_ClsReporter reporter(nullptr, nullptr, nullptr);
    ASSERT_TRUE(reporter.StartExport(report, ZRK_REPORT_FORMAT_NATIVE, native.c_str()));
    reporter.Wait(ZRK_INFINITE);
    ZRK_ClsReport loaded;
    ASSERT_TRUE(loaded.Load(native.c_str(), 0));
    EXPECT_EQ(loaded.GetProcessTime(), manager.GetProcessTime());
    EXPECT_STREQ(loaded.GetUserName(), user);
}

// The walk settings given to the manager reach its walk: a file with two
// names and a link to a folder outside the input, read with the settings'
// defaults (the file once, the link as an entry) and with links followed and
// every name counted.
TEST_F(ClsManagerTest, WalkSettingsReachTheWalk)
{
    std::string root = EngineTempDir(), outside = EngineTempDir();
    m_dirs.push_back(root);
    m_dirs.push_back(outside);
    EngineWriteFile(root + "/a", 100);
    ASSERT_EQ(link((root + "/a").c_str(), (root + "/b").c_str()), 0);
    EngineWriteFile(outside + "/x", 10);
    EngineWriteFile(outside + "/y", 10);
    ASSERT_EQ(symlink(outside.c_str(), (root + "/ext").c_str()), 0);
    struct Case {
        int follow, once;
        uint32_t files;
    };
    for (const Case& c : {Case{0, 1, 2}, Case{1, 0, 4}}) {
        ZRK_ClsManager manager(nullptr, nullptr, nullptr);
        WPQ_WalkOptions options;
        options.followLinks = c.follow;
        options.hardLinksOnce = c.once;
        manager.SetWalkOptions(options);
        ZRK_ClsCommand command = Command(root, 2);
        ASSERT_EQ(EngineRun(manager, command), 1u);
        EXPECT_EQ(manager.GetTotalFiles(), c.files) << c.follow << c.once;
    }
}

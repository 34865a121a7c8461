// The walk of one scanner on real directories: what an entry carries when the
// run asks for owners and link counts and when it does not, and a directory
// too large for one read of its names, a paused walk, the list of workers.
#include "scan/ZRK_FileScanner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

class RecordingSink : public WPQ_ScanSink
{
  public:
    void OnDirectory(const WPQ_ScanDir&, const WPQ_ScanEntry* entries, uint32_t count) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (uint32_t i = 0; i < count; ++i)
            seen[entries[i].name] = entries[i];
    }
    void OnScanError(const char*, uint32_t, const char*) override { ++errors; }
    std::map<std::string, WPQ_ScanEntry> seen; // names point into the scanner's buffers: fields only
    int errors = 0;

  private:
    std::mutex m_lock;
};

std::string Scratch(const char* name)
{
    std::string dir = std::string(getenv("VANDRA_HOME") ? getenv("VANDRA_HOME") : "/tmp") + "/" + name + "-" +
                      std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TEST(ZRK_FileScanner, OwnersAndLinkCountsOnlyWhenAskedFor)
{
    std::string dir = Scratch("scan-fields");
    std::ofstream(dir + "/a") << "a";
    ASSERT_EQ(link((dir + "/a").c_str(), (dir + "/b").c_str()), 0);
    // Owned by someone else than the test (which may be root, uid 0).
    uid_t owner = getuid() == 0 ? 65534 : getuid();
    if (getuid() == 0) {
        ASSERT_EQ(chown((dir + "/a").c_str(), owner, owner), 0);
    }
    for (uint32_t fields : {uint32_t(STATX_UID | STATX_NLINK), 0u, uint32_t(STATX_UID)}) {
        RecordingSink sink;
        ZRK_FileScanner scanner;
        scanner.SetSink(&sink);
        scanner.SetEntryFields(fields);
        WPQ_WalkOptions everyName;
        everyName.hardLinksOnce = 0; // both names of the file
        scanner.SetWalkOptions(everyName);
        ASSERT_TRUE(scanner.AddInput(dir.c_str()));
        uint32_t err = 0;
        ASSERT_TRUE(scanner.Run(&err));
        ASSERT_EQ(sink.seen.size(), 2u);
        const WPQ_ScanEntry& a = sink.seen["a"];
        EXPECT_EQ(a.uid, (fields & STATX_UID) ? uint32_t(owner) : 0u) << fields;
        EXPECT_EQ(a.hardLinks, (fields & STATX_NLINK) ? 2u : 0u) << fields;
        EXPECT_EQ(a.size, 1u) << "sizes and times come whatever is asked for";
        EXPECT_NE(a.fileDate.modificationTime, 0u);
    }
    std::filesystem::remove_all(dir);
}

TEST(ZRK_FileScanner, DirectoryLargerThanOneReadIsReadWhole)
{
    std::string dir = Scratch("scan-large");
    // Long names: the names take over a megabyte, more than the largest read buffer.
    const int files = 6000;
    std::string pad(180, 'n');
    for (int i = 0; i < files; ++i)
        std::ofstream(dir + "/" + pad + std::to_string(i));
    std::filesystem::create_directories(dir + "/sub");
    std::ofstream(dir + "/sub/last");
    RecordingSink sink;
    ZRK_FileScanner scanner;
    scanner.SetSink(&sink);
    scanner.SetDirScanThreads(2);
    ASSERT_TRUE(scanner.AddInput(dir.c_str()));
    uint32_t err = 0;
    ASSERT_TRUE(scanner.Run(&err));
    EXPECT_EQ(sink.seen.size(), size_t(files) + 1);
    EXPECT_EQ(sink.errors, 0);
    EXPECT_EQ(scanner.GetTotalDirs(), 2u);
    std::filesystem::remove_all(dir);
}

namespace
{

// What one walk of root yields with the given advanced settings.
struct WalkResult {
    std::map<std::string, WPQ_ScanEntry> seen;
    int errors = 0;
    uint32_t excludedDirs = 0;
    uint32_t totalFiles = 0;
    uint64_t totalSpace = 0;
};

WalkResult WalkWith(const std::string& root, const WPQ_WalkOptions& options)
{
    RecordingSink sink;
    ZRK_FileScanner scanner;
    scanner.SetSink(&sink);
    scanner.SetDirScanThreads(3);
    scanner.SetWalkOptions(options);
    EXPECT_TRUE(scanner.AddInput(root.c_str()));
    uint32_t err = 0;
    EXPECT_TRUE(scanner.Run(&err)) << err;
    WalkResult r;
    r.seen = sink.seen;
    r.errors = sink.errors;
    r.excludedDirs = scanner.GetExcludedDirs();
    r.totalFiles = scanner.GetTotalFiles();
    r.totalSpace = scanner.GetTotalSpace();
    return r;
}

std::map<std::string, WPQ_ScanEntry> Walk(const std::string& root, int scanHidden, int stayOnFileSystem,
                                          uint32_t* excludedDirs = nullptr)
{
    WPQ_WalkOptions options;
    options.scanHidden = scanHidden;
    options.stayOnFileSystem = stayOnFileSystem;
    WalkResult r = WalkWith(root, options);
    if (excludedDirs) *excludedDirs = r.excludedDirs;
    return r.seen;
}

} // namespace

// Hidden names (files, and folders with what they hold) are walked by
// default and left out when the settings say so.
TEST(ZRK_FileScanner, HiddenNamesOnlyWhenAskedFor)
{
    std::string dir = Scratch("scan-hidden");
    std::filesystem::create_directories(dir + "/.cache/deep");
    std::ofstream(dir + "/.cache/deep/inner") << "x";
    std::ofstream(dir + "/.profile") << "x";
    std::ofstream(dir + "/visible") << "x";
    auto all = Walk(dir, 1, 0);
    EXPECT_EQ(all.size(), 3u);
    EXPECT_TRUE(all.count(".profile") && all.count("inner"));
    auto shown = Walk(dir, 0, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.count("visible"));
    std::filesystem::remove_all(dir);
}

// A file system mounted below an input is walked unless the walk must stay
// on the input's own; then its folder counts as excluded.
TEST(ZRK_FileScanner, AMountBelowTheInputOnlyWhenAllowed)
{
    std::string dir = Scratch("scan-mount");
    std::filesystem::create_directories(dir + "/mnt");
    std::ofstream(dir + "/here") << "x";
    if (system(("mount -t tmpfs vandra-test '" + dir + "/mnt' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "this machine does not let the test mount a file system";
    std::ofstream(dir + "/mnt/there") << "x";
    auto crossed = Walk(dir, 1, 0);
    EXPECT_TRUE(crossed.count("here") && crossed.count("there"));
    uint32_t excluded = 0;
    auto stayed = Walk(dir, 1, 1, &excluded);
    EXPECT_TRUE(stayed.count("here"));
    EXPECT_FALSE(stayed.count("there"));
    EXPECT_EQ(excluded, 1u);
    EXPECT_EQ(system(("umount '" + dir + "/mnt'").c_str()), 0);
    std::filesystem::remove_all(dir);
}

// A file with three names (two folders) is one file of the walk unless every
// name is asked for; a file with one name is not affected.
TEST(ZRK_FileScanner, HardLinksCountOnceWhenAskedFor)
{
    std::string dir = Scratch("scan-hardlinks");
    std::filesystem::create_directories(dir + "/sub");
    std::ofstream(dir + "/a") << "12345";
    std::ofstream(dir + "/single") << "1";
    ASSERT_EQ(link((dir + "/a").c_str(), (dir + "/b").c_str()), 0);
    ASSERT_EQ(link((dir + "/a").c_str(), (dir + "/sub/c").c_str()), 0);
    struct Case {
        int once;
        uint32_t files;
        uint64_t space;
    };
    for (const Case& c : {Case{1, 2, 6}, Case{0, 4, 16}}) {
        WPQ_WalkOptions options;
        options.hardLinksOnce = c.once;
        WalkResult r = WalkWith(dir, options);
        EXPECT_EQ(r.seen.size(), size_t(c.files)) << c.once;
        EXPECT_EQ(r.totalFiles, c.files) << c.once;
        EXPECT_EQ(r.totalSpace, c.space) << c.once;
        EXPECT_TRUE(r.seen.count("single")) << c.once;
        EXPECT_EQ(r.errors, 0) << c.once;
    }
    std::filesystem::remove_all(dir);
}

// Links to folders are entries unless the walk follows them; followed, a
// folder outside the input is walked under the link's name, and links back to
// an ancestor (the input itself, a parent) are reported once each, not walked
// round and round.
TEST(ZRK_FileScanner, LinksToFoldersFollowedWithLoopsStopped)
{
    std::string dir = Scratch("scan-links");
    std::string root = dir + "/root", outside = dir + "/outside";
    std::filesystem::create_directories(root + "/a");
    std::filesystem::create_directories(outside);
    std::ofstream(root + "/a/inside") << "x";
    std::ofstream(outside + "/beyond") << "yy";
    ASSERT_EQ(symlink("..", (root + "/a/back").c_str()), 0);
    ASSERT_EQ(symlink(".", (root + "/self").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (root + "/ext").c_str()), 0);
    ASSERT_EQ(symlink("missing", (root + "/broken").c_str()), 0);

    WPQ_WalkOptions options;
    WalkResult asEntries = WalkWith(root, options);
    EXPECT_EQ(asEntries.seen.size(), 5u); // inside, and the four links
    EXPECT_FALSE(asEntries.seen.count("beyond"));
    EXPECT_EQ(asEntries.errors, 0);

    options.followLinks = 1;
    WalkResult followed = WalkWith(root, options);
    EXPECT_EQ(followed.seen.size(), 3u); // inside, beyond, and the broken link as itself
    EXPECT_TRUE(followed.seen.count("inside") && followed.seen.count("beyond") && followed.seen.count("broken"));
    EXPECT_EQ(followed.errors, 2) << "back and self lead to folders above them";
    std::filesystem::remove_all(dir);
}

namespace
{
// Pauses the scanner from inside the walk once it has seen a number of folders.
class PausingSink : public WPQ_ScanSink
{
  public:
    PausingSink(ZRK_FileScanner* scanner, uint32_t pauseAt) : m_scanner(scanner), m_pauseAt(pauseAt) {}
    void OnDirectory(const WPQ_ScanDir&, const WPQ_ScanEntry*, uint32_t) override
    {
        if (m_folders.fetch_add(1) + 1 == m_pauseAt) {
            m_scanner->Pause();
            m_paused.set_value();
        }
    }
    std::future<void> Paused() { return m_paused.get_future(); }
    void OnScanError(const char*, uint32_t, const char*) override {}
    uint32_t Folders() const { return m_folders.load(); }

  private:
    ZRK_FileScanner* m_scanner;
    const uint32_t m_pauseAt;
    std::atomic<uint32_t> m_folders{0};
    std::promise<void> m_paused;
};
} // namespace

// A paused walk stands still: WaitPaused answers once every worker waits at
// its pause or for work, and nothing is read until Continue; its workers are
// listed with the directories each finished.
TEST(ZRK_FileScanner, PausedWalkStandsStillUntilContinue)
{
    std::string dir = Scratch("scan-pause");
    for (int d = 0; d < 40; ++d) {
        std::filesystem::create_directories(dir + "/d" + std::to_string(d));
        std::ofstream(dir + "/d" + std::to_string(d) + "/f") << "x";
    }
    for (uint32_t pauseAt : {0u, 5u}) { // before the start, and from inside the walk
        ZRK_FileScanner scanner;
        PausingSink sink(&scanner, pauseAt);
        scanner.SetSink(&sink);
        scanner.SetDirScanThreads(3);
        ASSERT_TRUE(scanner.AddInput(dir.c_str()));
        EXPECT_EQ(scanner.WaitPaused(0), 0) << "not paused";
        if (pauseAt == 0) scanner.Pause();
        std::future<void> paused = sink.Paused();
        uint32_t err = 0;
        ASSERT_TRUE(scanner.Start(&err));
        if (pauseAt != 0) {
            ASSERT_EQ(paused.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        }
        ASSERT_EQ(scanner.WaitPaused(20000), 1) << pauseAt;
        const uint32_t frozen = scanner.GetProcessedDirs();
        const uint32_t seen = sink.Folders();
        EXPECT_LT(frozen, 41u) << "the walk is held before its end";
        if (pauseAt == 0) {
            EXPECT_EQ(frozen, 0u) << "held from its beginning";
        }
        EXPECT_TRUE(scanner.IsRunning());
        EXPECT_EQ(scanner.WaitPaused(0), 1) << "still standing";
        EXPECT_EQ(scanner.GetProcessedDirs(), frozen);
        EXPECT_EQ(sink.Folders(), seen);
        scanner.Continue();
        ASSERT_EQ(scanner.Wait(20000), 1);
        EXPECT_EQ(scanner.GetProcessedDirs(), 41u);

        ASSERT_EQ(scanner.GetScannerList()->Count(), 3u);
        uint32_t id = 0, finished = 0;
        for (auto* item = scanner.GetScannerList()->GetHead(); item; item = item->GetNext(), ++id) {
            EXPECT_EQ(item->GetValue()->GetId(), id);
            finished += item->GetValue()->GetTaskCount();
        }
        EXPECT_EQ(finished, 41u);
        EXPECT_EQ(scanner.GetTaskCount(), scanner.GetScanTasks());
    }
    std::filesystem::remove_all(dir);
}

namespace
{

// Every batch as it came: its folder, its input and its entries' names and sizes.
class BatchSink : public WPQ_ScanSink
{
  public:
    struct Batch {
        std::string folder;
        uint32_t input;
        std::map<std::string, uint64_t> files;
    };
    void OnDirectory(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count) override
    {
        Batch batch{std::string(dir.path, dir.pathLength), dir.inputIndex, {}};
        for (uint32_t i = 0; i < count; ++i)
            batch.files[std::string(entries[i].name, entries[i].nameLength)] = entries[i].size;
        std::lock_guard<std::mutex> lock(m_lock);
        batches.push_back(std::move(batch));
    }
    void OnScanError(const char* path, uint32_t, const char*) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        errors.push_back(path);
    }
    std::vector<Batch> batches;
    std::vector<std::string> errors;

  private:
    std::mutex m_lock;
};

// How often each input started and ended.
int CountTaskEvents(ZRK_FileScanTask* task, uint32_t kind, void* data)
{
    auto* events = static_cast<std::map<std::string, std::pair<int, int>>*>(data);
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    auto& counts = (*events)[task->GetPath()];
    (kind == ZRK_SCAN_TASK_STARTED ? counts.first : counts.second) += 1;
    return 1;
}

} // namespace

// Single files of one folder, given as such, are read a run at a time: one
// batch of at most kFileRun files under the first one's input, each input
// started and ended once; a file that is missing fails alone, one that has
// become a folder is walked, a link counts as its target. The same whether
// the scanner copies the paths or borrows them (LendFileInput): a borrowed
// path is the caller's text, one walked in another spelling (a trailing
// slash) a copy of that spelling.
TEST(ZRK_FileScanner, SingleFilesOfAFolderComeInRunsAndEachInputEndsOnItsOwn)
{
    const std::string dir = Scratch("scan-runs");
    const std::string a = dir + "/a", b = dir + "/b";
    std::filesystem::create_directories(a + "/sub");
    std::filesystem::create_directories(b);
    for (int i = 0; i < 600; ++i)
        std::ofstream(a + "/f" + std::to_string(i)) << std::string(size_t(i % 50), 'x');
    for (int i = 0; i < 3; ++i)
        std::ofstream(b + "/g" + std::to_string(i)) << "gg";
    std::ofstream(a + "/sub/inner") << "inner";
    ASSERT_EQ(symlink("f7", (a + "/link").c_str()), 0);

    std::vector<std::string> inputs;
    for (int i = 0; i < 300; ++i)
        inputs.push_back(a + "/f" + std::to_string(i));
    inputs.push_back(b + "/g0"); // another folder ends the run
    for (int i = 300; i < 600; ++i)
        inputs.push_back(a + "/f" + std::to_string(i));
    for (const char* name : {"/missing", "/sub/", "/link"})
        inputs.push_back(a + name);
    inputs.push_back(b + "/g1");
    inputs.push_back(b + "/g2");

    for (bool lend : {false, true}) {
        SCOPED_TRACE(lend ? "borrowed" : "copied");
        BatchSink sink;
        std::map<std::string, std::pair<int, int>> events;
        ZRK_FileScanner scanner;
        scanner.SetSink(&sink);
        scanner.SetDirScanThreads(3);
        scanner.SetTaskCallback(CountTaskEvents, &events);
        for (const std::string& input : inputs)
            ASSERT_TRUE(lend ? scanner.LendFileInput(input.c_str()) : scanner.AddFileInput(input.c_str()));
        ZRK_List<ZRK_FileScanTask*>* listed = scanner.GetTaskList();
        ASSERT_EQ(listed->Count(), inputs.size());
        size_t at = 0;
        for (auto* item = listed->GetHead(); item; item = item->GetNext(), ++at) {
            const std::string& given = inputs[at];
            const bool spelt = given.back() != '/';
            EXPECT_EQ(item->GetValue()->GetPath(), spelt ? given : given.substr(0, given.size() - 1));
            EXPECT_EQ(item->GetValue()->GetPath() == given.c_str(), lend && spelt) << given;
        }
        uint32_t err = 0;
        ASSERT_TRUE(scanner.Run(&err));

        std::map<std::string, uint64_t> seen;
        for (const BatchSink::Batch& batch : sink.batches) {
            SCOPED_TRACE(batch.folder);
            ASSERT_LT(batch.input, inputs.size());
            if (batch.folder == a + "/sub") continue; // the walk of the input that is a folder
            EXPECT_LE(batch.files.size(), size_t(ZRK_FileScanner::kFileRun));
            ASSERT_EQ(inputs[batch.input].rfind(batch.folder + "/", 0), 0u) << "an input of the batch's folder";
            EXPECT_EQ(batch.files.count(inputs[batch.input].substr(batch.folder.size() + 1)), 1u)
                << "named by the first of its files";
            for (const auto& [name, size] : batch.files)
                EXPECT_TRUE(seen.emplace(batch.folder + "/" + name, size).second) << name << " comes once";
        }
        EXPECT_EQ(seen.size(), 600u + 3 + 1) << "every file and the link";
        for (int i = 0; i < 600; ++i)
            EXPECT_EQ(seen[a + "/f" + std::to_string(i)], uint64_t(i % 50));
        EXPECT_EQ(seen[a + "/link"], 7u) << "a link counts as its target";
        EXPECT_EQ(scanner.GetTotalFiles(), 600u + 3 + 1 + 1) << "and the file of the folder walked";
        bool walked = false;
        for (const BatchSink::Batch& batch : sink.batches)
            walked = walked || (batch.folder == a + "/sub" && batch.files.count("inner"));
        EXPECT_TRUE(walked) << "an input that is a folder is walked";
        // f0..f299, then f300..f599 with the last three inputs of a: two runs,
        // each cut at kFileRun.
        size_t runsOfA = 0;
        for (const BatchSink::Batch& batch : sink.batches)
            runsOfA += batch.folder == a ? 1 : 0;
        EXPECT_EQ(runsOfA, 4u);

        EXPECT_EQ(sink.errors, std::vector<std::string>{a + "/missing"});
        ASSERT_EQ(events.size(), inputs.size());
        for (const auto& [path, counts] : events)
            EXPECT_EQ(counts, std::make_pair(1, 1)) << path;
        for (uint32_t i = 0; i < scanner.GetInputCount(); ++i) {
            ZRK_FileScanTask* task = scanner.GetScanTask(i);
            const bool missing = inputs[i] == a + "/missing";
            EXPECT_EQ(task->GetStatus(), missing ? uint32_t(ZRK_STATUS_FAILED) : uint32_t(ZRK_STATUS_COMPLETED))
                << inputs[i];
            EXPECT_EQ(task->GetErrorCode() != 0, missing) << inputs[i];
        }
    }
    std::filesystem::remove_all(dir);
}

// The progress figure of a walk against trees of known size: exact for the
// root of a file system (a tmpfs the test mounts), never ahead of the walk
// for a folder within one, file systems mounted below an input measured with
// it, and no figure for a share.
#include "WPQ_TestPaths.h"
#include "ZrkTestSupport.h"
#include "scan/WPQ_ScanProgress.h"
#include "scan/ZRK_FileScanner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// top folders under root, each with sub folders of files files, and the
// number of inodes it adds (folders and files). Folders found late make a
// figure of folders read against folders found run far ahead.
uint64_t MakeCountedTree(const std::string& root, int top, int sub, int files)
{
    for (int t = 0; t < top; ++t)
        for (int d = 0; d < sub; ++d) {
            std::string folder = root + "/t" + std::to_string(t) + "/d" + std::to_string(d);
            std::filesystem::create_directories(folder);
            for (int f = 0; f < files; ++f)
                std::ofstream(folder + "/f" + std::to_string(f)) << std::string(size_t(f % 7) * 100, 'x');
        }
    return uint64_t(top) * (1 + uint64_t(sub) * (1 + files));
}

// What a walk's figure was as each folder came in (a single worker: the
// folders before it are counted, this one not yet), beside the inodes the
// walk had handed on by then.
class SamplingSink : public WPQ_ScanSink
{
  public:
    struct Sample {
        uint32_t percent;
        int known;
        uint64_t seen; // inodes of the folders before
    };
    void OnDirectory(const WPQ_ScanDir&, const WPQ_ScanEntry*, uint32_t count) override
    {
        samples.push_back({scanner->GetProgress(), scanner->IsProgressKnown(), seen});
        seen += 1 + count;
    }
    void OnScanError(const char*, uint32_t, const char*) override {}
    ZRK_FileScanner* scanner = nullptr;
    uint64_t seen = 0;
    std::vector<Sample> samples;
};

std::vector<SamplingSink::Sample> SampleWalk(const std::string& input, const WPQ_WalkOptions& options,
                                             ZRK_FileScanner* scanner)
{
    SamplingSink sink;
    sink.scanner = scanner;
    scanner->SetSink(&sink);
    scanner->SetDirScanThreads(1);
    scanner->SetWalkOptions(options);
    EXPECT_TRUE(scanner->AddInput(input.c_str()));
    uint32_t err = 0;
    EXPECT_TRUE(scanner->Run(&err)) << err;
    return sink.samples;
}

} // namespace

// The root of a file system: the figure is the walk's own share of the
// inodes in use, at every folder, whether a file with several names counts
// once or a share under each name.
TEST(WPQ_ScanProgress, RootOfAFileSystemIsMeasuredExactly)
{
    std::string dir = WPQ_TestScratchDir();
    zrktest::TmpfsMount fs(dir + "/fs");
    if (!fs.Mounted()) GTEST_SKIP() << "this machine does not let the test mount a file system";
    // Two more names of one file (which a tmpfs counts as inodes too).
    const uint64_t inodes = 1 + MakeCountedTree(dir + "/fs", 8, 5, 20) + 2;
    ASSERT_EQ(link((dir + "/fs/t0/d0/f1").c_str(), (dir + "/fs/t1/d1/again").c_str()), 0);
    ASSERT_EQ(link((dir + "/fs/t0/d0/f1").c_str(), (dir + "/fs/t2/d2/again").c_str()), 0);
    for (int once : {1, 0}) {
        WPQ_WalkOptions options;
        options.hardLinksOnce = once;
        ZRK_FileScanner scanner;
        const auto samples = SampleWalk(dir + "/fs", options, &scanner);
        ASSERT_EQ(samples.size(), 49u);
        EXPECT_EQ(scanner.GetProgressPlan().GetPlannedInodes(), inodes) << "the tmpfs's own count";
        for (const auto& s : samples) {
            ASSERT_TRUE(s.known);
            // The file with three names counts as one inode (or three
            // thirds): two fewer than the tmpfs counts.
            const uint64_t share = s.seen * 100 / inodes;
            EXPECT_LE(s.percent, std::min<uint64_t>(share, 99)) << "seen " << s.seen << ", once " << once;
            EXPECT_GE(s.percent + 1, std::min<uint64_t>(share, 99)) << "seen " << s.seen << ", once " << once;
        }
        EXPECT_GE(samples[24].percent, 45u);
        EXPECT_EQ(scanner.GetProgress(), 100u) << "the walk has ended";
        uint32_t whole = 0;
        ASSERT_TRUE(scanner.GetProgressPlan().Get(&whole));
        EXPECT_GE(whole, 99u) << "every inode of the file system was seen";
    }
}

// A folder within a file system: the file system holds more than the folder,
// so the figure lags behind the walk's share and never runs ahead of it.
TEST(WPQ_ScanProgress, FolderWithinAFileSystemNeverRunsAhead)
{
    std::string dir = WPQ_TestScratchDir();
    zrktest::TmpfsMount fs(dir + "/fs");
    if (!fs.Mounted()) GTEST_SKIP() << "this machine does not let the test mount a file system";
    const uint64_t folder = 1 + MakeCountedTree(dir + "/fs/part", 6, 4, 20);
    MakeCountedTree(dir + "/fs/rest", 2, 4, 20);
    ZRK_FileScanner scanner;
    const auto samples = SampleWalk(dir + "/fs/part", WPQ_WalkOptions(), &scanner);
    ASSERT_EQ(samples.size(), 31u);
    for (const auto& s : samples) {
        ASSERT_TRUE(s.known);
        EXPECT_LE(s.percent, s.seen * 100 / folder) << "seen " << s.seen;
    }
    EXPECT_GT(samples.back().percent, 50u) << "three quarters of the file system are the folder";
}

// The file systems a walk enters: the input's, one mounted below it unless
// the walk stays on the input's own or leaves that folder out.
TEST(WPQ_ScanProgress, PlansTheFileSystemsTheWalkEnters)
{
    std::string dir = WPQ_TestScratchDir();
    zrktest::TmpfsMount outer(dir + "/outer");
    if (!outer.Mounted()) GTEST_SKIP() << "this machine does not let the test mount a file system";
    zrktest::TmpfsMount inner(dir + "/outer/inner");
    ASSERT_TRUE(inner.Mounted());
    std::vector<WPQ_Mount> mounts;
    uint32_t err = 0;
    ASSERT_TRUE(WPQ_MountTable::Read(&mounts, &err));
    std::vector<std::string> inputs = {dir + "/outer"};
    std::vector<bool> network = {false};
    ZRK_ExcludeDirs exclusions;
    struct Case {
        const char* what;
        int stay;
        const char* excluded;
        uint32_t devices;
    };
    for (const Case& c : {Case{"both", 0, nullptr, 2}, Case{"stays on its own", 1, nullptr, 1},
                          Case{"mount point excluded", 0, "inner", 1}}) {
        exclusions.Clear();
        if (c.excluded) exclusions.AddDir((dir + "/outer/" + c.excluded).c_str());
        WPQ_ScanProgress progress;
        WPQ_ScanProgress::Walk walk;
        walk.inputs = &inputs;
        walk.network = &network;
        walk.options.stayOnFileSystem = c.stay;
        walk.exclusions = &exclusions;
        walk.mounts = &mounts;
        progress.Plan(walk);
        EXPECT_EQ(progress.GetDeviceCount(), c.devices) << c.what;
        uint32_t percent = 7;
        EXPECT_TRUE(progress.Get(&percent)) << c.what;
        EXPECT_EQ(percent, 0u) << c.what;
    }
}

// A share keeps no counts to measure against; nor does a walk of single files.
TEST(WPQ_ScanProgress, NoFigureWithoutAFileSystemToMeasure)
{
    std::string dir = WPQ_TestScratchDir();
    std::ofstream(dir + "/file") << "x";
    struct Case {
        const char* what;
        std::vector<std::string> inputs;
        std::vector<bool> network;
    };
    for (const Case& c : {Case{"share", {"//host/share", dir}, {true, false}},
                          Case{"single file", {dir + "/file"}, {false}}, Case{"nothing", {}, {}}}) {
        WPQ_ScanProgress progress;
        WPQ_ScanProgress::Walk walk;
        walk.inputs = &c.inputs;
        walk.network = &c.network;
        progress.Plan(walk);
        uint32_t percent = 7;
        EXPECT_FALSE(progress.Get(&percent)) << c.what;
        EXPECT_EQ(percent, 0u) << c.what;
    }
}

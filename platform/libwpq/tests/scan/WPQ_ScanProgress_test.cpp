// The progress figure of a walk against trees of known size: measured
// against the last report of the same inputs when there is one (a folder
// within a larger file system too), exact for the root of a file system (a
// tmpfs the test mounts) without one, file systems mounted below an input
// measured with it, and no figure (a busy bar) for a folder within a file
// system, a share or a walk that leaves parts of its file system out.
#include "WPQ_TestPaths.h"
#include "ZrkTestSupport.h"
#include "base/WPQ_ReportTotals.h"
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
        uint64_t seen;   // inodes of the folders before
        uint64_t walked; // the scanner's folders read and files handed on
        uint64_t files;  // the files handed on, this folder's too
    };
    void OnDirectory(const WPQ_ScanDir&, const WPQ_ScanEntry*, uint32_t count) override
    {
        const uint64_t files = scanner->GetTotalFiles();
        samples.push_back(
            {scanner->GetProgress(), scanner->IsProgressKnown(), seen, scanner->GetProcessedDirs() + files, files});
        seen += 1 + count;
    }
    void OnScanError(const char*, uint32_t, const char*) override {}
    ZRK_FileScanner* scanner = nullptr;
    uint64_t seen = 0;
    std::vector<Sample> samples;
};

std::vector<SamplingSink::Sample> SampleWalk(const std::string& input, const WPQ_WalkOptions& options,
                                             ZRK_FileScanner* scanner,
                                             const WPQ_ScanProgress::LastWalk& last = WPQ_ScanProgress::LastWalk())
{
    scanner->SetLastWalk(last);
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
        ASSERT_TRUE(scanner.GetProgressPlan().Get(0, &whole));
        EXPECT_EQ(scanner.GetProgressPlan().GetBasis(), WPQ_ScanProgress::kFileSystemInodes);
        EXPECT_GE(whole, 99u) << "every inode of the file system was seen";
    }
}

// A folder within a file system: its first walk has no figure (the file
// system's count is not the folder's); the next walk of the same folder is
// measured against what the first one found, and its figure is the share of
// the folders and files walked at every folder, within a point or two of
// the share of the files, and below 100 until the walk ends.
TEST(WPQ_ScanProgress, ProgressFromTheLastReportFollowsTheNextWalk)
{
    std::string dir = WPQ_TestScratchDir();
    MakeCountedTree(dir + "/part", 6, 4, 20);
    MakeCountedTree(dir + "/rest", 2, 4, 20);
    ZRK_FileScanner first;
    for (const auto& s : SampleWalk(dir + "/part", WPQ_WalkOptions(), &first)) {
        EXPECT_FALSE(s.known) << "no figure of the file system for a folder within it";
        EXPECT_EQ(s.percent, 0u);
    }
    EXPECT_EQ(first.GetProgress(), 100u) << "the walk has ended";
    WPQ_ReportTotals report;
    report.SetTotalDirs(first.GetTotalDirs());
    report.SetTotalFiles(first.GetTotalFiles());
    const WPQ_ScanProgress::LastWalk last = WPQ_ScanProgress::WalkOf(report);
    ASSERT_EQ(last.Entries(), 1u + 6 * (1 + 4 * 21)) << "the folder, its folders and their files";

    ZRK_FileScanner next;
    const auto samples = SampleWalk(dir + "/part", WPQ_WalkOptions(), &next, last);
    ASSERT_EQ(samples.size(), 31u);
    EXPECT_EQ(next.GetProgressPlan().GetBasis(), WPQ_ScanProgress::kLastReport);
    EXPECT_EQ(next.GetProgressPlan().GetTotal(), last.Entries());
    for (const auto& s : samples) {
        ASSERT_TRUE(s.known);
        EXPECT_EQ(s.percent, std::min<uint64_t>(99, s.walked * 100 / last.Entries())) << "walked " << s.walked;
        const int files = int(s.files * 100 / last.files);
        EXPECT_LE(std::abs(int(s.percent) - files), 2) << "files " << s.files;
    }
    EXPECT_GE(samples[15].percent, 40u);
    EXPECT_EQ(next.GetProgress(), 100u);
}

// Which total a walk is measured against, the first that applies: the last
// report of the same inputs; the file system whose root the input is, when
// the walk takes in all of it; else none.
TEST(WPQ_ScanProgress, ProgressFromTheLastReportElseTheRootsFileSystemElseBusy)
{
    std::string dir = WPQ_TestScratchDir();
    zrktest::TmpfsMount fs(dir + "/fs");
    if (!fs.Mounted()) GTEST_SKIP() << "this machine does not let the test mount a file system";
    MakeCountedTree(dir + "/fs/tree", 2, 2, 3);
    std::vector<WPQ_Mount> mounts;
    uint32_t err = 0;
    ASSERT_TRUE(WPQ_MountTable::Read(&mounts, &err));
    ZRK_ExcludeDirs exclusions;
    struct Case {
        const char* what;
        std::string input;
        uint64_t lastFiles;
        int hidden;
        int follow;
        const char* excluded;
        WPQ_ScanProgress::Basis basis;
    };
    const Case cases[] = {
        {"the root of a file system", dir + "/fs", 0, 1, 0, nullptr, WPQ_ScanProgress::kFileSystemInodes},
        {"a folder within it", dir + "/fs/tree", 0, 1, 0, nullptr, WPQ_ScanProgress::kNoBasis},
        {"a folder within it, a report of it", dir + "/fs/tree", 20, 1, 0, nullptr, WPQ_ScanProgress::kLastReport},
        {"the root, a report of it", dir + "/fs", 20, 1, 0, nullptr, WPQ_ScanProgress::kLastReport},
        {"the root, a folder excluded", dir + "/fs", 0, 1, 0, "/fs/tree/t1", WPQ_ScanProgress::kNoBasis},
        {"the root, hidden names left out", dir + "/fs", 0, 0, 0, nullptr, WPQ_ScanProgress::kNoBasis},
        {"the root, links followed", dir + "/fs", 0, 1, 1, nullptr, WPQ_ScanProgress::kNoBasis},
        {"a folder of the build's file system", dir, 0, 1, 0, nullptr, WPQ_ScanProgress::kNoBasis},
    };
    for (const Case& c : cases) {
        exclusions.Clear();
        if (c.excluded) exclusions.AddDir((dir + c.excluded).c_str());
        std::vector<std::string> inputs = {c.input};
        std::vector<bool> network = {false};
        WPQ_ScanProgress progress;
        WPQ_ScanProgress::Walk walk;
        walk.inputs = &inputs;
        walk.network = &network;
        walk.options.scanHidden = c.hidden;
        walk.options.followLinks = c.follow;
        walk.exclusions = &exclusions;
        walk.mounts = &mounts;
        walk.last.dirs = c.lastFiles ? 3 : 0;
        walk.last.files = c.lastFiles;
        progress.Plan(walk);
        EXPECT_EQ(progress.GetBasis(), c.basis) << c.what;
        uint32_t percent = 7;
        EXPECT_EQ(progress.Get(0, &percent), c.basis != WPQ_ScanProgress::kNoBasis ? 1 : 0) << c.what;
        EXPECT_EQ(percent, 0u) << c.what;
        if (c.basis == WPQ_ScanProgress::kLastReport) {
            EXPECT_EQ(progress.GetTotal(), 23u) << c.what;
        }
        const std::string tip = WPQ_ScanProgress::DescribeBasis(progress.GetBasis(), progress.GetTotal());
        const char* said = c.basis == WPQ_ScanProgress::kLastReport         ? "the last report of the same inputs: 23"
                           : c.basis == WPQ_ScanProgress::kFileSystemInodes ? "the file system the input is the root of"
                                                                            : "no report of the same inputs";
        EXPECT_NE(tip.find(said), std::string::npos) << c.what << ": " << tip;
    }
}

// The walk a report tells of: its folders and the files its walk found,
// those the rules left out included, and what a file action left.
TEST(WPQ_ScanProgress, ProgressFromTheLastReportCountsWhatItsWalkFound)
{
    struct Case {
        const char* what;
        uint32_t total, processed, excluded, removed;
        uint64_t files;
    };
    for (const Case& c :
         {Case{"no rules", 120, 120, 0, 0, 120}, Case{"rules left some out", 120, 40, 80, 0, 120},
          Case{"rules left all out", 120, 0, 120, 0, 120}, Case{"a file action took 30", 120, 120, 0, 30, 90}}) {
        WPQ_ReportTotals totals;
        totals.SetTotalDirs(9);
        totals.SetTotalFiles(c.total);
        totals.SetProcessedFiles(c.processed);
        totals.SetExcludedFiles(c.excluded);
        totals.DelTotalFiles(c.removed);
        const WPQ_ScanProgress::LastWalk last = WPQ_ScanProgress::WalkOf(totals);
        EXPECT_EQ(last.dirs, 9u) << c.what;
        EXPECT_EQ(last.files, c.files) << c.what;
    }
}

// The file systems a walk enters: the input's, one mounted below it unless
// the walk stays on the input's own; none when it leaves a folder out (that
// folder would be part of their counts).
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
                          Case{"mount point excluded", 0, "inner", 0}}) {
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
        EXPECT_EQ(progress.Get(0, &percent), c.devices ? 1 : 0) << c.what;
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
        EXPECT_FALSE(progress.Get(0, &percent)) << c.what;
        EXPECT_EQ(percent, 0u) << c.what;
    }
}

// The disk-space analysis on real trees: every directory's totals against
// du --apparent-size (links counted per name), the order of the entries,
// overlapping inputs, a stopped run, and deleting analysed items through the
// delete manager.
#include "EngineTestTree.h"
#include "actions/ZRK_DelManager.h"
#include "size/WPQ_SizePruner.h"
#include "size/ZRK_SizeClassifier.h"
#include "size/ZRK_SizeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

uint64_t Du(const std::string& path)
{
    return std::stoull(EngineShell("du -b -l -s '" + path + "' | cut -f1"));
}

uint32_t CountNonDirs(const std::string& path)
{
    return uint32_t(std::stoul(EngineShell("find '" + path + "' ! -type d -printf x | wc -c")));
}

// Runs the analysis to its end; the final status.
uint32_t Analyse(ZRK_SizeManager& manager, ZRK_SizeCommand& command)
{
    if (!manager.Init(&command) || !manager.StartProcess()) return 0xFFFFFFFF;
    while (manager.GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(2000);
    manager.StopProcess(0);
    return manager.GetProcessStatus();
}

// A tree with the shapes that break sums: nesting, empty and wide folders, a
// sparse file, a symbolic link, names with a newline and with bytes that are
// not UTF-8.
std::string MakeTree()
{
    std::string root = EngineTempDir();
    for (int d = 0; d < 4; ++d)
        for (int f = 0; f < 5; ++f)
            EngineWriteFile(root + "/docs/d" + std::to_string(d) + "/f" + std::to_string(f), size_t(100 * d + f));
    for (int f = 0; f < 300; ++f)
        EngineWriteFile(root + "/wide/w" + std::to_string(f), size_t(f % 7));
    EngineWriteFile(root + "/deep/a/b/c/d/e/leaf.txt", 12345);
    std::filesystem::create_directories(root + "/empty/inner");
    EngineWriteFile(root + "/odd/line\nbreak", 3);
    EngineWriteFile(root + "/odd/caf\xe9", 4);
    int fd = open((root + "/sparse.img").c_str(), O_WRONLY | O_CREAT, 0644);
    EXPECT_EQ(ftruncate(fd, 1ll << 30), 0);
    close(fd);
    EXPECT_EQ(symlink("docs/d1/f1", (root + "/docs/link").c_str()), 0);
    return root;
}

std::vector<std::string> EntryNames(ZRK_SizeTree* node)
{
    std::vector<std::string> out;
    for (auto* e = node->GetItemList()->first; e; e = e->next)
        out.push_back(e->name);
    return out;
}

} // namespace

TEST(ZRK_SizeManagerConcurrency, EveryDirectoryMatchesDu)
{
    const std::string root = MakeTree();
    ZRK_SizeCommand command;
    ASSERT_TRUE(command.AddInputDir((root + "/").c_str()));
    command.SetShowUsers(1);
    ZRK_SizeManager manager(nullptr, nullptr, nullptr);
    ASSERT_EQ(Analyse(manager, command), 1u) << manager.GetStatusString();

    ZRK_SizeTree* tree = manager.GetSizeTree();
    ASSERT_EQ(tree->GetItemList()->count, 1u);
    EXPECT_STREQ(tree->GetItemList()->first->name, root.c_str()) << "the analysed folder under its full path";
    EXPECT_EQ(tree->GetTotalSpace(), Du(root));
    EXPECT_EQ(manager.GetTotalSpace(), Du(root));
    EXPECT_EQ(tree->GetTotalFiles(), CountNonDirs(root));
    EXPECT_EQ(manager.GetSizeReport()->GetTotalFiles(), CountNonDirs(root));

    // Every folder of the tree, found by its path, holds what du says.
    std::vector<std::string> dirs;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_directory() && !e.is_symlink()) dirs.push_back(e.path().string());
    ASSERT_GT(dirs.size(), 10u);
    for (const std::string& dir : dirs) {
        ZRK_SizeTree* node = nullptr;
        ASSERT_TRUE(manager.GetDirectory(dir.c_str(), &node)) << dir;
        EXPECT_EQ(node->GetTotalSpace(), Du(dir)) << dir;
        EXPECT_EQ(node->GetTotalFiles(), CountNonDirs(dir)) << dir;
        char path[4096];
        ASSERT_TRUE(node->BuildFullName(path, sizeof path, nullptr));
        EXPECT_EQ(path, dir);
    }
    EXPECT_EQ(manager.GetSizeReport()->GetTotalDirs(), dirs.size() + 1);

    // Entries largest first (the command's default order), with their bytes.
    ZRK_SizeTree* top = tree->GetItemList()->first->subtree;
    EXPECT_EQ(EntryNames(top).front(), "sparse.img");
    uint64_t previous = UINT64_MAX;
    for (auto* e = top->GetItemList()->first; e; e = e->next) {
        EXPECT_LE(e->size, previous);
        previous = e->size;
    }
    tagZRK_SIZE_LIST_ITEM* odd = nullptr;
    ZRK_SizeTree* oddDir = nullptr;
    ASSERT_TRUE(manager.GetDirectory((root + "/odd").c_str(), &oddDir));
    EXPECT_TRUE(oddDir->GetItem("caf\xe9", &odd)) << "names are bytes";
    EXPECT_TRUE(oddDir->GetItem("line\nbreak", &odd));

    // The owner table holds every file once.
    uint32_t ownedFiles = 0;
    for (auto* u = manager.GetSizeReport()->GetUserList()->GetHead(); u; u = u->GetNext())
        ownedFiles += u->GetValue()->GetTotalFiles();
    EXPECT_EQ(ownedFiles, tree->GetTotalFiles());
    std::filesystem::remove_all(root);
}

TEST(ZRK_SizeManagerConcurrency, OverlappingInputsAndSingleFiles)
{
    const std::string root = MakeTree();
    ZRK_SizeCommand command;
    command.SetSortingMode(ZRK_SIZE_SORT_BY_NAME);
    command.AddInputDir((root + "/docs").c_str());
    command.AddInputDir((root + "/docs/d2").c_str()); // inside another input: left out
    command.AddInputDir((root + "/wide").c_str());
    command.AddInput(WPQ_INPUT_FILE, (root + "/deep/a/b/c/d/e/leaf.txt").c_str());
    command.AddInput(WPQ_INPUT_FILE, (root + "/docs/d0/f3").c_str()); // inside a folder input
    command.AddInput(WPQ_INPUT_FILE, (root + "/odd/caf\xe9").c_str());
    command.AddInput(WPQ_INPUT_FILE, (root + "/odd/line\nbreak").c_str());
    ZRK_SizeManager manager(nullptr, nullptr, nullptr);
    ASSERT_EQ(Analyse(manager, command), 1u) << manager.GetStatusString();
    ZRK_SizeTree* tree = manager.GetSizeTree();
    EXPECT_EQ(EntryNames(tree),
              (std::vector<std::string>{root + "/deep/a/b/c/d/e", root + "/docs", root + "/odd", root + "/wide"}));
    EXPECT_EQ(tree->GetTotalSpace(), Du(root + "/docs") + Du(root + "/wide") + 12345 + 4 + 3);
    EXPECT_EQ(tree->GetTotalFiles(), CountNonDirs(root + "/docs") + CountNonDirs(root + "/wide") + 3);
    ZRK_SizeTree* odd = nullptr;
    ASSERT_TRUE(manager.GetDirectory((root + "/odd").c_str(), &odd));
    EXPECT_EQ(odd->GetItemList()->count, 2u) << "the folder of single files holds just those files";
    EXPECT_EQ(odd->GetTotalSpace(), 7u) << "a folder that was not analysed adds no size of its own";
    std::filesystem::remove_all(root);
}

// Every directory's entries in the order of each mode however many threads
// build the tree: files and sub-directories ordered together (largest first,
// most files first, by name; ties by name), each node's totals the sums of
// its entries, and the same tree from one thread as from many. The tree has
// enough folders for its totals to be added up on several threads.
TEST(ZRK_SizeManagerConcurrency, EveryDirectoryInTheOrderOfEachMode)
{
    const std::string root = EngineTempDir();
    std::vector<std::string> level{root};
    for (int depth = 0; depth < 6; ++depth) {
        std::vector<std::string> next;
        for (size_t i = 0; i < level.size(); ++i)
            for (int k = 0; k < 4; ++k) {
                // Sizes repeat, so that ties go by name; files without data
                // blocks are made at the speed of the file system's metadata.
                std::string dir = level[i] + "/d" + std::to_string(k);
                ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
                int fd = creat((dir + "/f" + std::to_string((i + size_t(k)) % 3)).c_str(), 0644);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(ftruncate(fd, off_t((i * 7 + size_t(k)) % 5) << 12), 0);
                close(fd);
                next.push_back(dir);
            }
        level.swap(next);
    }
    auto filesOf = [](const tagZRK_SIZE_LIST_ITEM* e) { return ZRK_SizeTree::GetEntryFiles(e); };
    auto inOrder = [&](const tagZRK_SIZE_LIST_ITEM* a, const tagZRK_SIZE_LIST_ITEM* b, uint32_t mode) {
        const int byName = strcmp(a->name, b->name);
        switch (mode) {
        case ZRK_SIZE_SORT_BY_SIZE: return a->size > b->size || (a->size == b->size && byName < 0);
        case ZRK_SIZE_SORT_BY_FILES: return filesOf(a) > filesOf(b) || (filesOf(a) == filesOf(b) && byName < 0);
        default: return byName < 0;
        }
    };
    for (uint32_t mode : {ZRK_SIZE_SORT_BY_SIZE, ZRK_SIZE_SORT_BY_FILES, ZRK_SIZE_SORT_BY_NAME}) {
        std::string dumps[2];
        for (int run = 0; run < 2; ++run) {
            ZRK_SizeCommand command;
            command.AddInputDir(root.c_str());
            command.SetSortingMode(mode);
            command.SetMaxScanThreads(run == 0 ? 1 : 8);
            ZRK_SizeManager manager(nullptr, nullptr, nullptr);
            ASSERT_EQ(Analyse(manager, command), 1u) << manager.GetStatusString();
            ASSERT_EQ(manager.GetSizeReport()->GetTotalDirs(), 5461u);
            std::vector<ZRK_SizeTree*> pending{manager.GetSizeTree()->GetItemList()->first->subtree};
            while (!pending.empty()) {
                ZRK_SizeTree* node = pending.back();
                pending.pop_back();
                uint32_t files = 0;
                uint64_t space = node->GetOwnSize();
                const tagZRK_SIZE_LIST_ITEM* previous = nullptr;
                for (tagZRK_SIZE_LIST_ITEM* e = node->GetItemList()->first; e; e = e->next) {
                    if (previous) {
                        EXPECT_TRUE(inOrder(previous, e, mode)) << previous->name << " before " << e->name;
                    }
                    previous = e;
                    files += filesOf(e);
                    space += e->size;
                    dumps[run] +=
                        std::string(e->name) + " " + std::to_string(e->size) + " " + std::to_string(filesOf(e)) + "\n";
                    if (e->subtree) pending.push_back(e->subtree);
                }
                EXPECT_EQ(node->GetTotalFiles(), files);
                EXPECT_EQ(node->GetTotalSpace(), space);
            }
        }
        EXPECT_EQ(dumps[0], dumps[1]) << "mode " << mode;
    }
    std::filesystem::remove_all(root);
}

TEST(ZRK_SizeManagerConcurrency, MissingInputsAndStop)
{
    const std::string root = MakeTree();
    {
        ZRK_SizeCommand command;
        command.AddInputDir((root + "/no-such-folder").c_str());
        ZRK_SizeManager manager(nullptr, nullptr, nullptr);
        EXPECT_EQ(Analyse(manager, command), 24u) << "no input could be read";
        const std::string why = manager.GetStatusString();
        EXPECT_EQ(why.rfind("Cannot access the input directories: ", 0), 0u) << why;
        EXPECT_GT(why.size(), strlen("Cannot access the input directories: ")) << "the reason follows";
        EXPECT_EQ(manager.GetProcessLog()->GetErrorCount(), 1u);
    }
    {
        ZRK_SizeCommand command;
        command.AddInputDir((root + "/docs").c_str());
        command.AddInput(WPQ_INPUT_FILE, (root + "/gone.txt").c_str());
        ZRK_SizeManager manager(nullptr, nullptr, nullptr);
        EXPECT_EQ(Analyse(manager, command), 22u) << "done, with the missing file logged";
        EXPECT_EQ(manager.GetSizeTree()->GetTotalSpace(), Du(root + "/docs"));
        manager.UpdateStatusString();
        EXPECT_STREQ(manager.GetStatusString(), "Operation Completed With Errors")
            << "a poll after the end keeps the final text";
    }
    {
        // The low performance mode pauses after every 10 folders: stopped long before the end.
        ZRK_SizeCommand command;
        for (int d = 0; d < 200; ++d)
            std::filesystem::create_directories(root + "/many/" + std::to_string(d));
        command.AddInputDir((root + "/many").c_str());
        command.SetPerfMode(WPQ_PERF_LOW);
        command.SetMaxScanThreads(1);
        ZRK_SizeManager manager(nullptr, nullptr, nullptr);
        ASSERT_TRUE(manager.Init(&command));
        ASSERT_TRUE(manager.StartProcess());
        usleep(30000);
        ASSERT_TRUE(manager.StopProcess(1));
        EXPECT_EQ(manager.GetProcessStatus(), ZRK_STATUS_CANCELED);
        EXPECT_STREQ(manager.GetStatusString(), "Operation Canceled");
        EXPECT_LT(manager.GetSizeReport()->GetTotalDirs(), 200u);
    }
    std::filesystem::remove_all(root);
}

// A selection of a report's files, as the results give it: the paths come
// from an input source on the run's thread, thousands of single files of
// one folder in any order (sizes repeat, so ties go by name). The folder
// holds exactly them, in the order of each mode, and the report lists every
// input, also when the same manager runs again (the walk borrows the paths
// of the report's list, which each run makes anew); a source that fails
// fails the run.
TEST(ZRK_SizeManagerConcurrency, AnInputSourcesFilesOfOneFolderInTheOrderOfEachMode)
{
    const std::string root = EngineTempDir();
    std::vector<std::string> chosen;
    uint64_t bytes = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string path = root + "/photos/IMG_" + std::to_string(i) + ".jpg";
        EngineWriteFile(path, size_t(i % 97));
        bytes += uint64_t(i % 97);
        chosen.push_back(path);
    }
    EngineWriteFile(root + "/photos/not chosen.jpg", 5);
    EngineWriteFile(root + "/other/one.txt", 11);
    chosen.push_back(root + "/other/one.txt");
    // Not in the folders' order: a class's files come as the report has them.
    std::vector<std::string> given = chosen;
    for (size_t i = 0; i < given.size(); ++i)
        std::swap(given[i], given[(i * 7919) % given.size()]);
    auto inOrder = [](const tagZRK_SIZE_LIST_ITEM* a, const tagZRK_SIZE_LIST_ITEM* b, uint32_t mode) {
        const int byName = strcmp(a->name, b->name);
        return mode == ZRK_SIZE_SORT_BY_SIZE ? a->size > b->size || (a->size == b->size && byName < 0) : byName < 0;
    };
    ZRK_SizeManager again(nullptr, nullptr, nullptr);
    for (uint32_t mode :
         {ZRK_SIZE_SORT_BY_SIZE, ZRK_SIZE_SORT_BY_FILES, ZRK_SIZE_SORT_BY_NAME, ZRK_SIZE_SORT_BY_SIZE}) {
        SCOPED_TRACE(mode);
        ZRK_SizeCommand command;
        command.SetSortingMode(mode);
        command.SetMaxScanThreads(4);
        ZRK_SizeManager fresh(nullptr, nullptr, nullptr);
        // The other modes on a manager of their own; the first runs twice
        // on one manager, first and last.
        ZRK_SizeManager& manager = mode == ZRK_SIZE_SORT_BY_SIZE ? again : fresh;
        manager.SetInputSource([&](ZRK_List<uint32_t>* inputs) {
            for (const std::string& path : given)
                if (!WPQ_Command::AddInput(inputs, WPQ_INPUT_FILE, path.c_str())) return 0;
            return 1;
        });
        ASSERT_EQ(Analyse(manager, command), 1u) << manager.GetStatusString();
        ZRK_SizeTree* photos = nullptr;
        ASSERT_TRUE(manager.GetDirectory((root + "/photos").c_str(), &photos));
        ASSERT_EQ(photos->GetItemList()->count, 3000u) << "the chosen files and no other";
        EXPECT_EQ(photos->GetTotalFiles(), 3000u);
        EXPECT_EQ(photos->GetTotalSpace(), bytes);
        const tagZRK_SIZE_LIST_ITEM* previous = nullptr;
        for (const tagZRK_SIZE_LIST_ITEM* e = photos->GetItemList()->first; e; previous = e, e = e->next)
            if (previous) {
                ASSERT_TRUE(inOrder(previous, e, mode)) << previous->name << " before " << e->name;
            }
        EXPECT_EQ(photos->GetItemList()->last, previous);
        EXPECT_EQ(manager.GetSizeTree()->GetTotalFiles(), 3001u);
        EXPECT_EQ(manager.GetSizeReport()->GetInputs()->Count(), 3001u) << "the report lists every input";
        EXPECT_EQ(std::string(manager.GetSizeReport()->GetInputDescription()).rfind(given[0] + "; ", 0), 0u);
    }
    ZRK_SizeCommand command;
    ZRK_SizeManager refused(nullptr, nullptr, nullptr);
    EXPECT_EQ(refused.Init(&command), 0) << "neither inputs nor a source";
    ZRK_SizeManager failing(nullptr, nullptr, nullptr);
    failing.SetInputSource([](ZRK_List<uint32_t>*) { return 0; });
    EXPECT_EQ(Analyse(failing, command), uint32_t(ZRK_STATUS_FAILED));
    EXPECT_STREQ(failing.GetStatusString(), "Operation Failed");
    std::filesystem::remove_all(root);
}

// What the results dialog does with a selection: the delete manager removes
// the files (each checked against what its walk saw just before), then the
// entries leave the tree and every ancestor and the report's totals go down
// by the same sums. The figures then equal du again.
TEST(ZRK_SizeManagerConcurrency, DeletedItemsLeaveTheTreeAndTheTotals)
{
    const std::string root = EngineTempDir();
    for (int f = 0; f < 10; ++f)
        EngineWriteFile(root + "/top/mid/big/f" + std::to_string(f), 1 << 20);
    EngineWriteFile(root + "/top/mid/keep.txt", 777);
    EngineWriteFile(root + "/top/mid/drop.txt", 4096);
    EngineWriteFile(root + "/top/other.txt", 10);
    ZRK_SizeCommand command;
    command.AddInputDir(root.c_str());
    ZRK_SizeManager manager(nullptr, nullptr, nullptr);
    ASSERT_EQ(Analyse(manager, command), 1u);
    ZRK_SizeReport* report = manager.GetSizeReport();
    const uint32_t filesBefore = report->GetTotalFiles();
    const uint64_t spaceBefore = report->GetTotalSpace();

    ZRK_SizeTree* shown = nullptr;
    ASSERT_TRUE(manager.GetDirectory((root + "/top/mid").c_str(), &shown));
    char base[4096];
    ASSERT_TRUE(shown->BuildFullName(base, sizeof base, nullptr));
    ZRK_DelCommand del;
    del.SetDeleteEmptyDirs(1);
    const char* selected[] = {"big", "drop.txt"};
    uint32_t files = 0;
    uint64_t space = 0;
    for (const char* name : selected) {
        tagZRK_SIZE_LIST_ITEM* e = nullptr;
        ASSERT_TRUE(shown->GetItem(name, &e));
        del.GetInputs()->AddItemToTail(e->subtree ? 0u : 1u, (std::string(base) + "/" + name).c_str());
        files += ZRK_SizeTree::GetEntryFiles(e);
        space += e->size;
    }
    EXPECT_EQ(files, 11u);
    ZRK_DelManager deleter(nullptr, nullptr, nullptr);
    ASSERT_TRUE(deleter.Init(&del, nullptr));
    ASSERT_TRUE(deleter.StartProcess());
    while (deleter.GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(2000);
    deleter.StopProcess(0);
    ASSERT_EQ(deleter.GetProcessStatus(), ZRK_STATUS_COMPLETED);
    EXPECT_EQ(deleter.GetDeletedFiles(), 11u);
    EXPECT_FALSE(std::filesystem::exists(root + "/top/mid/big"));

    // The dialog's part: what the manager says is gone leaves the tree, and
    // the ancestors, their entries and the report's totals go down with it.
    WPQ_SizePruner pruner(deleter.GetRemovedPaths());
    uint32_t goneFiles = 0;
    uint64_t goneSpace = 0;
    ASSERT_TRUE(pruner.Prune(report, shown, {selected[0], selected[1]}, &goneFiles, &goneSpace));
    EXPECT_EQ(goneFiles, files);
    EXPECT_EQ(goneSpace, space);
    EXPECT_EQ(EntryNames(shown), std::vector<std::string>{"keep.txt"});
    ZRK_SizeTree* rootNode = report->GetSizeTree();

    EXPECT_EQ(report->GetTotalFiles(), filesBefore - 11);
    // The emptied folder "big" went too, with its own size, which the tree
    // had counted in the entry's bytes.
    EXPECT_EQ(report->GetTotalSpace(), spaceBefore - space);
    EXPECT_EQ(shown->GetTotalSpace(), Du(root + "/top/mid"));
    ZRK_SizeTree* top = nullptr;
    ASSERT_TRUE(manager.GetDirectory((root + "/top").c_str(), &top));
    EXPECT_EQ(top->GetTotalSpace(), Du(root + "/top"));
    EXPECT_EQ(top->GetTotalFiles(), CountNonDirs(root + "/top"));
    EXPECT_EQ(rootNode->GetTotalSpace(), Du(root));
    std::filesystem::remove_all(root);
}

TEST(ZRK_SizeManagerConcurrency, ClassifierSortsTheAnalysedFiles)
{
    const std::string root = EngineTempDir();
    EngineWriteFile(root + "/a/one.txt", 10);
    EngineWriteFile(root + "/a/two.TXT", 20);
    EngineWriteFile(root + "/b/pic.jpg", 2000);
    EngineWriteFile(root + "/top.bin", 0);
    ZRK_SizeCommand command;
    command.AddInputDir(root.c_str());
    ZRK_SizeManager manager(nullptr, nullptr, nullptr);
    ASSERT_EQ(Analyse(manager, command), 1u);

    auto categories = [](ZRK_SizeClassifier& c) {
        std::vector<std::string> out;
        uint32_t count = 0;
        tagZRK_CLS_CATEGORY** all = c.GetCategoryArray(&count);
        for (uint32_t i = 0; i < count; ++i)
            out.push_back(std::string(all[i]->name) + " " + std::to_string(all[i]->files) + " " +
                          std::to_string(all[i]->space));
        delete[] all;
        std::sort(out.begin(), out.end());
        return out;
    };
    ZRK_SizeClassifier byExtension(nullptr, nullptr, nullptr);
    ASSERT_TRUE(byExtension.DoClassify(manager.GetSizeReport(), nullptr, 0));
    EXPECT_EQ(categories(byExtension), (std::vector<std::string>{"BIN 1 0", "JPG 1 2000", "TXT 2 30"}));

    // On the classifier's thread, one directory of the tree, by top directory.
    ZRK_SizeClassifier byTop(nullptr, nullptr, nullptr);
    ZRK_SizeTree* tree = manager.GetSizeTree()->GetItemList()->first->subtree;
    ASSERT_TRUE(byTop.ClassifyTree(manager.GetSizeReport(), tree, 16));
    while (byTop.GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(1000);
    EXPECT_EQ(byTop.GetProcessStatus(), ZRK_STATUS_COMPLETED);
    EXPECT_EQ(byTop.GetTotalFiles(), 4u);
    EXPECT_EQ(byTop.GetTotalSpace(), 2030u);
    EXPECT_EQ(byTop.GetProgress(), 100u);
    std::vector<std::string> top = categories(byTop);
    ASSERT_EQ(top.size(), 3u) << "a, b and the folder itself for the file directly in it";
    EXPECT_EQ(top[0], "a 2 30");
    EXPECT_EQ(top[1], "b 1 2000");

    EXPECT_STREQ(ZRK_SizeClassifier::GetClsModeDescription(1), "File Type");
    EXPECT_STREQ(ZRK_SizeClassifier::GetClsModeDescription(13), "Custom Rules");
    EXPECT_STREQ(ZRK_SizeClassifier::GetClsModeDescription(14), "Category");
    EXPECT_STREQ(ZRK_SizeClassifier::GetClsModeDescription(16), "Category");
    EXPECT_STREQ(ZRK_SizeClassifier::GetClsModeDescription(23), "Last Access Hour");
    EXPECT_STREQ(ZRK_SizeClassifier::GetClsModeDescription(99), "Category");
    std::filesystem::remove_all(root);
}

// Results tree, file pool, report counters and file task: the behaviour that
// the viewers, exporters and file actions rely on.
#include "ZRK_Heap.h"
#include "report/WPQ_FilePool.h"
#include "report/ZRK_ClsReport.h"
#include "scan/ZRK_FileTask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The value-initialised entry leaves the fields not named here at zero. It borrows name's pointer
// instead of copying the text, so name must outlive the entry; the string literals passed below
// do.
tagWPQ_FILE_EX Entry(const char* name, uint64_t size, uint32_t filtered = 0)
{
    tagWPQ_FILE_EX entry{};
    entry.fileName = name;
    entry.size = size;
    entry.filtered = filtered;
    return entry;
}

// Walks the list from its head and copies each name into a std::string, so a result stays usable
// after the list is sorted or an entry is removed. An empty list gives an empty vector; the list
// pointer and the names must not be null.
std::vector<std::string> Names(ZRK_List<tagWPQ_FILE_EX*>* list)
{
    std::vector<std::string> names;
    for (auto* item = list->GetHead(); item; item = item->GetNext())
        names.push_back(item->GetValue()->fileName);
    return names;
}

// The counterpart of Names for group lists. It works for a T with GetGroupName, and that name must
// not be null because a std::string is built from it.
template <class T> std::vector<std::string> GroupNames(ZRK_List<T*>* list)
{
    std::vector<std::string> names;
    for (auto* item = list->GetHead(); item; item = item->GetNext())
        names.push_back(item->GetValue()->GetGroupName());
    return names;
}

} // namespace

// The getters for totals answer with the processed counter once it is above 0 and with the total
// otherwise: 7 is reported until 5 files are processed, then 5.
TEST(ClsReportCounters, TotalsPreferProcessedAndNeverWrapBelowZero)
{
    ZRK_ClsReport report;
    report.SetTotalFiles(7);
    EXPECT_EQ(report.GetTotalFiles(), 7u);
    report.SetProcessedFiles(5);
    EXPECT_EQ(report.GetTotalFiles(), 5u);

    report.SetTotalFiles(7);
    report.SetTotalSpace(1000);
    report.SetProcessedFiles(5);
    report.SetProcessedSpace(800);
    // One call lowers both pairs of counters. The processed ones go from 5 to 3 files and from 800
    // to 700 bytes.
    report.DelTotals(2, 100);
    EXPECT_EQ(report.GetProcessedFiles(), 3u);
    EXPECT_EQ(report.GetProcessedSpace(), 700u);
    // With the processed counters at 0 the getters fall back to the totals, which shows that
    // DelTotals lowered those too: 7 - 2 = 5 files and 1000 - 100 = 900 bytes.
    report.SetProcessedFiles(0);
    report.SetProcessedSpace(0);
    EXPECT_EQ(report.GetTotalFiles(), 5u);
    EXPECT_EQ(report.GetTotalSpace(), 900u);

    // Subtracting more than was counted stops at 0 instead of wrapping.
    report.DelTotals(50, 5000);
    EXPECT_EQ(report.GetTotalFiles(), 0u);
    EXPECT_EQ(report.GetTotalSpace(), 0u);

    // Entries use owner id 0 for "no owner": the report's owners start at 1.
    EXPECT_EQ(report.GetUserList()->FindOrAdd("alice")->GetUserId(), 1u);
    // Clearing also restarts the numbering of owners: without that, the next owner would get id 2.
    report.ClearAll();
    EXPECT_EQ(report.GetUserList()->FindOrAdd("bob")->GetUserId(), 1u);

    EXPECT_FALSE(report.IsPersistent());
    report.SetLoaded(1);
    EXPECT_TRUE(report.IsPersistent());
    EXPECT_EQ(report.GetType(), 203u);
}

// Entries live in the class's pool while the counters live in the class. RemoveFile has to change
// both, and has to leave both alone when it refuses.
TEST(ClsResultsClass, RemoveFileKeepsCountersAndPoolInStep)
{
    ZRK_ClsReport report;
    ZRK_ClsResultsClass* cls = nullptr;
    ASSERT_TRUE(report.GetResultsModule()->AddClass("c", &cls));
    // A class starts without a pool, so this must come before GetFilePool is used. The entries
    // take their memory from the report's pool.
    ASSERT_TRUE(cls->CreateFilePool(report.GetMemPool()));
    ZRK_FilePoolEx* pool = cls->GetFilePool();
    // Each pass hands over the address of a loop variable that is gone after the pass, so the pool
    // has to store its own copy of the entry.
    for (auto e : {Entry("a", 10, 1), Entry("b", 20, 1), Entry("c", 30)})
        ASSERT_TRUE(pool->AddFileItem(&e, nullptr));
    // Adding to the pool does not move the class's counters, so they are set by hand. The filter
    // count is left at 0 although two entries are filtered, to meet the lower bound when one of
    // them is removed.
    cls->SetFileCount(3);
    cls->SetTotalSize(60);
    cls->SetFilterFiles(0);

    ZRK_List<tagWPQ_FILE_EX*>* list = pool->GetFileItemList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "c"}));
    // The list view follows later additions.
    auto d = Entry("d", 5);
    ASSERT_TRUE(pool->AddFileItem(&d, nullptr));
    EXPECT_EQ(Names(list).back(), "d");

    // Filter counters at 0 stay at 0; file count and size go down.
    ASSERT_TRUE(cls->RemoveFile(1, list->GetListItemByPos(1)));
    // The entry removed is b with its 20 bytes: 3 - 1 = 2 files and 60 - 20 = 40 bytes. The later
    // addition of d was not counted by the class, while the pool goes from 4 entries to 3.
    EXPECT_EQ(cls->GetFileCount(), 2u);
    EXPECT_EQ(cls->GetTotalSize(), 40u);
    EXPECT_EQ(cls->GetFilterFiles(), 0u);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(pool->GetFileCount(), 3u);
    // Access by index closes the gap as the list does: index 1 was b and is c now.
    tagWPQ_FILE_EX* second = nullptr;
    ASSERT_TRUE(pool->GetFileItem(1, &second));
    EXPECT_STREQ(second->fileName, "c");

    // A size larger than what is counted does not wrap the total.
    cls->SetTotalSize(1);
    // The head is a with 10 bytes while 1 byte is counted, so the total stops at 0.
    ASSERT_TRUE(cls->RemoveFile(0, list->GetHead()));
    EXPECT_EQ(cls->GetTotalSize(), 0u);
    // A file count of 0 makes RemoveFile refuse before it reaches the pool, so c and d both stay.
    cls->SetFileCount(0);
    EXPECT_FALSE(cls->RemoveFile(0, list->GetHead())) << "a class with no files refuses";
    EXPECT_EQ(pool->GetFileCount(), 2u);

    // The module counts without touching any pool.
    ZRK_ClsResultsModule* module = report.GetResultsModule();
    // The module is given room for exactly one file. The first removal uses it up and the second,
    // for the same entry, is refused. The entry stays valid between the two calls because the
    // module frees nothing.
    module->SetTotalFiles(1);
    module->SetTotalSpace(5);
    module->SetFilterFiles(1);
    module->SetFilterSpace(5);
    EXPECT_TRUE(module->RemoveFile(1, list->GetHead()->GetValue()));
    EXPECT_EQ(module->GetFilterFiles(), 0u);
    EXPECT_FALSE(module->RemoveFile(1, list->GetHead()->GetValue()));
    EXPECT_EQ(pool->GetFileCount(), 2u);
}

TEST(ClsResultsClass, MergeAndNames)
{
    ZRK_ClsResultsClass a, b;
    a.SetFileCount(1);
    a.SetTotalSize(10);
    a.SetFilterFiles(1);
    b.SetFileCount(2);
    b.SetTotalSize(20);
    b.SetFilterFiles(2);
    // Merging adds up files (1 + 2) and bytes (10 + 20) but leaves the filter count of the
    // receiving class as it was, so it stays 1 and does not become 3.
    a.MergeResults(&b);
    EXPECT_EQ(a.GetFileCount(), 3u);
    EXPECT_EQ(a.GetTotalSize(), 30u);
    EXPECT_EQ(a.GetFilterFiles(), 1u);

    EXPECT_TRUE(a.SetClassName("name"));
    // An empty name is accepted and clears the old one: the getter then answers null, not an empty
    // string.
    EXPECT_TRUE(a.SetClassName(""));
    EXPECT_EQ(a.GetClassName(), nullptr);
    // The faults cover one call and are switched off straight after it, before later allocations
    // can run into them. The refused name leaves the class without a name, as it was before.
    ZRK_SetHeapAllocFaults(1);
    EXPECT_FALSE(a.SetClassName("name"));
    ZRK_SetHeapAllocFaults(0);
    EXPECT_EQ(a.GetClassName(), nullptr);
}

TEST(ClsResultsTree, LookupsUseItemIdsAndExactNames)
{
    ZRK_ClsResultsModule module;
    ZRK_ClsResultsGroup *first = nullptr, *second = nullptr, *sub = nullptr, *found = nullptr;
    ASSERT_TRUE(module.AddGroup("First", &first));
    ASSERT_TRUE(module.AddGroup("Second", &second));
    // The id fields are set crosswise to the item ids: First is item 0 with field 1, Second is
    // item 1 with field 0. A lookup of 1 therefore shows which of the two is used.
    first->SetGroupId(1);
    second->SetGroupId(0);
    ASSERT_TRUE(module.GetGroup(uint32_t(1), &found));
    EXPECT_EQ(found, second) << "item ids, not group id fields";
    // The overload for names compares case, so "first" does not find "First".
    EXPECT_FALSE(module.GetGroup("first", &found));
    ASSERT_TRUE(second->AddGroup("Sub", &sub));
    ZRK_ClsResultsClass* cls = nullptr;
    ASSERT_TRUE(sub->AddClass("Images", &cls));
    ASSERT_TRUE(second->AddClass("Text", &cls));
    // The search goes down into subgroups: Images belongs to Sub, which lies inside Second. The
    // class count does the same, one class in Second plus one in Sub.
    EXPECT_TRUE(second->IsClassInGroup("Images"));
    EXPECT_TRUE(second->IsClassInGroup("Text"));
    EXPECT_FALSE(first->IsClassInGroup("Images"));
    EXPECT_FALSE(second->IsClassInGroup(nullptr));
    EXPECT_EQ(second->GetTotalClassCount(), 2u);
    EXPECT_EQ(sub->GetParentGroup(), second);
    // A group directly under the module has no parent group, and this null is what ends a walk
    // upwards.
    EXPECT_EQ(second->GetParentGroup(), nullptr);
}

TEST(ClsResultsTree, SortingModesAndFilter)
{
    ZRK_ClsResultsModule module;
    // Files (3, 1, 2) and space (100, 300, 200) rank the three groups in opposite orders, while
    // filterFiles (0, 5, 1) ranks them as space does. No two groups tie, so each expected order is
    // definite.
    struct G {
        const char* name;
        uint32_t files;
        uint64_t space;
        uint32_t filterFiles;
    } groups[] = {{"a", 3, 100, 0}, {"b", 1, 300, 5}, {"c", 2, 200, 1}};
    for (const G& g : groups) {
        ZRK_ClsResultsGroup* group = nullptr;
        ASSERT_TRUE(module.AddGroup(g.name, &group));
        group->SetFileCount(g.files);
        group->SetTotalSize(g.space);
        group->SetFilterFiles(g.filterFiles);
    }
    // With filtered set, mode 1 turns from a, c, b to b, c, a, which is filterFiles from 5 down to
    // 0; mode 3 turns the other way.
    struct Case {
        uint32_t mode;
        int filtered;
        std::vector<std::string> order;
    } cases[] = {
        {0, 0, {"b", "c", "a"}}, {1, 0, {"a", "c", "b"}}, {2, 0, {"a", "c", "b"}},
        {3, 0, {"b", "c", "a"}}, {1, 1, {"b", "c", "a"}}, {3, 1, {"a", "c", "b"}},
    };
    // The list is sorted in place, so each case starts from the order the case before it left.
    for (const Case& c : cases) {
        EXPECT_TRUE(module.SortGroupList(c.mode, c.filtered));
        EXPECT_EQ(GroupNames(module.GetGroupList()), c.order) << "mode " << c.mode << " filtered " << c.filtered;
    }
    // An unknown mode is refused before anything moves, so the order of the last case remains.
    EXPECT_FALSE(module.SortGroupList(4, 0));
    EXPECT_EQ(GroupNames(module.GetGroupList()), cases[5].order);
}

TEST(ClsResultsTree, FullPathsAndIds)
{
    ZRK_ClsResultsModule module;
    ZRK_ClsResultsGroup *top = nullptr, *mid = nullptr, *leaf = nullptr, *found = nullptr;
    // Zero takes item id 0, so the next group gets 1 and the two can be told apart in the id path.
    // A caller that does not need the new group may pass null.
    ASSERT_TRUE(module.AddGroup("Zero", nullptr));
    ASSERT_TRUE(module.AddGroup("2019/05", &top));
    ASSERT_TRUE(top->AddGroup("..", &mid));
    ASSERT_TRUE(mid->AddGroup("", &leaf));
    char buffer[64];
    uint32_t length = 0;
    // Each level adds a slash and its raw name: 8 characters for "/2019/05", 3 for "/..", and 1
    // for the empty name, which makes 12. The terminator is not counted.
    ASSERT_TRUE(leaf->BuildFullPath(buffer, sizeof buffer, &length));
    EXPECT_STREQ(buffer, "/2019/05/../");
    EXPECT_EQ(length, 12u);
    // The file form replaces what would change the folder structure: the slash inside a name, a
    // name of two dots and an empty name all turn into underscores. The length may be left out
    // with null.
    ASSERT_TRUE(leaf->BuildFullFilePath(buffer, sizeof buffer, nullptr));
    EXPECT_STREQ(buffer, "/2019_05/_/_") << "every group is one safe folder name";
    // Ids count from 0 within each parent, so mid and leaf both have 0.
    ASSERT_TRUE(leaf->BuildFullGroupId(buffer, sizeof buffer, nullptr));
    EXPECT_STREQ(buffer, "/1/0/0");
    ASSERT_TRUE(module.GetGroupById(buffer, &found));
    EXPECT_EQ(found, leaf);
    // The id path must be a slash and a decimal number for each level. Refused are a missing first
    // slash, empty levels, letters, signs, a number above 32 bits, an id that no child has and a
    // level below the leaf.
    for (const char* bad : {"", "1", "/", "/1/", "/x", "/1/0/9", "/1//0", "/99999999999", "/1/0/0/0", "/-1"})
        EXPECT_FALSE(module.GetGroupById(bad, &found)) << bad;
    // The path needs 12 characters plus the terminator and the buffer has 8. The old text is
    // cleared, so a caller that overlooks the result finds neither stale nor partial text.
    char tiny[8] = "old";
    EXPECT_FALSE(leaf->BuildFullPath(tiny, sizeof tiny, &length)) << "a path that does not fit is refused";
    EXPECT_STREQ(tiny, "");
}

TEST(WpqFilePool, SortsReusesBlocksAndKeepsViewInStep)
{
    // The pool keeps using this memory, so it is declared first and destroyed last.
    ZRK_MemPool2 memory;
    WPQ_FilePool pool(&memory);
    for (auto e : {Entry("m", 5), Entry("z", 9), Entry("a", 5), Entry("b", 1)})
        ASSERT_TRUE(pool.AddFileItem(&e, nullptr));
    ZRK_List<tagWPQ_FILE_EX*>* list = pool.GetFileItemList();
    // Mode 0 puts large files first. Equal sizes go by name: a comes before m although m was added
    // first.
    ASSERT_TRUE(pool.SortFileList(0));
    EXPECT_EQ(Names(pool.GetFileItemList()), (std::vector<std::string>{"z", "a", "m", "b"}));
    // Mode 2 turns the sizes round but not the tie rule, so a still comes before m.
    ASSERT_TRUE(pool.SortFileList(2));
    EXPECT_EQ(Names(pool.GetFileItemList()), (std::vector<std::string>{"b", "a", "m", "z"}));
    EXPECT_FALSE(pool.SortFileList(7));
    (void)list;

    tagWPQ_FILE_EX* entry = nullptr;
    ASSERT_TRUE(pool.GetFileItem(3, &entry));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(entry) % 8, 0u) << "entries are aligned for their 64-bit fields";
    EXPECT_FALSE(pool.GetFileItem(4, &entry));

    // The refused entry must not take memory either: the amount held is read after it and is later
    // compared with that of four plain entries.
    tagWPQ_FILE_EX noName = Entry(nullptr, 1);
    EXPECT_FALSE(pool.AddFileItem(&noName, nullptr));

    uint64_t held = memory.GetAllocatedLength();
    // Clearing hands the blocks back to the memory pool, so its allocated length drops to 0.
    // Adding the same four entries again brings it back to the same amount, out of the returned
    // blocks.
    ASSERT_TRUE(pool.ClearAll());
    EXPECT_EQ(pool.GetFileCount(), 0u);
    EXPECT_EQ(memory.GetAllocatedLength(), 0u);
    for (auto e : {Entry("m", 5), Entry("z", 9), Entry("a", 5), Entry("b", 1)})
        ASSERT_TRUE(pool.AddFileItem(&e, nullptr));
    EXPECT_EQ(memory.GetAllocatedLength(), held);
    EXPECT_EQ(memory.GetReuseCount(), 4u) << "cleared entries' blocks serve the next ones";
}

TEST(ZrkFileTask, ResetDescriptionsAndBoundedTexts)
{
    ZRK_FileTask task;
    struct {
        uint32_t type;
        const char* text;
    } names[] = {{0, "CANCEL"}, {1, "SCAN"}, {2, "CRC"}, {3, "SIG"}, {4, "ERR"}, {5, "ERR"}, {6, "DIR"}, {7, "ERR"}};
    for (auto n : names) {
        task.SetTaskType(n.type);
        EXPECT_STREQ(task.GetTaskDescr(), n.text) << n.type;
    }
    // These fields get values other than their defaults, so that the checks after Reset can tell
    // what was put back from what was kept.
    task.SetId(5);
    task.SetSessionId(6);
    task.SetHardLinks(3);
    task.SetActionId(2);
    task.SetStatus(11);
    task.SetUserName("owner");
    task.SetSize(99);
    // Reset takes the new type and prepares the task for another file. The id and session id stay,
    // as they belong to the task; status, links, action, user name and size go back to their
    // defaults.
    task.Reset(2);
    EXPECT_EQ(task.GetTaskType(), 2u);
    EXPECT_EQ(task.GetStatus(), ZRK_STATUS_IDLE);
    EXPECT_EQ(task.GetStatusCode(), 1u);
    EXPECT_EQ(task.GetHardLinks(), 1u);
    EXPECT_EQ(task.GetActionId(), 0xFFFFFFFFu);
    EXPECT_EQ(task.GetId(), 5u);
    EXPECT_EQ(task.GetSessionId(), 6u);
    EXPECT_STREQ(task.GetUserName(), "");
    EXPECT_EQ(task.GetSize(), 0u);

    unsigned char bytes[4] = {1, 2, 3, 4};
    EXPECT_TRUE(task.SetSignature(bytes, 4));
    // A signature of length 0 is valid and replaces the one stored before.
    EXPECT_TRUE(task.SetSignature(bytes, 0));
    EXPECT_EQ(task.GetSigLength(), 0u);
    unsigned char big[300] = {};
    EXPECT_FALSE(task.SetSignature(big, 300));

    std::string longPath(5000, 'p');
    EXPECT_TRUE(task.SetFullName("/a/b"));
    // The refused path also removes the earlier "/a/b", so the task cannot go on with the path of
    // another file.
    EXPECT_FALSE(task.SetFullName(longPath.c_str()));
    EXPECT_STREQ(task.GetFullName(), "") << "a path that does not fit is refused, not cut";

    // The extension is what follows the last dot, with its case kept. A dot at the very start does
    // not begin one. The name has to be set first, since the extension is taken from it.
    for (auto c : {std::pair{"photo.JPG", "JPG"}, {"archive.tar.gz", "gz"}, {".bashrc", ""}, {"README", ""}}) {
        task.SetFileName(c.first);
        task.ExtractFileExtension();
        EXPECT_STREQ(task.GetFileExt(), c.second) << c.first;
    }
}

// Removing entries takes them out of their classes and their files and bytes
// out of every counter above them; an entry that is not in the tree changes
// nothing.
TEST(ClsReportRemoveEntries, CountersAboveTheRemovedEntriesFollow)
{
    ZRK_ClsReport report;
    ZRK_ClsResultsModule* module = report.GetResultsModule();
    ZRK_ClsResultsGroup* top = nullptr;
    ZRK_ClsResultsGroup* sub = nullptr;
    ASSERT_TRUE(module->AddGroup("Top", &top));
    ASSERT_TRUE(top->AddGroup("Sub", &sub));
    ZRK_ClsResultsClass* a = nullptr;
    ZRK_ClsResultsClass* b = nullptr;
    ASSERT_TRUE(top->AddClass("A", &a));
    ASSERT_TRUE(sub->AddClass("B", &b));
    std::vector<const tagWPQ_FILE_EX*> added;
    // Adds one entry and counts it on every level: class, groups, module and report. RemoveEntries
    // subtracts on those same levels, so one left out here would make the checks below fail.
    auto add = [&](ZRK_ClsResultsClass* cls, const char* name, uint64_t size, uint32_t filtered) {
        if (!cls->GetFilePool()) {
            ASSERT_TRUE(cls->CreateFilePool(report.GetMemPool()));
        }
        tagWPQ_FILE_EX entry{};
        entry.fileName = name;
        entry.size = size;
        entry.filtered = filtered;
        tagWPQ_FILE_EX* kept = nullptr;
        ASSERT_TRUE(cls->GetFilePool()->AddFileItem(&entry, &kept));
        // The pool's own copy is remembered, not the local entry, because RemoveEntries is to be
        // given entries that are in the tree.
        added.push_back(kept);
        cls->SetFileCount(cls->GetFileCount() + 1);
        cls->SetTotalSize(cls->GetTotalSize() + size);
        cls->AddFilterFiles(filtered);
        cls->AddFilterSpace(filtered ? size : 0);
        // Starts at the group that holds the class and climbs until there is no parent, so an
        // entry of b counts in Sub and in Top, and an entry of a in Top alone.
        for (ZRK_ClsResultsGroup* g = cls == b ? sub : top; g; g = g->GetParentGroup()) {
            g->SetFileCount(g->GetFileCount() + 1);
            g->SetTotalSize(g->GetTotalSize() + size);
            g->AddFilterFiles(filtered);
            g->AddFilterSpace(filtered ? size : 0);
        }
        module->SetTotalFiles(module->GetTotalFiles() + 1);
        module->SetTotalSpace(module->GetTotalSpace() + size);
        module->AddFilterFiles(filtered);
        module->AddFilterSpace(filtered ? size : 0);
        // The processed counters are still 0, so the getter returns the total itself and adding 1
        // to it is right.
        report.SetTotalFiles(report.GetTotalFiles() + 1);
        report.SetTotalSpace(report.GetTotalSpace() + size);
    };
    // After these four calls a holds 2 files with 30 bytes, b and Sub 2 with 300, and Top, the
    // module and the report 4 with 330. Top counts 2 filtered files with 110 bytes.
    add(a, "a1", 10, 1);
    add(a, "a2", 20, 0);
    add(b, "b1", 100, 1);
    add(b, "b2", 200, 0);
    tagWPQ_FILE_EX stranger{};
    // Takes out a1 (10 bytes, filtered) and b2 (200 bytes, not filtered). The stranger is in no
    // pool, so it is neither counted in the result nor subtracted anywhere.
    EXPECT_EQ(report.RemoveEntries({added[0], added[3], &stranger}), 2u);
    EXPECT_EQ(a->GetFileCount(), 1u);
    EXPECT_EQ(a->GetTotalSize(), 20u);
    EXPECT_EQ(a->GetFilterFiles(), 0u);
    EXPECT_EQ(b->GetFileCount(), 1u);
    EXPECT_EQ(b->GetTotalSize(), 100u);
    EXPECT_EQ(b->GetFilterFiles(), 1u);
    EXPECT_EQ(sub->GetFileCount(), 1u);
    EXPECT_EQ(sub->GetTotalSize(), 100u);
    // Top loses an entry from each class: 4 - 2 = 2 files, 330 - 210 = 120 bytes, and 110 - 10 =
    // 100 filtered bytes.
    EXPECT_EQ(top->GetFileCount(), 2u);
    EXPECT_EQ(top->GetTotalSize(), 120u);
    EXPECT_EQ(top->GetFilterFiles(), 1u);
    EXPECT_EQ(top->GetFilterSpace(), 100u);
    EXPECT_EQ(module->GetTotalFiles(), 2u);
    EXPECT_EQ(module->GetTotalSpace(), 120u);
    EXPECT_EQ(module->GetFilterFiles(), 1u);
    EXPECT_EQ(report.GetTotalFiles(), 2u);
    EXPECT_EQ(report.GetTotalSpace(), 120u);
    EXPECT_EQ(a->GetFilePool()->GetFileCount(), 1u);
    tagWPQ_FILE_EX* left = nullptr;
    ASSERT_TRUE(b->GetFilePool()->GetFileItem(0, &left));
    EXPECT_STREQ(left->fileName, "b1");
    EXPECT_EQ(report.RemoveEntries({}), 0u);
}

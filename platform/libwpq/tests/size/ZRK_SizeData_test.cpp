// The size-analysis data classes on hand-made trees: counts, paths, lookups,
// deletion, ordering, the name tables and the serialised command.
#include "WpqTestUtil.h"
#include "size/WPQ_SizePruner.h"
#include "size/ZRK_SizeCommand.h"
#include "size/ZRK_SizeManager.h"
#include "size/ZRK_SizeReport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Builds trees in a report's pool the way the manager's builder does.
struct TreeKit {
    // The report is declared before the pool because members are initialised in declaration order
    // and NewPool is called on the finished report.
    ZRK_SizeReport report;
    ZRK_MemPool1* pool = report.NewPool();

    // Links a bare entry only: no subtree, and no count or total of the parent changes. File and
    // Dir build on it and add what their kind of entry needs.
    tagZRK_SIZE_LIST_ITEM* Entry(ZRK_SizeTree* parent, const char* name, uint64_t size)
    {
        auto* e = reinterpret_cast<tagZRK_SIZE_LIST_ITEM*>(pool->AllocBuffer(sizeof(tagZRK_SIZE_LIST_ITEM)));
        *e = tagZRK_SIZE_LIST_ITEM{};
        // The name is copied into the pool, so the entry does not depend on the caller's string
        // staying alive.
        e->name = ZRK_SizeReport::CopyName(pool, name, uint32_t(strlen(name)));
        e->size = size;
        parent->LinkItem(e);
        return e;
    }
    // The file count rises on the direct parent alone, while total files and total space rise on
    // the parent and each node above it, the root included. Adding d.bin with 40 bytes to sub
    // therefore raises the totals of sub, top and root by 40, but the file count of sub only.
    void File(ZRK_SizeTree* parent, const char* name, uint64_t size)
    {
        Entry(parent, name, size);
        parent->SetFileCount(parent->GetFileCount() + 1);
        for (ZRK_SizeTree* n = parent; n; n = n->GetParentTree()) {
            n->AddTotalFiles();
            n->AddTotalSpace(size);
        }
        // Has to follow the loop, since the entry sizes are copied from the nodes' new total
        // space.
        UpdateSizes(parent);
    }
    // A directory is an entry in the parent's list plus a node of its own. The entry starts at
    // size 0 and gets its bytes when a File call below it runs UpdateSizes. The parent's file
    // count is left alone.
    ZRK_SizeTree* Dir(ZRK_SizeTree* parent, const char* name)
    {
        tagZRK_SIZE_LIST_ITEM* e = Entry(parent, name, 0);
        e->subtree = report.NewNode(pool);
        e->subtree->SetName(e->name);
        e->subtree->SetParentTree(parent);
        return e->subtree;
    }
    // The entries of a node's ancestors carry their subtree's bytes.
    void UpdateSizes(ZRK_SizeTree* node)
    {
        // Stops at the root, which has no parent and so no entry that could carry its size.
        for (; node->GetParentTree(); node = node->GetParentTree()) {
            tagZRK_SIZE_LIST_ITEM* e = nullptr;
            // A failed ASSERT returns from this helper only; the calling test records the failure
            // and goes on.
            ASSERT_TRUE(node->GetParentTree()->GetItem(node->GetName(), &e));
            e->size = node->GetTotalSpace();
        }
    }
    // Gives the names in list order, so comparing the result checks the sorting and the links as
    // well as the content.
    std::vector<std::string> Names(ZRK_SizeTree* node)
    {
        std::vector<std::string> out;
        for (auto* e = node->GetItemList()->first; e; e = e->next)
            out.push_back(e->name);
        return out;
    }
};

} // namespace

TEST(ZRK_SizeTree, CountsPathsAndLookups)
{
    TreeKit k;
    ZRK_SizeTree* root = k.report.GetSizeTree();
    // The entry under the root is named by a whole path, and the nodes below it by a single
    // component. Joining the two gives full names such as /data/share/sub, with nothing added for
    // the root.
    ZRK_SizeTree* top = k.Dir(root, "/data/share");
    k.File(top, "a.bin", 10);
    k.File(top, "b.bin", 20);
    k.File(top, "c.bin", 30);
    ZRK_SizeTree* sub = k.Dir(top, "sub");
    k.File(sub, "d.bin", 40);
    k.File(sub, "e.bin", 50);
    // Three files and one sub-directory holding two files: six entries.
    EXPECT_EQ(top->CalcTotalItems(), 6u);
    // The six entries below top plus the entry for /data/share itself.
    EXPECT_EQ(root->CalcTotalItems(), 7u);
    EXPECT_EQ(top->GetTotalFiles(), 5u);
    EXPECT_EQ(top->GetTotalSpace(), 150u);
    EXPECT_EQ(root->IsRootTree(), 1);
    EXPECT_EQ(sub->IsRootTree(), 0);

    char path[4096];
    uint32_t length = 0;
    ASSERT_TRUE(sub->BuildFullName(path, sizeof path, &length));
    EXPECT_STREQ(path, "/data/share/sub");
    EXPECT_EQ(length, strlen(path));
    ASSERT_TRUE(root->BuildFullName(path, sizeof path, &length));
    EXPECT_STREQ(path, "");
    // /data/share/sub takes 16 bytes with its terminator, so 8 are too few. The buffer must then
    // hold an empty string and not the start of the path, which could name another directory.
    char small[8];
    EXPECT_EQ(sub->BuildFullName(small, sizeof small, nullptr), 0) << "a path that does not fit is refused";
    EXPECT_STREQ(small, "");
    ASSERT_TRUE(sub->BuildFullId(path, sizeof path, nullptr));
    // The id path starts at top: the root's own id is left out, just as its name is in the full
    // path.
    EXPECT_EQ(std::string(path), std::to_string(top->GetTreeId()) + "/" + std::to_string(sub->GetTreeId()));

    ZRK_SizeTree* found = nullptr;
    ASSERT_TRUE(k.report.GetDirectory("/data/share/sub", &found));
    EXPECT_EQ(found, sub);
    ASSERT_TRUE(k.report.GetDirectory("/data/share/sub/", &found));
    EXPECT_EQ(found, sub);
    EXPECT_FALSE(k.report.GetDirectory("/data/share/a.bin", &found)) << "a file is no directory";
    // This path begins with the characters of /data/share, but a match has to end at a component
    // boundary.
    EXPECT_FALSE(k.report.GetDirectory("/data/sharex", &found));
    ASSERT_TRUE(k.report.GetDirectoryById(root, sub->GetTreeId(), &found));
    EXPECT_EQ(found, sub);
    EXPECT_FALSE(k.report.GetDirectoryById(sub, top->GetTreeId(), &found)) << "only below the node";

    tagZRK_SIZE_LIST_ITEM* entry = nullptr;
    EXPECT_FALSE(top->GetItem("A.BIN", &entry)) << "names compare byte for byte";
    ASSERT_TRUE(top->GetItem("b.bin", &entry));
    EXPECT_EQ(entry->size, 20u);

    // AddActionCount on a node three levels below the root raises four counts.
    ZRK_SizeTree* deep = k.Dir(k.Dir(sub, "x"), "y");
    // The chain from here upwards is y, x, sub, top and root; the checks below read the count of
    // each of them except x.
    deep->AddActionCount();
    EXPECT_EQ(deep->GetActionCount(), 1u);
    EXPECT_EQ(sub->GetActionCount(), 1u);
    EXPECT_EQ(top->GetActionCount(), 1u);
    EXPECT_EQ(root->GetActionCount(), 1u);
}

TEST(ZRK_SizeTree, SortsAndDeletes)
{
    TreeKit k;
    ZRK_SizeTree* top = k.Dir(k.report.GetSizeTree(), "/t");
    k.File(top, "b", 5);
    k.File(top, "a", 5);
    k.File(top, "c", 1);
    ZRK_SizeTree* sub = k.Dir(top, "d");
    k.File(sub, "x", 2);
    k.File(sub, "y", 1);
    // The sizes are a 5, b 5, c 1, and d 3 from its two files.
    ASSERT_TRUE(top->SortItems(ZRK_SIZE_SORT_BY_SIZE, 0));
    EXPECT_EQ(k.Names(top), (std::vector<std::string>{"a", "b", "d", "c"})) << "largest first, ties by name";
    // The flag turns the whole order round, ties included: b now comes before a.
    ASSERT_TRUE(top->SortItems(ZRK_SIZE_SORT_BY_SIZE, 1));
    EXPECT_EQ(k.Names(top), (std::vector<std::string>{"c", "d", "b", "a"}));
    // d counts the two files below it and a file entry counts as one, so a, b and c tie and go by
    // name.
    ASSERT_TRUE(top->SortItems(ZRK_SIZE_SORT_BY_FILES, 0));
    EXPECT_EQ(k.Names(top), (std::vector<std::string>{"d", "a", "b", "c"}));
    // With the same flag 0, names run upwards whereas sizes and file counts run downwards.
    ASSERT_TRUE(top->SortItems(ZRK_SIZE_SORT_BY_NAME, 0));
    EXPECT_EQ(k.Names(top), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(top->SortItems(9, 0), 0);

    // Deleting lowers the node's own totals; the caller lowers the ancestors.
    ASSERT_TRUE(top->DeleteItem("d"));
    // Five files less the two in d, and 14 bytes less their 3.
    EXPECT_EQ(top->GetTotalFiles(), 3u);
    EXPECT_EQ(top->GetTotalSpace(), 11u);
    EXPECT_EQ(top->GetFileCount(), 3u) << "a directory entry is no file of the node";
    ASSERT_TRUE(top->DeleteItem("c"));
    EXPECT_EQ(top->GetFileCount(), 2u);
    EXPECT_EQ(top->GetItemList()->count, 2u);
    EXPECT_EQ(std::string(top->GetItemList()->last->name), "b") << "the tail follows an unlinked last entry";
    EXPECT_FALSE(top->DeleteItem("c"));
    // Appending after the last entry was removed shows that the tail really is b; a stale tail
    // would lose the new entry from the walk.
    k.File(top, "e", 3);
    EXPECT_EQ(k.Names(top), (std::vector<std::string>{"a", "b", "e"}));
}

// After a move or delete that went through only in part: exactly the gone
// files leave, a folder only once it is gone and empty, entries that were not
// selected stay whatever the list says, and every figure above goes down by
// the same sums.
TEST(ZRK_SizeTree, PrunerRemovesOnlyWhatIsGone)
{
    TreeKit k;
    ZRK_SizeTree* root = k.report.GetSizeTree();
    ZRK_SizeTree* data = k.Dir(root, "/data");
    ZRK_SizeTree* a = k.Dir(data, "a");
    k.File(a, "x", 10);
    k.File(a, "y", 20); // the operation failed on it
    ZRK_SizeTree* sub = k.Dir(a, "sub");
    k.File(sub, "z", 5);
    ZRK_SizeTree* kept = k.Dir(a, "kept"); // gone, says the list, but not empty
    k.File(kept, "w", 1);
    k.File(data, "b", 7);
    k.File(data, "c", 3); // gone, but not selected
    // The report keeps counters apart from the tree's nodes and TreeKit raises only the nodes, so
    // the sums are set by hand: 10+20+5+1+7+3 = 46 bytes in six files.
    k.report.SetTotalFiles(6);
    k.report.SetTotalSpace(46);
    ASSERT_EQ(root->GetTotalSpace(), 46u);

    // The last path lies below the file b, which is not listed itself, so b has to stay although
    // it is selected.
    const std::vector<std::string> gone = {"/data/a/x",    "/data/a/sub/z", "/data/a/sub",
                                           "/data/a/kept", "/data/c",       "/data/b/none"};
    WPQ_SizePruner pruner(gone);
    uint32_t files = 0;
    uint64_t space = 0;
    // A selected name that is not in the tree is passed over and does not fail the call.
    ASSERT_EQ(pruner.Prune(&k.report, data, {"a", "b", "missing"}, &files, &space), 1);
    // Only x and z count, 10+5 bytes. The folder sub leaves as well but adds nothing to the file
    // figure.
    EXPECT_EQ(files, 2u);
    EXPECT_EQ(space, 15u);
    // sub goes because z was its only entry; kept stays because w is still in it.
    EXPECT_EQ(k.Names(a), (std::vector<std::string>{"y", "kept"}));
    EXPECT_EQ(k.Names(data), (std::vector<std::string>{"a", "b", "c"}));
    // What remains is y with 20 bytes directly in a, and w with 1 byte in kept. The file count
    // below is 1 because w belongs to kept.
    EXPECT_EQ(a->GetTotalFiles(), 2u);
    EXPECT_EQ(a->GetTotalSpace(), 21u);
    EXPECT_EQ(a->GetFileCount(), 1u);
    tagZRK_SIZE_LIST_ITEM* entry = nullptr;
    ASSERT_TRUE(data->GetItem("a", &entry));
    EXPECT_EQ(entry->size, 21u);
    EXPECT_EQ(data->GetTotalFiles(), 4u);
    // 46 less the 15 removed. The same 31 must show in the node, in its entry under the root, in
    // the root and in the report.
    EXPECT_EQ(data->GetTotalSpace(), 31u);
    ASSERT_TRUE(root->GetItem("/data", &entry));
    EXPECT_EQ(entry->size, 31u);
    EXPECT_EQ(root->GetTotalFiles(), 4u);
    EXPECT_EQ(root->GetTotalSpace(), 31u);
    EXPECT_EQ(k.report.GetTotalFiles(), 4u);
    EXPECT_EQ(k.report.GetTotalSpace(), 31u);

    // Nothing gone: nothing changes.
    WPQ_SizePruner none({});
    ASSERT_EQ(none.Prune(&k.report, data, {"a", "b", "c"}, &files, &space), 1);
    // The outputs still held 2 and 15 from the first run, so a zero here shows that they are set
    // anew and not added to.
    EXPECT_EQ(files, 0u);
    EXPECT_EQ(root->GetTotalSpace(), 31u);
    EXPECT_EQ(none.Prune(&k.report, nullptr, {}, nullptr, nullptr), 0);
}

TEST(ZRK_SizeReport, TotalsPreferProcessedFigures)
{
    ZRK_SizeReport report;
    report.SetTotalFiles(1000);
    report.SetTotalSpace(5000);
    EXPECT_EQ(report.GetTotalFiles(), 1000u) << "no processed count: the total";
    report.SetProcessedFiles(10);
    report.SetProcessedSpace(1000);
    EXPECT_EQ(report.GetTotalFiles(), 10u);
    EXPECT_EQ(report.GetTotalSpace(), 1000u);
    // Lowers both pairs of counters at once. The processed pair shows now, 10-2 and 1000-100; the
    // other pair is hidden until the processed figures are zero again.
    report.DelTotals(2, 100);
    EXPECT_EQ(report.GetTotalFiles(), 8u);
    EXPECT_EQ(report.GetTotalSpace(), 900u);
    report.SetProcessedFiles(0);
    report.SetProcessedSpace(0);
    EXPECT_EQ(report.GetTotalFiles(), 998u) << "the total counters went down by the same figures";
    EXPECT_EQ(report.GetTotalSpace(), 4900u);
    EXPECT_EQ(ZRK_SizeReport::GetType(), 202u);
    EXPECT_EQ(report.IsPersistent(), 0);
    report.SetLoaded(1);
    EXPECT_EQ(report.IsPersistent(), 1);
}

TEST(ZRK_SizeAction, NameTables)
{
    // One row feeds the same code to four separate tables of different lengths. Code 3 is already
    // outside the modes and types but still names a unit and an action; 11 is outside them all. A
    // code outside its table gives INV and not a null pointer.
    struct Case {
        uint32_t code;
        const char *mode, *type, *units, *action;
    };
    const Case cases[] = {
        {0, "EID", "GT", "FILES", "EMAIL-HTML"},   {1, "EDU", "LT", "MBYTES", "EMAIL-TEXT"},
        {2, "DIR", "EQ", "GBYTES", "REPORT-HTML"}, {3, "INV", "INV", "TBYTES", "REPORT-TEXT"},
        {7, "INV", "INV", "PSPACE", "REPORT-XML"}, {8, "INV", "INV", "INV", "REPORT-QZR"},
        {10, "INV", "INV", "INV", "REPORT-PDF"},   {11, "INV", "INV", "INV", "INV"},
    };
    for (const Case& c : cases) {
        ZRK_SizeAction a;
        a.SetCondMode(c.code);
        a.SetCondType(c.code);
        a.SetCondUnits(c.code);
        a.SetActionType(c.code);
        EXPECT_STREQ(a.GetCondModeName(), c.mode) << c.code;
        EXPECT_STREQ(a.GetCondTypeName(), c.type) << c.code;
        EXPECT_STREQ(a.GetUnitsName(), c.units) << c.code;
        EXPECT_STREQ(a.GetActionTypeName(), c.action) << c.code;
    }
}

TEST(ZRK_SizeCommand, PerformanceModesAndSerialisedForm)
{
    ZRK_SizeCommand command;
    // Each row is mode, file delay, block delay. The command is reused, so the last row also shows
    // that mode 3 clears the delays mode 2 had set.
    const uint32_t delays[][3] = {{0, 0, 0}, {1, 1, 1}, {2, 50, 20}, {3, 0, 0}};
    for (const auto& d : delays) {
        command.SetPerfMode(d[0]);
        EXPECT_EQ(command.GetFileDelay(), d[1]) << d[0];
        EXPECT_EQ(command.GetBlockDelay(), d[2]) << d[0];
    }
    command.SetName("Home folders");
    ASSERT_TRUE(command.SetReportTitle("Space of /home"));
    ASSERT_TRUE(command.AddInputDir("/home"));
    // Added second, so it is the tail of the input list that is checked after reading back.
    ASSERT_TRUE(command.AddInput(WPQ_INPUT_FILE, "/var/log/big.log"));
    command.SetSortingMode(ZRK_SIZE_SORT_BY_NAME);
    // Needs more than 32 bits, so a field narrowed on the way through the serialised form would
    // show.
    command.SetTotalSpace(1ull << 40);
    ZRK_SizeAction action;
    action.SetCondMode(2);
    ASSERT_TRUE(action.SetCondDir("/home/alice"));
    action.SetActionType(5);
    ASSERT_TRUE(action.SetActionValue("/usr/local/bin/notify --quota"));
    ASSERT_TRUE(command.GetActionList()->AddAction(action, nullptr));
    std::string tooLong(4096, 'x');
    EXPECT_EQ(command.SetSaveReportFile(tooLong.c_str()), 0) << "a path is refused, never cut";

    ZRK_ConfigObj object("SizeCommand");
    ASSERT_TRUE(command.Serialize(&object));
    ZRK_ConfigObj image;
    // The command is read back from the object that ThroughImage fills, not from the one Serialize
    // wrote to.
    ASSERT_TRUE(ThroughImage(object, &image));
    ZRK_SizeCommand back;
    ASSERT_TRUE(back.Deserialize(&image));
    EXPECT_STREQ(back.GetName(), "Home folders");
    EXPECT_STREQ(back.GetReportTitle(), "Space of /home");
    EXPECT_EQ(back.GetSortingMode(), uint32_t(ZRK_SIZE_SORT_BY_NAME));
    EXPECT_EQ(back.GetTotalSpace(), 1ull << 40);
    ASSERT_EQ(back.GetInputs()->Count(), 2u);
    EXPECT_EQ(back.GetInputs()->GetTail()->GetValue(), uint32_t(WPQ_INPUT_FILE));
    ZRK_SizeAction* read = nullptr;
    ASSERT_TRUE(back.GetActionList()->GetAction(0, &read));
    EXPECT_STREQ(read->GetCondDir(), "/home/alice");
    EXPECT_STREQ(read->GetActionValue(), "/usr/local/bin/notify --quota");

    // A copy is deep: changing it leaves the source as it was.
    ZRK_SizeCommand copy(back);
    // Both lists are emptied in the copy, because a shared list in either would empty the source
    // too.
    copy.GetActionList()->ClearAll();
    copy.GetInputs()->Clear();
    EXPECT_EQ(back.GetActionList()->Count(), 1u);
    EXPECT_EQ(back.GetInputs()->Count(), 2u);

    // A damaged field leaves the command unchanged.
    ZRK_ConfigObj bad("SizeCommand");
    bad.AddField("SortingMode", "not a number", 0);
    EXPECT_EQ(back.Deserialize(&bad), 0);
    EXPECT_EQ(back.GetSortingMode(), uint32_t(ZRK_SIZE_SORT_BY_NAME));
}

TEST(ZRK_SizeManager, StatusTableAndRefusedCommands)
{
    ZRK_SizeManager manager(nullptr, nullptr, nullptr);
    char label[260], value[260];
    const char* labels[] = {"Processed Dirs", "Processed Files", "Processed Space", "Process Time", "Performance",
                            "Excluded Dirs",  "Excluded Files",  "Excluded Space",  "Errors"};
    ASSERT_EQ(manager.GetStatusCount(), 9u);
    for (uint32_t i = 0; i < 9; ++i) {
        ASSERT_TRUE(manager.GetStatusInfo(i, label, value));
        EXPECT_STREQ(label, labels[i]);
        EXPECT_STREQ(value, "0");
        EXPECT_TRUE(manager.GetStatusValue(i, value));
    }
    // Nine is one past the last row: the call returns 0 but still fills both buffers, so a caller
    // never shows old text.
    EXPECT_EQ(manager.GetStatusInfo(9, label, value), 0);
    EXPECT_STREQ(label, "NA");
    EXPECT_STREQ(value, "NA");
    EXPECT_EQ(manager.GetStatusValue(9, value), 0);
    EXPECT_STREQ(manager.GetStatusIcon(9), "ask_16px.png");
    EXPECT_STREQ(manager.GetStatusIcon(5), "lock_center_16px.png");
    // 1536 / 1024 = 1.50 KB. The text is built by UpdateStatusString, so the figures have to be
    // set before that call.
    manager.SetTotalSpace(1536);
    manager.SetTotalFiles(3);
    ASSERT_TRUE(manager.UpdateStatusString());
    EXPECT_STREQ(manager.GetStatusString(), "Total: 1.50 KB, Files: 3");

    ZRK_SizeCommand command;
    // From here each Init differs from an acceptable command in one point only, so that every
    // refusal has a single cause.
    EXPECT_EQ(manager.Init(&command), 0) << "no inputs";
    command.AddInputDir("/tmp");
    command.SetSendReport(1);
    EXPECT_EQ(manager.Init(&command), 0) << "mailing the report is not carried out here";
    // Taken back so that the action added next is the only reason left to refuse.
    command.SetSendReport(0);
    ZRK_SizeAction action;
    command.GetActionList()->AddAction(action, nullptr);
    EXPECT_EQ(manager.Init(&command), 0) << "threshold actions are not carried out here";
    // A refused Init leaves nothing to start, even after several attempts.
    EXPECT_EQ(manager.StartProcess(), 0) << "not initialised";
}

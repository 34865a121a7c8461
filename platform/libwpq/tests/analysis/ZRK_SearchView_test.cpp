// The search-results display and classifier over a search report made by a
// real search of a report from a real classification of a small real tree.
#include "EngineTestTree.h"
#include "ZRK_Error.h"
#include "ZRK_FileAttributes.h"
#include "analysis/ZRK_ClsClassifier.h"
#include "analysis/ZRK_ClsFinder.h"
#include "analysis/ZRK_SearchClassifier.h"
#include "analysis/ZRK_SearchDisplay.h"
#include "analysis/ZRK_SearchReport.h"
#include "commands/ZRK_SearchCommand.h"
#include "rules/ZRK_SearchRuleExt.h"

#include <map>
#include <set>

namespace
{

// Waits for a worker's process status to leave 11; the final status.
template <class W> uint32_t WaitDone(W& worker)
{
    // Gives up after 10000 polls of 1 ms, about ten seconds, and then returns the running status,
    // so the caller's check fails instead of hanging.
    for (int i = 0; i < 10000 && worker.GetProcessStatus() == ZRK_STATUS_RUNNING; ++i)
        usleep(1000);
    return worker.GetProcessStatus();
}

// Empties the output queue: "dir/name" of each result, the records freed.
std::set<std::string> TakeOutput(ZRK_SearchDisplay& display)
{
    std::set<std::string> out;
    tagZRK_FILE_FIND_RESULT* r = nullptr;
    // A popped record belongs to the caller, so it is freed here once its name is copied. The set
    // drops the order and any duplicates; the paths in the test tree are unique, so its size
    // equals the number of records.
    while (display.GetOutputQueue()->PopItem(&r, 0)) {
        out.insert(std::string(r->dirPath) + "/" + r->file.fileName);
        ZRK_SearchDisplay::FreeResult(r);
    }
    return out;
}

struct CatFigures {
    uint32_t files;
    uint64_t space;
    // Comparing two maps with EXPECT_EQ needs this operator for their values.
    bool operator==(const CatFigures& o) const { return files == o.files && space == o.space; }
};

// Works for the report classifier and the search classifier alike, so their results can be
// compared directly. Sorting by name makes the order of the categories irrelevant.
template <class C> std::map<std::string, CatFigures> CategoryFigures(const C& classifier)
{
    std::map<std::string, CatFigures> out;
    uint32_t count = 0;
    tagZRK_CLS_CATEGORY** all = classifier.GetCategoryArray(&count);
    for (uint32_t i = 0; i < count; ++i)
        out[all[i]->name] = {all[i]->files, all[i]->space};
    // The array is made for the caller and has to be released with delete[]; the categories it
    // points to stay with the classifier.
    delete[] all;
    return out;
}

class SearchViewTest : public ::testing::Test
{
  protected:
    // Six files in four folders, 8710 bytes; b.pdf belongs to nobody. The
    // search (no rules: every file) keeps the owners.
    static void SetUpTestSuite()
    {
        s_root = EngineTempDir();
        EngineWriteFile(s_root + "/docs/a.pdf", 1000);
        EngineWriteFile(s_root + "/docs/b.pdf", 2000);
        ASSERT_EQ(chown((s_root + "/docs/b.pdf").c_str(), 65534, 65534), 0);
        EngineWriteFile(s_root + "/docs/notes.txt", 10);
        EngineWriteFile(s_root + "/src/main.c", 300);
        EngineWriteFile(s_root + "/src/sub/util.c", 400);
        // A program: a file with an attribute of its own (mode 15).
        ASSERT_EQ(chmod((s_root + "/src/main.c").c_str(), 0755), 0);
        EngineWriteFile(s_root + "/logs/big.log", 5000);
        s_manager = new ZRK_ClsManager(nullptr, nullptr, nullptr);
        ZRK_ClsCommand command;
        command.AddInput(0, s_root.c_str());
        command.SetShowUsers(1);
        ASSERT_EQ(EngineRun(*s_manager, command), 1u);
        s_search = new ZRK_SearchReport;
        ZRK_SearchCommand search;
        ASSERT_TRUE(search.SetName("Everything"));
        // The user filter, the owner names in the records and the lookup of the user id below all
        // depend on the owners being kept.
        search.SetSearchFlags(ZRK_SEARCH_SHOW_USER_NAMES);
        ZRK_ClsFinder finder(nullptr, nullptr, nullptr);
        ASSERT_TRUE(finder.StartSearch(s_manager->GetClsReport(), nullptr, nullptr, &search, s_search));
        ASSERT_EQ(WaitDone(finder), 1u);
        ASSERT_EQ(s_search->GetResultCount(), 6u);
        std::string nobody = EngineShell("id -un 65534");
        ZRK_UserInfo* user = nullptr;
        ASSERT_TRUE(s_search->GetUserList()->GetUserInfo(nobody.c_str(), &user));
        // Filters and records use the id from the search report's user list, so it is looked up by
        // account name and not assumed to be 65534.
        s_nobodyId = user->GetUserId();
    }
    static void TearDownTestSuite()
    {
        delete s_search;
        delete s_manager;
        std::filesystem::remove_all(s_root);
    }

    static std::string s_root;
    static ZRK_ClsManager* s_manager;
    static ZRK_SearchReport* s_search;
    static uint32_t s_nobodyId;
};
std::string SearchViewTest::s_root;
ZRK_ClsManager* SearchViewTest::s_manager;
ZRK_SearchReport* SearchViewTest::s_search;
uint32_t SearchViewTest::s_nobodyId;

TEST_F(SearchViewTest, DisplayAppliesFiltersAndLimitThread)
{
    const std::string d = s_root + "/docs", s = s_root + "/src";
    struct Case {
        const char* what;
        const char* extensions; // class filter of one extension rule, or null
        bool nobodyOnly;        // user filter
        // Zero means no limit, as in the first case, where all six results become ready.
        uint32_t maxDisplay;
        // With a limit it is not fixed which files get through, so an empty set skips the
        // comparison of names and only the count is checked.
        std::set<std::string> expected; // empty: any `count` of the six
        // Each submitted result ends up in exactly one of the three counters, so every row adds up
        // to 6. The filters come before the limit: "PDF" with a limit of 1 filters out 4 files,
        // then shows one PDF and counts the other as overflow.
        uint32_t count, filtered, overflow;
    } cases[] = {
        {"no filter", nullptr, false, 0, {}, 6, 0, 0},
        {"class filter", "PDF C", false, 0, {d + "/a.pdf", d + "/b.pdf", s + "/main.c", s + "/sub/util.c"}, 4, 2, 0},
        {"user filter", nullptr, true, 0, {d + "/b.pdf"}, 1, 5, 0},
        {"both filters", "C", true, 0, {}, 0, 6, 0},
        {"class filter and limit", "PDF", false, 1, {}, 1, 4, 1},
        {"limit", nullptr, false, 4, {}, 4, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZRK_SearchDisplay display(nullptr, nullptr, nullptr);
        ASSERT_TRUE(display.IsValidObject());
        if (c.extensions) {
            ZRK_SearchRule* rule = nullptr;
            ASSERT_TRUE(display.GetClsFilter()->AddRule(nullptr, ZRK_RULE_EXTENSION, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
            ASSERT_TRUE(static_cast<ZRK_SearchRuleExt*>(rule)->SetExtData(c.extensions));
            // The extension rule comes with a switch that is set after the rule has been added.
            display.SetClsFilterActive(1);
        }
        // The user filter has no such switch here: an id in the list makes it active, and an empty
        // list lets every owner through.
        if (c.nobodyOnly) display.GetClsUserFilter()->AddItemToTail(s_nobodyId);
        display.SetMaxDisplayResult(c.maxDisplay);
        uint32_t err = 0;
        // Half before the start, half while running.
        ASSERT_TRUE(display.StartProcess(&err)) << err;
        // The thread can't have finished yet, because the end of the results has not been
        // announced, so this refusal does not depend on timing.
        EXPECT_EQ(display.StartProcess(&err), 0);
        EXPECT_EQ(err, ZRK_ERR_ALREADY_RUNNING);
        EXPECT_EQ(display.SubmitReport(s_search, &err), 6u);
        // The thread keeps waiting for more input until the end is announced; without this call
        // WaitDone would run into its limit.
        display.EndOfResults();
        ASSERT_EQ(WaitDone(display), 1u);
        EXPECT_EQ(display.GetSubmittedResults(), 6u);
        EXPECT_EQ(display.GetSubmittedFiles(), 6u);
        EXPECT_EQ(display.GetSubmittedDirs(), 0u);
        // The submitted figures are taken before filtering, so they are the same in every case,
        // even when nothing becomes ready.
        EXPECT_EQ(display.GetSubmittedSpace(), 8710u);
        EXPECT_EQ(display.GetReadyResultCount(), c.count);
        EXPECT_EQ(display.GetFilteredResultCount(), c.filtered);
        EXPECT_EQ(display.GetOverflowResultCount(), c.overflow);
        std::set<std::string> got = TakeOutput(display);
        EXPECT_EQ(got.size(), c.count);
        if (!c.expected.empty()) {
            EXPECT_EQ(got, c.expected);
        }
        // No more results once the end was announced.
        tagZRK_SEARCH_FILE figures{};
        figures.fileName = "late";
        tagZRK_FILE_FIND_RESULT* late = ZRK_SearchDisplay::NewResult("/x", figures, "", "");
        ASSERT_NE(late, nullptr);
        EXPECT_EQ(display.SubmitResult(late, &err), 0);
        EXPECT_EQ(err, ZRK_ERR_CANCELED);
        // A refused record stays with the caller, who has to free it. After a successful
        // SubmitResult the display owns it.
        ZRK_SearchDisplay::FreeResult(late);
        display.StopProcess();
        EXPECT_EQ(display.GetProcessStatus(), ZRK_STATUS_IDLE);
    }
}

TEST_F(SearchViewTest, DisplayRecordsCarryTheResultAndOwnerThread)
{
    ZRK_SearchDisplay display(nullptr, nullptr, nullptr);
    display.GetClsUserFilter()->AddItemToTail(s_nobodyId);
    uint32_t err = 0;
    // Here everything is queued and the end announced before the thread exists; the run started
    // afterwards has to deal with both.
    ASSERT_EQ(display.SubmitReport(s_search, &err), 6u);
    display.EndOfResults();
    ASSERT_TRUE(display.StartProcess(&err));
    ASSERT_EQ(WaitDone(display), 1u);
    tagZRK_FILE_FIND_RESULT* r = nullptr;
    ASSERT_TRUE(display.GetOutputQueue()->PopItem(&r, 0));
    EXPECT_STREQ(r->file.fileName, "b.pdf");
    EXPECT_EQ(r->file.nameLength, 5u);
    EXPECT_EQ(std::string(r->dirPath), s_root + "/docs");
    EXPECT_EQ(std::string(r->ownerName), EngineShell("id -un 65534"));
    EXPECT_EQ(r->file.userId, s_nobodyId);
    EXPECT_EQ(r->file.size, 2000u);
    // Only checked for being set, because the time depends on when the tree was written.
    EXPECT_NE(r->file.fileDate.modificationTime, 0u);
    ZRK_SearchDisplay::FreeResult(r);
    EXPECT_EQ(display.SubmitResult(nullptr, &err), 0);
    EXPECT_EQ(err, ZRK_ERR_INVALID_ARG);
    // A directory found by a search counts as one.
    display.StopProcess();
    // Clearing also resets the submitted counters. Otherwise the six files from the first run
    // would still be counted below.
    ASSERT_TRUE(display.ClearResults());
    tagZRK_SEARCH_FILE dir{};
    dir.fileName = "sub";
    dir.attributes = ZRK_ATTR_DIRECTORY;
    // A record may be made without owner strings.
    tagZRK_FILE_FIND_RESULT* d = ZRK_SearchDisplay::NewResult("/x", dir, nullptr, nullptr);
    ASSERT_TRUE(display.SubmitResult(d, &err));
    EXPECT_EQ(display.GetSubmittedDirs(), 1u);
    EXPECT_EQ(display.GetSubmittedFiles(), 0u);
    // Still queued at the end: freed by the display.
}

TEST_F(SearchViewTest, DisplayStopWhileRunningKeepsEveryRecordThread)
{
    // Queues of two: the input refuses a third record, and the thread waits
    // for the view to take results.
    ZRK_SearchDisplay display(nullptr, nullptr, nullptr, 2);
    ZRK_SearchFilePool* pool = s_search->GetFilePool();
    std::vector<tagZRK_FILE_FIND_RESULT*> records;
    for (uint32_t i = 0; i < 6; ++i) {
        tagZRK_SEARCH_FILE* f = nullptr;
        ASSERT_TRUE(pool->GetFile(i, &f));
        records.push_back(ZRK_SearchDisplay::NewResult(s_search, f));
        ASSERT_NE(records.back(), nullptr);
    }
    uint32_t err = 0;
    ASSERT_TRUE(display.SubmitResult(records[0], &err));
    ASSERT_TRUE(display.SubmitResult(records[1], &err));
    // The input already holds its two records. The third is refused, not dropped, and still
    // belongs to the test, which submits it again further down.
    EXPECT_EQ(display.SubmitResult(records[2], &err), 0);
    EXPECT_EQ(err, ZRK_ERR_TOO_MANY);
    ASSERT_TRUE(display.StartProcess(&err));
    // Waits up to about two seconds for the thread to move both records to the output, which is
    // then full while the input has room again.
    for (int i = 0; i < 2000 && display.GetReadyResultCount() < 2; ++i)
        usleep(1000);
    ASSERT_EQ(display.GetReadyResultCount(), 2u);
    // The output is full: the thread holds the next record until a stop.
    ASSERT_TRUE(display.SubmitResult(records[2], &err));
    ASSERT_TRUE(display.SubmitResult(records[3], &err));
    // Leaves the thread time to take records[2] and block on the full output, so that the stop
    // meets it in that state.
    usleep(20000);
    EXPECT_EQ(display.GetProcessStatus(), ZRK_STATUS_RUNNING);
    display.StopProcess();
    EXPECT_EQ(display.GetProcessStatus(), ZRK_STATUS_IDLE);
    // Results that were ready before the stop can still be fetched after it.
    EXPECT_EQ(TakeOutput(display).size(), 2u);
    // A new run delivers the held record first, then the rest.
    ASSERT_TRUE(display.SubmitResult(records[4], &err));
    display.EndOfResults();
    ASSERT_TRUE(display.StartProcess(&err));
    std::set<std::string> rest;
    // The output must be emptied during the run, or the thread would block on it again. The queue
    // count is tested as well, because the thread can finish while its last results are still
    // waiting.
    while (display.GetProcessStatus() == ZRK_STATUS_RUNNING || display.GetOutputQueue()->Count()) {
        for (auto& name : TakeOutput(display))
            rest.insert(name);
        usleep(1000);
    }
    EXPECT_EQ(display.GetProcessStatus(), ZRK_STATUS_COMPLETED);
    EXPECT_EQ(rest.size(), 3u);
    // This counter runs on across the stop: 2 results from the first run and 3 from the second.
    // The three in the second are the held record, the queued one and the one added after the
    // stop.
    EXPECT_EQ(display.GetReadyResultCount(), 5u);
    ZRK_SearchDisplay::FreeResult(records[5]); // never submitted: still the caller's
    // Stopped with a full output and a held record: the display frees both.
    ZRK_SearchDisplay busy(nullptr, nullptr, nullptr, 1);
    ASSERT_TRUE(busy.StartProcess(&err));
    for (uint32_t i = 0; i < 3; ++i) {
        tagZRK_SEARCH_FILE* f = nullptr;
        ASSERT_TRUE(pool->GetFile(i, &f));
        tagZRK_FILE_FIND_RESULT* r = ZRK_SearchDisplay::NewResult(s_search, f);
        // With queues of one, the three records end up one in the output, one held by the thread
        // and one in the input. The retry waits until the thread has made room.
        while (!busy.SubmitResult(r, &err))
            usleep(1000);
    }
}

TEST_F(SearchViewTest, ClassifierAgreesWithReportClassifierThread)
{
    // ownModule: the plug-in is copied in; else the classifier loads the one
    // its command names (none: the default plug-in the run used too).
    struct Case {
        uint32_t mode;
        bool threaded;
        // Tells how the classifier gets its module. Both ways have to lead to the same categories
        // as the reference.
        bool ownModule;
    } cases[] = {{0, false, true},   {1, true, false}, {1, false, true},  {2, false, true}, {3, true, true},
                 {14, false, false}, {15, true, true}, {16, false, true}, {18, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The reference classifies the original report directly, so any detail lost on the way
        // through the search report shows up as a difference in the categories.
        ZRK_ClsClassifier reference(nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(reference.DoClassify(s_manager->GetClsReport(), c.mode));
        ZRK_SearchClassifier classifier(nullptr, nullptr, nullptr, nullptr);
        if (c.ownModule) {
            ASSERT_TRUE(classifier.GetModule()->CopyFrom(*s_manager->GetModule()));
        }
        uint32_t update = classifier.GetUpdateId();
        if (c.threaded) {
            ASSERT_TRUE(classifier.ClassifyResults(s_search, c.mode));
            // A second start is refused until StopProcess has put the classifier back to idle, as
            // with the finder.
            EXPECT_EQ(classifier.ClassifyResults(s_search, c.mode), 0);
            ASSERT_EQ(WaitDone(classifier), 1u);
            classifier.StopProcess();
            EXPECT_EQ(classifier.GetProcessStatus(), ZRK_STATUS_IDLE);
        } else {
            // DoClassify does the same work in the calling thread, so there is no status to wait
            // for.
            ASSERT_TRUE(classifier.DoClassify(s_search, c.mode));
        }
        std::map<std::string, CatFigures> got = CategoryFigures(classifier);
        EXPECT_EQ(got, CategoryFigures(reference));
        EXPECT_FALSE(got.empty());
        EXPECT_EQ(classifier.GetClsMode(), c.mode);
        EXPECT_EQ(classifier.GetTotalFiles(), 6u);
        EXPECT_EQ(classifier.GetTotalSpace(), 8710u);
        EXPECT_EQ(classifier.GetReadyResultCount(), 6u);
        // The map merges categories of equal name, so matching counts also show that no name
        // occurs twice.
        EXPECT_EQ(classifier.GetTotalCategories(), got.size());
        EXPECT_EQ(classifier.GetProgress(), 100u);
        // The id has to change with the categories, so that a view can tell that its copy is out
        // of date.
        EXPECT_NE(classifier.GetUpdateId(), update);
        EXPECT_EQ(classifier.GetResultsModule()->GetTotalFiles(), 6u);
        tagZRK_CLS_CATEGORY* any = nullptr;
        EXPECT_TRUE(classifier.GetCatHash()->GetItem(got.begin()->first.c_str(), &any));
        // A second report adds to the categories; ClearAll starts over.
        ASSERT_TRUE(classifier.DoClassify(s_search, c.mode));
        // Without ClearAll the totals carry on: 6 + 6 = 12.
        EXPECT_EQ(classifier.GetTotalFiles(), 12u);
        ASSERT_TRUE(classifier.ClearAll());
        EXPECT_EQ(classifier.GetTotalCategories(), 0u);
        EXPECT_FALSE(classifier.GetCatHash()->GetItem(got.begin()->first.c_str(), &any));
    }
}

TEST_F(SearchViewTest, ClassifierOptions)
{
    ZRK_SearchClassifier classifier(nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(classifier.GetClsModeDescription(), "File Extension");
    // Without user names every file is "Unknown" by owner.
    classifier.SetFetchUserNames(0);
    // Mode 3 groups by owner. The search report does hold the owners, so a single "Unknown"
    // category shows that the classifier did not look them up.
    ASSERT_TRUE(classifier.DoClassify(s_search, 3));
    std::map<std::string, CatFigures> got = CategoryFigures(classifier);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got["Unknown"].files, 6u);
    // A plug-in that cannot be loaded: the modes of the classes fall back to extensions.
    ASSERT_TRUE(classifier.ClearAll());
    classifier.GetClsCommand()->SetPluginName("No Such Plugin");
    // A missing plug-in is not an error for the caller: the call succeeds and a.pdf and b.pdf are
    // counted under "PDF".
    ASSERT_TRUE(classifier.DoClassify(s_search, 1));
    got = CategoryFigures(classifier);
    EXPECT_EQ(got["PDF"].files, 2u);
    // Years outside the bounds.
    ZRK_SearchClassifier bounded(nullptr, nullptr, nullptr, nullptr);
    // The year lies after the date of every test file, so mode 18 puts all six into the one
    // category below the bound.
    bounded.SetMinYear(2100);
    ASSERT_TRUE(bounded.DoClassify(s_search, 18));
    got = CategoryFigures(bounded);
    EXPECT_EQ(got["Last Modified Before 2100"].files, 6u);
    // A null report is refused by the return value.
    EXPECT_EQ(bounded.DoClassify(nullptr, 0), 0);
    ZRK_ViewClassifier* view = new ZRK_SearchClassifier(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(view->GetProcessStatus(), ZRK_STATUS_IDLE);
    // The object is released through the base class, so the caller needs no knowledge of the
    // concrete type.
    ZRK_ViewClassifier::Destroy(view);
}

TEST(SearchClassifierStop, StopWhileRunningThread)
{
    // A large search report, so that the stop usually lands mid-run.
    ZRK_SearchReport report;
    report.SetShowUsers(1);
    for (uint32_t i = 0; i < 50000; ++i) {
        char name[32];
        snprintf(name, sizeof name, "f%u.%s", i, i % 2 ? "txt" : "log");
        tagWPQ_FILE_EX entry{};
        // The buffer is reused in the next round, so the report has to keep its own copy of each
        // name. The longest, "f49999.txt", fits well within 32 bytes.
        entry.fileName = name;
        entry.size = i;
        uint32_t err = 0;
        ASSERT_TRUE(report.AddResultFile(i % 3 ? "/data/a" : "/data/b", entry, i % 5 ? "alice" : "bob", 0, &err));
    }
    ZRK_SearchClassifier classifier(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(classifier.ClassifyResults(&report, 3));
    classifier.StopProcess();
    EXPECT_EQ(classifier.GetProcessStatus(), ZRK_STATUS_IDLE);
    // Not a strict comparison, because the thread may finish all 50000 entries before the stop
    // reaches it.
    EXPECT_LE(classifier.GetTotalFiles(), 50000u);
    // Stopped, it starts over cleanly and completes.
    ASSERT_TRUE(classifier.ClearAll());
    ASSERT_TRUE(classifier.ClassifyResults(&report, 3));
    ASSERT_EQ(WaitDone(classifier), 1u);
    classifier.StopProcess();
    std::map<std::string, CatFigures> got = CategoryFigures(classifier);
    // Every fifth entry, from 0 to 49995, belongs to bob, which gives him 10000 files and leaves
    // 40000 for alice.
    EXPECT_EQ(got["alice"].files, 40000u);
    EXPECT_EQ(got["bob"].files, 10000u);
    EXPECT_EQ(classifier.GetReadyResultCount(), 50000u);
}

} // namespace

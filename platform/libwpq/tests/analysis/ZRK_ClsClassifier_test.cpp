// Categories of every classification mode, and the filter, on a real tree
// with set sizes, times, owners and attributes.
#include "EngineTestTree.h"
#include "ZRK_FileAttributes.h"
#include "analysis/ZRK_ClsClassifier.h"
#include "analysis/ZRK_ClsFilter.h"
#include "analysis/ZRK_ClsFinder.h"
#include "base/WPQ_FileAttributes.h"
#include "engine/ZRK_ClsManager.h"
#include "rules/ZRK_SearchRuleExt.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "rules/ZRK_SearchRuleList.h"
#include "rules/ZRK_SearchRuleSet.h"
#include "rules/ZRK_SearchRuleSize.h"

#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace
{

// Takes the full year and a month from 1 to 12, and shifts both to what struct tm counts from. The
// -1 in tm_isdst lets mktime find out whether summer time applied on that date, so the given hour
// is the local clock hour.
time_t LocalTime(int y, int mon, int d, int h, int min)
{
    struct tm tm = {};
    tm.tm_year = y - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = min;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

// The day ages the tests expect ("Today", "Yesterday", "10 Days Ago") are
// local dates of the files' times and of the classification's; a run that
// starts by a minute or so of midnight would see the date turn between the
// two. Such a run waits until the new day is two minutes old.
void WaitClearOfMidnight()
{
    // At 23:59:30 there are 30 seconds to midnight, so the run sleeps 30 + 120 = 150 seconds and
    // goes on at 00:02:00. At 00:00:40 it sleeps the 80 seconds left of the margin.
    const int margin = 120;
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    const int sinceMidnight = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    const int toMidnight = 86400 - sinceMidnight;
    if (sinceMidnight < margin)
        std::this_thread::sleep_for(std::chrono::seconds(margin - sinceMidnight));
    else if (toMidnight < margin)
        std::this_thread::sleep_for(std::chrono::seconds(toMidnight + margin));
}

// Maps each category name to its number of files, which makes results comparable whatever order
// the classifier returns them in. The caller owns the returned array but not the categories it
// points to, so only the array is deleted.
std::map<std::string, uint32_t> Categories(ZRK_ClsClassifier& c)
{
    std::map<std::string, uint32_t> out;
    uint32_t count = 0;
    tagZRK_CLS_CATEGORY** all = c.GetCategoryArray(&count);
    for (uint32_t i = 0; i < count; ++i)
        out[all[i]->name] = all[i]->files;
    delete[] all;
    return out;
}

// Scans one small tree once and shares the manager with its report among all tests of the suite.
// The filter test writes marks into that shared report, so another test that depends on marks has
// to set its own first.
class ClsClassifierTest : public ::testing::Test
{
  protected:
    // Five files: old.pdf (empty, 2019-03-19), new.txt (2000 bytes,
    // modified now, read yesterday; old.pdf at an hour of its own), .hidden (5 MB, owned by nobody, 10 days
    // old), ro.c (150 MB sparse, read-only, two days ahead), root.txt (1 byte,
    // 400 days old, directly in the input).
    static void SetUpTestSuite()
    {
        // This has to come before the time is read, since every file time below is counted from
        // that moment.
        WaitClearOfMidnight();
        s_root = EngineTempDir();
        time_t now = time(nullptr);
        struct tm local;
        localtime_r(&now, &local);
        // At 22 o'clock this gives (22 + 3) % 24 = 1. Three hours ahead stays clear of the current
        // hour, of the one before it, where new.txt may fall, and of the one-hour shift that
        // summer time can give the older files.
        s_oldHour = (local.tm_hour + 3) % 24; // an hour no other file has
        EngineWriteFile(s_root + "/top1/old.pdf", 0, LocalTime(2019, 3, 19, s_oldHour, 30));
        // The access time is given apart from the modification time, so this file is "Today" in
        // mode 5 but "Yesterday" in mode 6.
        EngineWriteFile(s_root + "/top1/new.txt", 2000, now - 60, now - 86400);
        EngineWriteFile(s_root + "/top2/.hidden", 5000000, now - 10 * 86400);
        // Giving a file to another user needs root rights on Linux, so without them the set-up of
        // the whole suite stops here.
        ASSERT_EQ(chown((s_root + "/top2/.hidden").c_str(), 65534, 65534), 0);
        EngineWriteFile(s_root + "/top2/ro.c", 0);
        // Growing an empty file by truncate sets its size without writing data, which makes it
        // sparse. It also changes the modification time, so the times must be set afterwards. The
        // read-only mode comes last because truncate needs write permission.
        ASSERT_EQ(truncate((s_root + "/top2/ro.c").c_str(), 150000000), 0);
        struct timespec ts[2] = {{now + 2 * 86400, 0}, {now + 2 * 86400, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (s_root + "/top2/ro.c").c_str(), ts, 0), 0);
        ASSERT_EQ(chmod((s_root + "/top2/ro.c").c_str(), 0444), 0);
        EngineWriteFile(s_root + "/root.txt", 1, now - 400 * 86400);
        // The report belongs to this manager, so the manager has to live until the last test of
        // the suite is done.
        s_manager = new ZRK_ClsManager(nullptr, nullptr, nullptr);
        ZRK_ClsCommand command;
        command.AddInput(0, s_root.c_str());
        command.SetShowUsers(1);
        ASSERT_EQ(EngineRun(*s_manager, command), 1u);
    }
    static void TearDownTestSuite()
    {
        delete s_manager;
        std::filesystem::remove_all(s_root);
    }
    static std::string s_root;
    static ZRK_ClsManager* s_manager;
    static int s_oldHour;
};
int ClsClassifierTest::s_oldHour;

std::string ClsClassifierTest::s_root;
ZRK_ClsManager* ClsClassifierTest::s_manager;

TEST_F(ClsClassifierTest, EveryModeOnAReport)
{
    // root.txt lies in no subdirectory, so mode 16 files it under the name of the input directory
    // itself.
    std::string rootName = std::filesystem::path(s_root).filename().string();
    // Asking the system for both user names keeps the test independent of the account it runs
    // under and of what user 65534 is called.
    std::string owner = EngineShell("id -un");
    std::string nobody = EngineShell("id -un 65534");
    // A case lists either every category with its file count or none at all. For mode 2 the sizes
    // 0, 1, 2000, 5000000 and 150000000 bytes fall into five different ranges, so each range there
    // holds one file.
    struct Case {
        uint32_t mode;
        std::map<std::string, uint32_t> expected; // empty: only the total of 5 is checked
    } cases[] = {
        {0, {{"C", 1}, {"NOEXT", 1}, {"PDF", 1}, {"TXT", 2}}},
        {2,
         {{"Zero-Length Files", 1},
          {"Tiny Files (1 Byte ... 1 KB)", 1},
          {"Small Files (1 KB ... 100 KB)", 1},
          {"Medium-Sized Files (100 KB ... 10 MB)", 1},
          {"Very Large Files (100 MB ... 1 GB)", 1}}},
        {3, {{owner, 4}, {nobody, 1}}},
        {5,
         {{"Last Modified More Than 2 Years", 1},
          {"Last Modified Today", 1},
          {"Last Modified 7 - 29 Days", 1},
          {"Last Modified in the Future", 1},
          {"Last Modified 1 - 2 Years", 1}}},
        {6,
         {{"Last Accessed More Than 2 Years", 1},
          {"Last Accessed Yesterday", 1},
          {"Last Accessed 7 - 29 Days", 1},
          {"Last Accessed in the Future", 1},
          {"Last Accessed 1 - 2 Years", 1}}},
        {11, {}},
        // The Linux attributes a file has; a plain regular file is in none.
        {15,
         {{WPQ_GetFileAttributeName(ZRK_ATTR_HIDDEN), 1},
          {WPQ_GetFileAttributeName(ZRK_ATTR_READONLY), 1},
          {WPQ_GetFileAttributeName(ZRK_ATTR_SPARSE), 1}}},
        {16, {{"top1", 2}, {"top2", 2}, {rootName, 1}}},
        {1, {}},
        {14, {}},
        {4, {}},
        {7, {}},
        {10, {}},
        {17, {}},
        {21, {}},
        {8, {}},
        {18, {}},
        {22, {}},
        {9, {}},
        {19, {}},
        {23, {}},
        {12, {}},
        {20, {}},
        {24, {}},
    };
    for (const Case& c : cases) {
        // Each mode gets a new classifier, because a further DoClassify on the same one adds to
        // the categories it already has.
        ZRK_ClsClassifier classifier(nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(classifier.DoClassify(s_manager->GetClsReport(), c.mode)) << c.mode;
        // The total counts files, not category entries. In mode 15 ro.c is both read-only and
        // sparse, .hidden is hidden, and the other three files have no category, so three entries
        // stand beside a total of 5.
        EXPECT_EQ(classifier.GetTotalFiles(), 5u) << c.mode;
        EXPECT_EQ(classifier.GetClsMode(), c.mode);
        std::map<std::string, uint32_t> got = Categories(classifier);
        EXPECT_EQ(classifier.GetCatCount(), got.size());
        if (!c.expected.empty()) {
            EXPECT_EQ(got, c.expected) << "mode " << c.mode;
            continue;
        }
        // Where no names are listed, the counts must still add up to five, so a file that was
        // dropped or counted twice would show.
        uint32_t sum = 0;
        for (auto& kv : got)
            sum += kv.second;
        EXPECT_EQ(sum, 5u) << "mode " << c.mode;
    }
    // The fixed times give fixed months, years, hours and day counts.
    ZRK_ClsClassifier byMonth(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(byMonth.DoClassify(s_manager->GetClsReport(), 8));
    // The [] operator adds a missing name with a count of 0, so a wrong category name fails the
    // comparison instead of stopping the test.
    EXPECT_EQ(Categories(byMonth)["Last Modified Mar-2019"], 1u);
    ZRK_ClsClassifier byYear(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(byYear.DoClassify(s_manager->GetClsReport(), 18));
    EXPECT_EQ(Categories(byYear)["Last Modified 2019"], 1u);
    ZRK_ClsClassifier byHour(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(byHour.DoClassify(s_manager->GetClsReport(), 22));
    char hour[64];
    // If the hour of old.pdf is 1, the expected name is "Last Modified At 01:00 - 01:59".
    snprintf(hour, sizeof hour, "Last Modified At %02d:00 - %02d:59", s_oldHour, s_oldHour);
    EXPECT_EQ(Categories(byHour)[hour], 1u);
    ZRK_ClsClassifier byDays(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(byDays.DoClassify(s_manager->GetClsReport(), 11));
    EXPECT_EQ(Categories(byDays)["Last Modified 10 Days Ago"], 1u);
    // These are old.pdf from 2019 and root.txt with its 400 days.
    EXPECT_EQ(Categories(byDays)["Last Modified More Than 30 Days Ago"], 2u);
    ZRK_ClsClassifier byClass(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(byClass.DoClassify(s_manager->GetClsReport(), 1));
    EXPECT_EQ(Categories(byClass)["PDF document"], 1u);
}

// The live run of the desktop: files gathered apart on the engine threads
// (any number at once) and added to the categories later give the
// categories that ClassifyFile gives file by file.
TEST_F(ClsClassifierTest, LiveFilesGatheredApartCountAsClassifiedOneByOneConcurrency)
{
    for (uint32_t mode : {0u, 2u, 3u, 15u, 16u, 17u}) {
        SCOPED_TRACE(mode);
        // Everything the callback needs travels in this struct, since a lambda passed with a
        // separate data pointer captures nothing. The lock guards both classifiers against the
        // engine threads, except for GatherFile, which is meant to run without it.
        struct Live {
            uint32_t mode;
            std::mutex lock;
            ZRK_ClsClassifier oneByOne{nullptr, nullptr, nullptr, nullptr};
            ZRK_ClsClassifier gathered{nullptr, nullptr, nullptr, nullptr};
        } live;
        live.mode = mode;
        // GatherFile is not told the mode, so it has to be set here before the run delivers the
        // first file.
        live.gathered.StartLive(mode);
        ZRK_ClsManager manager(nullptr, nullptr, nullptr);
        manager.SetFileCallback(
            [](ZRK_FileTask* task, void* data) {
                auto* l = static_cast<Live*>(data);
                // Each call has its own counts on its own stack, so gathering shares no result
                // with other threads until AddCounts merges them under the lock.
                WPQ_CategoryCounts mine;
                l->gathered.GatherFile(task, &mine); // no lock: many threads at once
                std::lock_guard<std::mutex> guard(l->lock);
                l->gathered.AddCounts(&mine);
                // The guard lives until the function has returned, so ClassifyFile also runs under
                // the lock. Its result goes back to the engine as the callback's answer.
                return l->oneByOne.ClassifyFile(task, l->mode);
            },
            &live);
        ZRK_ClsCommand command;
        command.AddInput(0, s_root.c_str());
        command.SetShowUsers(1);
        ASSERT_EQ(EngineRun(manager, command), 1u);
        // Both classifiers saw the same files in the same run, so any difference comes from the
        // way of counting and not from the tree.
        EXPECT_EQ(Categories(live.gathered), Categories(live.oneByOne));
        EXPECT_EQ(live.gathered.GetTotalFiles(), 5u);
        EXPECT_EQ(live.gathered.GetTotalSpace(), live.oneByOne.GetTotalSpace());
        EXPECT_EQ(live.gathered.GetCatCount(), live.oneByOne.GetCatCount());
    }
}

TEST_F(ClsClassifierTest, ModeNamesAndSorting)
{
    EXPECT_STREQ(ZRK_ClsClassifier::GetClsModeDescription(0), "File Extension");
    // Modes without a title of their own, and numbers that are no mode at all such as 99, get the
    // general title instead of null.
    for (uint32_t mode : {1u, 13u, 14u, 20u, 24u, 99u})
        EXPECT_STREQ(ZRK_ClsClassifier::GetClsModeDescription(mode), "Category");
    EXPECT_STREQ(ZRK_ClsClassifier::GetClsModeDescription(3), "File Owner");
    EXPECT_STREQ(ZRK_ClsClassifier::GetClsModeDescription(15), "File Attribute");
    EXPECT_STREQ(ZRK_ClsClassifier::GetClsModeDescription(23), "Last Access Hour");

    // b has the lowest number in the third field (1 against 3) but the highest in the fourth (30
    // against 10), so an order by the wrong field would show. a and c differ only in name and test
    // the tie.
    tagZRK_CLS_CATEGORY a{(char*)"a", nullptr, 3, 10, 0}, b{(char*)"b", nullptr, 1, 30, 0},
        c{(char*)"c", nullptr, 3, 10, 0};
    tagZRK_CLS_CATEGORY* array[] = {&a, &b, &c};
    ASSERT_TRUE(ZRK_SortCategories(array, 3, 0));
    EXPECT_EQ(array[0], &b);
    EXPECT_EQ(array[1], &a); // ties by name
    ASSERT_TRUE(ZRK_SortCategories(array, 3, 3));
    EXPECT_EQ(array[0], &b);
    // A sort key outside the known ones is refused with 0.
    EXPECT_EQ(ZRK_SortCategories(array, 3, 4), 0);
}

TEST_F(ClsClassifierTest, CustomRulesAndTheThreadedRunAgree)
{
    ZRK_SearchRuleSet rules(nullptr);
    // One list named "Documents" takes PDF and TXT, which covers old.pdf, new.txt and root.txt.
    // The other two files, .hidden and ro.c, match no list and fall under "Unknown Files".
    ZRK_SearchRuleList docs(nullptr);
    ZRK_SearchRuleFactory factory(nullptr, 1);
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(docs.AddRule(&factory, ZRK_RULE_EXTENSION, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    // The cast is not checked at run time, so the class must be the one that belongs to the rule
    // type passed to AddRule.
    ASSERT_TRUE(static_cast<ZRK_SearchRuleExt*>(rule)->SetExtData("PDF TXT"));
    ASSERT_TRUE(rules.AddRuleList("Documents", &docs));

    ZRK_ClsClassifier classifier(nullptr, nullptr, nullptr, &rules);
    // The custom rules have to be initialised before a run in mode 13, the mode that sorts by
    // them.
    ASSERT_TRUE(classifier.InitCustomRules());
    ASSERT_TRUE(classifier.ClassifyModule(s_manager->GetClsReport(), nullptr, nullptr, 13, 0));
    // ClassifyModule only starts the work, so the test polls until the status leaves RUNNING and
    // reads the categories after that.
    while (classifier.GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(1000);
    EXPECT_EQ(classifier.GetProcessStatus(), ZRK_STATUS_COMPLETED);
    // A finished run keeps the status COMPLETED until StopProcess is called, which brings the
    // classifier back to IDLE.
    classifier.StopProcess();
    EXPECT_EQ(classifier.GetProcessStatus(), ZRK_STATUS_IDLE);
    std::map<std::string, uint32_t> expected = {{"Documents", 3}, {"Unknown Files", 2}};
    EXPECT_EQ(Categories(classifier), expected);
    ASSERT_TRUE(classifier.ClearAll());
    EXPECT_EQ(classifier.GetCatCount(), 0u);
    EXPECT_EQ(classifier.GetTotalFiles(), 0u);
}

TEST_F(ClsClassifierTest, FilterMarksMatchingFilesAndCountsThread)
{
    // Zero-length or at least 1 GB or at least 100 MB: the empty file and the sparse one.
    ZRK_SearchRuleList rules(nullptr);
    // With logic 0 one matching rule is enough. If both had to match, no file could pass, as none
    // is empty and at least 100 MB at once.
    rules.SetRuleLogic(0);
    ZRK_SearchRuleFactory factory(nullptr, 1);
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(rules.AddRule(&factory, ZRK_RULE_SIZE, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    static_cast<ZRK_SearchRuleSize*>(rule)->SetSize(ZRK_RULE_OP_EQ, 0, 0, 0);
    ASSERT_TRUE(rules.AddRule(&factory, ZRK_RULE_SIZE, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    // The limit is 100 * 1024 * 1024 bytes: ro.c with 150000000 lies above it, .hidden with
    // 5000000 below.
    static_cast<ZRK_SearchRuleSize*>(rule)->SetSize(ZRK_RULE_OP_GE, 104857600, 0, 0);
    // The rules are initialised once here and then serve both filter runs of this test.
    ASSERT_TRUE(rules.Init(nullptr, nullptr, nullptr));

    ZRK_ClsReport* report = s_manager->GetClsReport();
    ZRK_ClsFilter filter(nullptr, nullptr, nullptr);
    ASSERT_TRUE(filter.SetClsFilter(report, nullptr, nullptr, &rules));
    while (filter.GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(1000);
    ASSERT_EQ(filter.GetProcessStatus(), ZRK_STATUS_COMPLETED);
    filter.StopProcess();
    EXPECT_EQ(filter.GetTotalFiles(), 2u);
    // The empty file adds nothing, so the space is that of ro.c alone, counted by its size and not
    // by the blocks it uses on disk.
    EXPECT_EQ(filter.GetTotalSpace(), 150000000u);
    // The filter also writes its counts into the report, where they stay after the filter object
    // is gone.
    EXPECT_EQ(report->GetResultsModule()->GetFilterFiles(), 2u);
    EXPECT_EQ(report->GetResultsModule()->GetFilterSpace(), 150000000u);

    // The classifier's filtered pass sees exactly the marked files.
    ZRK_ClsClassifier classifier(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(classifier.DoClassify(report, 0, 1));
    std::map<std::string, uint32_t> expected = {{"C", 1}, {"PDF", 1}};
    EXPECT_EQ(Categories(classifier), expected);

    // A filter on one group leaves the rest unmarked and counted as 0.
    ZRK_ClsResultsGroup* docs = nullptr;
    ASSERT_TRUE(report->GetResultsModule()->GetGroup("Documents", &docs));
    ZRK_ClsFilter partial(nullptr, nullptr, nullptr);
    // The first run left ro.c marked. This run covers only the Documents group, so the module's
    // count can fall from 2 to 1 only if the old marks outside the group are cleared as well.
    ASSERT_TRUE(partial.SetClsFilter(report, docs, nullptr, &rules));
    while (partial.GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(1000);
    partial.StopProcess();
    EXPECT_EQ(report->GetResultsModule()->GetFilterFiles(), docs->GetFilterFiles());
    EXPECT_EQ(docs->GetFilterFiles(), 1u); // old.pdf; ro.c lies elsewhere
}

} // namespace

namespace
{

TEST_F(ClsClassifierTest, FinderSearchesTheGivenPartsThread)
{
    ZRK_SearchRuleList rules(nullptr);
    ZRK_SearchRuleFactory factory(nullptr, 1);
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(rules.AddRule(&factory, ZRK_RULE_EXTENSION, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    ASSERT_TRUE(static_cast<ZRK_SearchRuleExt*>(rule)->SetExtData("PDF C"));
    ASSERT_TRUE(rules.Init(nullptr, nullptr, nullptr));
    ZRK_ClsReport* report = s_manager->GetClsReport();

    // Runs one search to its end and returns the file names found. Null for both lists means the
    // whole report, otherwise only the given groups and classes are searched.
    auto search = [&](ZRK_List<ZRK_ClsResultsGroup*>* groups, ZRK_List<ZRK_ClsResultsClass*>* classes) {
        std::set<std::string> names;
        ZRK_ClsFinder finder(nullptr, nullptr, nullptr);
        ZRK_List<tagWPQ_FILE_EX*> found;
        // The finder fills this list while it runs, so the list may be read only after the status
        // has left RUNNING.
        EXPECT_TRUE(finder.StartSearch(report, groups, classes, &rules, &found));
        while (finder.GetProcessStatus() == ZRK_STATUS_RUNNING)
            usleep(1000);
        EXPECT_EQ(finder.GetProcessStatus(), ZRK_STATUS_COMPLETED);
        EXPECT_EQ(finder.GetTotalFiles(), found.Count());
        // The names are copied into strings, so the result doesn't depend on the list or the
        // finder, which both end with this call.
        for (auto* it = found.GetHead(); it; it = it->GetNext())
            names.insert(it->GetValue()->fileName);
        return names;
    };
    EXPECT_EQ(search(nullptr, nullptr), (std::set<std::string>{"old.pdf", "ro.c"}));

    ZRK_ClsResultsGroup* docs = nullptr;
    ASSERT_TRUE(report->GetResultsModule()->GetGroup("Documents", &docs));
    ZRK_List<ZRK_ClsResultsGroup*> groups;
    groups.AddItemToTail(docs);
    // The PDF class named again beside its group is searched once.
    std::vector<ZRK_ClsResultsGroup*> stack{docs};
    ZRK_List<ZRK_ClsResultsClass*> classes;
    while (!stack.empty()) {
        ZRK_ClsResultsGroup* g = stack.back();
        stack.pop_back();
        for (auto* it = g->GetGroupList()->GetHead(); it; it = it->GetNext())
            stack.push_back(it->GetValue());
        for (auto* it = g->GetClassList()->GetHead(); it; it = it->GetNext())
            classes.AddItemToTail(it->GetValue());
    }
    // ro.c matches the rule too, but it lies outside the Documents group and so must not appear.
    EXPECT_EQ(search(&groups, &classes), (std::set<std::string>{"old.pdf"}));
}

} // namespace

// A report of many pieces (classes larger than one piece, a pool with holes
// left by a removal) counts the same whether one worker or a team reads it,
// and the same as a plain count of its entries; a stop ends a run early.
TEST(ClsClassifierTeam, OneWorkerAndATeamCountAlikeThread)
{
    ZRK_ClsReport report;
    ZRK_ClsResultsGroup* group = nullptr;
    ASSERT_TRUE(report.GetResultsModule()->AddGroup("G", &group));
    std::vector<ZRK_ClsResultsClass*> classes(3);
    // The sizes cover the ways a class can be split: two full pieces and a rest of 17, far less
    // than one piece, and exactly one piece with nothing left over.
    const uint32_t perClass[] = {ZRK_ClsClassifier::kPieceEntries * 2 + 17, 5, ZRK_ClsClassifier::kPieceEntries};
    std::map<std::string, std::pair<uint32_t, uint64_t>> plain;
    // "txt" and "TXT" must end up in one category, and the empty extension gives names without a
    // dot, which count as NOEXT.
    const char* const exts[] = {"txt", "jpg", "pdf", "TXT", ""};
    for (uint32_t c = 0; c < 3; ++c) {
        ASSERT_TRUE(group->AddClass(("C" + std::to_string(c)).c_str(), &classes[c]));
        ASSERT_TRUE(classes[c]->CreateFilePool(report.GetMemPool()));
        for (uint32_t i = 0; i < perClass[c]; ++i) {
            // As 7 leaves 2 when divided by 5, the index moves on by two each time and reaches
            // every extension: for c = 0 the first five are 0, 2, 4, 1, 3. The class number shifts
            // the starting point.
            const std::string ext = exts[(i * 7 + c) % 5];
            const std::string name = "f" + std::to_string(i) + (ext.empty() ? "" : "." + ext);
            tagWPQ_FILE_EX entry{};
            entry.fileName = name.c_str();
            // The files are spread over 97 directories, so neighbouring entries have different
            // directory ids.
            entry.dirId = report.GetPathHash()->GetPathId(("/d" + std::to_string(i % 97)).c_str());
            entry.size = i % 1000;
            ASSERT_TRUE(classes[c]->GetFilePool()->AddFileItem(&entry, nullptr));
            // The class keeps a file count of its own beside the pool's, and adding straight to
            // the pool doesn't raise it, so the test does.
            classes[c]->SetFileCount(classes[c]->GetFileCount() + 1);
        }
    }
    // One entry of the first class removed: its pool has a hole.
    ZRK_List<tagWPQ_FILE_EX*>* list = classes[0]->GetFilePool()->GetFileItemList();
    // The list is requested only to get hold of an entry to remove, and is released again right
    // after the removal.
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(classes[0]->RemoveFile(0, list->GetHead()));
    classes[0]->GetFilePool()->ReleaseFileItemList();
    // The expected numbers are read back from the pools after the removal, so they are right
    // whichever entry was the head of the list.
    for (ZRK_ClsResultsClass* cls : classes)
        for (uint32_t i = 0; i < cls->GetFilePool()->GetFileCount(); ++i) {
            tagWPQ_FILE_EX* e = nullptr;
            ASSERT_TRUE(cls->GetFilePool()->GetFileItem(i, &e));
            const char* dot = strrchr(e->fileName, '.');
            // Builds the key the classifier uses in mode 0: "f3.txt" and "f3.TXT" both give "TXT",
            // and a name without a dot gives "NOEXT".
            std::string key = dot ? dot + 1 : "NOEXT";
            for (char& ch : key)
                ch = char(toupper(static_cast<unsigned char>(ch)));
            plain[key].first += 1;
            plain[key].second += e->size;
        }

    // Collects files and bytes by category. Comparing the bytes too would show an entry swapped
    // for another, even where the number of files still agrees.
    auto counts = [](ZRK_ClsClassifier& c) {
        std::map<std::string, std::pair<uint32_t, uint64_t>> out;
        uint32_t n = 0;
        tagZRK_CLS_CATEGORY** all = c.GetCategoryArray(&n);
        for (uint32_t i = 0; i < n; ++i)
            out[all[i]->name] = {all[i]->files, all[i]->space};
        delete[] all;
        return out;
    };
    // The same classes are counted by one worker and by eight, and both results are held against
    // the plain count, not just against each other.
    for (uint32_t workers : {1u, 8u}) {
        ZRK_ClsClassifier classifier(nullptr, nullptr, nullptr, nullptr);
        classifier.SetWorkerCount(workers);
        ASSERT_TRUE(classifier.ClassifyModule(&report, group, nullptr, 0, 0));
        while (classifier.GetProcessStatus() == ZRK_STATUS_RUNNING)
            usleep(1000);
        ASSERT_EQ(classifier.GetProcessStatus(), ZRK_STATUS_COMPLETED) << workers;
        // The run is ended before the results are read, and the same classifier can then be used
        // again by DoClassify below.
        classifier.StopProcess();
        EXPECT_EQ(counts(classifier), plain) << workers << " workers";
        // One less than the number added, for the entry that was removed.
        EXPECT_EQ(classifier.GetTotalFiles(), perClass[0] + perClass[1] + perClass[2] - 1);
        EXPECT_EQ(classifier.GetCatCount(), plain.size());
        // A second report adds to the same categories.
        ASSERT_TRUE(classifier.DoClassify(&report, 0, 0));
        // DoClassify has finished when it returns, so the total can be checked without waiting.
        // The same entries counted once more double it.
        EXPECT_EQ(classifier.GetTotalFiles(), 2 * (perClass[0] + perClass[1] + perClass[2] - 1));
    }

    ZRK_ClsClassifier stopped(nullptr, nullptr, nullptr, nullptr);
    stopped.SetWorkerCount(1);
    ASSERT_TRUE(stopped.ClassifyModule(&report, nullptr, nullptr, 2, 0));
    // The stop may reach the worker at any point, even after its last piece, so the test checks
    // only that the classifier is idle and can be cleared, and expects no particular counts.
    stopped.StopProcess();
    EXPECT_EQ(stopped.GetProcessStatus(), ZRK_STATUS_IDLE);
    EXPECT_TRUE(stopped.ClearAll());
}

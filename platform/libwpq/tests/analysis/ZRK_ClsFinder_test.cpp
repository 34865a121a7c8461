// The finder run by a search command over a report made by a real
// classification of a small real tree, filling a search report.
#include "EngineTestTree.h"
#include "ZRK_Error.h"
#include "analysis/ZRK_ClsFilter.h"
#include "analysis/ZRK_ClsFinder.h"
#include "analysis/ZRK_SearchReport.h"
#include "commands/ZRK_SearchCommand.h"
#include "rules/ZRK_SearchRuleExt.h"
#include "rules/ZRK_SearchRuleList.h"
#include "rules/ZRK_SearchRuleUser.h"

#include <chrono>
#include <map>
#include <set>

namespace
{

// Runs one search to its end; the finder's final status.
uint32_t RunSearch(ZRK_ClsFinder& finder, ZRK_ClsReport* report, ZRK_List<ZRK_ClsResultsGroup*>* groups,
                   ZRK_List<ZRK_ClsResultsClass*>* classes, ZRK_SearchCommand* command, ZRK_SearchReport* searchReport)
{
    // A refused start gets a value of its own, so a test expecting 1 can't mistake it for a
    // finished run. The wait that follows has no time limit: a finder that never ends hangs the
    // test.
    if (!finder.StartSearch(report, groups, classes, command, searchReport)) return 0xFFFFFFFF;
    while (finder.GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(1000);
    return finder.GetProcessStatus();
}

// "dir/name" of every result record, with the owner name when one is kept.
std::map<std::string, std::string> Results(ZRK_SearchReport& report)
{
    // Keyed by path, so two results for the same file collapse into one entry. A test that expects
    // duplicates has to collect the names itself.
    std::map<std::string, std::string> out;
    ZRK_SearchFilePool* pool = report.GetFilePool();
    for (uint32_t i = 0; pool && i < pool->GetResultCount(); ++i) {
        tagZRK_SEARCH_FILE* r = nullptr;
        if (!pool->GetFile(i, &r)) break;
        ZRK_UserInfo* user = nullptr;
        // A user id of 0, or one that the report's user list can't resolve, gives an empty owner
        // name.
        std::string owner = r->userId && report.GetUserList()->GetUserInfo(r->userId, &user) ? user->GetUserName() : "";
        // A result without a folder is listed under "?", so it shows up as a mismatch and does not
        // crash the string building.
        const char* dir = report.GetResultDir(r);
        out[std::string(dir ? dir : "?") + "/" + r->fileName] = owner;
    }
    return out;
}

// The class whose pool holds a file of that name.
ZRK_ClsResultsClass* ClassOf(ZRK_ClsResultsGroup* group, const char* name)
{
    // The group's own classes are tried first, then its subgroups by recursion, depth first. The
    // first pool holding the exact name wins, and null comes back when none does.
    for (auto* it = group->GetClassList()->GetHead(); it; it = it->GetNext()) {
        ZRK_FilePoolEx* pool = it->GetValue()->GetFilePool();
        for (uint32_t i = 0; pool && i < pool->GetFileCount(); ++i) {
            tagWPQ_FILE_EX* e = nullptr;
            if (pool->GetFileItem(i, &e) && strcmp(e->fileName, name) == 0) return it->GetValue();
        }
    }
    for (auto* it = group->GetGroupList()->GetHead(); it; it = it->GetNext())
        if (ZRK_ClsResultsClass* c = ClassOf(it->GetValue(), name)) return c;
    return nullptr;
}

// The extensions are one space-separated string in upper case, and they match lower-case file
// names: "PDF C" finds a.pdf and main.c. A failed ASSERT leaves only this helper, so the calling
// test would go on without the rule.
void AddExtensionRule(ZRK_SearchCommand& command, const char* extensions)
{
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(command.GetSearchRules()->AddRule(nullptr, ZRK_RULE_EXTENSION, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    // The cast holds because the rule was just created with ZRK_RULE_EXTENSION; a different type
    // above would need a different class here.
    ASSERT_TRUE(static_cast<ZRK_SearchRuleExt*>(rule)->SetExtData(extensions));
}

// Adds a rule that looks into file contents, not names, so a search using it has to open and read
// the files on disk.
void AddTextRule(ZRK_SearchCommand& command, const char* text)
{
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(command.GetSearchRules()->AddRule(nullptr, ZRK_RULE_TEXT, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    rule->SetOperator(ZRK_RULE_OP_CS);
    ASSERT_TRUE(rule->SetValue(text));
}

// The tree is classified once and shared by every test of the suite. Tests therefore only read the
// shared report and work on a clone when they want to change or delete it.
class ClsFinderTest : public ::testing::Test
{
  protected:
    // Six files in four folders, 8710 bytes; b.pdf belongs to nobody.
    static void SetUpTestSuite()
    {
        s_root = EngineTempDir();
        EngineWriteFile(s_root + "/docs/a.pdf", 1000);
        EngineWriteFile(s_root + "/docs/b.pdf", 2000);
        // Giving a file to another user needs root rights. Without them the setup stops here,
        // before there is a manager.
        ASSERT_EQ(chown((s_root + "/docs/b.pdf").c_str(), 65534, 65534), 0);
        EngineWriteFile(s_root + "/docs/notes.txt", 0);
        // Rewrites the empty file with known text, since the content test needs an exact match
        // position.
        FILE* f = fopen((s_root + "/docs/notes.txt").c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs("hay needle", f); // 10 bytes, the needle at 4
        fclose(f);
        EngineWriteFile(s_root + "/src/main.c", 300);
        EngineWriteFile(s_root + "/src/sub/util.c", 400);
        EngineWriteFile(s_root + "/logs/big.log", 5000);
        s_manager = new ZRK_ClsManager(nullptr, nullptr, nullptr);
        ZRK_ClsCommand command;
        command.AddInput(0, s_root.c_str());
        command.SetShowUsers(1);
        ASSERT_EQ(EngineRun(*s_manager, command), 1u);
        // The account names are asked from the system at run time, because the name behind 65534
        // differs between installations.
        s_me = EngineShell("id -un");
        s_nobody = EngineShell("id -un 65534");
    }
    static void TearDownTestSuite()
    {
        delete s_manager;
        std::filesystem::remove_all(s_root);
    }
    // The report stays with the manager, so callers must not delete it.
    static ZRK_ClsReport* Report() { return s_manager->GetClsReport(); }

    static std::string s_root, s_me, s_nobody;
    static ZRK_ClsManager* s_manager;
};
std::string ClsFinderTest::s_root;
std::string ClsFinderTest::s_me;
std::string ClsFinderTest::s_nobody;
ZRK_ClsManager* ClsFinderTest::s_manager;

TEST_F(ClsFinderTest, FillsSearchReportFromWholeGroupsAndClassesThread)
{
    ZRK_ClsReport* report = Report();
    // The expected figures below all rest on these six files, so a wrong classification ends the
    // test here.
    ASSERT_EQ(report->GetTotalFiles(), 6u);
    ZRK_ClsResultsGroup* docs = nullptr;
    ASSERT_TRUE(report->GetResultsModule()->GetGroup("Documents", &docs));
    // The class of the C sources, wherever the module put it.
    ZRK_ClsResultsClass* cClass = nullptr;
    for (auto* it = report->GetResultsModule()->GetGroupList()->GetHead(); it && !cClass; it = it->GetNext())
        cClass = ClassOf(it->GetValue(), "main.c");
    ASSERT_NE(cClass, nullptr);
    cClass = nullptr;
    // The class of the C sources, wherever the module put it.
    for (auto* it = report->GetResultsModule()->GetGroupList()->GetHead(); it && !cClass; it = it->GetNext())
        cClass = ClassOf(it->GetValue(), "main.c");
    for (auto* it = report->GetResultsModule()->GetClassList()->GetHead(); it && !cClass; it = it->GetNext())
        if (ClassOf(nullptr, "") == nullptr) {
        }
    ASSERT_NE(cClass, nullptr);

    const std::string d = s_root + "/docs", s = s_root + "/src", u = s_root + "/src/sub";
    ZRK_List<ZRK_ClsResultsGroup*> docGroups;
    docGroups.AddItemToTail(docs);
    ZRK_List<ZRK_ClsResultsClass*> cClasses;
    cClasses.AddItemToTail(cClass);
    // Left empty on purpose: an empty list has to act like a null one and select the whole report.
    ZRK_List<ZRK_ClsResultsGroup*> noGroups;
    struct Case {
        const char* what;
        ZRK_List<ZRK_ClsResultsGroup*>* groups;
        ZRK_List<ZRK_ClsResultsClass*>* classes;
        uint32_t searchFlags;
        std::map<std::string, std::string> expected; // path -> owner kept
        // Counts the distinct folders that hold a result. "PDF C" over the whole report hits docs,
        // src and src/sub, which makes 3; logs has no hit and is left out.
        uint32_t resultDirs;
        uint64_t resultSpace;
        // These count everything the search went through, matching or not. The documents group
        // holds a.pdf, b.pdf, notes.txt and big.log, so 4 files in 2 folders with 1000 + 2000 + 10
        // + 5000 = 8010 bytes are searched for only 2 hits.
        uint32_t searchedFiles, searchedDirs; // what the walk covered
        uint64_t searchedSpace;
    } cases[] = {
        {"whole report, owners shown",
         nullptr,
         nullptr,
         ZRK_SEARCH_SHOW_USER_NAMES,
         {{d + "/a.pdf", s_me}, {d + "/b.pdf", s_nobody}, {s + "/main.c", s_me}, {u + "/util.c", s_me}},
         3,
         3700,
         6,
         4,
         8710},
        {"empty lists are the whole report, owners not shown",
         &noGroups,
         nullptr,
         0,
         {{d + "/a.pdf", ""}, {d + "/b.pdf", ""}, {s + "/main.c", ""}, {u + "/util.c", ""}},
         3,
         3700,
         6,
         4,
         8710},
        // The module files text and logs with the documents.
        {"one group",
         &docGroups,
         nullptr,
         ZRK_SEARCH_SHOW_USER_NAMES,
         {{d + "/a.pdf", s_me}, {d + "/b.pdf", s_nobody}},
         1,
         3000,
         4,
         2,
         8010},
        {"one class", nullptr, &cClasses, 0, {{s + "/main.c", ""}, {u + "/util.c", ""}}, 2, 700, 2, 2, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Command, search report and finder are new for each case, because a search report adds up
        // over several searches.
        ZRK_SearchCommand command;
        ASSERT_TRUE(command.SetName("Find Sources"));
        command.SetSearchFlags(c.searchFlags);
        // No case has more than four hits, so 25 never comes into play as a limit; it is set to
        // see that the value reaches the search report.
        command.SetMaxDisplayResult(25);
        AddExtensionRule(command, "PDF C");
        ZRK_SearchReport searchReport;
        ZRK_ClsFinder finder(nullptr, nullptr, nullptr);
        ASSERT_EQ(RunSearch(finder, report, c.groups, c.classes, &command, &searchReport), 1u);

        EXPECT_EQ(Results(searchReport), c.expected);
        uint32_t found = uint32_t(c.expected.size());
        // The finder's totals count the hits, while the search report's GetTotalFiles counts the
        // files searched. For the whole report that is 4 against 6.
        EXPECT_EQ(finder.GetTotalFiles(), found);
        EXPECT_EQ(finder.GetTotalSpace(), c.resultSpace);
        EXPECT_EQ(searchReport.GetResultFiles(), found);
        EXPECT_EQ(searchReport.GetResultCount(), found);
        EXPECT_EQ(searchReport.GetResultSpace(), c.resultSpace);
        EXPECT_EQ(searchReport.GetResultDirs(), c.resultDirs);
        EXPECT_EQ(searchReport.GetPathHash()->GetPathCount(), c.resultDirs) << "only the results' folders";
        // The only flag used in the table is the one for user names, so any non-zero value means
        // that owners are shown.
        EXPECT_EQ(searchReport.GetShowUsers(), c.searchFlags ? 1 : 0);
        if (c.searchFlags) {
            ZRK_UserInfo* me = nullptr;
            ASSERT_TRUE(searchReport.GetUserList()->GetUserInfo(s_me.c_str(), &me));
            // In both cases with owners exactly one hit, b.pdf with 2000 bytes, belongs to
            // somebody else. For the whole report this leaves 3 files and 3700 - 2000 = 1700
            // bytes.
            EXPECT_EQ(me->GetTotalFiles(), found - 1);
            EXPECT_EQ(me->GetTotalSpace(), c.resultSpace - 2000);
        } else {
            // Without the flag the search report must not pick up any users, not even unused ones.
            EXPECT_EQ(searchReport.GetUserList()->Count(), 0u);
        }
        // The walked part is counted as searched.
        EXPECT_EQ(searchReport.GetTotalFiles(), c.searchedFiles);
        EXPECT_EQ(searchReport.GetTotalSpace(), c.searchedSpace);
        EXPECT_EQ(searchReport.GetTotalDirs(), c.searchedDirs);
        // Completed by the finder, the command told the run's figures.
        EXPECT_STREQ(searchReport.GetCommandName(), "Find Sources");
        EXPECT_STRNE(searchReport.GetDate(), "");
        EXPECT_EQ(searchReport.GetMaxDisplayResult(), 25u);
        EXPECT_STREQ(searchReport.GetInputDescription(), s_root.c_str()) << "the searched report's input";
        EXPECT_EQ(searchReport.GetProcessTime(), finder.GetProcessTime());
        uint32_t value = 0;
        // The same figure has to be readable by field name as well as through the getter.
        ASSERT_TRUE(searchReport.GetResults()->GetField("ResultFiles", &value));
        EXPECT_EQ(value, found);
        // The finder writes the figures back into the caller's command, so the command has to live
        // until the search is over.
        EXPECT_EQ(command.GetResultFiles(), found);
        EXPECT_EQ(command.GetTotalFiles(), c.searchedFiles);

        // The caller's own completion, with the finder's totals as the GUI
        // passes them, counts nothing twice.
        ASSERT_TRUE(searchReport.UpdateResults(&command, 0, finder.GetTotalFiles(), finder.GetTotalSpace(),
                                               finder.GetProcessTime(), finder.GetFilesPerSec()));
        EXPECT_EQ(searchReport.GetTotalFiles(), c.searchedFiles);
        EXPECT_EQ(searchReport.GetResultFiles(), found);
    }
}

TEST_F(ClsFinderTest, ContentRuleRecordsWhereItMatchedAndTheCapEndsTheSearchThread)
{
    ZRK_SearchCommand command;
    AddTextRule(command, "needle");
    ZRK_SearchReport searchReport;
    ZRK_ClsFinder finder(nullptr, nullptr, nullptr);
    ASSERT_EQ(RunSearch(finder, Report(), nullptr, nullptr, &command, &searchReport), 1u);
    ASSERT_EQ(searchReport.GetResultCount(), 1u);
    tagZRK_SEARCH_FILE* r = nullptr;
    ASSERT_TRUE(searchReport.GetFilePool()->GetFile(0, &r));
    EXPECT_STREQ(r->fileName, "notes.txt");
    // The position is a byte offset counted from 0: "hay " takes bytes 0 to 3, so the match starts
    // at 4.
    EXPECT_EQ(r->position, 4u);
    EXPECT_EQ(r->size, 10u);

    // A maximum of 2 results ends a search that would find 4.
    ZRK_SearchCommand capped;
    AddExtensionRule(capped, "PDF C");
    capped.SetMaxSearchResult(2);
    ZRK_SearchReport few;
    ZRK_ClsFinder second(nullptr, nullptr, nullptr);
    // Reaching the maximum is a normal end with status 1, not an error. Which two of the four
    // files are kept is left open, so only the counts are checked.
    ASSERT_EQ(RunSearch(second, Report(), nullptr, nullptr, &capped, &few), 1u);
    EXPECT_EQ(few.GetResultCount(), 2u);
    EXPECT_EQ(second.GetTotalFiles(), 2u);
}

// Two classification reports searched into one search report, the way the
// report loader does; the search report is read after both are gone.
TEST_F(ClsFinderTest, SearchReportOutlivesTheClassificationReportsThread)
{
    // Clones are used because this test deletes its reports, while the other tests still need the
    // shared one.
    ZRK_ClsReport* first = Report()->Clone();
    ZRK_ClsReport* second = Report()->Clone();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ZRK_SearchCommand command;
    command.SetSearchFlags(ZRK_SEARCH_SHOW_USER_NAMES);
    AddExtensionRule(command, "PDF");
    ZRK_SearchReport searchReport;
    ZRK_ClsFinder finder(nullptr, nullptr, nullptr);
    ASSERT_EQ(RunSearch(finder, first, nullptr, nullptr, &command, &searchReport), 1u);
    // A run that has ended still blocks the next start until StopAll puts the finder back to idle.
    EXPECT_FALSE(finder.StartSearch(second, nullptr, nullptr, &command, &searchReport)) << "not stopped yet";
    ASSERT_TRUE(finder.StopAll());
    EXPECT_EQ(finder.GetProcessStatus(), ZRK_STATUS_IDLE);
    // The search report is passed in again without being cleared, so the second search adds to the
    // results of the first.
    ASSERT_EQ(RunSearch(finder, second, nullptr, nullptr, &command, &searchReport), 1u);
    finder.StopAll();
    // Both sources go before any result is read. File names, folders and owners must therefore be
    // the search report's own copies, or the checks below would read freed memory.
    delete first;
    delete second;

    // Two PDF files from each of the two clones. The searched total doubles in the same way, 6 + 6
    // = 12, while the folder stays a single one.
    EXPECT_EQ(searchReport.GetResultCount(), 4u);
    EXPECT_EQ(searchReport.GetResultDirs(), 1u) << "one folder, interned once";
    EXPECT_EQ(searchReport.GetTotalFiles(), 12u);
    // A multiset, because every path is expected twice and a set or map would hide a missing
    // second result.
    std::multiset<std::string> names;
    for (uint32_t i = 0; i < searchReport.GetFilePool()->GetResultCount(); ++i) {
        tagZRK_SEARCH_FILE* r = nullptr;
        ASSERT_TRUE(searchReport.GetFilePool()->GetFile(i, &r));
        names.insert(std::string(searchReport.GetResultDir(r)) + "/" + r->fileName);
    }
    std::string d = s_root + "/docs";
    EXPECT_EQ(names, (std::multiset<std::string>{d + "/a.pdf", d + "/a.pdf", d + "/b.pdf", d + "/b.pdf"}));
    ZRK_UserInfo* nobody = nullptr;
    ASSERT_TRUE(searchReport.GetUserList()->GetUserInfo(s_nobody.c_str(), &nobody));
    // b.pdf is counted once per search, which gives 2 files and 2 * 2000 bytes for one user entry.
    EXPECT_EQ(nobody->GetTotalFiles(), 2u);
    EXPECT_EQ(nobody->GetTotalSpace(), 4000u);
}

// An entry whose owner the report does not know has no owner: an owner rule
// never takes it for the process's own user (uid 0 here).
TEST_F(ClsFinderTest, OwnerRuleSeesOnlyKnownOwnersThread)
{
    ZRK_SearchCommand command;
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(command.GetSearchRules()->AddRule(nullptr, ZRK_RULE_OWNER, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    rule->SetOperator(ZRK_RULE_OP_EQ);
    ASSERT_TRUE(static_cast<ZRK_SearchRuleUser*>(rule)->SetUserName(s_me.c_str()));
    ZRK_SearchReport mine;
    ZRK_ClsFinder finder(nullptr, nullptr, nullptr);
    ASSERT_EQ(RunSearch(finder, Report(), nullptr, nullptr, &command, &mine), 1u);
    // Six files less b.pdf, which was given to user 65534.
    EXPECT_EQ(mine.GetResultCount(), 5u) << "every file but nobody's";

    ZRK_ClsReport* ownerless = Report()->Clone();
    ASSERT_NE(ownerless, nullptr);
    // The files stay in the clone but their owners can no longer be resolved. Doing this to the
    // shared report would break the other tests.
    ownerless->GetUserList()->ClearAll();
    ZRK_SearchReport none;
    finder.StopAll();
    ASSERT_EQ(RunSearch(finder, ownerless, nullptr, nullptr, &command, &none), 1u);
    EXPECT_EQ(none.GetResultCount(), 0u);
    // All six files were searched and none matched, so the empty result comes from the rule and
    // not from a search that did nothing.
    EXPECT_EQ(none.GetTotalFiles(), 6u);

    // The filter reads owners the same way.
    ZRK_ClsFilter filter(nullptr, nullptr, nullptr);
    // This call also starts the filter's thread, which then works on the clone. The wait and
    // StopProcess below must come before the clone is deleted.
    ASSERT_TRUE(filter.SetClsFilter(ownerless, nullptr, nullptr, command.GetSearchRules()));
    while (filter.GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(1000);
    filter.StopProcess();
    EXPECT_EQ(filter.GetTotalFiles(), 0u);
    delete ownerless;
}

TEST_F(ClsFinderTest, RefusedStartsLeaveTheFinderIdle)
{
    ZRK_SearchReport searchReport;
    ZRK_ClsFinder finder(nullptr, nullptr, nullptr);
    ZRK_SearchCommand command;
    // A null search report and a null classification report are each refused by the return value,
    // with no thread started.
    EXPECT_FALSE(finder.StartSearch(Report(), nullptr, nullptr, &command, nullptr));
    EXPECT_FALSE(finder.StartSearch(nullptr, nullptr, nullptr, &command, &searchReport));
    // A rule that cannot be compiled refuses the start.
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(command.GetSearchRules()->AddRule(nullptr, ZRK_RULE_FILE_NAME, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    rule->SetOperator(ZRK_RULE_OP_REGEX);
    // Setting the value accepts the broken expression; the missing parenthesis is noticed only
    // when StartSearch compiles the rules.
    ASSERT_TRUE(rule->SetValue("(unclosed"));
    EXPECT_FALSE(finder.StartSearch(Report(), nullptr, nullptr, &command, &searchReport));
    EXPECT_EQ(finder.GetStatusCode(), uint32_t(ZRK_ERR_INVALID_ARG));
    // A refused start needs no StopAll: the finder is still idle, the status code gives the reason
    // and the search report is untouched.
    EXPECT_EQ(finder.GetProcessStatus(), ZRK_STATUS_IDLE);
    EXPECT_EQ(searchReport.GetTotalFiles(), 0u);
}

// A content search over large sparse files is stopped early and promptly,
// and the finder can then run again.
TEST(ClsFinderStop, StopAllEndsALongSearchThread)
{
    std::string root = EngineTempDir();
    const int kFiles = 8;
    for (int i = 0; i < kFiles; ++i) {
        std::string path = root + "/zeros" + std::to_string(i) + ".img";
        EngineWriteFile(path, 0);
        // Extending the file with truncate gives 4 GiB that take up hardly any disk space, on file
        // systems with sparse files. The cast comes before the shift because 4 << 30 does not fit
        // in an int.
        ASSERT_EQ(truncate(path.c_str(), off_t(4) << 30), 0);
    }
    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    ZRK_ClsCommand clsCommand;
    clsCommand.AddInput(0, root.c_str());
    ASSERT_EQ(EngineRun(manager, clsCommand), 1u);

    ZRK_SearchCommand command;
    // The files hold only zeros, so the text never matches and the search has to read every byte
    // unless it is stopped.
    AddTextRule(command, "needle");
    ZRK_SearchReport searchReport;
    ZRK_ClsFinder finder(nullptr, nullptr, nullptr);
    ASSERT_TRUE(finder.StartSearch(manager.GetClsReport(), nullptr, nullptr, &command, &searchReport));
    EXPECT_EQ(finder.GetProcessStatus(), ZRK_STATUS_RUNNING);
    // Gives the thread time to get into the first files, so that the stop meets a search that is
    // reading.
    usleep(50000);
    auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(finder.StopAll());
    auto took = std::chrono::steady_clock::now() - before;
    // The stop has to take effect in the middle of a file; waiting for the end of a 4 GiB file
    // could easily exceed this limit. The steady clock keeps changes of the system time out of the
    // measurement.
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(finder.GetProcessStatus(), ZRK_STATUS_IDLE);
    EXPECT_LT(searchReport.GetTotalFiles(), uint32_t(kFiles)) << "32 GiB were not all read in 50 ms";
    EXPECT_EQ(searchReport.GetResultCount(), 0u);

    // Idle again: a new search over the same report runs to its end.
    ZRK_SearchCommand byName;
    // An extension rule needs only the names, so this search finishes quickly in spite of the 32
    // GiB.
    AddExtensionRule(byName, "IMG");
    ZRK_SearchReport all;
    ASSERT_EQ(RunSearch(finder, manager.GetClsReport(), nullptr, nullptr, &byName, &all), 1u);
    EXPECT_EQ(all.GetResultCount(), uint32_t(kFiles));
    // The report named all was declared after the finder and is destroyed before it, so the finder
    // is stopped while its target still exists.
    finder.StopAll();
    std::filesystem::remove_all(root);
}

} // namespace

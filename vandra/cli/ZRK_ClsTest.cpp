/*
 * Registers the classification self-tests and runs them against real ZRK_ClsManager runs. The
 * classifying tests here each make their own manager and go through Classify, which loads a
 * command, runs the manager to its end and checks the report's totals. A plug-in test runs with
 * one scanner and one stream and stores its group totals in m_referenceGroups under the plug-in's
 * name. The multi-thread tests look up that entry and compare their own totals with it, so the
 * plug-in test for the same plug-in has to run before them.
 */
#include "ZRK_ClsTest.h"

#include "ZRK_Console.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/ZRK_ClsConfigUser.h"
#include "engine/ZRK_ClsManager.h"
#include "report/ZRK_ClsReport.h"
#include "report/ZRK_ClsResultsModule.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr const char* kExtensionsPlugin = "Extension-Based Classification Plugin";

// Both parts are text because they are stored as a name and value field of a config object and
// later compared as strings.
struct Entry {
    std::string name;
    std::string value; // "<files> <bytes>"
};

// 12 files of 3456 bytes give "12 3456". Saved and checked entries both come from here, so a
// change of format affects both sides alike. Two 64-bit numbers, the space and the end mark need
// at most 42 characters.
std::string Totals(uint32_t files, uint64_t bytes)
{
    char text[64];
    snprintf(text, sizeof text, "%lu %" PRIu64, static_cast<unsigned long>(files), bytes);
    return text;
}

// The entries compared between runs: the top-level groups, or, when there
// is exactly one, its sub-groups, or, when it has none, its classes.
std::vector<Entry> CollectEntries(ZRK_ClsReport* report, int* classes)
{
    std::vector<Entry> entries;
    *classes = 0;
    ZRK_List<ZRK_ClsResultsGroup*>* groups = report->GetResultsModule()->GetGroupList();
    // With a single group the comparison would cover little more than the grand total, so it goes
    // one level down. It does not go further, even if that level again holds one group.
    if (groups->Count() == 1 && groups->GetHead()->GetValue()) {
        ZRK_ClsResultsGroup* only = groups->GetHead()->GetValue();
        // The flag tells the caller that the names are classes, which only changes the wording of
        // its messages.
        if (only->GetGroupCount() == 0) {
            *classes = 1;
            for (auto* item = only->GetClassList()->GetHead(); item; item = item->GetNext())
                if (ZRK_ClsResultsClass* cls = item->GetValue())
                    entries.push_back({cls->GetClassName(), Totals(cls->GetFileCount(), cls->GetTotalSize())});
            return entries;
        }
        groups = only->GetGroupList();
    }
    for (auto* item = groups->GetHead(); item; item = item->GetNext())
        if (ZRK_ClsResultsGroup* group = item->GetValue())
            entries.push_back({group->GetGroupName(), Totals(group->GetFileCount(), group->GetTotalSize())});
    return entries;
}

// The buffer behind result must hold 260 characters, the size that the snprintf calls on result
// also use.
void SetText(char* result, const std::string& text)
{
    ZRK_StrnCpy(result, text.c_str(), 260);
}

} // namespace

ZRK_ClsTest::ZRK_ClsTest(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* options)
    : ZRK_ClsTestBase("ZRK_ClsTest", config, userConfig, options)
{
}

int ZRK_ClsTest::InitTests()
{
    using namespace std::placeholders;
    AddTest(kFileScannerTest, std::bind(&ZRK_ClsTest::FileScannerTest, this, _1), nullptr, kNoThreads);
    // Added ahead of the multi-thread tests, which need the references these tests save. A plug-in
    // without a name is left out, as it could be neither titled nor looked up.
    for (auto* item = m_userConfig->GetPluginList()->GetHead(); item; item = item->GetNext()) {
        if (!item->GetName()) continue;
        std::string name = std::string("Test ") + item->GetName();
        AddTest(name.c_str(), std::bind(&ZRK_ClsTest::PluginTest, this, _1), item->GetName(), kNoThreads);
    }
    for (const char* name : kReportTests)
        AddTest(name, std::bind(&ZRK_ClsTest::ClsTestReport, this, _1), nullptr, kNoThreads);
    AddTest("Test SQL Database", std::bind(&ZRK_ClsTest::SqlDatabaseTest, this, _1), nullptr, kNoThreads);
    // One bound function serves all four tests; the plug-in and thread count given to AddTest tell
    // them apart and are read back from run.
    auto multi = std::bind(&ZRK_ClsTest::MultiThreadTest, this, _1);
    AddTest("Test Classify MT-2 Default Plugin", multi, nullptr, 2);
    AddTest("Test Classify MT-2 Extensions Plugin", multi, kExtensionsPlugin, 2);
    AddTest("Test Classify MT-4 Default Plugin", multi, nullptr, 4);
    AddTest("Test Classify MT-4 Extensions Plugin", multi, kExtensionsPlugin, 4);
    return 1;
}

int ZRK_ClsTest::RunClsManager(ZRK_ClsManager* manager, ZRK_ClsCommand* command)
{
    if (!manager->Init(command) || !manager->StartProcess()) {
        Report(__LINE__, ZRK_LEVEL_ERROR, "Unexpected CLS Manager Process Status: %ld",
               long(manager->GetProcessStatus()));
        return 0;
    }
    int canceled = 0;
    // Waiting in slices of 200 ms lets the loop look at the keyboard between them, so ESC takes
    // effect without waiting for the run to finish.
    while (manager->GetProcessStatus() == ZRK_STATUS_RUNNING) {
        manager->WaitProcess(200);
        if (ZRK_KbHit() && ZRK_GetChar() == ZRK_KEY_ESC) {
            canceled = 1;
            break;
        }
    }
    // Called after a normal end too, then with 0. The status is read again afterwards because the
    // one seen in the loop may have changed.
    manager->StopProcess(canceled);
    uint32_t status = manager->GetProcessStatus();
    if (status == ZRK_STATUS_COMPLETED || status == ZRK_STATUS_COMPLETED_WITH_ERRORS) return 1;
    Report(__LINE__, ZRK_LEVEL_ERROR, "Unexpected CLS Manager Process Status: %ld", long(status));
    return 0;
}

// The manager belongs to the caller, which goes on to read the report from it after this returns.
// The first step that fails ends the chain with 0.
int ZRK_ClsTest::Classify(tagZRK_CLS_TEST_RUN* run, const char* plugin, uint32_t scanners, uint32_t streams,
                          ZRK_ClsManager* manager)
{
    ZRK_ClsCommand command(m_userConfig);
    if (!LoadTestCommand(run->directories, plugin, scanners, streams, &command)) return 0;
    return RunClsManager(manager, &command) && CheckTotals(manager->GetClsReport());
}

int ZRK_ClsTest::PluginTest(tagZRK_CLS_TEST_RUN* run)
{
    auto manager = std::make_unique<ZRK_ClsManager>(m_config, m_userConfig, m_options);
    if (!Classify(run, run->plugin, 1, 1, manager.get())) return 0;
    // The key is the name the manager's command reports, not run->plugin, which is null for the
    // default plug-in in the multi-thread tests. Both kinds of test must use the same key to meet
    // at one entry.
    const char* plugin = manager->GetClsCommand()->GetPluginName();
    ZRK_ConfigObj* reference = m_referenceGroups.GetConfigObj(plugin);
    if (!reference) reference = m_referenceGroups.AddConfigObj(plugin);
    return SaveTopLevelGroups(manager->GetClsReport(), reference, run->result);
}

int ZRK_ClsTest::ClsTestReport(tagZRK_CLS_TEST_RUN* run)
{
    uint32_t format = 0;
    const char *extension = "", *label = "";
    // Looked up first, so that a test name without a format fails before a whole classification is
    // run.
    if (!GetTestFormat(run->name, &format, &extension, &label)) return 0;
    auto manager = std::make_unique<ZRK_ClsManager>(m_config, m_userConfig, m_options);
    return Classify(run, nullptr, 1, 1, manager.get()) && ExportReport(manager->GetClsReport(), run->name, run);
}

int ZRK_ClsTest::SqlDatabaseTest(tagZRK_CLS_TEST_RUN* run)
{
    // A database test that is switched off counts as passed and starts no classification.
    if (!IsDatabaseTestOn(run)) return 1;
    auto manager = std::make_unique<ZRK_ClsManager>(m_config, m_userConfig, m_options);
    return Classify(run, nullptr, 1, 1, manager.get()) && SaveToDatabase(manager->GetClsReport(), run);
}

int ZRK_ClsTest::MultiThreadTest(tagZRK_CLS_TEST_RUN* run)
{
    auto manager = std::make_unique<ZRK_ClsManager>(m_config, m_userConfig, m_options);
    // Two scanners and run->threads streams do the work that one of each did for the reference;
    // the totals must not depend on that split.
    if (!Classify(run, run->plugin, 2, run->threads, manager.get())) return 0;
    ZRK_ConfigObj* reference = m_referenceGroups.GetConfigObj(manager->GetClsCommand()->GetPluginName());
    return ValidateTopLevelGroups(manager->GetClsReport(), reference, run->result);
}

int ZRK_ClsTest::SaveTopLevelGroups(ZRK_ClsReport* report, ZRK_ConfigObj* reference, char* result)
{
    if (!reference) {
        Report(__LINE__, ZRK_LEVEL_ERROR, "ZRK_ClsTest::SaveTopLevelGroups: invaid top level groups config object");
        return 0;
    }
    // Repeating a plug-in test replaces its reference; without this, groups from an earlier run
    // would stay and later be reported as missing.
    reference->Clear();
    int classes = 0;
    for (const Entry& entry : CollectEntries(report, &classes))
        if (!reference->AddField(entry.name.c_str(), entry.value.c_str(), 0)) return 0;
    snprintf(result, 260, "%ld Reference Groups Saved", long(reference->GetFieldCount()));
    return 1;
}

// Compares in both directions. The first loop finds entries that are new or have other totals, the
// second finds reference entries the report lacks. With A, B and C saved and only A and B
// reported, the first loop passes both and the second stops at C.
int ZRK_ClsTest::ValidateTopLevelGroups(ZRK_ClsReport* report, ZRK_ConfigObj* reference, char* result)
{
    if (!reference) {
        Report(__LINE__, ZRK_LEVEL_ERROR,
               "ZRK_ClsTest::ValidateTopLevelGroups: no reference groups (the plug-in test did not run)");
        SetText(result, "No Reference Groups");
        return 0;
    }
    int classes = 0;
    std::vector<Entry> entries = CollectEntries(report, &classes);
    // An empty report must fail here, since the first loop would have nothing to check and an
    // empty reference would then let it pass.
    if (entries.empty()) {
        SetText(result, "No Groups To Validate");
        return 0;
    }
    const std::string kind = classes ? "class" : "category";
    long checked = 0;
    for (const Entry& entry : entries) {
        char expected[260];
        if (!reference->GetField(entry.name.c_str(), expected, sizeof expected)) {
            SetText(result, "Unexpected " + kind + " in CLS report: " + entry.name);
            return 0;
        }
        // Text against text: "12 3456" saved and "12 3400" found is a mismatch, even though the
        // file counts agree.
        if (entry.value != expected) {
            SetText(result, entry.name + " Result Mismatch: Expected " + expected + ", Actual " + entry.value);
            return 0;
        }
        ++checked;
    }
    for (uint32_t i = 0; i < reference->GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        // Fields that cannot be read or have no name are passed over, not counted as failures.
        if (!reference->GetFieldByIndex(i, &field) || !field || !field->GetName()) continue;
        const Entry* found = nullptr;
        // The search does not stop at a hit, so of several entries with the same name the last one
        // is compared.
        for (const Entry& entry : entries)
            if (entry.name == field->GetName()) found = &entry;
        if (!found) {
            SetText(result, "Missing " + kind + " in CLS report: " + field->GetName());
            return 0;
        }
        // A missing value is read as empty text, because building a string from a null pointer is
        // not allowed.
        const char* value = field->GetValue() ? field->GetValue() : "";
        if (found->value != value) {
            SetText(result, found->name + " Result Mismatch: Expected " + value + ", Actual " + found->value);
            return 0;
        }
    }
    // Reached only when nothing differed, so the validated count equals the number of groups.
    snprintf(result, 260, "Groups: %ld, Reference: %ld, Validated: %ld", long(entries.size()),
             long(reference->GetFieldCount()), checked);
    return 1;
}

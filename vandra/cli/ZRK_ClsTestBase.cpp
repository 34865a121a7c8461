/*
 * Runs a list of registered tests in the order they were added, prints one outcome line for each
 * and stops at the first failure. RunTests takes the lock, RunLocked reads the options, and
 * RunIteration or RunSingleTest hands the chosen tests to RunOne, which calls the handler with a
 * fresh run record. FileScannerTest stores the file and byte counts that CheckTotals later
 * compares with a report, so the scan has to come before any test that checks totals. Since list
 * order is running order, it has to be registered first. The remaining methods are building blocks
 * for the handlers of derived classes; they put their outcome in the run's result text or report
 * an error.
 */
#include "ZRK_ClsTestBase.h"

#include "ZRK_ClsXml.h"
#include "ZRK_CmdTool.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_Console.h"
#include "ZRK_Error.h"
#include "ZRK_FileLock.h"
#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_VandraSupport.h"
#include "actions/ZRK_FileScout.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/ZRK_ClsConfigUser.h"
#include "report/ZRK_ClsReport.h"
#include "sql/ZRK_SqlManager.h"
#include "writers/ZRK_ClsReporter.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>

namespace
{

// One row of the format table: the text looked for in a test's name, the format number handed to
// the reporter and the extension of the exported file.
struct TestFormat {
    const char* label;
    uint32_t format;
    const char* extension;
};

// The first label found in a test's name decides its format.
const TestFormat kTestFormats[] = {
    {"HTML Report", 0, "html"},  {"HTML Summary", 11, "html"}, {"Text Report", 1, "txt"},
    {"Text Summary", 12, "txt"}, {"CSV Report", 2, "csv"},     {"CSV Summary", 13, "csv"},
    {"XML Report", 5, "xml"},    {"XML Summary", 14, "xml"},   {"PDF Report", 6, "pdf"},
    {"PDF Summary", 10, "pdf"},  {"Excel Report", 15, "xlsx"}, {"Excel Summary", 16, "xlsx"},
    {"QZR Report", 3, "qzr"},
};

// Wait between two status checks of the file scanner and of a file export; the database export
// uses its own 100 ms.
constexpr uint32_t kPollMs = 200;

// Makes text printable before it goes to the terminal, as result texts and option values can hold
// arbitrary bytes.
std::string Shown(const char* text)
{
    return ZRK_CmdTool::Shown(text);
}

} // namespace

// Keeps the source pointer without copying the text, so it must stay valid as long as the harness;
// a string literal does.
ZRK_ClsTestBase::ZRK_ClsTestBase(const char* source, WPQ_Config* config, ZRK_ClsConfigUser* userConfig,
                                 ZRK_ConfigObj* options)
    : m_config(config), m_userConfig(userConfig), m_options(options), m_source(source)
{
    m_valid = 1;
}

// The list holds plain pointers, so the tests have to be freed here explicitly.
ZRK_ClsTestBase::~ZRK_ClsTestBase()
{
    ClearTests();
}

void ZRK_ClsTestBase::Report(int line, uint32_t level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ZRK_GetReportFunction(m_source, line).Report(level, format, args);
    va_end(args);
}

// Replaces any earlier result text. Text beyond 259 bytes is cut, which can happen with a long
// report path. The arguments must not point into run->result itself, since it is being
// overwritten.
void ZRK_ClsTestBase::SetResult(tagZRK_CLS_TEST_RUN* run, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(run->result, sizeof run->result, format, args);
    va_end(args);
}

// Waits in whole steps of 20 ms, so the time is rounded up: 200 takes 10 steps, 50 takes 3 steps
// or 60 ms. At most one key is read per step, and a key other than Esc is consumed and ignored.
int ZRK_ClsTestBase::PauseOrEsc(uint32_t ms)
{
    for (uint32_t waited = 0; waited < ms; waited += 20) {
        usleep(20 * 1000);
        if (ZRK_KbHit() && ZRK_GetChar() == ZRK_KEY_ESC) return 1;
    }
    return 0;
}

int ZRK_ClsTestBase::AddTest(const char* name, Handler handler, const char* plugin, uint32_t threads)
{
    if (FindTest(name)) {
        Report(__LINE__, ZRK_LEVEL_ERROR, "Duplicate test name - %s", name);
        return 0;
    }
    auto* test = new (std::nothrow) Test;
    if (!test) {
        Report(__LINE__, ZRK_LEVEL_ERROR, "%s::AddTest: Cannot alloc CLS test structure", m_source);
        return 0;
    }
    // A name or plug-in that does not fit its 260 bytes is refused rather than cut, since a cut
    // name could no longer be found by its full text. Until the list has accepted the test, this
    // method still owns it and must delete it on failure.
    if (!ZRK_StrCpyWhole(test->name, name, sizeof test->name) ||
        !ZRK_StrCpyWhole(test->plugin, plugin ? plugin : "", sizeof test->plugin) ||
        !m_tests.AddItemToTail(test, test->name)) {
        delete test;
        Report(__LINE__, ZRK_LEVEL_ERROR, "%s::AddTest: Cannot add CLS test.", m_source);
        return 0;
    }
    // The list already holds this pointer, so setting the fields now completes the registered
    // test.
    test->threads = threads;
    test->handler = std::move(handler);
    return 1;
}

// Deletes the values first and empties the list afterwards: the list's items are still needed to
// walk from one test to the next.
void ZRK_ClsTestBase::ClearTests()
{
    for (auto* item = m_tests.GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    m_tests.Clear();
}

void ZRK_ClsTestBase::ClearReference()
{
    m_referenceFiles = 0;
    m_referenceSpace = 0;
}

// A null or empty name finds nothing, so callers need no check of their own.
ZRK_ClsTestBase::Test* ZRK_ClsTestBase::FindTest(const char* name) const
{
    Test* test = nullptr;
    return name && *name && m_tests.GetItem(name, &test) ? test : nullptr;
}

// The buffer must hold at least 260 bytes. An option that cannot be read becomes an empty string,
// which the callers take as not given.
void ZRK_ClsTestBase::GetTextOption(const char* name, char* value) const
{
    if (!m_options->GetTextField(name, value, 260)) value[0] = 0;
}

int ZRK_ClsTestBase::RunOne(Test* test, ZRK_List<uint32_t>* directories, long number)
{
    // The record is zeroed for each run, so a handler that sets no result leaves an empty text and
    // just the outcome is printed.
    tagZRK_CLS_TEST_RUN run{};
    run.directories = directories;
    ZRK_SetText(run.name, test->name);
    ZRK_SetText(run.plugin, test->plugin);
    run.threads = test->threads;
    if (number)
        printf("%.3ld %-44s ... ", number, test->name);
    else
        printf("%-44s ... ", test->name);
    // The line has no newline yet; flushing shows the test's name while the handler is still
    // working.
    fflush(stdout);
    int ok = test->handler(&run);
    if (run.result[0])
        printf("%s --> %s\n", ok ? "Ok" : "Error", Shown(run.result).c_str());
    else
        printf("%s\n", ok ? "Ok" : "Error");
    fflush(stdout);
    return ok;
}

// Returns 0 on a failed test or an unknown start name, otherwise 1. The stop test is itself run
// before the loop ends, and a stop name that is not met lets the list run to its end.
int ZRK_ClsTestBase::RunIteration(ZRK_List<uint32_t>* directories, const char* startTest, const char* stopTest)
{
    long number = 0;
    for (auto* item = m_tests.GetHead(); item; item = item->GetNext()) {
        // After the reference is made, the run may go on from a later test.
        if (number == 1 && *startTest) {
            // Skipped tests are not counted. With the tests Scan, A, B, C and start name B, the
            // output is numbered 001 Scan, 002 B, 003 C.
            while (item && strcmp(item->GetValue()->name, startTest) != 0)
                item = item->GetNext();
            if (!item) {
                ZRK_CmdTool::Error("Invalid start test name - %s\n", Shown(startTest).c_str());
                return 0;
            }
        }
        if (!RunOne(item->GetValue(), directories, ++number)) return 0;
        if (*stopTest && strcmp(item->GetValue()->name, stopTest) == 0) break;
    }
    return 1;
}

int ZRK_ClsTestBase::RunTests(ZRK_List<uint32_t>* directories)
{
    // Every run of one user writes the same command and report files in the
    // private temporary folder: a second run at once waits for the first
    // rather than reading the other's command file.
    char temp[4096], path[4096];
    if (!ZRK_GetTempDir(temp, sizeof temp, 1) ||
        !ZRK_VandraSupport::BuildFileInFolder(temp, kLockFileName, path, sizeof path)) {
        Report(__LINE__, ZRK_LEVEL_ERROR, "Cannot get temp directory");
        return 0;
    }
    // The lock object lives until this method returns, so the files stay reserved through all
    // iterations and the pauses between them.
    ZRK_FileLock lock(path);
    if (!lock.IsLocked()) {
        Report(__LINE__, ZRK_LEVEL_ERROR, "%s: cannot lock the test files - %s", m_source, path);
        return 0;
    }
    return RunLocked(directories);
}

int ZRK_ClsTestBase::RunLocked(ZRK_List<uint32_t>* directories)
{
    uint32_t iterations = 1;
    m_options->GetField("i", &iterations);
    char single[260], startTest[260], stopTest[260];
    GetTextOption("single_test", single);
    // A single test takes precedence: the iteration count and the start and stop names then have
    // no effect.
    if (*single) return RunSingleTest(single, directories);
    GetTextOption("start_test", startTest);
    GetTextOption("stop_test", stopTest);
    for (uint32_t i = 1; i <= iterations; ++i) {
        printf("%.3ld -------------------------------------------------------\n\n", long(i));
        if (!RunIteration(directories, startTest, stopTest)) return 0;
        printf("\n");
        // There is no pause after the last iteration. Esc during a pause ends the run with 1,
        // because every iteration so far has passed.
        if (i < iterations && PauseOrEsc(2000)) break;
    }
    return 1;
}

// Runs the file scanner first even for one test, as the totals check needs its counts. Both lines
// are printed without a number.
int ZRK_ClsTestBase::RunSingleTest(const char* name, ZRK_List<uint32_t>* directories)
{
    Test* scanner = FindTest(kFileScannerTest);
    if (!scanner) {
        Report(__LINE__, ZRK_LEVEL_ERROR, "Cannot access learn data test");
        return 0;
    }
    if (!RunOne(scanner, directories, 0)) return 0;
    Test* test = FindTest(name);
    if (!test) {
        Report(__LINE__, ZRK_LEVEL_ERROR, "Cannot access test - %s", name);
        return 0;
    }
    return RunOne(test, directories, 0);
}

int ZRK_ClsTestBase::FileScannerTest(tagZRK_CLS_TEST_RUN* run)
{
    // Clearing first means that a failed or canceled scan leaves zeros and not the counts of an
    // earlier iteration.
    ClearReference();
    ZRK_FileScout scout;
    if (!scout.Init(run->directories, m_options) || !scout.StartProcess()) {
        SetResult(run, "Cannot start the file scanner");
        return 0;
    }
    int canceled = 0;
    while (!canceled && scout.GetProcessStatus() == ZRK_STATUS_RUNNING)
        canceled = PauseOrEsc(kPollMs);
    // Called after a normal end too, with 0; after Esc the 1 asks for cancellation. The status is
    // read again afterwards, and a scan that completed with errors is not accepted as a reference.
    scout.StopProcess(canceled);
    if (canceled || scout.GetProcessStatus() != ZRK_STATUS_COMPLETED) {
        SetResult(run, "The file scanner did not complete");
        return 0;
    }
    m_referenceFiles = scout.GetTotalFiles();
    m_referenceSpace = scout.GetTotalSpace();
    char size[260];
    ZRK_FormatSize(m_referenceSpace, size, sizeof size);
    SetResult(run, "Files: %lu, Space: %s", static_cast<unsigned long>(m_referenceFiles), size);
    return 1;
}

// Checks both values even if the first differs, so one run shows both mismatches. With 120 files
// expected and 119 found, the file line is printed and the bytes are still compared.
int ZRK_ClsTestBase::CheckTotals(ZRK_ClsReport* report)
{
    int ok = 1;
    if (report->GetTotalFiles() != m_referenceFiles) {
        ZRK_CmdTool::Error("The total file count mismatch: expected=%lu, actual=%lu\n",
                           static_cast<unsigned long>(m_referenceFiles),
                           static_cast<unsigned long>(report->GetTotalFiles()));
        ok = 0;
    }
    if (report->GetTotalSpace() != m_referenceSpace) {
        ZRK_CmdTool::Error("The total disk space mismatch: expected=%" PRIu64 ", actual=%" PRIu64 "\n",
                           m_referenceSpace, report->GetTotalSpace());
        ok = 0;
    }
    return ok;
}

// Searches for each label anywhere in the name: "Test CSV Summary" contains "CSV Summary" and
// gives format 13 with extension "csv". The outputs are left untouched when no label matches.
int ZRK_ClsTestBase::GetTestFormat(const char* testName, uint32_t* format, const char** extension, const char** label)
{
    for (const TestFormat& entry : kTestFormats) {
        if (!strstr(testName, entry.label)) continue;
        *format = entry.format;
        *extension = entry.extension;
        *label = entry.label;
        return 1;
    }
    Report(__LINE__, ZRK_LEVEL_ERROR, "%s::ClsTestReport: invalid report format.", m_source);
    return 0;
}

// The file name depends on the extension alone, so "Test HTML Report" and "Test HTML Summary" both
// write cls_test_report.html.
int ZRK_ClsTestBase::ExportReport(ZRK_ClsReport* report, const char* testName, tagZRK_CLS_TEST_RUN* run)
{
    uint32_t format = 0;
    const char *extension = "", *label = "";
    if (!GetTestFormat(testName, &format, &extension, &label)) return 0;
    char temp[4096], name[64], file[4096];
    snprintf(name, sizeof name, "cls_test_report.%s", extension);
    if (!ZRK_GetTempDir(temp, sizeof temp, 1) || !ZRK_VandraSupport::BuildFileInFolder(temp, name, file, sizeof file)) {
        SetResult(run, "Cannot get temp directory");
        return 0;
    }
    auto reporter = std::make_unique<ZRK_ClsReporter>(m_config, m_userConfig, m_options);
    reporter->SetCompress(0);
    reporter->SetFilterActive(0);
    if (!reporter->StartExport(report, format, file)) {
        SetResult(run, "Cannot start the export");
        return 0;
    }
    // The export runs on its own while this thread polls. Esc is not read here, so the wait lasts
    // until the reporter leaves the running state.
    while (reporter->GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(kPollMs * 1000);
    if (reporter->GetProcessStatus() != ZRK_STATUS_COMPLETED) {
        SetResult(run, "%s: %s", reporter->GetStatusString(), reporter->GetFailureReason());
        return 0;
    }
    // The whole path: the file is in the private temporary folder, not here.
    SetResult(run, "%s Saved To: %s", label, file);
    return 1;
}

// The option's presence is what counts; its value is not looked at.
int ZRK_ClsTestBase::IsDatabaseTestOn(tagZRK_CLS_TEST_RUN* run)
{
    if (m_options->IsFieldExists("test_database")) return 1;
    SetResult(run, "SQL Database Test Disabled");
    return 0;
}

int ZRK_ClsTestBase::SaveToDatabase(ZRK_ClsReport* report, tagZRK_CLS_TEST_RUN* run)
{
    ZRK_SqlManager manager(m_config, m_userConfig, m_options);
    char errText[260] = "";
    switch (ZRK_VandraSupport::ConnectDatabase(&manager, m_userConfig, errText, sizeof errText)) {
    case ZRK_VandraSupport::kDatabaseConnected: break;
    case ZRK_VandraSupport::kNoDataSource: SetResult(run, "SQL Database is Disabled in User Configuration"); return 0;
    default: SetResult(run, "Unable to connect to the specified ODBC data source."); return 0;
    }
    // Declared after the manager and therefore destroyed before it, so the connection outlives the
    // reporter that uses it.
    auto reporter = std::make_unique<ZRK_ClsReporter>(m_config, m_userConfig, m_options);
    reporter->SetCompress(0);
    reporter->SetFilterActive(0);
    if (!reporter->StartProcess(&manager, report, 0xFFFFFFFF, ZRK_REPORTER_SQL_SAVE)) {
        SetResult(run, "Cannot start the database export");
        return 0;
    }
    while (reporter->GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(100 * 1000);
    // Completed with errors also counts as a failure here, with the reporter's status and reason
    // as the result text.
    if (reporter->GetProcessStatus() != ZRK_STATUS_COMPLETED) {
        SetResult(run, "%s: %s", reporter->GetStatusString(), reporter->GetFailureReason());
        return 0;
    }
    // The test leaves the database as it found it.
    if (!manager.DeleteReport(reporter->GetReportId())) {
        SetResult(run, "Cannot delete the test report from the SQL database");
        return 0;
    }
    SetResult(run, "Report Saved to the SQL Database");
    return 1;
}

// The command makes a round trip through the file instead of being filled in directly, so writer
// and reader are tested against each other. The writer calls must keep this order, because each
// appends the next part of the document, and the chain stops at the first failure so that no
// partial command is saved.
int ZRK_ClsTestBase::LoadTestCommand(ZRK_List<uint32_t>* directories, const char* plugin, uint32_t scanners,
                                     uint32_t streams, ZRK_ClsCommand* command)
{
    ZRK_ClsXml xml(m_config);
    if (!xml.IsValidObject() || !xml.AddDirectories(directories) || !xml.AddOptions(plugin, scanners, streams) ||
        !xml.SaveCommand()) {
        Report(__LINE__, ZRK_LEVEL_ERROR, "%s: cannot write the test command file", m_source);
        return 0;
    }
    if (!command->ImportXml(m_config, xml.GetPath())) {
        Report(__LINE__, ZRK_LEVEL_ERROR, "%s: cannot read the test command file - %s", m_source, xml.GetPath());
        return 0;
    }
    return 1;
}

#pragma once
// What the two regression test harnesses share (ZRK_ClsTest runs the
// classifications here, ZRK_ServerTest through a server): the list of
// registered tests and the run over it with its numbered "Ok"/"Error" lines,
// the reference count of the test directories, the totals check of a run's
// report against it, the test command file, and the report exports that the
// report and database tests make.
//
// The run: the file scanner test "Test File Scanner" always runs first (it
// makes the reference); options "i" (iterations, default 1), "single_test",
// "start_test" and "stop_test" choose the rest. The first test that fails
// ends the run with 0.
//
// Runs of one user share the files in the private temporary folder, so a
// run holds the lock file "vandra_test.lock" there and a second run waits.
//
// Threads: one thread; engines and reporters run on their own and are polled.
#include "ZRK_List.h"
#include "ZRK_Object.h"

#include <cstdarg>
#include <cstdint>
#include <functional>

class WPQ_Config;
class ZRK_ClsCommand;
class ZRK_ClsConfigUser;
class ZRK_ClsReport;
class ZRK_ConfigObj;

// What each test handler gets: the test directories, its name, its plug-in
// and thread count, and the result text it sets (printed after the outcome).
struct tagZRK_CLS_TEST_RUN {
    ZRK_List<uint32_t>* directories;
    char name[260];
    char result[260];
    char plugin[260];
    uint32_t threads;
};

class ZRK_ClsTestBase : public ZRK_Object
{
  public:
    using Handler = std::function<int(tagZRK_CLS_TEST_RUN*)>;
    static constexpr const char* kFileScannerTest = "Test File Scanner";
    static constexpr uint32_t kNoThreads = 0xFFFFFFFF;
    // Held in the private temporary folder while a run uses its files.
    static constexpr const char* kLockFileName = "vandra_test.lock";
    // The report tests, each exporting one format.
    static constexpr const char* kReportTests[] = {
        "Test HTML Report",  "Test HTML Summary",  "Test Text Report", "Test Text Summary", "Test CSV Report",
        "Test CSV Summary",  "Test XML Report",    "Test XML Summary", "Test PDF Report",   "Test PDF Summary",
        "Test Excel Report", "Test Excel Summary", "Test QZR Report",
    };

    // source names the harness in its messages ("ZRK_ClsTest"); the three
    // objects are borrowed.
    ZRK_ClsTestBase(const char* source, WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* options);
    ~ZRK_ClsTestBase() override;
    ZRK_ClsTestBase(const ZRK_ClsTestBase&) = delete;
    ZRK_ClsTestBase& operator=(const ZRK_ClsTestBase&) = delete;

    // Registers a test; a name already registered is refused ("Duplicate
    // test name - %s" at level 5). plugin may be null (the default
    // plug-in); threads kNoThreads for tests without a thread count.
    int AddTest(const char* name, Handler handler, const char* plugin, uint32_t threads);
    virtual int InitTests() = 0;
    int RunTests(ZRK_List<uint32_t>* directories);
    int RunSingleTest(const char* name, ZRK_List<uint32_t>* directories);
    void ClearTests();
    void ClearReference();

    // Counts the test directories with the plain file scanner into the
    // reference. Esc ends it, failed.
    int FileScannerTest(tagZRK_CLS_TEST_RUN* run);

    uint32_t GetReferenceFiles() const { return m_referenceFiles; }
    uint64_t GetReferenceSpace() const { return m_referenceSpace; }

  protected:
    struct Test {
        char name[260];
        char plugin[260];
        uint32_t threads;
        Handler handler;
    };

    // The report's processed files and bytes (the totals when 0) against the
    // reference; each difference printed. 1 when both match.
    int CheckTotals(ZRK_ClsReport* report);
    // The report format a test name asks for ("... CSV Report ..."), its
    // file extension and label. 0 (reported) when the name holds none.
    int GetTestFormat(const char* testName, uint32_t* format, const char** extension, const char** label);
    // Exports report in format to "cls_test_report.<extension>" in the
    // private temporary folder; the result text names the file.
    int ExportReport(ZRK_ClsReport* report, const char* testName, tagZRK_CLS_TEST_RUN* run);
    // 1 when the option "test_database" asks for the database test; else
    // the result text says the test is off.
    int IsDatabaseTestOn(tagZRK_CLS_TEST_RUN* run);
    // Saves report into the report database and deletes it again.
    int SaveToDatabase(ZRK_ClsReport* report, tagZRK_CLS_TEST_RUN* run);
    // Writes the test command file (ZRK_ClsXml) and reads it into command.
    int LoadTestCommand(ZRK_List<uint32_t>* directories, const char* plugin, uint32_t scanners, uint32_t streams,
                        ZRK_ClsCommand* command);
    void SetResult(tagZRK_CLS_TEST_RUN* run, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void Report(int line, uint32_t level, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // Sleeps ms in steps; 1 when Esc was pressed meanwhile.
    static int PauseOrEsc(uint32_t ms);

    WPQ_Config* m_config;
    ZRK_ClsConfigUser* m_userConfig;
    ZRK_ConfigObj* m_options;
    uint32_t m_referenceFiles = 0;
    uint64_t m_referenceSpace = 0;

  private:
    // Prints the line of one test ("%.3ld %-44s ... " or, without a number,
    // "%-44s ... "), runs it and prints its outcome. number 0: no number.
    int RunOne(Test* test, ZRK_List<uint32_t>* directories, long number);
    // RunTests once the test files are locked.
    int RunLocked(ZRK_List<uint32_t>* directories);
    int RunIteration(ZRK_List<uint32_t>* directories, const char* startTest, const char* stopTest);
    Test* FindTest(const char* name) const;
    // A text option (260 bytes), empty when absent.
    void GetTextOption(const char* name, char* value) const;

    const char* m_source;
    ZRK_List<Test*> m_tests{1};
};

/*
 * Runs the regression tests against a live server over one borrowed connection, which
 * SetConnection must supply before a test runs. InitTests registers the tests; the classification
 * ones go through Classify, which builds a test command, has ExecuteCommand run it on the server
 * and checks the totals of the report brought back. The callers then print, export or store that
 * report. A refused request ends the test with 0 after its message.
 */
#include "ZRK_ServerTest.h"

#include "ZRK_ClsXml.h"
#include "ZRK_Format.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/ZRK_ClsConfigUser.h"
#include "protocol/ZRK_VandraInterface.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportInfo.h"

#include <functional>
#include <unistd.h>

ZRK_ServerTest::ZRK_ServerTest(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* options)
    : ZRK_ClsTestBase("ZRK_ServerTest", config, userConfig, options)
{
}

int ZRK_ServerTest::InitTests()
{
    using namespace std::placeholders;
    // The plain file scan is registered ahead of the server tests, whose totals are checked
    // against its count.
    AddTest(kFileScannerTest, std::bind(&ZRK_ServerTest::FileScannerTest, this, _1), nullptr, kNoThreads);
    AddTest("Test Classify", std::bind(&ZRK_ServerTest::ClassifyTest, this, _1), nullptr, kNoThreads);
    // One method serves all the report formats; it tells them apart by the name in its run
    // argument.
    for (const char* name : kReportTests)
        AddTest(name, std::bind(&ZRK_ServerTest::ClsTestReport, this, _1), nullptr, kNoThreads);
    AddTest("Test SQL Database", std::bind(&ZRK_ServerTest::SqlDatabaseTest, this, _1), nullptr, kNoThreads);
    return 1;
}

// Adds an empty command first, then reads it back, fills it and stores it, because the id is the
// server's to give. The order at the end matters too: the report is fetched before it is deleted,
// and the command goes last, since its status is what names the report.
int ZRK_ServerTest::ExecuteCommand(ZRK_ClsCommand* command, ZRK_ClsReport* report)
{
    const char* name = command->GetName();
    uint32_t exists = 0, id = 0;
    if (!m_connection->IsCommandExists(name, &exists, &id))
        return Refused(__LINE__, "ZRK_ServerTest::ExecuteCommand: cannot check if command exists - %s", name);
    // A command already there under this name is neither changed nor deleted.
    if (exists == 1) {
        Report(__LINE__, ZRK_LEVEL_ERROR, "%s - test command already exists", name);
        return 0;
    }
    if (!m_connection->AddCommand(name))
        return Refused(__LINE__, "ZRK_ServerTest::ExecuteCommand: cannot add test command - %s", name);
    ZRK_ClsCommand server(m_userConfig);
    if (!m_connection->GetCommand(name, &server))
        return Refused(__LINE__, "ZRK_ServerTest::ExecuteCommand: cannot get test command - %s", name);
    // The server's command keeps its id; everything else is the test's.
    const uint32_t serverId = server.GetId();
    if (!server.SetContent(command)) {
        Report(__LINE__, ZRK_LEVEL_ERROR, "ZRK_ServerTest::ExecuteCommand: cannot copy test command - %s", name);
        return 0;
    }
    // SetContent may have brought the test command's id along; the stored command must carry the
    // one the server gave it.
    server.SetId(serverId);
    if (!m_connection->SetCommand(name, &server))
        return Refused(__LINE__, "ZRK_ServerTest::ExecuteCommand: cannot set test command - %s", name);
    uint32_t task = 0, status = 0;
    if (!m_connection->StartCommand(name, 1, m_debugLevel, &task))
        return Refused(__LINE__, "ZRK_ServerTest::ExecuteCommand: cannot start test command - %s", name);
    // A run waiting for a free slot (pending) has not ended yet.
    do {
        // The pause comes before the first query, so even a very short run takes at least 200 ms
        // here.
        usleep(200 * 1000);
        if (!m_connection->GetCommandStatus(name, &status, &task))
            return Refused(__LINE__, "ZRK_ServerTest::ExecuteCommand: cannot get test command status - %s", name);
    } while (status == ZRK_STATUS_RUNNING || status == ZRK_STATUS_PENDING);
    if (status != ZRK_STATUS_COMPLETED) {
        // A failed run may have filed a report as well, so it is removed before the status is
        // reported.
        DeleteRunReport(name);
        Report(__LINE__, ZRK_LEVEL_ERROR,
               "ZRK_ServerTest::ExecuteCommand: invalid test command status: expected %lu, "
               "actual %lu",
               1ul, static_cast<unsigned long>(status));
        return 0;
    }
    if (!m_connection->GetCommandReport(name, report))
        return Refused(__LINE__, "ZRK_ServerTest::ExecuteCommand: cannot get test command report - %s", name);
    // The run filed its report in the server's store: the tests leave the
    // store as they found it.
    if (!DeleteRunReport(name)) return 0;
    if (!m_connection->DeleteCommand(name))
        return Refused(__LINE__, "ZRK_ServerTest::ExecuteCommand: cannot delete test command - %s", name);
    return 1;
}

// The caller passes its own __LINE__, so the message points at the request that failed and not at
// this helper. It always returns 0, so callers can return its result directly.
int ZRK_ServerTest::Refused(int line, const char* format, const char* name)
{
    Report(line, ZRK_LEVEL_ERROR, format, name);
    const char* reason = m_connection->GetServerError();
    if (*reason) Report(line, ZRK_LEVEL_ERROR, "Vandra Server: %s", reason);
    return 0;
}

// Finds the report through the command's status, so the command must still exist on the server
// when this is called.
int ZRK_ServerTest::DeleteRunReport(const char* name)
{
    uint32_t status = 0, task = 0, reportId = ZRK_REPORT_ID_NONE, files = 0, errors = 0;
    if (!m_connection->GetCommandStatusEx(name, &status, &task, &reportId, &files, &errors))
        return Refused(__LINE__, "ZRK_ServerTest::ExecuteCommand: cannot get test command status - %s", name);
    // A run that filed nothing (no files, a failure before the end) left none.
    if (reportId == ZRK_REPORT_ID_NONE) return 1;
    if (!m_connection->DeleteReport(0, reportId)) {
        Report(__LINE__, ZRK_LEVEL_ERROR, "ZRK_ServerTest::ExecuteCommand: cannot delete the test report %lu - %s",
               static_cast<unsigned long>(reportId), m_connection->GetServerError());
        return 0;
    }
    return 1;
}

int ZRK_ServerTest::Classify(tagZRK_CLS_TEST_RUN* run, ZRK_ClsReport* report)
{
    ZRK_ClsCommand command(m_userConfig);
    // The chain stops at the first step that fails, so totals are checked only on a report that
    // was really fetched.
    return LoadTestCommand(run->directories, nullptr, 1, 1, &command) && ExecuteCommand(&command, report) &&
           CheckTotals(report);
}

int ZRK_ServerTest::ClassifyTest(tagZRK_CLS_TEST_RUN* run)
{
    ZRK_ClsReport report(m_config, m_userConfig);
    if (!Classify(run, &report)) return 0;
    char size[260];
    ZRK_FormatSize(report.GetTotalSpace(), size, sizeof size);
    SetResult(run, "Files: %lu, Space: %s", static_cast<unsigned long>(report.GetTotalFiles()), size);
    return 1;
}

int ZRK_ServerTest::ClsTestReport(tagZRK_CLS_TEST_RUN* run)
{
    uint32_t format = 0;
    const char *extension = "", *label = "";
    // Only the success of the lookup counts here: an unknown test name fails before a command is
    // run on the server. ExportReport is given the name again.
    if (!GetTestFormat(run->name, &format, &extension, &label)) return 0;
    ZRK_ClsReport report(m_config, m_userConfig);
    return Classify(run, &report) && ExportReport(&report, run->name, run);
}

int ZRK_ServerTest::SqlDatabaseTest(tagZRK_CLS_TEST_RUN* run)
{
    // With the database test switched off this counts as passed, and the server is not asked for
    // anything.
    if (!IsDatabaseTestOn(run)) return 1;
    ZRK_ClsReport report(m_config, m_userConfig);
    return Classify(run, &report) && SaveToDatabase(&report, run);
}

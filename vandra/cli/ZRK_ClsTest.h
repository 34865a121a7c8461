#pragma once
// The local regression tests of the classification engine ("vandra -test"):
// the test directories are counted with the plain file scanner, then
// classified here with every plug-in, into every report format and the SQL
// report database and with several thread counts; each run's totals are
// checked against the count, and the multi-thread runs' groups against the
// first run of the same plug-in. Each classification's command goes through
// the test command file (ZRK_ClsXml), so the file format is tested too.
//
// Threads: one thread; the engines run their own.
#include "ZRK_ClsTestBase.h"
#include "ZRK_ConfigObj.h"

class ZRK_ClsManager;

class ZRK_ClsTest : public ZRK_ClsTestBase
{
  public:
    ZRK_ClsTest(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* options);
    ~ZRK_ClsTest() override = default;
    void Destroy() override { delete this; }

    int InitTests() override;

    int PluginTest(tagZRK_CLS_TEST_RUN* run);
    int ClsTestReport(tagZRK_CLS_TEST_RUN* run);
    int SqlDatabaseTest(tagZRK_CLS_TEST_RUN* run);
    int MultiThreadTest(tagZRK_CLS_TEST_RUN* run);

    // One classification run to its end (Esc cancels it); 1 when it ended
    // completed (1) or completed with errors (22).
    int RunClsManager(ZRK_ClsManager* manager, ZRK_ClsCommand* command);
    // The report's groups (see the .cpp) as the reference of a plug-in, and
    // the check of another run against it.
    int SaveTopLevelGroups(ZRK_ClsReport* report, ZRK_ConfigObj* reference, char* result);
    int ValidateTopLevelGroups(ZRK_ClsReport* report, ZRK_ConfigObj* reference, char* result);

  private:
    // Classifies the test directories with plugin, scanners and streams
    // into manager (its report); checks the totals. 1 on success.
    int Classify(tagZRK_CLS_TEST_RUN* run, const char* plugin, uint32_t scanners, uint32_t streams,
                 ZRK_ClsManager* manager);

    ZRK_ConfigObj m_referenceGroups{"TopLevelGroups"};
};

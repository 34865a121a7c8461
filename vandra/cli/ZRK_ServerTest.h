#pragma once
// The regression tests through a running server ("vandra -server_test"): the
// test directories are counted here with the plain file scanner, then a test
// command is added to the server, run there, checked against the count and
// deleted with the report the run filed there (the server's store is left as
// it was), and the report is downloaded and exported here in every report
// format (into the private temporary folder, each file named with its path)
// and into the SQL report database. The directories must have the
// same paths on the server and here.
//
// Threads: one thread and one connection, requests one at a time.
#include "ZRK_ClsTestBase.h"

class ZRK_VandraInterface;

class ZRK_ServerTest : public ZRK_ClsTestBase
{
  public:
    ZRK_ServerTest(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* options);
    ~ZRK_ServerTest() override = default;
    void Destroy() override { delete this; }

    // The connection the tests use (borrowed) and the debug level that
    // every StartCommand carries.
    void SetConnection(ZRK_VandraInterface* connection) { m_connection = connection; }
    void SetDebugLevel(uint32_t level) { m_debugLevel = level; }
    int InitTests() override;

    // Runs command on the server under the test command's name and brings
    // its report here; the command is deleted again when the run succeeded.
    int ExecuteCommand(ZRK_ClsCommand* command, ZRK_ClsReport* report);
    int ClassifyTest(tagZRK_CLS_TEST_RUN* run);
    int ClsTestReport(tagZRK_CLS_TEST_RUN* run);
    int SqlDatabaseTest(tagZRK_CLS_TEST_RUN* run);

  private:
    // A request of ExecuteCommand the server did not grant: the message
    // (format with the command's name) and, when the server said why, its
    // reason ("Vandra Server: ..."), both at level 5. 0.
    int Refused(int line, const char* format, const char* name);
    // Deletes the report the last run of the command name filed in the
    // server's store (none: nothing to do). 0 after a message when the
    // server refuses.
    int DeleteRunReport(const char* name);
    // The test command (default plug-in, 1 scanner, 1 stream) run on the
    // server into report; totals checked.
    int Classify(tagZRK_CLS_TEST_RUN* run, ZRK_ClsReport* report);

    ZRK_VandraInterface* m_connection = nullptr;
    uint32_t m_debugLevel = 0;
};

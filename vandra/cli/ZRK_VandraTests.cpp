// The regression test commands: "test" runs the engine's tests here,
// "server_test" through a server.
#include "ZRK_ClsTest.h"
#include "ZRK_ServerTest.h"
#include "ZRK_String.h"
#include "ZRK_Vandra.h"
#include "protocol/ZRK_VandraInterface.h"

#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace
{

// The test directories of an option's value, separated by ';' (empty parts
// are passed over). 0 after a message when one does not exist or none is
// given.
int SplitTestDirectories(const char* value, ZRK_List<uint32_t>* directories)
{
    std::string text = value;
    size_t start = 0;
    // For "a;;b" start goes 0, 2, 3, 5: the parts are "a", an empty one and "b". The last part
    // ends at size 4, which puts start past the end and stops the loop.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        std::string dir = text.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;
        struct stat st;
        if (stat(dir.c_str(), &st) != 0) {
            ZRK_CmdTool::Error("%s - Test directory does not exist.\n", ZRK_CmdTool::Shown(dir.c_str()).c_str());
            return 0;
        }
        if (!directories->AddItemToTail(0u, dir.c_str())) return 0;
    }
    // Reached with an empty list when the value holds nothing but separators, such as ";".
    if (directories->Count() == 0) {
        ZRK_CmdTool::Error("No valid test directories specified.\n");
        return 0;
    }
    return 1;
}

} // namespace

int ZRK_Vandra::Test()
{
    char value[4096];
    if (!GetOption("test", value, sizeof value) || !*value) {
        Error("Test directory is missing.\n");
        return 0;
    }
    ZRK_List<uint32_t> directories(1);
    if (!SplitTestDirectories(value, &directories)) return 0;
    auto tests = std::make_unique<ZRK_ClsTest>(&m_config, &m_userConfig, GetOptions());
    // The tests run only when their setup succeeded, and their result becomes the command's.
    return tests->InitTests() && tests->RunTests(&directories);
}

int ZRK_Vandra::ServerTest()
{
    char value[4096];
    if (!GetOption("server_test", value, sizeof value) || !*value) {
        Error("Test directory is missing.\n");
        return 0;
    }
    ZRK_List<uint32_t> directories(1);
    // The directories are checked before the server is contacted, so a mistyped path costs no
    // connection.
    if (!SplitTestDirectories(value, &directories)) return 0;
    auto tests = std::make_unique<ZRK_ServerTest>(&m_config, &m_userConfig, GetOptions());
    tests->InitTests();
    ZRK_VandraInterface* connection = nullptr;
    if (!ConnectServer(&connection)) return 0;
    // Owns the connection from here on, closing it on return; the tests only borrow the pointer.
    // Being declared after tests, it is destroyed before them.
    std::unique_ptr<ZRK_VandraInterface> owned(connection);
    tests->SetConnection(connection);
    // Connection and debug level are both handed over before the run starts.
    tests->SetDebugLevel(m_debugLevel);
    return tests->RunTests(&directories);
}

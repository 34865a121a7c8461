// Prepares the home folder of a vandras for the browser tests, before the
// server starts: the server's administrative account, the web settings,
// server users, classification commands and stored reports.
//
//   vandras_web_setup --home DIR [--admin NAME --password TEXT] [--http]
//       [--session-timeout SECONDS] [--per-address N] [--user NAME:PASSWORD:PERMISSIONS]...
//       [--command NAME=INPUT_FOLDER]... [--paced NAME]... [--reports COUNT] [--report-label TEXT]
//       [--report-hosts NAME,NAME,...] [--oem]
//
// With --report-hosts the reports go round the hosts, each host's reports a
// series of one input (its history), one day apart. --oem marks the build
// as a vendor's (the OEM texts can be set). --paced makes a command walk at
// the low speed with one scanner, so that a page sees its run going.
// Exit code 0 when everything was written.
#include "../WebTestReport.h"
#include "ZRK_ConfigObj.h"
#include "agents/ZRK_VandraCtrl.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "config/ZRK_WpqUserList.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Setup {
    std::string home, admin = "admin", password, label = "Daily Scan";
    int http = 0, oem = 0;
    std::vector<std::string> hosts;
    uint32_t timeout = 0, reports = 0;
    int perAddress = -1; // the connections one address may hold; -1: the default
    std::vector<std::string> users, commands, paced;
};

int Usage(const char* why)
{
    fprintf(stderr, "vandras_web_setup: %s\n", why);
    return 2;
}

int Write(const Setup& s)
{
    setenv("VANDRA_HOME", s.home.c_str(), 1);
    WPQ_Config config(ZRK_VANDRA_SERVER_PRODUCT);
    if (!config.Init("vandrag") || !config.LoadConfig()) return Usage("cannot load the product configuration");
    ZRK_ConfigObj params("Params");
    ZRK_ClsConfigUser user(&config, &params);
    if (!user.Init(&config, "") || !user.LoadConfig(&config)) return Usage("cannot load the user configuration");
    user.SetEnableOsLogon(0);
    user.SetServerUserName(s.admin.c_str());
    user.SetServerPassword(s.password.c_str());
    user.SetEnableWebServer(1);
    user.SetWebEnableHttp(s.http);
    if (s.timeout) user.SetWebSessionTimeout(s.timeout);
    if (s.perAddress >= 0) user.SetWebConnectionsPerAddress(uint32_t(s.perAddress));
    for (const std::string& text : s.users) {
        size_t a = text.find(':'), b = text.rfind(':');
        if (a == std::string::npos || b == a) return Usage("--user needs NAME:PASSWORD:PERMISSIONS");
        ZRK_WpqUser* added = nullptr;
        if (!user.GetUserList()->AddUser(text.substr(0, a).c_str(), text.substr(a + 1, b - a - 1).c_str(),
                                         uint32_t(strtoul(text.c_str() + b + 1, nullptr, 0)), &added))
            return Usage("cannot add a user");
    }
    for (const std::string& text : s.commands) {
        size_t eq = text.find('=');
        uint32_t id = 0;
        ZRK_ClsCommand* command = nullptr;
        if (eq == std::string::npos || !user.GetCommandList()->AddCommand(text.substr(0, eq).c_str(), &id) ||
            !user.GetCommandList()->GetCommand(id, &command))
            return Usage("cannot add a command (--command NAME=INPUT)");
        command->AddInputDir(text.substr(eq + 1).c_str());
    }
    for (const std::string& name : s.paced) {
        ZRK_ClsCommand* command = nullptr;
        if (!user.GetCommand(name.c_str(), &command) || !command) return Usage("--paced names no command");
        command->SetPerfMode(2);
        command->SetDirScanThreads(1);
        command->SetStreamCount(1);
    }
    if (s.reports) {
        user.SetMaxReportsInDatabase(1000);
        ZRK_ClsReportManager store(&config, &user, &params);
        if (!store.Init()) return Usage("cannot open the report store");
        for (uint32_t i = 0; i < s.reports; ++i) {
            ZRK_ClsReport report(&config, &user);
            if (s.hosts.empty()) {
                webtest::FillReport(report, s.label, i);
            } else {
                const std::string& host = s.hosts[i % s.hosts.size()];
                webtest::FillReport(report, s.label, i, host, "sig-" + host);
            }
            uint32_t id = 0;
            if (!store.AddReport(uint32_t(0), &report, &id)) return Usage("cannot add a report");
        }
        store.ClearAll();
    }
    if (s.oem) config.SetOemFlag(1);
    if (!config.SaveConfig() || !user.SaveConfig()) return Usage("cannot save the configurations");
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    Setup s;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (option == "--home")
            s.home = value();
        else if (option == "--admin")
            s.admin = value();
        else if (option == "--password")
            s.password = value();
        else if (option == "--http")
            s.http = 1;
        else if (option == "--session-timeout")
            s.timeout = uint32_t(strtoul(value().c_str(), nullptr, 10));
        else if (option == "--per-address")
            s.perAddress = int(strtoul(value().c_str(), nullptr, 10));
        else if (option == "--user")
            s.users.push_back(value());
        else if (option == "--command")
            s.commands.push_back(value());
        else if (option == "--paced")
            s.paced.push_back(value());
        else if (option == "--reports")
            s.reports = uint32_t(strtoul(value().c_str(), nullptr, 10));
        else if (option == "--report-label")
            s.label = value();
        else if (option == "--report-hosts") {
            std::string list = value();
            for (size_t start = 0, comma; start <= list.size(); start = comma + 1) {
                comma = list.find(',', start);
                if (comma == std::string::npos) comma = list.size();
                if (comma > start) s.hosts.push_back(list.substr(start, comma - start));
            }
        } else if (option == "--oem")
            s.oem = 1;
        else
            return Usage(("unknown option " + option).c_str());
    }
    if (s.home.empty()) return Usage("--home is needed");
    return Write(s);
}

#pragma once
// Test support for the report engine: configurations whose reports folder
// lies in a scratch folder, and small real reports (one class of files in
// one folder, owners with their totals) described by their index texts.
#include "ZRK_Report.h"
#include "ZrkTestSupport.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace rptest
{

inline bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

inline void WriteText(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

inline std::vector<std::string> List(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' || (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))) names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What a test report is made of.
struct Spec {
    std::string host = "host-a";
    std::string label = "daily";
    std::string signature = "sig-1";
    std::string description = "/srv/data";
    std::string title = "Title";
    std::string date = "2026/01/01";
    std::string time = "10:00:00";
    std::vector<std::pair<std::string, uint32_t>> owners = {{"alice", 2}, {"bob", 1}}; // files each, 100 bytes a file
    uint32_t processedFiles = 0;                                                       // 0: the files made
};

// Fills report with one group "Documents", one class "Text" holding one
// entry per owner's file in "/srv/data", and the owners' totals.
inline void Fill(ZRK_ClsReport& report, const Spec& s)
{
    report.ClearAll();
    report.SetHostName(s.host.c_str());
    report.SetLabel(s.label.c_str());
    report.SetInputSignature(s.signature.c_str());
    report.SetInputDescription(s.description.c_str());
    report.SetReportTitle(s.title.c_str());
    report.SetCommandName("Command");
    report.SetUserName("root");
    report.SetDate(s.date.c_str());
    report.SetTime(s.time.c_str());
    report.SetAbsTime(133000000000000000ull);
    report.SetExportLevels(3);
    report.SetFilesPerClass(20);
    ZRK_ClsResultsModule* module = report.GetResultsModule();
    module->SetModuleName("Test Module");
    ZRK_ClsResultsGroup* group = nullptr;
    ASSERT_TRUE(module->AddGroup("Documents", &group));
    ZRK_ClsResultsClass* cls = nullptr;
    ASSERT_TRUE(group->AddClass("Text", &cls));
    ASSERT_TRUE(cls->CreateFilePool(report.GetMemPool()));
    uint32_t dir = report.GetPathHash()->GetPathId("/srv/data");
    uint32_t files = 0;
    for (const auto& [name, count] : s.owners) {
        ZRK_UserInfo* user = report.GetUserList()->FindOrAdd(name.c_str());
        ASSERT_NE(user, nullptr);
        for (uint32_t i = 0; i < count; ++i) {
            std::string fileName = name + "_" + std::to_string(i) + ".txt";
            tagWPQ_FILE_EX entry{};
            entry.fileName = fileName.c_str();
            entry.dirId = dir;
            entry.userId = user->GetUserId();
            entry.attributes = 0x20;
            entry.size = 100;
            ASSERT_TRUE(cls->GetFilePool()->AddFileItem(&entry, nullptr));
            user->AddFile(100);
            cls->SetFileCount(cls->GetFileCount() + 1);
            cls->SetTotalSize(cls->GetTotalSize() + 100);
            ++files;
        }
    }
    group->SetFileCount(files);
    group->SetTotalSize(uint64_t(files) * 100);
    module->SetTotalFiles(files);
    module->SetTotalSpace(uint64_t(files) * 100);
    report.SetTotalDirs(1);
    report.SetTotalFiles(files);
    report.SetTotalSpace(uint64_t(files) * 100);
    report.SetProcessedFiles(s.processedFiles);
}

// A product and user configuration whose reports folder is dir/reports.
struct Configs {
    explicit Configs(const std::string& dir) : user(&config, nullptr)
    {
        config.SetRootDir(dir.c_str());
        user.SetReportsDir((dir + "/reports").c_str());
        user.SetMaxReportsInDatabase(1000);
    }
    std::string Reports() const { return user.GetReportsDir(); }
    WPQ_Config config;
    ZRK_ClsConfigUser user;
};

} // namespace rptest

#pragma once
// The stored report of the web tests: three groups of one class each, twelve
// files a class in three folders, owned by three users.
#include "report/ZRK_ClsReport.h"

#include <cstdio>
#include <string>

namespace webtest
{

// A small report: classes of a few files in a few folders, owned by three
// users. A report of a host given (with its own input signature) is one of a
// series of that host: the index gives its day and makes it grow.
inline void FillReport(ZRK_ClsReport& report, const std::string& label, uint32_t index, const std::string& host = "",
                       const std::string& signature = "")
{
    report.ClearAll();
    report.SetHostName(host.empty() ? "webtest-host" : host.c_str());
    report.SetLabel(label.c_str());
    report.SetInputSignature(signature.empty() ? ("sig-" + std::to_string(index)).c_str() : signature.c_str());
    report.SetInputDescription("/srv/data");
    report.SetReportTitle("File Classification Report");
    report.SetCommandName(label.c_str());
    report.SetUserName("root");
    char day[16];
    snprintf(day, sizeof day, "2026/01/%02u", host.empty() ? 2u : 1u + index % 28);
    report.SetDate(day);
    report.SetTime(("10:00:" + std::to_string(10 + index % 50)).c_str());
    report.SetAbsTime(133000000000000000ull + index * (host.empty() ? 10000000ull : 864000000000ull));
    const uint64_t scale = host.empty() ? 1 : 1 + index;
    report.SetExportLevels(3);
    report.SetFilesPerClass(20);
    ZRK_ClsResultsModule* module = report.GetResultsModule();
    module->SetModuleName("Web Test Module");
    const char* groups[] = {"Documents", "Pictures", "Archives"};
    const char* classes[] = {"Text", "Images", "Zip"};
    const char* owners[] = {"alice", "bob", "carol"};
    uint32_t files = 0;
    uint64_t space = 0;
    for (int g = 0; g < 3; ++g) {
        ZRK_ClsResultsGroup* group = nullptr;
        ZRK_ClsResultsClass* cls = nullptr;
        if (!module->AddGroup(groups[g], &group) || !group->AddClass(classes[g], &cls) ||
            !cls->CreateFilePool(report.GetMemPool()))
            continue;
        uint32_t groupFiles = 0;
        uint64_t groupSpace = 0;
        for (int i = 0; i < 12; ++i) {
            std::string dir = "/srv/data/" + std::string(groups[g]) + "/d" + std::to_string(i % 3);
            std::string name = std::string(classes[g]) + "_" + std::to_string(i) + ".dat";
            ZRK_UserInfo* owner = report.GetUserList()->FindOrAdd(owners[i % 3]);
            tagWPQ_FILE_EX entry{};
            entry.fileName = name.c_str();
            entry.dirId = report.GetPathHash()->GetPathId(dir.c_str());
            entry.userId = owner ? owner->GetUserId() : 0;
            entry.attributes = 0x20;
            entry.size = 1000u * (g + 1) * (i + 1) * scale;
            if (!cls->GetFilePool()->AddFileItem(&entry, nullptr)) continue;
            if (owner) owner->AddFile(entry.size);
            cls->SetFileCount(cls->GetFileCount() + 1);
            cls->SetTotalSize(cls->GetTotalSize() + entry.size);
            ++groupFiles;
            groupSpace += entry.size;
        }
        group->SetFileCount(groupFiles);
        group->SetTotalSize(groupSpace);
        files += groupFiles;
        space += groupSpace;
    }
    module->SetTotalFiles(files);
    module->SetTotalSpace(space);
    report.SetTotalDirs(9);
    report.SetTotalFiles(files);
    report.SetTotalSpace(space);
    // The figures a run writes into its results.
    ZRK_ConfigObj* results = report.GetResults();
    results->Clear();
    results->AddField("TotalDirs", uint32_t(9), 0);
    results->AddField("TotalFiles", files, 0);
    results->AddField("TotalSpace", space, 0);
}

} // namespace webtest

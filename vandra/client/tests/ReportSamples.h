#pragma once
// Generated reports for the report dialogs' tests and benchmark: hosts,
// labels, inputs and days; files owned by users, with sizes and time stamps
// spread over years and hours; and a report store filled with them before
// its server starts.
#include "ZRK_ConfigObj.h"
#include "ZRK_FileAttributes.h"
#include "ZRK_Time.h"
#include "config/ZRK_ClsConfigUser.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportManager.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace reportskit
{

// One generated report: who ran it where, with which label, on which day of
// January 2026; files * scale decides its size.
struct Sample {
    std::string host, label, signature, description;
    uint32_t day;
    uint32_t files;
    uint32_t scale;
};

// The owners of a host's files, in turn.
inline std::vector<std::string> OwnersOf(const std::string& host)
{
    if (host == "gamma") return {"carol", "dave"};
    return {"alice", "bob", "carol"};
}

inline uint64_t FileSize(const Sample& s, uint32_t i)
{
    return 1000ull * (i % 50 + 1) * s.scale;
}

inline std::string OwnerOf(const Sample& s, uint32_t i)
{
    const std::vector<std::string> owners = OwnersOf(s.host);
    return owners[i % owners.size()];
}

// Noon UTC of a day of a year at an hour.
inline uint64_t AbsTimeOf(int year, int month, int day, int hour, int second = 0)
{
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_sec = second;
    return ZRK_UnixToAbsTime(int64_t(timegm(&t)));
}

// The report of a sample: one group "Documents" with one class "Text" of
// files "f<i>.dat" in ten folders under the description; file i created,
// modified and accessed in the year 2012 + i % 15 at the hour (5 i) % 24.
inline bool FillReport(ZRK_ClsReport& report, const Sample& s)
{
    report.ClearAll();
    report.SetHostName(s.host.c_str());
    report.SetLabel(s.label.c_str());
    report.SetCommandName(s.label.c_str());
    report.SetInputSignature(s.signature.c_str());
    report.SetInputDescription(s.description.c_str());
    report.SetReportTitle("File Classification Report");
    report.SetUserName("root");
    report.SetShowUsers(1);
    char date[16], time[16];
    snprintf(date, sizeof date, "2026/01/%02u", s.day);
    snprintf(time, sizeof time, "10:00:%02u", s.scale % 60);
    report.SetDate(date);
    report.SetTime(time);
    report.SetAbsTime(AbsTimeOf(2026, 1, int(s.day), 10, int(s.scale % 60)));
    ZRK_ClsResultsModule* module = report.GetResultsModule();
    module->SetModuleName("Test Module");
    ZRK_ClsResultsGroup* group = nullptr;
    ZRK_ClsResultsClass* cls = nullptr;
    if (!module->AddGroup("Documents", &group) || !group->AddClass("Text", &cls) ||
        !cls->CreateFilePool(report.GetMemPool()))
        return false;
    uint64_t space = 0;
    std::vector<uint32_t> folders;
    for (int d = 0; d < 10; ++d)
        folders.push_back(report.GetPathHash()->GetPathId((s.description + "/d" + std::to_string(d)).c_str()));
    for (uint32_t i = 0; i < s.files; ++i) {
        const std::string name = "f" + std::to_string(i) + ".dat";
        ZRK_UserInfo* owner = report.GetUserList()->FindOrAdd(OwnerOf(s, i).c_str());
        if (!owner) return false;
        tagWPQ_FILE_EX entry{};
        entry.fileName = name.c_str();
        entry.dirId = folders[i % folders.size()];
        entry.userId = owner->GetUserId();
        // Regular files, every other one a program (a Linux attribute).
        entry.attributes = ZRK_ATTR_ARCHIVE | (i % 2 ? uint32_t(ZRK_ATTR_EXECUTABLE) : 0u);
        entry.size = FileSize(s, i);
        const uint64_t t = AbsTimeOf(2012 + int(i % 15), 6, 15, int(i * 5 % 24));
        entry.fileDate = {t, t, t};
        if (!cls->GetFilePool()->AddFileItem(&entry, nullptr)) return false;
        owner->AddFile(entry.size);
        space += entry.size;
    }
    cls->SetFileCount(s.files);
    cls->SetTotalSize(space);
    group->SetFileCount(s.files);
    group->SetTotalSize(space);
    module->SetTotalFiles(s.files);
    module->SetTotalSpace(space);
    report.SetTotalDirs(10);
    report.SetTotalFiles(s.files);
    report.SetTotalSpace(space);
    report.GetResults()->AddField("TotalDirs", uint32_t(10), 0);
    report.GetResults()->AddField("TotalFiles", s.files, 0);
    report.GetResults()->AddField("TotalSpace", space, 0);
    return true;
}

// Three hosts, two labels and five days: "Daily Scan" of every input on
// days 1 to 4 and "Weekly Audit" of two inputs on day 5, in the order of
// their days (the order the store lists them). alpha has two inputs.
inline std::vector<Sample> History()
{
    struct Input {
        const char* host;
        const char* path;
    };
    const Input inputs[] = {{"alpha", "/srv/data"}, {"alpha", "/home"}, {"beta", "/srv/data"}, {"gamma", "/var/mail"}};
    std::vector<Sample> samples;
    uint32_t n = 0;
    for (uint32_t day = 1; day <= 4; ++day)
        for (const Input& in : inputs)
            samples.push_back(
                {in.host, "Daily Scan", std::string(in.host) + ":" + in.path, in.path, day, 6 + day + n % 3, 1 + n++});
    for (const Input& in : {inputs[0], inputs[2]})
        samples.push_back(
            {in.host, "Weekly Audit", std::string(in.host) + ":" + in.path, in.path, 5, 20 + n % 5, 1 + n++});
    return samples;
}

// Writes the samples as the report files of the store of the configurations
// (their reports folder, under VANDRA_HOME as set), ids 0, 1, ... in order,
// for its server to list when it opens. The user configuration gets the
// reports folder. false when a file cannot be written.
inline bool WriteStore(WPQ_Config& config, ZRK_ClsConfigUser& user, const std::vector<Sample>& samples)
{
    user.SetMaxReportsInDatabase(uint32_t(samples.size()) + 1000);
    ZRK_ConfigObj params("Params");
    ZRK_ClsReportManager store(&config, &user, &params);
    if (!store.Init()) return false;
    ZRK_ClsReport report(&config, &user);
    for (size_t i = 0; i < samples.size(); ++i) {
        char path[ZRK_PATH_SIZE];
        if (!store.BuildReportFileName(uint32_t(i), path, sizeof path) || !FillReport(report, samples[i]) ||
            !report.Save(path, nullptr))
            return false;
    }
    return true;
}

} // namespace reportskit

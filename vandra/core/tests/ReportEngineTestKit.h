#pragma once
// Test support for the report outputs: reports built in memory from a
// compact description (groups of classes of files with sizes, owners,
// folders and times), hostile names, and the reader that reads an output back
// the way its users' programs do (tests/data/read_output.py).
#include "ZRK_Time.h"
#include "report/ZRK_ClsReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace rekit
{

// Names that break outputs written without care: markup, a formula, quotes
// and commas, line breaks, bytes that are not UTF-8, a backslash escape.
inline const std::vector<std::string>& HostileNames()
{
    static const std::vector<std::string> names = {
        "a&b <script>alert(1)</script>.txt", "=cmd|' -C calc'!A0",           "quote\"d, comma's.csv", "new\nline\r.txt",
        "bad\xff\xfe utf8 \xc3(.bin",        "\xe6\x97\xa5\xe6\x9c\xac.txt", "+SUM(A1) @x -1"};
    return names;
}

struct File {
    File(std::string n, uint64_t s, std::string o = "", std::string d = "/srv/data", uint64_t m = 0, int f = 1)
        : name(std::move(n)), size(s), owner(std::move(o)), dir(std::move(d)), modified(m), filtered(f)
    {
    }
    std::string name;
    uint64_t size;
    std::string owner; // empty: no owner
    std::string dir;   // the folder
    uint64_t modified; // 0: a fixed time in 2020
    int filtered;
};
struct Class {
    std::string name;
    std::vector<File> files;
};
struct Group {
    std::string name;
    std::vector<Class> classes;
    std::vector<Group> groups;
};
struct Report {
    std::string host = "host-a";
    std::string command = "Daily Scan";
    std::string title = "Scan";
    std::string plugin = "Test Module";
    int showUsers = 1;
    std::vector<Group> groups;
};

// A time days before now as the reports count day ages: in calendar days.
// The whole part picks the day (that many local dates before today); the
// fraction moves the time back within that day by its share of the time
// since midnight, so that the expected ages hold at any hour of the run.
inline uint64_t DaysAgo(double days)
{
    const time_t now = time(nullptr);
    struct tm day;
    localtime_r(&now, &day);
    const double sinceMidnight = double(day.tm_hour * 3600 + day.tm_min * 60 + day.tm_sec);
    const double whole = std::floor(days);
    day.tm_mday -= int(whole);
    day.tm_hour = day.tm_min = day.tm_sec = 0;
    day.tm_isdst = -1;
    const double at = double(mktime(&day)) + sinceMidnight * (1.0 - (days - whole));
    return ZRK_GetAbsTime() - uint64_t((double(now) - at) * 10000000.0);
}

namespace detail
{
inline void FillClass(ZRK_ClsReport& report, ZRK_ClsResultsClass* cls, const Class& spec, uint32_t* files,
                      uint64_t* space)
{
    ASSERT_TRUE(cls->CreateFilePool(report.GetMemPool()));
    for (const File& f : spec.files) {
        tagWPQ_FILE_EX entry{};
        entry.fileName = f.name.c_str();
        entry.dirId = report.GetPathHash()->GetPathId(f.dir.c_str());
        if (!f.owner.empty()) {
            ZRK_UserInfo* user = report.GetUserList()->FindOrAdd(f.owner.c_str());
            ASSERT_NE(user, nullptr);
            user->AddFile(f.size);
            entry.userId = user->GetUserId();
        }
        entry.attributes = 0x20;
        entry.filtered = f.filtered;
        entry.size = f.size;
        // Noon of 2020-01-01 in UTC: the same calendar day in every time zone.
        uint64_t t = f.modified ? f.modified : 132223536000000000ull;
        entry.fileDate = {t, t, t};
        ASSERT_TRUE(cls->GetFilePool()->AddFileItem(&entry, nullptr));
        cls->SetFileCount(cls->GetFileCount() + 1);
        cls->SetTotalSize(cls->GetTotalSize() + f.size);
    }
    *files += cls->GetFileCount();
    *space += cls->GetTotalSize();
}

template <class Parent>
void FillGroup(ZRK_ClsReport& report, Parent* parent, const Group& spec, uint32_t* files, uint64_t* space)
{
    ZRK_ClsResultsGroup* group = nullptr;
    ASSERT_TRUE(parent->AddGroup(spec.name.c_str(), &group));
    uint32_t f = 0;
    uint64_t s = 0;
    for (const Group& sub : spec.groups)
        FillGroup(report, group, sub, &f, &s);
    for (const Class& c : spec.classes) {
        ZRK_ClsResultsClass* cls = nullptr;
        ASSERT_TRUE(group->AddClass(c.name.c_str(), &cls));
        FillClass(report, cls, c, &f, &s);
    }
    group->SetFileCount(f);
    group->SetTotalSize(s);
    *files += f;
    *space += s;
}
} // namespace detail

inline void Fill(ZRK_ClsReport& report, const Report& spec)
{
    report.ClearAll();
    report.SetHostName(spec.host.c_str());
    report.SetCommandName(spec.command.c_str());
    report.SetReportTitle(spec.title.c_str());
    report.SetPluginName(spec.plugin.c_str());
    report.SetDate("2026/01/02");
    report.SetTime("10:00:00");
    report.SetShowUsers(spec.showUsers);
    ZRK_ClsResultsModule* module = report.GetResultsModule();
    uint32_t files = 0;
    uint64_t space = 0;
    for (const Group& g : spec.groups)
        detail::FillGroup(report, module, g, &files, &space);
    module->SetTotalFiles(files);
    module->SetTotalSpace(space);
    report.SetTotalFiles(files);
    report.SetTotalSpace(space);
    report.GetResults()->AddField("Total Files", files, 0);
    report.GetResults()->AddField("Command", spec.command.c_str(), 0);
}

// The system's Python (a version manager's shim costs a second per start).
inline const char* Python()
{
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// Reads an output back (kind html, csv, pdf or xlsx); true when the reader
// took it, with what it saw in lines; false with the fault in lines[0].
inline bool ReadBack(const std::string& kind, const std::string& path, std::vector<std::string>* lines)
{
    std::string cmd = std::string(Python()) + " '" VDR_TEST_DATA_DIR "/read_output.py' " + kind + " '" + path + "'";
    lines->clear();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    std::string line;
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) {
        line += buf;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            lines->push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines->push_back(line);
    return pclose(p) == 0;
}

// The lines that contain every one of the parts.
inline std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::vector<std::string>& parts)
{
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        bool all = true;
        for (const std::string& p : parts)
            all = all && l.find(p) != std::string::npos;
        if (all) out.push_back(l);
    }
    return out;
}

inline std::string Join(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

} // namespace rekit

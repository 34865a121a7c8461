/*
 * Builds a report whose content follows from the entry number alone, so two calls with the same
 * count on fresh reports describe the same files. ReportImage then turns a report into a string,
 * which lets a test compare what was sent with what arrived by comparing two strings.
 */
#pragma once
// Reports of a given size for the tests and benchmarks of the protocol: a
// file server's shape (20 files a folder, 20 groups of 10 classes, 8 owners,
// names of 10 to 30 bytes), and a byte image that two reports share exactly
// when they hold the same data.
#include "ZRK_ConfigObj.h"
#include "report/ZRK_ClsReport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vdrtest
{

// Expects a fresh report, since nothing is cleared here. Totals are kept per class and, for the
// file count, on the report; groups and the module get none.
inline void FillReport(ZRK_ClsReport& report, uint32_t entries)
{
    const uint32_t perDir = 20, groups = 20, classesPerGroup = 10;
    ZRK_ClsResultsModule* module = report.GetResultsModule();
    module->SetModuleName("Protocol Test Module");
    std::vector<ZRK_ClsResultsClass*> classes(groups * classesPerGroup);
    for (uint32_t g = 0; g < groups; ++g) {
        char name[32];
        snprintf(name, sizeof name, "Group %u", g);
        ZRK_ClsResultsGroup* group = nullptr;
        module->AddGroup(name, &group);
        for (uint32_t c = 0; c < classesPerGroup; ++c) {
            snprintf(name, sizeof name, "Class %u.%u", g, c);
            // A reference into the table, so AddClass leaves the new class at index g * 10 + c for
            // the entry loop below.
            ZRK_ClsResultsClass*& cls = classes[g * classesPerGroup + c];
            group->AddClass(name, &cls);
            cls->CreateFilePool(report.GetMemPool());
        }
    }
    for (uint32_t u = 0; u < 8; ++u) {
        char name[32];
        snprintf(name, sizeof name, "user%u", u);
        report.GetUserList()->FindOrAdd(name);
    }
    uint32_t dirId = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        // A new folder starts at each multiple of 20: entry 40 opens d000002, and entries 40 to 59
        // reuse its id.
        if (i % perDir == 0) {
            char dir[96];
            snprintf(dir, sizeof dir, "/srv/share/projects/p%04u/data/d%06u", i / 20000, i / perDir);
            dirId = report.GetPathHash()->GetPathId(dir);
        }
        char name[48];
        // The prefix has i % 17 letters to vary the length: entry 18 becomes "afile_0000018.jpeg".
        snprintf(name, sizeof name, "%.*sfile_%07u.%s", int(i % 17), "abcdefghijklmnopq", i, (i % 3) ? "dat" : "jpeg");
        tagWPQ_FILE_EX entry{};
        entry.fileName = name;
        entry.dirId = dirId;
        // Cycles through ids 1 to 8 for the eight users added above.
        entry.userId = 1 + i % 8;
        entry.attributes = 0x20;
        // Multiplied in 64 bits before the remainder, which scatters sizes below 50000000 in a
        // repeatable way.
        entry.size = (uint64_t(i) * 2654435761u) % 50000000;
        entry.fileDate = {133000000000000000ull + i * 10000000ull, 133000000000000000ull + i * 10000001ull,
                          133400000000000000ull + i};
        // Neighbouring entries go to different classes: entry 205 lands in index 5, "Class 0.5".
        ZRK_ClsResultsClass* cls = classes[i % classes.size()];
        cls->GetFilePool()->AddFileItem(&entry, nullptr);
        cls->SetFileCount(cls->GetFileCount() + 1);
        cls->SetTotalSize(cls->GetTotalSize() + entry.size);
    }
    report.SetTotalFiles(entries);
    report.SetReportTitle("Protocol test report");
}

// The report's configuration-object form as bytes.
inline std::string ReportImage(ZRK_ClsReport& report)
{
    ZRK_ConfigObj object("Report");
    std::vector<uint8_t> image;
    uint32_t err = 0;
    // Either step failing gives an empty string, so a caller should check for that before it takes
    // two equal images as equal reports.
    if (!report.Save(&object, nullptr, &err) || !object.SaveToBuffer(image, &err)) return "";
    return std::string(image.begin(), image.end());
}

} // namespace vdrtest

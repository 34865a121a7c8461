// The order of a class's listed files: as a partial sort of the pool's
// order by the sorting mode would put them, for sizes all apart, runs of
// one size, and files equal in size and name (in other folders), listed all
// or only the first few.
//
// The time of a file as every report writes it, worked out from the hour's
// offset, against the C library's own local time in zones with summer time,
// half-hour and 45-minute offsets, a 30-minute summer shift, old local mean
// time (an offset with seconds, Monrovia until 1972) and far years. The
// offsets are kept per thread, so each zone is formatted on a thread of its
// own, as a process that changed its zone would see it in a new thread.
#include "ZRK_Time.h"
#include "report/WPQ_ResultsSort.h"
#include "report/ZRK_ClsReport.h"
#include "writers/WPQ_ReportModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string LibraryTime(int64_t seconds)
{
    time_t t = time_t(seconds);
    struct tm parts;
    if (!localtime_r(&t, &parts)) return "";
    char text[64];
    snprintf(text, sizeof text, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
             parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

// Sets TZ for the test and puts the one it found back.
class Zone
{
  public:
    explicit Zone(const char* zone)
    {
        if (const char* old = getenv("TZ")) m_old = old, m_had = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~Zone()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::string m_old;
    bool m_had = false;
};
} // namespace

TEST(WPQ_ReportModel, FileTimesAreTheLibrarysLocalTime)
{
    const char* zones[] = {"UTC",
                           "Europe/Berlin",
                           "America/New_York",
                           "Asia/Kolkata",
                           "Asia/Kathmandu",
                           "Australia/Lord_Howe",
                           "America/St_Johns",
                           "Africa/Monrovia"};
    // Around the summer time changes of 2026 in both hemispheres, old dates
    // of local mean time, the epoch's neighbours and far years.
    const int64_t around[] = {1774746000, 1792890000, 1775347200, 1759593600, 1772947800,   1772953200,
                              1793512800, 63072000,   7200,       86399,      253402300799, 4102444800};
    for (const char* zone : zones) {
        Zone z(zone);
        std::string wrong;
        std::thread([&] {
            auto check = [&](int64_t seconds) {
                const std::string got = WPQ_ReportModel::FormatTime(ZRK_UnixToAbsTime(seconds));
                if (got != LibraryTime(seconds) && wrong.empty())
                    wrong = std::to_string(seconds) + ": " + got + " for " + LibraryTime(seconds);
            };
            for (int64_t centre : around)
                for (int64_t step = -7200; step <= 7200; step += 599)
                    if (centre + step > 0) check(centre + step); // 0 and less: no time, tested apart
            std::mt19937_64 random(48);
            for (int i = 0; i < 20000; ++i)
                check(1 + int64_t(random() % 4102444800ull));
        }).join();
        EXPECT_EQ(wrong, "") << zone;
    }
    EXPECT_EQ(WPQ_ReportModel::FormatTime(ZRK_UnixToAbsTime(0)), "");
}

TEST(WPQ_ReportModel, ListedFilesComeInTheSortingModesOrder)
{
    struct Case {
        const char* what;
        uint64_t sizes; // sizes drawn from 0 to sizes - 1
        int names;      // names drawn from so many
    } cases[] = {
        {"sizes all apart", 1ull << 40, 1000000},
        {"runs of one size", 40, 1000000},
        {"equal files", 6, 3},
    };
    std::mt19937_64 random(48);
    for (const Case& c : cases) {
        ZRK_ClsReport report;
        ZRK_ClsResultsGroup* group = nullptr;
        ZRK_ClsResultsClass* cls = nullptr;
        report.GetResultsModule()->AddGroup("Group", &group);
        group->AddClass("Class", &cls);
        cls->CreateFilePool(report.GetMemPool());
        const uint32_t dirs[] = {report.GetPathHash()->GetPathId("/a"), report.GetPathHash()->GetPathId("/b")};
        for (int i = 0; i < 3000; ++i) {
            const std::string name = "f" + std::to_string(random() % uint64_t(c.names));
            tagWPQ_FILE_EX e{};
            e.fileName = name.c_str();
            e.dirId = dirs[i % 2];
            e.size = random() % c.sizes;
            cls->GetFilePool()->AddFileItem(&e, nullptr);
        }
        cls->SetFileCount(3000);
        for (uint32_t mode : {0u, 2u}) {
            report.SetSortingMode(mode);
            for (uint32_t perClass : {3000u, 100u}) {
                std::vector<const tagWPQ_FILE_EX*> expected;
                for (uint32_t n = 0; n < 3000; ++n) {
                    tagWPQ_FILE_EX* e = nullptr;
                    cls->GetFilePool()->GetFileItem(n, &e);
                    expected.push_back(e);
                }
                std::partial_sort(expected.begin(), expected.begin() + perClass, expected.end(),
                                  [mode](const tagWPQ_FILE_EX* a, const tagWPQ_FILE_EX* b) {
                                      return WPQ_ResultsSort::FileBefore(a, b, mode);
                                  });
                WPQ_ReportModel model(&report, 0, perClass, 0);
                std::vector<const tagWPQ_FILE_EX*> listed;
                for (const WPQ_ReportRow& row : model.GetRows())
                    model.ForEachFile(row, [&](const tagWPQ_FILE_EX* e, const char*, const char*) {
                        listed.push_back(e);
                        return 1;
                    });
                ASSERT_EQ(listed.size(), perClass) << c.what;
                EXPECT_TRUE(std::equal(listed.begin(), listed.end(), expected.begin()))
                    << c.what << ", mode " << mode << ", " << perClass << " listed";
            }
        }
    }
}

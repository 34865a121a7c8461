// Summaries over 1,000 reports: the HTML and the XLSX summary (and the PDF
// one beside them) of 1,000 index records and 1,000 report parts, with every
// section (what a user gets: every flag set, 30 days) and with none (only
// each report's results and category table). Each analysis section runs a
// classification of its own over its report, so the time grows with the
// entries of the reports; the reports here are a small file server's share
// (2,000 entries each by default, 20 distinct reports fed in turn).
// Usage: summary_bench [reports] [entries per report] [folder]
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportSummaryExcel.h"
#include "reports/ZRK_ClsReportSummaryHtml.h"
#include "reports/ZRK_ClsReportSummaryPdf.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace
{

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Builds one report in memory: 8 groups of 5 classes, with the entries dealt over the 40 classes
// in turn. Entries update only their class and user, so group and report totals are set after the
// loop.
void Fill(ZRK_ClsReport& report, uint32_t entries, uint32_t n)
{
    char text[96];
    // main passes n from 0 to 19, so the host names are all different, while command names repeat:
    // reports 0, 7 and 14 share Daily Scan 0.
    snprintf(text, sizeof text, "host-%02u", n % 50);
    report.SetHostName(text);
    snprintf(text, sizeof text, "Daily Scan %u", n % 7);
    report.SetCommandName(text);
    report.SetReportTitle("Nightly");
    report.SetPluginName("Default Module");
    report.SetShowUsers(1);
    ZRK_ClsResultsModule* module = report.GetResultsModule();
    ZRK_ClsResultsClass* classes[40];
    for (uint32_t g = 0; g < 8; ++g) {
        ZRK_ClsResultsGroup* group = nullptr;
        snprintf(text, sizeof text, "Group %u", g);
        module->AddGroup(text, &group);
        for (uint32_t c = 0; c < 5; ++c) {
            snprintf(text, sizeof text, "Class %u.%u", g, c);
            group->AddClass(text, &classes[g * 5 + c]);
            classes[g * 5 + c]->CreateFilePool(report.GetMemPool());
        }
    }
    static const char* exts[] = {"txt", "pdf", "jpg", "docx", "xlsx", "mp4", "zip", "log", "c", "h"};
    uint64_t now = 133800000000000000ull, total = 0;
    uint32_t dirId = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        if (i % 20 == 0) {
            // The report number is part of the path, so the reports have no folder in common.
            snprintf(text, sizeof text, "/srv/share%u/d%05u", n, i / 20);
            dirId = report.GetPathHash()->GetPathId(text);
        }
        snprintf(text, sizeof text, "file_%06u.%s", i, exts[(i * 7 + n) % 10]);
        tagWPQ_FILE_EX entry{};
        entry.fileName = text;
        entry.dirId = dirId;
        snprintf(text, sizeof text, "user%u", i % 12);
        ZRK_UserInfo* user = report.GetUserList()->FindOrAdd(text);
        entry.userId = user->GetUserId();
        entry.filtered = 1;
        // Adding n shifts the sizes between reports: entry 1 has 4435761 bytes in report 0 and
        // 4435764 in report 3.
        entry.size = (uint64_t(i) * 2654435761u + n) % 5000000;
        // Ages start over after 3,000 entries. The largest, 2999 * 864000000000 / 7, is about
        // 3.7e14; even tripled it is far below now, so the unsigned subtractions below cannot
        // wrap.
        uint64_t age = uint64_t(i % 3000) * 864000000000ull / 7;
        entry.fileDate = {now - age * 3, now - age, now - age / 2};
        ZRK_ClsResultsClass* cls = classes[i % 40];
        cls->GetFilePool()->AddFileItem(&entry, nullptr);
        cls->SetFileCount(cls->GetFileCount() + 1);
        cls->SetTotalSize(cls->GetTotalSize() + entry.size);
        user->AddFile(entry.size);
        total += entry.size;
    }
    // Sums the classes into their group. With 2,000 entries a class holds 50 files and a group
    // 250.
    for (auto* g = module->GetGroupList()->GetHead(); g; g = g->GetNext()) {
        uint32_t files = 0;
        uint64_t space = 0;
        for (auto* c = g->GetValue()->GetClassList()->GetHead(); c; c = c->GetNext()) {
            files += c->GetValue()->GetFileCount();
            space += c->GetValue()->GetTotalSize();
        }
        g->GetValue()->SetFileCount(files);
        g->GetValue()->SetTotalSize(space);
    }
    report.SetTotalFiles(entries);
    report.SetTotalSpace(total);
    report.GetResults()->AddField("Total Files", entries, 0);
}

// Times one exporter from open to finish, so writing the output counts too. The callables hide how
// the exporters differ in taking their path and closing. The index goes in before the reports, and
// the first step that fails ends the run with -1, without calling finish.
template <class Exporter, class Open, class Finish>
double Run(Exporter& exporter, Open open, Finish finish, ZRK_List<ZRK_ClsReportInfo*>* index,
           std::vector<std::unique_ptr<ZRK_ClsReport>>& reports, uint32_t count)
{
    auto start = Clock::now();
    if (!open() || !exporter.AddReportIndex(index)) return -1;
    // Reports are fed in a cycle: with 20 of them, n = 25 feeds report 5. The index in main is
    // built by the same rule, so record n describes the nth report fed. The vector must not be
    // empty.
    for (uint32_t n = 0; n < count; ++n)
        if (!exporter.AddReport(reports[n % reports.size()].get())) return -1;
    if (!finish()) return -1;
    return Seconds(start);
}

// A file that cannot be examined counts as 0 bytes, so the result line still prints.
off_t SizeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

} // namespace

int main(int argc, char** argv)
{
    uint32_t count = argc > 1 ? uint32_t(atoi(argv[1])) : 1000;
    uint32_t entries = argc > 2 ? uint32_t(atoi(argv[2])) : 2000;
    std::string folder = argc > 3 ? argv[3] : "/tmp";
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    printf("cores %u, load average %.2f %.2f %.2f\n", std::thread::hardware_concurrency(), load[0], load[1], load[2]);

    WPQ_Config config;
    ZRK_ClsConfigUser user(&config, nullptr);
    std::vector<std::unique_ptr<ZRK_ClsReport>> reports;
    // Twenty reports stand in for any count: at the defaults, 2,000,000 entries are summarised
    // while only 40,000 are held in memory.
    for (uint32_t n = 0; n < 20; ++n) {
        reports.push_back(std::make_unique<ZRK_ClsReport>(&config, &user));
        Fill(*reports.back(), entries, n);
    }
    // The list holds plain pointers to records made with new; the loop at the end of main deletes
    // them.
    ZRK_List<ZRK_ClsReportInfo*> index;
    for (uint32_t n = 0; n < count; ++n) {
        auto* info = new ZRK_ClsReportInfo;
        ZRK_ClsReport* r = reports[n % reports.size()].get();
        info->SetReportId(n);
        info->SetHostName(r->GetHostName());
        info->SetCommandName(r->GetCommandName());
        char text[64];
        // The 20 here must match the number of distinct reports, so that the record names the
        // share used in that report's folder paths.
        snprintf(text, sizeof text, "/srv/share%u", n % 20);
        info->SetInputSignature(text);
        info->SetDate("2026/12/14");
        snprintf(text, sizeof text, "%02u:%02u:%02u", n / 3600 % 24, n / 60 % 60, n % 60);
        info->SetTime(text);
        // Rises by one with each record, so the absolute times are distinct and follow the feeding
        // order.
        info->SetAbsTime(133800000000000000ull + n);
        info->SetTotalFiles(r->GetTotalFiles());
        info->SetTotalSpace(r->GetTotalSpace());
        index.AddItemToTail(info, n);
    }
    printf("%u reports of %u entries (%u distinct), one thread feeding, a classifier thread per section\n", count,
           entries, uint32_t(reports.size()));
    // The reports and the index are built once and serve both passes, so the two differ only in
    // the flags.
    for (uint32_t flags : {0xFFFFFFFFu, 0u}) {
        const char* what = flags ? "every section" : "no section";
        std::string html = folder + "/summary_bench.html", xlsx = folder + "/summary_bench.xlsx",
                    pdf = folder + "/summary_bench.pdf";
        ZRK_ClsReportSummaryHtml h(&config, &user, nullptr, nullptr);
        // The lambdas capture by reference, which works because Run calls them before it returns.
        double th = Run(
            h, [&] { return h.Init(html.c_str(), "Vandra Summary Report", flags, 30); }, [&] { return h.Close(); },
            &index, reports, count);
        ZRK_ClsReportSummaryExcel x(&config, &user, nullptr, nullptr);
        double tx = Run(
            x, [&] { return x.Init(xlsx.c_str(), "Vandra Summary Report", flags, 30); }, [&] { return x.Close(); },
            &index, reports, count);
        // Unlike the other two, this exporter gets its path only in SaveReport, which Run still
        // times as the finish step.
        ZRK_ClsReportSummaryPdf p(&config, &user, nullptr, nullptr);
        double tp = Run(
            p, [&] { return p.Init("Vandra Summary Report", flags, 30); }, [&] { return p.SaveReport(pdf.c_str()); },
            &index, reports, count);
        // Time per report is the whole run divided by count: 2 s over 1,000 reports prints 2.0 ms.
        // A failed run shows as a negative time.
        printf("%-14s HTML %.2f s (%.1f ms a report, %.1f MB)  XLSX %.2f s (%.1f ms a report, %.1f MB)  "
               "PDF %.2f s (%.1f MB)\n",
               what, th, th * 1000 / count, SizeOf(html) / 1048576.0, tx, tx * 1000 / count, SizeOf(xlsx) / 1048576.0,
               tp, SizeOf(pdf) / 1048576.0);
        // Both passes use the same names, so the files go once their sizes are printed and the
        // next pass starts without them.
        unlink(html.c_str());
        unlink(xlsx.c_str());
        unlink(pdf.c_str());
    }
    // The records can go only now, after the last exporter has used the index. The walk reads the
    // next link from the list item, not from the deleted record.
    for (auto* item = index.GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    return 0;
}

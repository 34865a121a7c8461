// Throughput of the report writers and of the report database:
// HTML and CSV export of a 1,000,000-file report (every file listed) in MB/s,
// and the SQL save of a 100,000-file report in rows/s on SQLite and, when
// VANDRA_TEST_PG names a server (scripts/pg-test-server.sh), on PostgreSQL.
// Each export prints a digest of its bytes (64-bit FNV-1a): two builds that
// print the same digests wrote the same files (scripts/bench-exports.sh
// compares a build before a change with the one after it).
#include "report/ZRK_ClsReport.h"
#include "sql/WPQ_SqlReportStore.h"
#include "sql/ZRK_SqlManager.h"
#include "writers/WPQ_ReportExport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// 64-bit FNV-1a of the file's bytes; 0 when it cannot be read.
uint64_t Digest(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {
    };
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) {
        if (fd >= 0) close(fd);
        return 0;
    }
    void* map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return 0;
    uint64_t h = 14695981039346656037ull;
    const unsigned char* p = static_cast<const unsigned char*>(map);
    for (off_t i = 0; i < st.st_size; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    munmap(map, size_t(st.st_size));
    return h;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The CPU time of the process so far: on a loaded machine the wall time of
// an export is mostly its wait for a core, its CPU time much less so.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// files spread over 10 groups of 10 classes, 1000 folders and 20 owners.
void MakeReport(ZRK_ClsReport& report, uint32_t files)
{
    report.SetReportTitle("Benchmark report");
    report.SetHostName("bench-host");
    report.SetDate("2026/12/14");
    report.SetTime("12:00:00");
    for (int u = 0; u < 20; ++u) {
        report.GetUserList()->FindOrAdd(("user" + std::to_string(u)).c_str());
    }
    ZRK_ClsResultsClass* classes[100];
    for (int g = 0; g < 10; ++g) {
        ZRK_ClsResultsGroup* group = nullptr;
        report.GetResultsModule()->AddGroup(("Group " + std::to_string(g)).c_str(), &group);
        for (int c = 0; c < 10; ++c) {
            group->AddClass(("Class " + std::to_string(g) + "." + std::to_string(c)).c_str(), &classes[g * 10 + c]);
            classes[g * 10 + c]->CreateFilePool(report.GetMemPool());
        }
    }
    uint32_t dirs[1000];
    for (int d = 0; d < 1000; ++d)
        dirs[d] = report.GetPathHash()->GetPathId(("/srv/data/projects/p" + std::to_string(d) + "/files").c_str());
    uint64_t total = 0;
    char name[64];
    for (uint32_t i = 0; i < files; ++i) {
        snprintf(name, sizeof name, "document_%07u.dat", i);
        tagWPQ_FILE_EX e{};
        e.fileName = name;
        e.dirId = dirs[i % 1000];
        e.userId = 1 + i % 20;
        e.attributes = 0x20;
        e.size = 1000 + (i * 7919ull) % 10000000;
        e.fileDate.creationTime = 133000000000000000ull + i * 10000000ull;
        e.fileDate.modificationTime = e.fileDate.creationTime + 600000000ull;
        e.fileDate.lastAccessTime = e.fileDate.modificationTime + 600000000ull;
        ZRK_ClsResultsClass* cls = classes[i % 100];
        cls->GetFilePool()->AddFileItem(&e, nullptr);
        cls->SetFileCount(cls->GetFileCount() + 1);
        cls->SetTotalSize(cls->GetTotalSize() + e.size);
        total += e.size;
    }
    for (auto* g = report.GetResultsModule()->GetGroupList()->GetHead(); g; g = g->GetNext()) {
        uint32_t n = 0;
        uint64_t s = 0;
        for (auto* c = g->GetValue()->GetClassList()->GetHead(); c; c = c->GetNext()) {
            n += c->GetValue()->GetFileCount();
            s += c->GetValue()->GetTotalSize();
        }
        g->GetValue()->SetFileCount(n);
        g->GetValue()->SetTotalSize(s);
    }
    report.SetTotalFiles(files);
    report.SetTotalSpace(total);
    report.GetResultsModule()->SetTotalFiles(files);
    report.GetResultsModule()->SetTotalSpace(total);
}

void BenchExport(ZRK_ClsReport& report, uint32_t format, const char* label, const std::string& dir)
{
    std::string path = dir + "/bench." + WPQ_ReportWriter::GetFileExtension(format);
    WPQ_ReportExport::Options options;
    options.filesPerClass = 0xFFFFFFFF;
    uint32_t err = 0;
    auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    int ok = WPQ_ReportExport::Export(&report, format, path.c_str(), options, nullptr, &err);
    double s = Seconds(start);
    const double cpu = CpuSeconds() - cpuStart;
    struct stat st {
    };
    stat(path.c_str(), &st);
    double mb = double(st.st_size) / 1e6;
    printf("%-5s export, 1,000,000 files: %s, %.1f MB in %.2f s = %.1f MB/s (%.0f files/s), CPU %.2f s = %.1f "
           "MB/s of CPU, digest %016llx\n",
           label, ok ? "ok" : "FAILED", mb, s, mb / s, 1e6 / s, cpu, mb / cpu, (unsigned long long)Digest(path));
    unlink(path.c_str());
}

void BenchSql(ZRK_ClsReport& report, const char* label, const std::string& source)
{
    ZRK_SqlManager db(nullptr, nullptr, nullptr);
    char err[4096];
    if (!db.Connect(source.c_str(), nullptr, nullptr, err, sizeof err)) {
        printf("%s: cannot connect: %s\n", label, err);
        return;
    }
    WPQ_SqlReportStore store(&db);
    uint32_t id = 0;
    auto start = std::chrono::steady_clock::now();
    int ok = store.SaveReport(&report, 0, 0xFFFFFFFF, &id);
    double s = Seconds(start);
    uint64_t rows = 1 + 20 + 1000 + 111 + report.GetTotalFiles();
    printf("SQL save on %-10s 100,000 files: %s, %llu rows in %.2f s = %.0f rows/s\n", label,
           ok ? "ok" : db.GetLastError(), (unsigned long long)rows, s, double(rows) / s);
    if (ok) db.DeleteReport(id);
}
} // namespace

int main()
{
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    printf("cores: %u   load: %.2f %.2f %.2f\n", std::thread::hardware_concurrency(), load[0], load[1], load[2]);
    char dirTemplate[] = "/tmp/vandra-bench-XXXXXX";
    std::string dir = mkdtemp(dirTemplate);
    {
        ZRK_ClsReport report;
        auto start = std::chrono::steady_clock::now();
        MakeReport(report, 1000000);
        printf("report of 1,000,000 files built in %.2f s\n", Seconds(start));
        BenchExport(report, 0, "HTML", dir);
        BenchExport(report, 2, "CSV", dir);
    }
    ZRK_ClsReport small;
    MakeReport(small, 100000);
    char source[4096];
    ZRK_SqlManager::BuildDefaultDataSource(dir.c_str(), source, sizeof source);
    BenchSql(small, "SQLite", source);
    if (const char* pg = getenv("VANDRA_TEST_PG"))
        BenchSql(small, "PostgreSQL", pg);
    else
        printf("SQL save on PostgreSQL: skipped (VANDRA_TEST_PG is not set)\n");
    unlink((dir + "/reports.db").c_str());
    rmdir(dir.c_str());
    return 0;
}

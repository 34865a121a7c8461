// Evaluates a list of 10 rules over 1,000,000 generated file records, on one
// thread and on every core, and prints the records per second.
#include "ZRK_Time.h"
#include "base/WPQ_FileAttributes.h"
#include "rules/ZRK_SearchRuleAttr.h"
#include "rules/ZRK_SearchRuleExt.h"
#include "rules/ZRK_SearchRuleList.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Measures ZRK_SearchRuleList::Evaluate on records held in memory, without reading files. Generate
// builds the names, folders and views, BuildRules fills the list, and Init must succeed before Run
// evaluates it. Run divides the records among threads that share the list and the records
// read-only, then adds up their match counts.
constexpr size_t kRecords = 1000000;

struct Records {
    std::vector<std::string> names;
    std::vector<std::string> dirs;
    std::vector<WPQ_FileView> views;
};

void Generate(Records& r)
{
    const char* exts[] = {"txt", "jpg", "doc", "log", "tar.gz", "cpp", "h", "pdf"};
    for (int d = 0; d < 1000; ++d)
        r.dirs.push_back("/data/projects/p" + std::to_string(d % 37) + "/dir" + std::to_string(d));
    r.names.reserve(kRecords);
    r.views.resize(kRecords);
    uint64_t now = ZRK_GetAbsTime();
    // A fixed seed gives the same names on every run. It must not be 0, because the shifts and
    // XORs below would then yield 0 forever.
    uint64_t seed = 88172645463325252ULL;
    for (size_t i = 0; i < kRecords; ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        // 100000 is a multiple of 8, so the number in the name also decides the extension: 12345 %
        // 8 = 1 gives file_12345.jpg.
        r.names.push_back("file_" + std::to_string(seed % 100000) + "." + exts[seed % 8]);
    }
    for (size_t i = 0; i < kRecords; ++i) {
        WPQ_FileView& v = r.views[i];
        const std::string& dir = r.dirs[i % r.dirs.size()];
        // names and dirs are complete by now, so no later push_back can move the strings whose
        // pointers are passed here.
        WPQ_SetFileViewPath(&v, dir.c_str(), r.names[i].c_str());
        // Sizes stay below 64 MiB: record 10000 gets 79190000 - 67108864 = 12081136 bytes.
        v.size = (i * 7919) % (64ULL << 20);
        v.allocated = v.size;
        v.modificationTime = now - (i % 2000) * 864000000000ULL / 3;
        v.accessTime = v.modificationTime;
        v.creationTime = v.modificationTime;
        v.attributes = ZRK_ATTR_ARCHIVE | ((i % 17) == 0 ? static_cast<uint32_t>(ZRK_ATTR_HIDDEN) : 0u);
        // uid 0 falls on the same records as the owner "root" below; uids 1 and 2 both carry
        // "alice".
        v.uid = static_cast<uid_t>(i % 3);
        v.owner = (i % 3) == 0 ? "root" : "alice";
    }
}

void BuildRules(ZRK_SearchRuleList& list)
{
    ZRK_SearchRule* r = nullptr;
    // AddRule hands the new rule back through r, which the setters then fill in; r is overwritten
    // by the next call.
    const auto add = [&](uint32_t kind, uint32_t op, const char* value, uint64_t n1, uint64_t n2, uint32_t units) {
        list.AddRule(nullptr, kind, &r, 0xFFFFFFFF, 0xFFFFFFFF);
        r->SetOperator(op);
        r->SetValue(value);
        r->SetNumber1(n1);
        r->SetNumber2(n2);
        r->SetUnits(units);
    };
    list.SetRuleLogic(1);
    add(ZRK_RULE_FILE_NAME, ZRK_RULE_OP_WILDCARD, "file_*", 0, 0, 0);
    // Leaves out h and pdf, two of the eight generated extensions.
    add(ZRK_RULE_EXTENSION, ZRK_RULE_OP_EQ, "txt jpg doc log gz cpp", 0, 0, 0);
    add(ZRK_RULE_SIZE, ZRK_RULE_OP_IN, "", 1, 60, ZRK_RULE_UNIT_MB);
    add(ZRK_RULE_MODIFICATION_AGE, ZRK_RULE_OP_LE, "", 5, 0, ZRK_RULE_UNIT_YEARS);
    add(ZRK_RULE_ATTRIBUTES, ZRK_RULE_OP_NC, "", ZRK_ATTR_SYSTEM, 0, 0);
    add(ZRK_RULE_NAME_LENGTH, ZRK_RULE_OP_GT, "", 5, 0, 0);
    add(ZRK_RULE_DIRECTORY, ZRK_RULE_OP_BW, "/data/projects", 0, 0, 0);
    add(ZRK_RULE_PATH_COMPONENT, ZRK_RULE_OP_NE, "TMP", 0, 0, 0);
    add(ZRK_RULE_FILE_NAME, ZRK_RULE_OP_REGEX, "^file_[0-9]+\\.", 0, 0, 0);
    add(ZRK_RULE_OWNER, ZRK_RULE_OP_NE, "nobody", 0, 0, 0);
}

double Run(const ZRK_SearchRuleList& list, const Records& r, unsigned threads, size_t* matched)
{
    std::vector<size_t> counts(threads, 0);
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            size_t n = 0;
            // Multiplying before dividing leaves no gap or overlap when the division is uneven:
            // three threads get 0 to 333333, 333333 to 666666 and 666666 to 1000000, each end
            // excluded.
            const size_t begin = kRecords * t / threads, end = kRecords * (t + 1) / threads;
            // All threads call Evaluate on the one list without a lock, so it has to remain
            // callable concurrently.
            for (size_t i = begin; i < end; ++i)
                n += list.Evaluate(&r.views[i], nullptr, 0, nullptr);
            // Written once per thread, so the threads do not keep contending for neighbouring
            // slots of counts.
            counts[t] = n;
        });
    // The counts may be read only after the joins. The measured time includes starting and joining
    // the threads.
    for (auto& w : workers)
        w.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *matched = 0;
    for (size_t c : counts)
        *matched += c;
    return seconds;
}
} // namespace

int main()
{
    Records records;
    Generate(records);
    ZRK_SearchRuleList list;
    BuildRules(list);
    if (!list.Init(nullptr, nullptr, nullptr)) {
        fprintf(stderr, "rules did not initialise\n");
        return 1;
    }
    unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; one thread is used then.
    for (unsigned threads : {1u, cores ? cores : 1u}) {
        size_t matched = 0;
        Run(list, records, threads, &matched); // warm
        double seconds = Run(list, records, threads, &matched);
        printf("rule list of %u rules, %zu records, %u thread(s): %.0f records/s (%zu matched), cores %u\n",
               list.GetRuleCount(), kRecords, threads, kRecords / seconds, matched, cores);
    }
    return 0;
}

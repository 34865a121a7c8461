// How fast the default module finds the class of a file name: the per-file
// cost that every classified file pays. Prints names per second on one core.
#include "base/WPQ_Paths.h"
#include "modules/ZRK_ClsClass.h"
#include "modules/ZRK_ClsModule.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

// Times ZRK_ClsModule::FindClass on generated file names. The default module is loaded once from
// the modules folder, and 1000 names are built before the lookup clock starts. Each name is then
// looked up 1000 times on the calling thread. A missing folder or a failed load ends the run with
// exit code 1.
int main()
{
    char dir[4096];
    if (!WPQ_Paths::GetModulesDir(dir, sizeof(dir))) {
        fprintf(stderr, "modules folder not found\n");
        return 1;
    }
    ZRK_ClsModule module;
    uint32_t err = 0;
    auto t0 = std::chrono::steady_clock::now();
    if (!module.Load((std::string(dir) + "/default.vcm").c_str(), &err)) return 1;
    double loadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

    const char* stems[] = {"report", "IMG_2041", "main", "backup.2024", "README", "libfoo.so", "notes", "x"};
    const char* exts[] = {".pdf", ".JPG", ".cpp", ".tar.gz", "", ".1", ".txt", ".unknownext", ".docx", ".mkv"};
    std::vector<std::string> names;
    // Stepping by 7 through 10 extensions reaches each of them, and with 8 stems the pairs repeat
    // only after 40 names. For i = 3 the name is "backup.2024" + "3" + exts[1], so
    // backup.20243.JPG.
    for (int i = 0; i < 1000; ++i)
        names.push_back(std::string(stems[i % 8]) + std::to_string(i) + exts[(i * 7) % 10]);

    const size_t rounds = 1000;
    size_t found = 0;
    t0 = std::chrono::steady_clock::now();
    for (size_t r = 0; r < rounds; ++r)
        for (const std::string& n : names) {
            ZRK_ClsClass* cls = nullptr;
            found += module.FindClass(n.c_str(), &cls);
        }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    size_t total = rounds * names.size();
    printf("cores: %u\n", std::thread::hardware_concurrency());
    printf("default module: %u classes, loaded in %.1f ms\n", module.GetClassList()->Count(), loadMs);
    printf("FindClass: %zu names in %.3f s = %.1f million names/s on one thread (%zu matched)\n", total, s,
           total / s / 1e6, found);
    return 0;
}
